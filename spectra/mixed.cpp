// Lengths that are not powers of two: mixed radix over the factors 2, 4 and the odd primes up to
// 61, else a chirp-z over a power-of-two convolution whose transforms are fft's. Every angle's
// cosine and sine is worked out when the plan is made (unit_turn), and the steps of a line are
// those of docs/spectra.md to the bit; see there for why each is as it is.
//
// One sample is one SSE2 register (re, im) where the processor has SSE2, else two doubles; where
// it has AVX the combine steps of 2, 3, 4, 5 and 7 take two samples to a register (mixed_avx.cpp).
// Each lane of every operation rounds as the scalar formula does, and no fused multiply-add is
// formed, so every kernel set gives the same bits.
#include "mixed.h"
#include "plan.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t largest_butterfly = mixed_largest_butterfly;
constexpr int max_levels = 32;

// The head of the table. Offsets are bytes from the table's start.
struct mixed_head {
    uint32_t chirp;  // 0: mixed radix, 1: chirp-z
    uint32_t levels; // mixed radix: the number of factors
    uint32_t factor[max_levels];
    // Level i: for q = 1 .. p - 1, the vectors (c, c) of tw(q k, L_i) for k = 0 .. m - 1, then
    // their (s, -s) forward or (-s, s) inverse: a turn is z (c, c) + swap(z) (s, -s), whose lanes
    // round as the scalar formulas (negation is exact).
    uint64_t twiddles_at[max_levels];
    uint64_t constants_at[max_levels]; // level i, odd p: tw(j, p), j = 0 .. p - 1
    uint64_t size;                     // chirp-z: the convolution's length M
    uint64_t chirp_at;                 // tw(j^2 mod 2n, 2n), j = 0 .. n - 1
    uint64_t spectrum_at;              // G, M samples
    uint64_t sub_at;                   // the power-of-two plan of M
};

// unit_turn(j, L): the cosine and sine of 2 pi j / L, 0 <= j < L, from an angle in [0, pi/4]
// found in exact integers, so that every twiddle is as accurate as the platform's cos and sin
// near zero allow and the symmetries hold exactly.
twiddle unit_turn(uint64_t j, uint64_t L) {
    const uint64_t u = 4 * j;
    const uint64_t quadrant = u / L;
    const uint64_t r = u - quadrant * L;
    double a;
    double b;
    if (2 * r <= L) {
        const double phi = (fft_pi * static_cast<double>(r)) / (2.0 * static_cast<double>(L));
        cos_sin(phi, &a, &b);
    } else {
        const double phi = (fft_pi * static_cast<double>(L - r)) / (2.0 * static_cast<double>(L));
        cos_sin(phi, &b, &a);
    }
    switch (quadrant) {
    case 0:
        return {a, b};
    case 1:
        return {-b, a};
    case 2:
        return {-a, -b};
    default:
        return {b, -a};
    }
}

// Factors in the order the levels take them: a 2 when n holds an odd power of two, the odd
// primes ascending, then the 4s, so that the last levels, the most numerous and smallest
// sub-transforms, are radix 4, which needs no constants.
// Returns the count, or 0 when a prime factor is above largest_butterfly.
int factorize(uint32_t n, uint32_t *factor) {
    int count = 0;
    uint32_t twos = 0;
    for (uint32_t v = n; v % 2 == 0; v /= 2) {
        ++twos;
    }
    if (twos % 2 == 1) {
        factor[count++] = 2;
        n /= 2;
    }
    uint32_t fours = 0;
    while (n % 4 == 0) {
        ++fours;
        n /= 4;
    }
    for (uint32_t p = 3; n > 1; p += 2) {
        if (p > largest_butterfly) {
            return 0;
        }
        while (n % p == 0) {
            factor[count++] = p;
            n /= p;
        }
    }
    for (uint32_t i = 0; i < fours; ++i) {
        factor[count++] = 4;
    }
    return count;
}

// The chirp-z's convolution length: the least power of two >= 2n - 1; 0 past the largest
// power-of-two plan.
uint64_t chirp_size(uint32_t n) {
    uint64_t m = 1;
    while (m < 2 * static_cast<uint64_t>(n) - 1) {
        m *= 2;
    }
    return m <= (uint64_t(1) << 30) ? m : 0;
}

// The layout of a table: fills head (when given) and returns its bytes, 0 when the length is not
// served or its sizes pass what size_t holds.
uint64_t layout(int32_t n, mixed_head *head) {
    if (n < 1) {
        return 0;
    }
    mixed_head h;
    memset(&h, 0, sizeof h);
    uint64_t at = round16(sizeof(mixed_head));
    const int levels = factorize(static_cast<uint32_t>(n), h.factor);
    if (levels > 0 || n == 1) {
        h.levels = static_cast<uint32_t>(levels);
        uint64_t length = static_cast<uint64_t>(n);
        for (int i = 0; i < levels; ++i) {
            const uint64_t p = h.factor[i];
            const uint64_t m = length / p;
            h.twiddles_at[i] = at;
            at += 32 * m * (p - 1);
            if (p % 2 == 1) {
                h.constants_at[i] = at;
                at += 16 * p;
            }
            length = m;
        }
    } else {
        const uint64_t m = chirp_size(static_cast<uint32_t>(n));
        if (m == 0) {
            return 0;
        }
        h.chirp = 1;
        h.size = m;
        h.chirp_at = at;
        at += 16 * static_cast<uint64_t>(n);
        h.spectrum_at = at;
        at += 16 * m;
        h.sub_at = at;
        at += round16(complex_plan_size(static_cast<int32_t>(m), false));
    }
    if (at > SIZE_MAX / 2) {
        return 0;
    }
    if (head) {
        *head = h;
    }
    return at;
}

// One sample and the operations on it.
#if defined(__SSE2__)
typedef __m128d vec;
typedef __m128d flip; // the sign bits to flip, lane by lane

inline vec load(const fft_complex *x) {
    return _mm_loadu_pd(&x->re);
}
inline void store(fft_complex *x, vec v) {
    _mm_storeu_pd(&x->re, v);
}
inline vec add(vec a, vec b) {
    return _mm_add_pd(a, b);
}
inline vec sub(vec a, vec b) {
    return _mm_sub_pd(a, b);
}
inline vec mul(vec a, vec b) {
    return _mm_mul_pd(a, b);
}
inline vec splat(double x) {
    return _mm_set1_pd(x);
}
inline vec swap(vec a) {
    return _mm_shuffle_pd(a, a, 1);
}
inline vec negate(vec a, flip f) {
    return _mm_xor_pd(a, f);
}
inline vec div(vec a, vec b) {
    return _mm_div_pd(a, b);
}
inline flip make_flip(bool re, bool im) {
    return _mm_set_pd(im ? -0.0 : 0.0, re ? -0.0 : 0.0);
}
inline vec zero() {
    return _mm_setzero_pd();
}
#else
struct vec {
    double re;
    double im;
};
struct flip {
    bool re;
    bool im;
};

inline vec load(const fft_complex *x) {
    return {x->re, x->im};
}
inline void store(fft_complex *x, vec v) {
    x->re = v.re;
    x->im = v.im;
}
inline vec add(vec a, vec b) {
    return {a.re + b.re, a.im + b.im};
}
inline vec sub(vec a, vec b) {
    return {a.re - b.re, a.im - b.im};
}
inline vec mul(vec a, vec b) {
    return {a.re * b.re, a.im * b.im};
}
inline vec splat(double x) {
    return {x, x};
}
inline vec swap(vec a) {
    return {a.im, a.re};
}
inline vec negate(vec a, flip f) {
    return {f.re ? -a.re : a.re, f.im ? -a.im : a.im};
}
inline vec div(vec a, vec b) {
    return {a.re / b.re, a.im / b.im};
}
inline flip make_flip(bool re, bool im) {
    return {re, im};
}
inline vec zero() {
    return {0.0, 0.0};
}
#endif

} // namespace

template <> inline vec splat_of<vec>(double x) {
    return splat(x);
}

#include "mixed_kernels.h"

namespace {

// The signs of one direction. The forward turn of z by (c, s) is z (c - i s):
// (re c + im s, im c - re s), formed as z (c, c) + swap(z) (s, -s); the inverse's is z (c + i s).
// The lane flipped in the odd butterflies' and radix 4's sums: im forward, re inverse.
struct direction {
    flip turn;
    flip odd;
    bool inverse;
};

inline direction direction_of(bool inverse) {
    return {inverse ? make_flip(true, false) : make_flip(false, true),
            inverse ? make_flip(true, false) : make_flip(false, true), inverse};
}

inline vec turn(vec z, const twiddle &w, const direction &d) {
    return add(mul(z, splat(w.c)), mul(swap(z), negate(splat(w.s), d.turn)));
}

// Level i of the decimation in time for P, the level's factor where known when compiled (0: an
// odd p of the table): the transform of the L samples in[0], in[stride], ... into out[0 .. L-1].
// The p transforms of length m = L / p over the samples q, q + p, ... (q < p) go to
// out[q m .. q m + m - 1]; then for each k the p values at k, turned by tw(q k, L) for k, q >= 1,
// go through the butterfly to out[k], out[k + m], ... .
void level(const unsigned char *table, const mixed_head &h, uint32_t i, uint64_t L,
           const fft_complex *in, size_t stride, fft_complex *out, const direction &d);

// The last level, its factor P (0: an odd p of the table), for the `count` sub-transforms of a
// level above: number q reads in[q stride + t stride count] for t < p, and writes out[q p + s].
template <uint32_t P>
void leaves_of(const twiddle *k_p, uint32_t p_run, const fft_complex *in, size_t stride,
               uint32_t count, fft_complex *out, const direction &d) {
    const uint32_t p = P ? P : p_run;
    const size_t span = stride * count;
    vec y[P ? P : largest_butterfly];
    for (uint32_t q = 0; q < count; ++q, out += p) {
        const fft_complex *x = in + q * stride;
        for (uint32_t t = 0; t < p; ++t) {
            y[t] = load(x + t * span);
        }
        butterfly<P>(y, p, k_p, d.odd);
        for (uint32_t s = 0; s < p; ++s) {
            store(out + s, y[s]);
        }
    }
}

void leaves(const unsigned char *table, const mixed_head &h, uint32_t i, const fft_complex *in,
            size_t stride, uint32_t count, fft_complex *out, const direction &d) {
    const uint32_t p = h.factor[i];
    const twiddle *k_p = reinterpret_cast<const twiddle *>(table + h.constants_at[i]);
    switch (p) {
    case 2:
        leaves_of<2>(k_p, p, in, stride, count, out, d);
        break;
    case 3:
        leaves_of<3>(k_p, p, in, stride, count, out, d);
        break;
    case 4:
        leaves_of<4>(k_p, p, in, stride, count, out, d);
        break;
    case 5:
        leaves_of<5>(k_p, p, in, stride, count, out, d);
        break;
    case 7:
        leaves_of<7>(k_p, p, in, stride, count, out, d);
        break;
    default:
        leaves_of<0>(k_p, p, in, stride, count, out, d);
        break;
    }
}

template <uint32_t P>
void level_of(const unsigned char *table, const mixed_head &h, uint32_t i, uint64_t L,
              const fft_complex *in, size_t stride, fft_complex *out, const direction &d) {
    const uint32_t p = P ? P : h.factor[i];
    const uint64_t m = L / p;
    const twiddle *k_p = reinterpret_cast<const twiddle *>(table + h.constants_at[i]);
    vec y[P ? P : largest_butterfly];
    if (m == 1) {
        for (uint32_t q = 0; q < p; ++q) {
            y[q] = load(in + q * stride);
        }
        butterfly<P>(y, p, k_p, d.odd);
        for (uint32_t s = 0; s < p; ++s) {
            store(out + s, y[s]);
        }
        return;
    }
    if (i + 2 == h.levels) {
        leaves(table, h, i + 1, in, stride, p, out, d);
    } else {
        for (uint32_t q = 0; q < p; ++q) {
            level(table, h, i + 1, m, in + q * stride, stride * p, out + q * m, d);
        }
    }
    const fft_complex *w = reinterpret_cast<const fft_complex *>(table + h.twiddles_at[i]);
    uint64_t k = 0;
#if defined(SPECTRA_AVX)
    if (P != 0 && use_avx()) {
        k = mixed_combine_avx(p, out, m, w, k_p, d.inverse);
    }
#endif
    if (k == 0) { // k = 0 turns nothing
        for (uint32_t q = 0; q < p; ++q) {
            y[q] = load(out + q * m);
        }
        butterfly<P>(y, p, k_p, d.odd);
        for (uint32_t s = 0; s < p; ++s) {
            store(out + s * m, y[s]);
        }
        k = 1;
    }
    for (; k < m; ++k) {
        fft_complex *o = out + k;
        y[0] = load(o);
        for (uint32_t q = 1; q < p; ++q) {
            const fft_complex *cc = w + 2 * (q - 1) * m + k;
            const vec z = load(o + q * m);
            y[q] = add(mul(z, load(cc)), mul(swap(z), load(cc + m)));
        }
        butterfly<P>(y, p, k_p, d.odd);
        for (uint32_t s = 0; s < p; ++s) {
            store(o + s * m, y[s]);
        }
    }
}

void level(const unsigned char *table, const mixed_head &h, uint32_t i, uint64_t L,
           const fft_complex *in, size_t stride, fft_complex *out, const direction &d) {
    switch (h.factor[i]) {
    case 2:
        level_of<2>(table, h, i, L, in, stride, out, d);
        break;
    case 3:
        level_of<3>(table, h, i, L, in, stride, out, d);
        break;
    case 4:
        level_of<4>(table, h, i, L, in, stride, out, d);
        break;
    case 5:
        level_of<5>(table, h, i, L, in, stride, out, d);
        break;
    case 7:
        level_of<7>(table, h, i, L, in, stride, out, d);
        break;
    default:
        level_of<0>(table, h, i, L, in, stride, out, d);
        break;
    }
}

const twiddle *twiddles_at(const unsigned char *table, uint64_t at) {
    return reinterpret_cast<const twiddle *>(table + at);
}

// The convolution's forward transform, in place, by the embedded plan of M: fft's bits. A
// power-of-two plan needs no work area.
void sub_fft(const unsigned char *table, const mixed_head &h, fft_complex *x) {
    const spectra_plan *sub = reinterpret_cast<const spectra_plan *>(table + h.sub_at);
    complex_execute(sub, 1, x, 1, 0, x, 1, 0, nullptr);
}

void chirp_line(const unsigned char *table, const mixed_head &h, int32_t n, const fft_complex *in,
                size_t in_stride, fft_complex *out, size_t out_stride, fft_complex *x,
                const direction &d) {
    const size_t count = static_cast<size_t>(n);
    const size_t m = static_cast<size_t>(h.size);
    const twiddle *chirp = twiddles_at(table, h.chirp_at);
    const fft_complex *g = reinterpret_cast<const fft_complex *>(table + h.spectrum_at);
    for (size_t j = 0; j < count; ++j) {
        store(x + j, turn(load(in + j * in_stride), chirp[j], d));
    }
    for (size_t j = count; j < m; ++j) {
        store(x + j, zero());
    }
    sub_fft(table, h, x);
    // conj(A) G: (A.re G.re + A.im G.im, A.re G.im - A.im G.re).
    const flip neg_im = make_flip(false, true);
    for (size_t k = 0; k < m; ++k) {
        const vec a = load(x + k);
        const vec gk = load(g + k);
#if defined(__SSE2__)
        const vec re = _mm_unpacklo_pd(a, a);
        const vec im = _mm_unpackhi_pd(a, a);
#else
        const vec re = splat(a.re);
        const vec im = splat(a.im);
#endif
        store(x + k, add(mul(re, gk), mul(im, negate(swap(gk), neg_im))));
    }
    sub_fft(table, h, x);
    const vec scale = splat(static_cast<double>(n));
    for (size_t k = 0; k < count; ++k) {
        vec v = turn(negate(load(x + k), neg_im), chirp[k], d);
        if (d.inverse) {
            v = div(v, scale);
        }
        store(out + k * out_stride, v);
    }
}

} // namespace

size_t mixed_table_size(int32_t n) {
    return static_cast<size_t>(layout(n, nullptr));
}

size_t mixed_work_size(int32_t n) {
    mixed_head h;
    if (layout(n, &h) == 0) {
        return 0;
    }
    return 16 * static_cast<size_t>(h.chirp ? h.size : static_cast<uint64_t>(n));
}

void mixed_init(void *table, int32_t n, bool inverse) {
    mixed_head h;
    layout(n, &h);
    unsigned char *t = static_cast<unsigned char *>(table);
    memcpy(t, &h, sizeof h);
    if (!h.chirp) {
        uint64_t length = static_cast<uint64_t>(n);
        for (uint32_t i = 0; i < h.levels; ++i) {
            const uint64_t p = h.factor[i];
            const uint64_t m = length / p;
            fft_complex *w = reinterpret_cast<fft_complex *>(t + h.twiddles_at[i]);
            for (uint64_t q = 1; q < p; ++q, w += 2 * m) {
                for (uint64_t k = 0; k < m; ++k) {
                    const twiddle v = unit_turn(q * k, length);
                    w[k] = {v.c, v.c};
                    w[m + k] = inverse ? fft_complex{-v.s, v.s} : fft_complex{v.s, -v.s};
                }
            }
            if (p % 2 == 1) {
                twiddle *c = reinterpret_cast<twiddle *>(t + h.constants_at[i]);
                for (uint64_t j = 0; j < p; ++j) {
                    c[j] = unit_turn(j, p);
                }
            }
            length = m;
        }
        return;
    }
    const uint64_t two_n = 2 * static_cast<uint64_t>(n);
    twiddle *chirp = reinterpret_cast<twiddle *>(t + h.chirp_at);
    for (uint64_t j = 0; j < static_cast<uint64_t>(n); ++j) {
        chirp[j] = unit_turn(j * j % two_n, two_n);
    }
    complex_plan_init(t + h.sub_at, complex_plan_size(static_cast<int32_t>(h.size), false),
                      static_cast<int32_t>(h.size), false);
    // b: the conjugate chirp, at j and M - j; its transform B; G = conj(B) / M.
    fft_complex *g = reinterpret_cast<fft_complex *>(t + h.spectrum_at);
    const size_t m = static_cast<size_t>(h.size);
    for (size_t j = 0; j < m; ++j) {
        g[j] = {0.0, 0.0};
    }
    for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
        const fft_complex b = {chirp[j].c, inverse ? -chirp[j].s : chirp[j].s};
        g[j] = b;
        if (j > 0) {
            g[m - j] = b;
        }
    }
    sub_fft(t, h, g);
    const double md = static_cast<double>(h.size);
    for (size_t k = 0; k < m; ++k) {
        g[k] = {g[k].re / md, -g[k].im / md};
    }
}

void mixed_line(const void *table, int32_t n, bool inverse, const fft_complex *in, size_t in_stride,
                fft_complex *out, size_t out_stride, void *work) {
    const unsigned char *t = static_cast<const unsigned char *>(table);
    mixed_head h;
    memcpy(&h, t, sizeof h);
    const direction d = direction_of(inverse);
    fft_complex *x = static_cast<fft_complex *>(work);
    if (h.chirp) {
        chirp_line(t, h, n, in, in_stride, out, out_stride, x, d);
        return;
    }
    const size_t count = static_cast<size_t>(n);
    if (h.levels == 0) { // n = 1
        const vec v = load(in);
        store(out, inverse ? div(v, splat(1.0)) : v);
        return;
    }
    // The levels write a run of n samples that must not be in: out itself where it is one and
    // apart from in, else work, copied to out afterwards.
    fft_complex *y = out_stride == 1 && out != in ? out : x;
    level(t, h, 0, count, in, in_stride, y, d);
    if (inverse) {
        size_t k = 0;
#if defined(SPECTRA_AVX)
        if (out_stride == 1 && use_avx()) {
            k = mixed_divide_avx(y, out, count, static_cast<double>(n));
        }
#endif
        const vec scale = splat(static_cast<double>(n));
        for (; k < count; ++k) {
            store(out + k * out_stride, div(load(y + k), scale));
        }
    } else if (y != out) {
        for (size_t k = 0; k < count; ++k) {
            memcpy(out + k * out_stride, y + k, sizeof *y);
        }
    }
}
