// A plain, slow reading of the transforms, step by step, kept as the yardstick that the library
// must match bit for bit: a bit reversal per block of butterflies and per sample, the block's
// cosine and sine from the C library, every product formed and rounded in the order the steps
// give.
#pragma once

#include "spectra.h" // for the sample record alone

extern "C" {
int ref_bitr(int index, int nbits);
// In place in `in`, then delivered to `out` (which may be `in`); n a power of two, or <= 0.
void ref_fft(fft_complex *in, fft_complex *out, int n);
void ref_ifft(fft_complex *in, fft_complex *out, int n);
// The same, with the cosine and sine evaluated again for every butterfly, as the steps read.
void ref_fft_per_butterfly(fft_complex *in, fft_complex *out, int n);
void ref_ifft_per_butterfly(fft_complex *in, fft_complex *out, int n);
// Out of place, any n >= 1; n <= 0 touches nothing.
void ref_dft(const fft_complex *in, fft_complex *out, int n);
void ref_idft(const fft_complex *in, fft_complex *out, int n);
// count lines of n samples end to end, each with the bits of its own ref_dft or ref_idft, in
// about the time of one: each angle is evaluated once for all of them. count >= 1.
void ref_dft_lines(const fft_complex *in, fft_complex *out, int n, int count);
void ref_idft_lines(const fft_complex *in, fft_complex *out, int n, int count);

// The complex transform the real transforms are built on, length n >= 1, out of place: forward
// unscaled, or inverse divided by n. context is the caller's.
typedef void ref_complex_fn(const fft_complex *in, fft_complex *out, int n, int inverse,
                            void *context);
// The real transforms as docs/spectra.md gives them, step by step: n reals x to the n / 2 + 1
// values X, and back (X is only read), n >= 1.
void ref_real_forward(const double *x, fft_complex *X, int n, ref_complex_fn *complex,
                      void *context);
void ref_real_inverse(const fft_complex *X, double *x, int n, ref_complex_fn *complex,
                      void *context);
}
