/* spectra: exact, allocation-free Fourier transforms over caller-owned arrays.
 *
 * Samples are arrays of fft_complex records packed back to back (sample k starts 16 * k bytes
 * after the first). The caller allocates, owns and frees every array; the library keeps no
 * pointer after a call returns, allocates nothing, keeps no state and reports nothing.
 * Every export may run on several threads at once as long as no two calls share an array
 * that one of them writes.
 */
#ifndef SPECTRA_H
#define SPECTRA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One complex sample: the real part, then the imaginary part, nothing between or after. */
typedef struct fft_complex {
    double re;
    double im;
} fft_complex;

/* The low nbits bits of index in reversed order (bit i becomes bit nbits - 1 - i). Bits moved
 * past bit 31 are lost; above 32 bits the extra steps take copies of the sign bit of index.
 * nbits <= 0 gives 0. */
int32_t fft_bitr(int32_t index, int32_t nbits);

/* Exchanges the samples at a and b byte for byte, so every bit pattern (signed zeros, NaN
 * payloads, signalling NaNs) survives. a == b leaves the sample unchanged. */
void fft_swap(fft_complex *a, fft_complex *b);

/* Forward radix-2 transform, unscaled: out[m] = sum over j of in[j] * exp(-2 pi i j m / n).
 * n must be a power of two up to 2^30. in (n samples) is the work area and ends holding the
 * same values as out (n samples); out may be in itself but must not otherwise overlap it.
 * n <= 0, or a positive n that is not a power of two, leaves both arrays untouched. */
void fft(fft_complex *in, fft_complex *out, int32_t n);

/* Inverse radix-2 transform: out[j] = (1/n) * sum over m of in[m] * exp(+2 pi i j m / n).
 * Arrays and counts as for fft; in ends holding n times out (the result before the division). */
void ifft(fft_complex *in, fft_complex *out, int32_t n);

/* Direct forward transform for any n >= 1, unscaled, at a cost of n^2 cosines and sines.
 * in (n samples) is only read, out (n samples) only written; they must not overlap.
 * n <= 0 touches neither array. */
void dft(const fft_complex *in, fft_complex *out, int32_t n);

/* Direct inverse transform for any n >= 1: the positive exponent, each sum divided by n.
 * Arrays and counts as for dft. */
void idft(const fft_complex *in, fft_complex *out, int32_t n);

/* Batches: count lines of n samples in one call, each line with exactly the bits of the single
 * call on it (a NaN where the single call has one, its sign and payload the processor's).
 * Sample k (0 <= k < n) of line i (0 <= i < count) is at index i * dist + k * stride,
 * in in and in out alike: lines end to end are stride 1, dist n (the rows of a row-major array),
 * interleaved lines stride count, dist 1 (its columns). Any stride >= 1 and dist >= 0 works as long
 * as no two lines share a sample (the caller's duty); samples outside the lines are never
 * touched. out is the work area: in is only read unless out is in, so a call is not destructive.
 * Each angle's cosine and sine serve a group of lines at once: fft_many and ifft_many make at
 * most n/2 evaluations per eight lines, dft_many and idft_many on eight lines no more than one
 * dft. Nothing is allocated; a call uses at most 128 KiB of stack.
 * n <= 0, count <= 0, stride < 1 or dist < 0, and for fft_many and ifft_many a positive n that
 * is not a power of two, read and write nothing. */

/* fft on every line: forward, unscaled. out may be in (in place). */
void fft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
              int32_t dist);

/* ifft on every line: inverse, each value divided by n. out may be in (in place). */
void ifft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
               int32_t dist);

/* dft on every line, for any n >= 1. out must not overlap in. */
void dft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
              int32_t dist);

/* idft on every line, for any n >= 1. out must not overlap in. */
void idft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
               int32_t dist);

/* Integer probes, defined for every argument with 32-bit wrap-around:
 * test01(n) = n + 1 for -1 <= n <= 2^31 - 2, else 0.
 * test02(n) = 2^(n - 1) for 2 <= n <= 32 (-2^31 at 32), 1 for n <= 1, 0 for n >= 33.
 * test03(n) = (n - 1)! modulo 2^32 read as signed for n >= 2 (0 from 35 on), 1 for n <= 1. */
int32_t test01(int32_t n);
int32_t test02(int32_t n);
int32_t test03(int32_t n);

#ifdef __cplusplus
}
#endif

/* The record layout is part of the interface. */
#if defined(__cplusplus)
static_assert(sizeof(fft_complex) == 16 && offsetof(fft_complex, im) == 8,
              "fft_complex must be two packed doubles");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(fft_complex) == 16 && offsetof(fft_complex, im) == 8,
               "fft_complex must be two packed doubles");
#endif

#endif
