// A plain, slow reading of the complex plans' steps for lengths that are not powers of two
// (docs/spectra.md, "Every other length"): the factors, each level's sub-transforms gathered into
// arrays of their own, every twiddle's cosine and sine evaluated where it is used, the chirp-z's
// power-of-two transforms by ref_fft. Shares no code with the library.
#pragma once

#include "spectra.h" // for the sample record alone

extern "C" {
// One line of n >= 1 samples, out apart from in; a power of two n goes to ref_fft and ref_ifft,
// whose bits the plans have there. inverse: the positive exponent, each value divided by n.
void ref_plan_line(const fft_complex *in, fft_complex *out, int n, int inverse);
// Whether n goes to the chirp-z.
int ref_plan_is_chirp(int n);
}
