// What the library's own files share: the constant pi, the twiddle record, the platform's cosine
// and sine, and the bit tricks of the radix-2 transforms. Nothing here is exported.
#ifndef SPECTRA_INTERNAL_H
#define SPECTRA_INTERNAL_H

#include "spectra.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>

// The double nearest pi, 4 * atan(1); a constant, so it holds its value from load on.
inline constexpr double fft_pi = 3.141592653589793;

static inline bool is_power_of_two(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The cosine and sine of one angle, each held as a double.
struct twiddle {
    double c;
    double s;
};

// Cosine and sine of one angle. glibc's sincos gives exactly the bits of its cos and sin (the
// tests check this); elsewhere the two are called one by one. Callers that can, have the results
// written where they read them only after further calls, so that no store of sincos is still
// waiting then.
static inline void cos_sin(double theta, double *c, double *s) {
#if defined(__GLIBC__)
    ::sincos(theta, s, c);
#else
    *c = ::cos(theta);
    *s = ::sin(theta);
#endif
}

// The low `bits` bits of x in reversed order, 1 <= bits <= 32: the same value as fft_bitr's loop
// for these arguments, by swapping ever larger groups of bits.
static inline uint32_t reverse_bits(uint32_t x, int32_t bits) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
    x = (x >> 16) | (x << 16);
    return x >> (32 - bits);
}

// Whether the AVX code is built (see spectra/CMakeLists.txt for the targets that build it) and the
// processor has AVX: the one test that chooses between the AVX and the portable code of every
// transform.
static inline bool use_avx() {
#if defined(SPECTRA_AVX)
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

// Lines of a batch as the butterfly stages see them (see radix2_walk.h): a group of lines of n
// samples back to back, dist samples apart; the interleaved rows, sample k of line i at
// k * width + i; and any other layout, sample k of line i at i * dist + k * stride.
struct line_group {
    fft_complex *x;
    size_t dist;
    int32_t lines;
};
struct row_block {
    fft_complex *x;
    size_t width;
};
struct strided_lines {
    fft_complex *x;
    size_t stride;
    size_t dist;
    int32_t lines;
};

// The radix-2 pieces, each in a file of its own: the butterfly stages (one set of kernels per
// kind of processor, radix2_*.cpp), then the reordering and delivery (reorder.cpp). table is a
// plan's twiddles (radix2_fill_table, n / 2 of them in the order the stages take them), or null
// for the stages to work each one out: the same values either way.
void radix2_stages_portable(fft_complex *x, int32_t n, int32_t bits, double step,
                            const twiddle *table);
void radix2_lines_portable(const line_group &lines, int32_t n, int32_t bits, double step,
                           const twiddle *table);
void radix2_rows_portable(const row_block &rows, int32_t n, int32_t bits, double step,
                          const twiddle *table);
void radix2_strided_portable(const strided_lines &lines, int32_t n, int32_t bits, double step,
                             const twiddle *table);
#if defined(SPECTRA_AVX)
void radix2_stages_avx(fft_complex *x, int32_t n, int32_t bits, double step, const twiddle *table);
void radix2_lines_avx(const line_group &lines, int32_t n, int32_t bits, double step,
                      const twiddle *table);
void radix2_rows_avx(const row_block &rows, int32_t n, int32_t bits, double step,
                     const twiddle *table);
#endif
// The stages of one line of n >= 128 samples read from `from` and turned in x: the same as
// copying from to x and turning x there.
void radix2_stages_from_portable(const fft_complex *from, fft_complex *x, int32_t n, int32_t bits,
                                 double step, const twiddle *table);
#if defined(SPECTRA_AVX)
void radix2_stages_from_avx(const fft_complex *from, fft_complex *x, int32_t n, int32_t bits,
                            double step, const twiddle *table);
#endif
void radix2_fill_table(twiddle *table, int32_t n, int32_t bits, double step);
void radix2_reorder(fft_complex *in, fft_complex *out, int32_t n, int32_t bits, bool scale);
// The whole transform of a power of two n >= 1 in `in`, delivered to out: factor is 2.0 (fft) or
// -2.0 (ifft, which scales).
void radix2_transform(fft_complex *in, fft_complex *out, int32_t n, double factor, bool scale,
                      const twiddle *table);

// The layout of one side of a batch: sample k of line i at i * dist + k * stride.
struct lines_layout {
    size_t stride;
    size_t dist;
};

// The batched transforms: n, count >= 1, the layouts checked by the exports; in is only read
// unless out is in with the same layout.
void radix2_many(const fft_complex *in, lines_layout in_lay, fft_complex *out, lines_layout out_lay,
                 int32_t n, int32_t count, double factor, bool scale, const twiddle *table);
void direct_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, size_t stride,
                 size_t dist, double factor, bool divide);

// The sums of one row, turn being (factor * pi) * k: pow2 says that n is a power of two, whose
// exact reciprocal inv divides by multiplying; otherwise the angles are divided by count, n.
typedef void direct_row_fn(const fft_complex *in, int32_t n, double turn, bool pow2, double count,
                           double inv, double &sum_re, double &sum_im);
#if defined(SPECTRA_AVX_DIRECT)
direct_row_fn direct_row_avx; // the same sums laid out for AVX (direct_avx.cpp)
#endif

#endif
