// The butterfly kernels in AVX registers, two samples to a register, for processors that have
// AVX (the choice is made at run time). Every function here is compiled for AVX; nothing here is
// called unless the processor has it.
//
// A register holds (re, im, re, im). The turned partner t = p * (c - i s) is formed as
// addsub(p * c, swap(p) * (-s)): lane by lane re*c - im*(-s) and im*c + re*(-s), which round
// exactly as re*c + im*s and im*c - re*s, since subtracting a value is adding its negation and
// negating a product is exact. So both twiddle registers are plain broadcasts. Then (k + t,
// k - t). No fused multiply-add is ever formed.
#include "radix2_walk.h"

#include <immintrin.h>

namespace {

struct vtwiddle {
    __m256d c;
    __m256d s;
};

inline vtwiddle splat(twiddle w) {
    return {_mm256_set1_pd(w.c), _mm256_set1_pd(-w.s)};
}

// Two different twiddles, one per half of the register.
inline vtwiddle pair(twiddle lo, twiddle hi) {
    return {_mm256_set_pd(hi.c, hi.c, lo.c, lo.c), _mm256_set_pd(-hi.s, -hi.s, -lo.s, -lo.s)};
}

inline void vbutterfly(__m256d &k, __m256d &p, const vtwiddle &w) {
    const __m256d t =
        _mm256_addsub_pd(_mm256_mul_pd(p, w.c), _mm256_mul_pd(_mm256_permute_pd(p, 5), w.s));
    p = _mm256_sub_pd(k, t);
    k = _mm256_add_pd(k, t);
}

inline double *lane(fft_complex *x, size_t i) {
    return &x[i].re;
}

// One stage of a block of 2m samples, m >= 2.
void pass1(fft_complex *x, size_t m, const twiddle *w) {
    const vtwiddle v = splat(w[0]);
    for (size_t i = 0; i < m; i += 2) {
        __m256d k = _mm256_loadu_pd(lane(x, i));
        __m256d p = _mm256_loadu_pd(lane(x, i + m));
        vbutterfly(k, p, v);
        _mm256_storeu_pd(lane(x, i), k);
        _mm256_storeu_pd(lane(x, i + m), p);
    }
}

// Two stages of a block of 4q samples, q >= 2.
void pass2(fft_complex *x, size_t q, const twiddle *w) {
    const vtwiddle v0 = splat(w[0]);
    const vtwiddle v1 = splat(w[1]);
    const vtwiddle v2 = splat(w[2]);
    for (size_t i = 0; i < q; i += 2) {
        __m256d a = _mm256_loadu_pd(lane(x, i));
        __m256d b = _mm256_loadu_pd(lane(x, i + q));
        __m256d c = _mm256_loadu_pd(lane(x, i + 2 * q));
        __m256d d = _mm256_loadu_pd(lane(x, i + 3 * q));
        vbutterfly(a, c, v0);
        vbutterfly(b, d, v0);
        vbutterfly(a, b, v1);
        vbutterfly(c, d, v2);
        _mm256_storeu_pd(lane(x, i), a);
        _mm256_storeu_pd(lane(x, i + q), b);
        _mm256_storeu_pd(lane(x, i + 2 * q), c);
        _mm256_storeu_pd(lane(x, i + 3 * q), d);
    }
}

// Three stages of a block of 8q samples, q >= 2, read from `from` and written to x (which may be
// from). Sixteen twiddle registers and eight of samples are more than the processor has, so the
// twiddles are read from memory where they are used.
void pass3_from(const fft_complex *from, fft_complex *x, size_t q, const twiddle *w) {
    vtwiddle v[7];
#pragma GCC unroll 7
    for (int j = 0; j < 7; ++j) {
        v[j] = splat(w[j]);
    }
    for (size_t i = 0; i < q; i += 2) {
        __m256d y[8];
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            y[j] = _mm256_loadu_pd(&from[i + static_cast<size_t>(j) * q].re);
        }
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            vbutterfly(y[j], y[j + 4], v[0]);
        }
#pragma GCC unroll 2
        for (int h = 0; h < 2; ++h) {
            vbutterfly(y[4 * h], y[4 * h + 2], v[1 + h]);
            vbutterfly(y[4 * h + 1], y[4 * h + 3], v[1 + h]);
        }
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            vbutterfly(y[2 * j], y[2 * j + 1], v[3 + j]);
        }
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            _mm256_storeu_pd(lane(x, i + static_cast<size_t>(j) * q), y[j]);
        }
    }
}

void pass3(fft_complex *x, size_t q, const twiddle *w) {
    pass3_from(x, x, q, w);
}

// The last four stages of sixteen samples, register m holding samples 2m and 2m + 1.
void leaf(fft_complex *x, const twiddle *w, const twiddle *e) {
    __m256d y[8];
#pragma GCC unroll 8
    for (int m = 0; m < 8; ++m) {
        y[m] = _mm256_loadu_pd(lane(x, static_cast<size_t>(2 * m)));
    }
    const vtwiddle w0 = splat(w[0]);
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m) {
        vbutterfly(y[m], y[m + 4], w0);
    }
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        const vtwiddle v = splat(w[1 + h]);
        vbutterfly(y[4 * h], y[4 * h + 2], v);
        vbutterfly(y[4 * h + 1], y[4 * h + 3], v);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        vbutterfly(y[2 * k], y[2 * k + 1], splat(w[3 + k]));
    }
    // Span 1: regroup so that each register holds the first samples of two neighbouring blocks.
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        __m256d a = _mm256_permute2f128_pd(y[2 * k], y[2 * k + 1], 0x20); // x4k x4k+2
        __m256d b = _mm256_permute2f128_pd(y[2 * k], y[2 * k + 1], 0x31); // x4k+1 x4k+3
        vbutterfly(a, b, pair(e[2 * k], e[2 * k + 1]));
        _mm256_storeu_pd(lane(x, static_cast<size_t>(4 * k)), _mm256_permute2f128_pd(a, b, 0x20));
        _mm256_storeu_pd(lane(x, static_cast<size_t>(4 * k + 2)),
                         _mm256_permute2f128_pd(a, b, 0x31));
    }
}

} // namespace

void radix2_stages_avx(fft_complex *x, int32_t n, int32_t bits, double step, const twiddle *table) {
    walk_stages<one_line, line_pass<pass3>, line_pass<pass2>, line_pass<pass1>, line_leaf<leaf>>(
        {x}, n, bits, step, table);
}

void radix2_lines_avx(const line_group &lines, int32_t n, int32_t bits, double step,
                      const twiddle *table) {
    walk_stages<line_group, group_pass<pass3>, group_pass<pass2>, group_pass<pass1>,
                group_leaf<leaf>>(lines, n, bits, step, table);
}

void radix2_stages_from_avx(const fft_complex *from, fft_complex *x, int32_t n, int32_t bits,
                            double step, const twiddle *table) {
    walk_stages<line_from, from_pass<pass3, pass3_from>, from_plain<pass2>, from_plain<pass1>,
                from_leaf<leaf>>({from, x, static_cast<size_t>(n)}, n, bits, step, table);
}

void radix2_rows_avx(const row_block &rows, int32_t n, int32_t bits, double step,
                     const twiddle *table) {
    // width is even: every register holds two samples of one row.
    walk_stages<row_block, rows_pass<pass3>, rows_pass<pass2>, rows_pass<pass1>, rows_leaf<pass2>>(
        rows, n, bits, step, table);
}
