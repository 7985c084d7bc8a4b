# Called with: gnuplot -e "dir='DATA_DIR'; out='PNG'" plot.gp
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
plot dir."/fft.dat" using 1:2 with linespoints lw 2 title "fft", \
     "" using 1:3 with linespoints title "floor (n-1 sincos)", \
     "" using 1:4 with linespoints title "FFTW measure (execute)", \
     "" using 1:5 with linespoints title "FFTW one-shot", \
     "" using 1:6 with linespoints title "straightforward"
set title "ratio to the floor"
set ylabel "time / floor"
set logscale y 2
set format y "%g"
set yrange [0.05:64]
plot dir."/fft.dat" using 1:($2/$3) with linespoints lw 2 title "fft", \
     dir."/ifft.dat" using 1:($2/$3) with linespoints lw 2 title "ifft", \
     dir."/fft.dat" using 1:($4/$3) with linespoints title "FFTW measure (fft)", \
     "" using 1:($5/$3) with linespoints title "FFTW one-shot (fft)", \
     "" using 1:($6/$3) with linespoints title "straightforward (fft)", \
     1.3 with lines dt 2 lc rgb "black" title "1.3x"
unset multiplot
