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

/* Plans: what a transform of one length keeps from call to call (the factorization, each
 * angle's cosine and sine), laid into memory the caller owns, so that nothing is allocated
 * behind the caller's back. Ask spectra_plan_size first, then lay the plan with
 * spectra_plan_init into at least that many bytes, 16-byte aligned (malloc'd, static, on the
 * stack or a mapped file). A plan is read-only once made: any number of threads may execute one
 * plan at once, each with its own work area. A plan is valid only for the library build that
 * made it; spectra_execute refuses any other. */
typedef struct spectra_plan spectra_plan;

/* The kinds of transform a plan makes, for every n >= 1 (docs/spectra.md fixes every bit):
 * SPECTRA_FORWARD (unscaled) and SPECTRA_INVERSE (divided by n) take n fft_complex samples a line
 * to n; a power of two has exactly the bits of fft and ifft, other lengths run a mixed radix or,
 * for a prime factor above 61, a chirp-z transform, at n log n.
 * SPECTRA_REAL_FORWARD takes n doubles a line to the n / 2 + 1 values X[0 .. n/2] of the forward
 * transform; SPECTRA_REAL_INVERSE takes those values back to n doubles, divided by n, and never
 * reads the imaginary parts of X[0] and, for even n, of X[n/2]. Their strides and dists count
 * doubles on the real side and fft_complex on the other; their one in-place form is out equal
 * to in with stride 1 on both sides and the real side's dist twice the complex side's (lines of
 * 2 * (n / 2 + 1) doubles, the reals first); otherwise out must not overlap in. */
enum {
    SPECTRA_FORWARD = 0,
    SPECTRA_INVERSE = 1,
    SPECTRA_REAL_FORWARD = 2,
    SPECTRA_REAL_INVERSE = 3
};

/* Bytes of memory a plan of n samples of this kind needs; 0 for n < 1, an unknown kind, or a
 * length and kind this build makes no plan for. A power of two, kinds 0 and 1, takes
 * 64 + 16 * (n / 2) bytes, up to n = 2^30 (2^28 on 32-bit builds), and no work area. */
size_t spectra_plan_size(int32_t n, int32_t kind);

/* Lays the plan into memory (size bytes, 16-byte aligned) and returns it, memory itself; NULL,
 * with nothing written, for n < 1, an unknown kind, a NULL or misaligned memory or too little
 * of it. Writes nothing but memory. */
spectra_plan *spectra_plan_init(void *memory, size_t size, int32_t n, int32_t kind);

/* Bytes of work area one spectra_execute of this plan needs (0: none, work may be NULL); 0 for
 * a NULL plan or one this build did not make. */
size_t spectra_work_size(const spectra_plan *plan);

/* Runs the plan on count lines. Sample k of line i is at in[i * in_dist + k * in_stride] and
 * out[i * out_dist + k * out_stride], each side counted in its own elements (fft_complex for
 * complex samples). in is only read unless out is in with the same layout (in place); work
 * (16-byte aligned, spectra_work_size bytes) is scratch. Writes nothing but out and work.
 * The lines of out must not share a sample. count < 1, a stride < 1, a dist < 0, a NULL in or
 * out, a NULL or misaligned work where work is needed, or a plan this build did not make (or
 * whose head was changed) read and write nothing. Threads may run one plan at once, each with
 * its own work. */
void spectra_execute(const spectra_plan *plan, int32_t count, const void *in, int32_t in_stride,
                     int32_t in_dist, void *out, int32_t out_stride, int32_t out_dist, void *work);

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
