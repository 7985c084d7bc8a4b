# Called with: gnuplot -e "dir='DATA_DIR'; out='PNG'" plot.gp
# fft.dat and ifft.dat: n fft floor floor_per_block fftw_measure fftw_oneshot gsl straightforward
# windows.dat, windows64.dat (only after a run with the Windows rows, of spectra.dll 32-bit and
# 64-bit): n fft floor per_block ifft floor per_block
# batch.dat (only after a run with the batch rows): n count, then for lines end to end and for
# interleaved lines fft_many fftw_many loop; it adds a second row of plots.
has_batch = system("test -f '".dir."/batch.dat' && echo 1") eq "1"
if (has_batch) {
    set terminal png size 1400,1120 font ",11"
    set output out
    set multiplot layout 2,2
} else {
    set terminal png size 1400,560 font ",11"
    set output out
    set multiplot layout 1,2
}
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
if (has_batch) {
    # One point per batch (n x count), in the order of batch.dat.
    batch = dir."/batch.dat"
    unset logscale x
    set xrange [-0.5:3.5]
    set xtics ()
    set format x "%g"
    set xlabel "lines (n x count)"
    set title "fft\\_many: time per batch, with a fresh copy of the input"
    set ylabel "time per call (ns)"
    set logscale y 10
    set format y "10^{%L}"
    set yrange [*:*]
    set key top left
    plot batch using 0:3:xtic(sprintf("%d x %d", $1, $2)) with linespoints lw 2 lc rgb "dark-violet" title "fft\\_many, end to end", \
         "" using 0:4 with linespoints lc rgb "orange" title "FFTW batch plan, end to end", \
         "" using 0:5 with linespoints lc rgb "red" title "loop of fft, end to end", \
         "" using 0:6 with linespoints lw 2 lc rgb "dark-cyan" title "fft\\_many, interleaved", \
         "" using 0:7 with linespoints lc rgb "brown" title "FFTW batch plan, interleaved", \
         "" using 0:8 with linespoints lc rgb "dark-pink" title "loop of fft, interleaved"
    # The targets of the report: at most 1.1x FFTW's plan end to end, 0.75x interleaved, 0.45x
    # the loop up to n = 4096 (the first three points).
    set title "fft\\_many / peer"
    set ylabel "time / peer's time"
    set logscale y 2
    set format y "%g"
    set yrange [0.03:4]
    set key top right
    plot batch using 0:($3/$4):xtic(sprintf("%d x %d", $1, $2)) with linespoints lw 2 lc rgb "orange" title "/ FFTW batch plan, end to end", \
         "" using 0:($6/$7) with linespoints lw 2 lc rgb "brown" title "/ FFTW batch plan, interleaved", \
         "" using 0:($3/$5) with linespoints lw 2 lc rgb "red" title "/ loop of fft, end to end", \
         "" using 0:($6/$8) with linespoints lw 2 lc rgb "dark-pink" title "/ loop of fft, interleaved", \
         1.1 with lines lw 2 lc rgb "orange" title "target 1.1x FFTW, end to end", \
         0.75 with lines lw 2 lc rgb "brown" title "target 0.75x FFTW, interleaved", \
         (x <= 2.5 ? 0.45 : 1/0) with lines lw 2 lc rgb "black" title "target 0.45x the loop (n <= 4096)"
}
unset multiplot
