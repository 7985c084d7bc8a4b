/* The forward transform of four samples, built against the installed libspectra:
 *   cc fft-demo.c $(pkg-config --cflags --libs spectra) -o fft-demo && ./fft-demo */
#include <spectra.h>
#include <stdio.h>

int main(void) {
    fft_complex in[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, out[4];
    fft(in, out, 4);
    for (int k = 0; k < 4; k++)
        printf("(%g, %g)\n", out[k].re, out[k].im);
    return 0;
}
