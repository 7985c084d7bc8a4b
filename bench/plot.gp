# Called with: gnuplot -e "dir='DATA_DIR'; out='PNG'" plot.gp
# fft.dat and ifft.dat: n fft floor floor_per_block fftw_measure fftw_oneshot gsl straightforward
# windows.dat, windows64.dat (only after a run with the Windows rows, of spectra.dll 32-bit and
# 64-bit): n fft floor per_block ifft floor per_block
set terminal png size 1400,560 font ",11"
set output out
set multiplot layout 1,2
set logscale xy 2
set format x "2^{%L}"
set logscale y 10
set format y "10^{%L}"
set xlabel "n (samples)"
set ylabel "time per call (ns)"
set key top left
set grid
set title "fft: time per call"
plot dir."/fft.dat" using 1:2 with linespoints lw 2 lc rgb "dark-violet" title "fft", \
     "" using 1:3 with linespoints lc rgb "black" title "floor (n/2 sincos, distinct angles)", \
     "" using 1:4 with linespoints dt 2 lc rgb "gray40" title "per-block floor (n-1 sincos)", \
     "" using 1:5 with linespoints lc rgb "orange" title "FFTW measure (execute)", \
     "" using 1:6 with linespoints lc rgb "brown" title "FFTW one-shot", \
     "" using 1:7 with linespoints lc rgb "blue" title "GSL radix-2", \
     "" using 1:8 with linespoints lc rgb "red" title "straightforward"
set title "ratio to the distinct-angle floor"
set ylabel "time / floor"
set logscale y 2
set format y "%g"
set yrange [0.05:512]
set key top left
# The targets of the report (bench/report.py): fft and ifft at most 1.5x the floor from 2^10 to
# 2^17, 2.0x from 2^18.
set samples 1000
target_small(x) = x >= 2**10 && x <= 2**17 ? 1.5 : 1/0
target_large(x) = x >= 2**18 ? 2.0 : 1/0
# The Windows rows, each when its data file is there.
extra = ""
if (system("test -f '".dir."/windows.dat' && echo 1") eq "1") {
    extra = extra.", '".dir."/windows.dat' using 1:($2/$3) with linespoints lw 2 lc rgb 'dark-cyan' title 'fft, spectra.dll (32-bit) under Wine'"
}
if (system("test -f '".dir."/windows64.dat' && echo 1") eq "1") {
    extra = extra.", '".dir."/windows64.dat' using 1:($2/$3) with linespoints lw 2 lc rgb 'dark-goldenrod' title 'fft, spectra.dll (64-bit) under Wine'"
}
plot dir."/fft.dat" using 1:($2/$3) with linespoints lw 2 lc rgb "dark-violet" title "fft", \
     dir."/ifft.dat" using 1:($2/$3) with linespoints lw 2 lc rgb "forest-green" title "ifft", \
     dir."/fft.dat" using 1:($4/$3) with linespoints dt 2 lc rgb "gray40" title "per-block floor", \
     "" using 1:($5/$3) with linespoints lc rgb "orange" title "FFTW measure (fft)", \
     "" using 1:($6/$3) with linespoints lc rgb "brown" title "FFTW one-shot (fft)", \
     "" using 1:($7/$3) with linespoints lc rgb "blue" title "GSL radix-2 (fft)", \
     "" using 1:($8/$3) with linespoints lc rgb "red" title "straightforward (fft)", \
     target_small(x) with lines lw 2 lc rgb "black" title "target 1.5x (to 2^{17})", \
     target_large(x) with lines lw 2 lc rgb "gray50" title "target 2.0x (from 2^{18})" @extra
unset multiplot
