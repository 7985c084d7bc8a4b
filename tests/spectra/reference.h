// A plain, slow reading of the transforms, step by step, kept as the yardstick that the library
// must match bit for bit: one cosine and one sine per butterfly, a bit reversal per butterfly and
// per sample, every product formed and rounded in the order the steps give.
#pragma once

// Same layout as the library's sample record: re, then im, 16 bytes, packed back to back.
struct ref_complex {
    double re;
    double im;
};
static_assert(sizeof(ref_complex) == 16, "samples are two packed doubles");

extern "C" {
int ref_bitr(int index, int nbits);
// In place in `in`, then delivered to `out` (which may be `in`); n a power of two, or <= 0.
void ref_fft(ref_complex *in, ref_complex *out, int n);
void ref_ifft(ref_complex *in, ref_complex *out, int n);
// Out of place, any n >= 1; n <= 0 touches nothing.
void ref_dft(const ref_complex *in, ref_complex *out, int n);
void ref_idft(const ref_complex *in, ref_complex *out, int n);
}
