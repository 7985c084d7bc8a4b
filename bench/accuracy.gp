# Called with: gnuplot -e "dir='DATA_DIR'; out='PNG'" accuracy.gp
# random.dat, tone.dat: n, then the rms of spectra, FFTW, GSL for fft, ifft and the round trip
# diagnosis.dat: n, rms of the butterflies with own, exact-cos-sin, exact-angle, exact twiddles
# direct.dat: n, rms of dft (random), dft (tone), FFTW (random), the reduced-angle sums (random)
# plan.dat: n, rms of the plans of other lengths and of FFTW (random, forward)
# dll.dat (only after a run with the DLL's rows): n, rms of the 32-bit spectra.dll's fft
set terminal png size 1400,560 font ",11"
set output out
set multiplot layout 1,2
set logscale x 2
set logscale y 10
set format y "10^{%L}"
set xlabel "n (samples)"
set ylabel "relative rms error"
set grid
# The reduced-angle sums are measured at a few lengths only: join their points across the gaps.
set datafile missing "NaN"
set key top left Left reverse
set title "fft against a long-double reference (uniform random input)"
set format x "2^{%L}"
set yrange [1e-17:1e-11]
# Without the DLL's rows its points are drawn at size 0 and left out of the key.
dll = system("test -f '".dir."/dll.dat' && echo 1 || echo 0") eq "1"
plot dir."/random.dat" using 1:2 with linespoints pt 1 lw 2 lc rgb "dark-violet" title "fft", \
     (dll ? dir."/dll.dat" : dir."/random.dat") using 1:2 with points pt 6 ps (dll ? 2 : 0) lw 2 lc rgb "dark-cyan" title (dll ? "fft, spectra.dll (32-bit) under Wine" : ""), \
     dir."/random.dat" using 1:3 with linespoints pt 2 lw 2 lc rgb "orange" title "FFTW (double, estimate plan)", \
     "" using 1:4 with linespoints pt 3 lc rgb "blue" title "GSL radix-2", \
     "" using 1:8 with linespoints pt 4 dt 2 lc rgb "dark-violet" title "ifft(fft(x)) against x", \
     dir."/tone.dat" using 1:2 with linespoints pt 5 lc rgb "forest-green" title "fft, pure tone", \
     dir."/plan.dat" using 1:2 with points pt 7 ps 1.3 lc rgb "red" title "plans of other lengths (mixed radix, chirp-z)", \
     "" using 1:3 with points pt 6 ps 1.3 lc rgb "orange" title "FFTW (double) at those lengths", \
     dir."/diagnosis.dat" using 1:4 with lines dt 3 lw 2 lc rgb "gray30" title "same butterflies, angle nearest the true one", \
     "" using 1:5 with lines dt 2 lw 2 lc rgb "black" title "same butterflies, true twiddles rounded"
set title "dft: unreduced angles (2 pi k) j / n"
set format x "%g"
set yrange [1e-17:1e-10]
set xrange [16:16384]
plot dir."/direct.dat" using 1:2 with linespoints lw 2 lc rgb "dark-violet" title "dft, random input", \
     "" using 1:3 with linespoints lc rgb "forest-green" title "dft, pure tone", \
     "" using 1:4 with linespoints lc rgb "orange" title "FFTW (double)", \
     "" using 1:5 with linespoints dt 2 lc rgb "black" title "the same sums, angles reduced mod n", \
     dir."/random.dat" using 1:2 with lines dt 3 lc rgb "gray40" title "fft, random input"
unset multiplot
