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

inline double *lane(fft_complex *x, int32_t i) {
    return &x[i].re;
}

// One stage of a block of 2m samples, m >= 2.
void pass1(fft_complex *x, int32_t m, const twiddle *w) {
    const vtwiddle v = splat(w[0]);
    for (int32_t i = 0; i < m; i += 2) {
        __m256d k = _mm256_loadu_pd(lane(x, i));
        __m256d p = _mm256_loadu_pd(lane(x, i + m));
        vbutterfly(k, p, v);
        _mm256_storeu_pd(lane(x, i), k);
        _mm256_storeu_pd(lane(x, i + m), p);
    }
}

// Two stages of a block of 4q samples, q >= 2.
void pass2(fft_complex *x, int32_t q, const twiddle *w) {
    const vtwiddle v0 = splat(w[0]);
    const vtwiddle v1 = splat(w[1]);
    const vtwiddle v2 = splat(w[2]);
    for (int32_t i = 0; i < q; i += 2) {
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

// Three stages of a block of 8q samples, q >= 2. Sixteen twiddle registers and eight of samples
// are more than the processor has, so the twiddles are read from memory where they are used.
void pass3(fft_complex *x, int32_t q, const twiddle *w) {
    vtwiddle v[7];
    for (int j = 0; j < 7; ++j) {
        v[j] = splat(w[j]);
    }
    for (int32_t i = 0; i < q; i += 2) {
        __m256d y[8];
        for (int j = 0; j < 8; ++j) {
            y[j] = _mm256_loadu_pd(lane(x, i + j * q));
        }
        for (int j = 0; j < 4; ++j) {
            vbutterfly(y[j], y[j + 4], v[0]);
        }
        for (int h = 0; h < 2; ++h) {
            vbutterfly(y[4 * h], y[4 * h + 2], v[1 + h]);
            vbutterfly(y[4 * h + 1], y[4 * h + 3], v[1 + h]);
        }
        for (int j = 0; j < 4; ++j) {
            vbutterfly(y[2 * j], y[2 * j + 1], v[3 + j]);
        }
        for (int j = 0; j < 8; ++j) {
            _mm256_storeu_pd(lane(x, i + j * q), y[j]);
        }
    }
}

// The last three stages of eight samples.
void leaf(fft_complex *x, const twiddle *w) {
    __m256d a = _mm256_loadu_pd(lane(x, 0)); // x0 x1
    __m256d b = _mm256_loadu_pd(lane(x, 2)); // x2 x3
    __m256d c = _mm256_loadu_pd(lane(x, 4)); // x4 x5
    __m256d d = _mm256_loadu_pd(lane(x, 6)); // x6 x7
    const vtwiddle w0 = splat(w[0]);
    vbutterfly(a, c, w0);
    vbutterfly(b, d, w0);
    vbutterfly(a, b, splat(w[1]));
    vbutterfly(c, d, splat(w[2]));
    // Span 1: regroup so that each register holds the first samples of two neighbouring blocks.
    __m256d k0 = _mm256_permute2f128_pd(a, b, 0x20); // x0 x2
    __m256d p0 = _mm256_permute2f128_pd(a, b, 0x31); // x1 x3
    __m256d k1 = _mm256_permute2f128_pd(c, d, 0x20); // x4 x6
    __m256d p1 = _mm256_permute2f128_pd(c, d, 0x31); // x5 x7
    vbutterfly(k0, p0, pair(w[3], w[4]));
    vbutterfly(k1, p1, pair(w[5], w[6]));
    _mm256_storeu_pd(lane(x, 0), _mm256_permute2f128_pd(k0, p0, 0x20));
    _mm256_storeu_pd(lane(x, 2), _mm256_permute2f128_pd(k0, p0, 0x31));
    _mm256_storeu_pd(lane(x, 4), _mm256_permute2f128_pd(k1, p1, 0x20));
    _mm256_storeu_pd(lane(x, 6), _mm256_permute2f128_pd(k1, p1, 0x31));
}

} // namespace

void radix2_stages_avx(fft_complex *x, int32_t n, int32_t bits, double step) {
    walk_stages<pass3, pass2, pass1, leaf>(x, n, bits, step);
}
