// spectra: radix-2 and direct Fourier transforms, plus three integer probes.
//
// Every floating-point operation below is written in the order that fixes the bits of the
// results; the library is built without contraction into fused multiply-adds, so each product,
// sum and quotient is rounded to a double where it stands.
#include "spectra.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Two butterflies at a time in AVX registers where the processor has them (checked at run time);
// only in 64-bit builds for systems whose compilers align spilled AVX registers on the stack.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#define SPECTRA_AVX 1
#define SPECTRA_AVX_FN __attribute__((target("avx")))
#else
#define SPECTRA_AVX 0
#endif

// The double nearest pi, 4 * atan(1); a constant, so it holds its value from load on.
static const double fft_pi = 3.141592653589793;

static bool is_power_of_two(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Exchanges two doubles as raw bytes, so no floating-point load can quiet a NaN.
static void swap_bytes(double *x, double *y) {
    unsigned char tx[sizeof(double)];
    unsigned char ty[sizeof(double)];
    std::memcpy(tx, x, sizeof tx);
    std::memcpy(ty, y, sizeof ty);
    std::memcpy(x, ty, sizeof ty);
    std::memcpy(y, tx, sizeof tx);
}

// ---- radix-2 core ----------------------------------------------------------------------------
//
// The butterflies are those of the stage-by-stage description, each rounded exactly as written
// there; only their schedule differs. A block of a stage depends on nothing but the block of the
// stage before that contains it, so the blocks are taken depth first (a block, then the blocks it
// feeds), which keeps the work on ever smaller, cache-resident pieces; two stages are done per
// pass through memory, and the last three stages of every eight samples in registers. Each block
// still works out its own twiddle once, by the platform's cosine and sine, with no table.

// Cosine and sine of one angle. glibc's sincos gives exactly the bits of its cos and sin (the
// tests check this); elsewhere the two are called one by one. Callers that can, have the
// results written where they read them only after further calls, so that no store of sincos
// is still waiting then.
static inline void cos_sin(double theta, double *c, double *s) {
#if defined(__GLIBC__)
    ::sincos(theta, s, c);
#else
    *c = std::cos(theta);
    *s = std::sin(theta);
#endif
}

// The low `bits` bits of x in reversed order, 1 <= bits <= 32: the same value as fft_bitr's
// loop for these arguments, by swapping ever larger groups of bits.
static inline uint32_t reverse_bits(uint32_t x, int32_t bits) {
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
    x = (x >> 16) | (x << 16);
    return x >> (32 - bits);
}

namespace {

struct twiddle {
    double c;
    double s;
};

struct radix2_plan {
    int32_t bits;
    double step;
    uint32_t quarter; // n / 4, the reversed index of 2
};

// The twiddle of a block whose twiddle index is r: theta = r * step. Block b of a stage has
// r = fft_bitr(2b, bits); its two blocks in the next stage, 2b and 2b + 1, then have r / 2 and
// r / 2 + n / 4 (reversing 4b and 4b + 2), so the walk hands the indices down instead of
// reversing each afresh. The walk writes it straight into the task that reads it, only after
// the next task's calls.
inline void set_twiddle(const radix2_plan &pl, uint32_t r, twiddle *w) {
    cos_sin(static_cast<double>(static_cast<int32_t>(r)) * pl.step, &w->c, &w->s);
}

inline twiddle block_twiddle(const radix2_plan &pl, uint32_t r) {
    twiddle w;
    set_twiddle(pl, r, &w);
    return w;
}

inline uint32_t first_child(uint32_t r) {
    return r >> 1;
}

inline uint32_t second_child(const radix2_plan &pl, uint32_t r) {
    return (r >> 1) | pl.quarter;
}

// One butterfly in scalar form, each product and sum rounded where it stands.
inline void butterfly(fft_complex *a, fft_complex *b, twiddle w) {
    const double tr = b->re * w.c + b->im * w.s;
    const double ti = b->im * w.c - b->re * w.s;
    b->re = a->re - tr;
    b->im = a->im - ti;
    a->re = a->re + tr;
    a->im = a->im + ti;
}

// The m butterflies of one block, partner m samples on.
void block_scalar(fft_complex *x, int32_t m, twiddle w) {
    for (int32_t i = 0; i < m; ++i) {
        butterfly(&x[i], &x[i + m], w);
    }
}

// Plain depth-first order, for builds without AVX and for processors without it.
void stages_scalar(const radix2_plan &pl, fft_complex *x, int32_t m, uint32_t r) {
    block_scalar(x, m, block_twiddle(pl, r));
    if (m > 1) {
        stages_scalar(pl, x, m / 2, first_child(r));
        stages_scalar(pl, x + m, m / 2, second_child(pl, r));
    }
}

#if SPECTRA_AVX
// Two samples per register, (re, im, re, im). The turned partner t = p * (c - i s) is formed as
// p * (c, c) + swap(p) * (s, -s): lane by lane re*c + im*s and im*c + re*(-s), which round
// exactly as the scalar im*c - re*s, since re*(-s) is -(re*s) and adding a negated value is
// subtracting it. Then (k + t, k - t). No fused multiply-add is ever formed.
struct vtwiddle {
    __m256d c;
    __m256d s;
};

SPECTRA_AVX_FN inline vtwiddle splat(twiddle w) {
    return {_mm256_set1_pd(w.c), _mm256_set_pd(-w.s, w.s, -w.s, w.s)};
}

// Two different twiddles, one per half of the register.
SPECTRA_AVX_FN inline vtwiddle pair(twiddle lo, twiddle hi) {
    return {_mm256_set_pd(hi.c, hi.c, lo.c, lo.c), _mm256_set_pd(-hi.s, hi.s, -lo.s, lo.s)};
}

SPECTRA_AVX_FN inline void vbutterfly(__m256d &k, __m256d &p, const vtwiddle &w) {
    const __m256d t =
        _mm256_add_pd(_mm256_mul_pd(p, w.c), _mm256_mul_pd(_mm256_permute_pd(p, 5), w.s));
    p = _mm256_sub_pd(k, t);
    k = _mm256_add_pd(k, t);
}

inline double *lane(fft_complex *x, int32_t i) {
    return &x[i].re;
}

// One stage of one block (span m >= 2, so that pairs of butterflies share registers).
SPECTRA_AVX_FN void block_avx(fft_complex *x, int32_t m, twiddle w1) {
    const vtwiddle w = splat(w1);
    for (int32_t i = 0; i < m; i += 2) {
        __m256d k = _mm256_loadu_pd(lane(x, i));
        __m256d p = _mm256_loadu_pd(lane(x, i + m));
        vbutterfly(k, p, w);
        _mm256_storeu_pd(lane(x, i), k);
        _mm256_storeu_pd(lane(x, i + m), p);
    }
}

// Two stages in one pass: block b (span 2q over 4q samples) and the two blocks it feeds (span
// q each). q >= 2.
SPECTRA_AVX_FN void block4_avx(fft_complex *x, int32_t q, twiddle w0, twiddle w1, twiddle w2) {
    const vtwiddle v0 = splat(w0);
    const vtwiddle v1 = splat(w1);
    const vtwiddle v2 = splat(w2);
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

// Butterflies whose twiddles are known but which have not run yet: the last three stages of
// eight samples (w[0] for the block of eight, w[1..2] for its halves, w[3..6] for its
// quarters), one stage of a block of sixteen (w[0]), or two stages of a larger block (w[0] for
// it, w[1..2] for its halves).
enum task_kind { leaf8, single16, double_stage };

struct task {
    task_kind kind;
    fft_complex *x;
    int32_t size;
    twiddle w[7];
};

SPECTRA_AVX_FN void leaf_butterflies(const task &l) {
    __m256d a = _mm256_loadu_pd(lane(l.x, 0)); // x0 x1
    __m256d b = _mm256_loadu_pd(lane(l.x, 2)); // x2 x3
    __m256d c = _mm256_loadu_pd(lane(l.x, 4)); // x4 x5
    __m256d d = _mm256_loadu_pd(lane(l.x, 6)); // x6 x7
    const vtwiddle w0 = splat(l.w[0]);
    vbutterfly(a, c, w0);
    vbutterfly(b, d, w0);
    vbutterfly(a, b, splat(l.w[1]));
    vbutterfly(c, d, splat(l.w[2]));
    // Span 1: regroup so that each register holds the first samples of two neighbouring blocks.
    __m256d k0 = _mm256_permute2f128_pd(a, b, 0x20); // x0 x2
    __m256d p0 = _mm256_permute2f128_pd(a, b, 0x31); // x1 x3
    __m256d k1 = _mm256_permute2f128_pd(c, d, 0x20); // x4 x6
    __m256d p1 = _mm256_permute2f128_pd(c, d, 0x31); // x5 x7
    vbutterfly(k0, p0, pair(l.w[3], l.w[4]));
    vbutterfly(k1, p1, pair(l.w[5], l.w[6]));
    _mm256_storeu_pd(lane(l.x, 0), _mm256_permute2f128_pd(k0, p0, 0x20));
    _mm256_storeu_pd(lane(l.x, 2), _mm256_permute2f128_pd(k0, p0, 0x31));
    _mm256_storeu_pd(lane(l.x, 4), _mm256_permute2f128_pd(k1, p1, 0x20));
    _mm256_storeu_pd(lane(l.x, 6), _mm256_permute2f128_pd(k1, p1, 0x31));
}

SPECTRA_AVX_FN void run(const task &t) {
    switch (t.kind) {
    case leaf8:
        leaf_butterflies(t);
        break;
    case single16:
        block_avx(t.x, 8, t.w[0]);
        break;
    case double_stage:
        block4_avx(t.x, t.size / 4, t.w[0], t.w[1], t.w[2]);
        break;
    }
}

// Depth-first walk over blocks of `size` samples. Every block's butterflies run one step late,
// after the cosines and sines of the next block in the walk have been asked for, so that the
// processor overlaps the two instead of waiting on each call. The walk visits a block before
// the blocks it feeds and never returns to samples it has left, so the delay changes no result.
struct walk {
    radix2_plan pl;
    task tasks[2]; // the pending task and the next one, in turn
    int pending;   // index of the pending task, -1 before the first
};

SPECTRA_AVX_FN void stages_avx(walk &wk, fft_complex *x, int32_t size, uint32_t r) {
    const int next = wk.pending == 0 ? 1 : 0;
    task &t = wk.tasks[next];
    t.x = x;
    t.size = size;
    set_twiddle(wk.pl, r, &t.w[0]);
    const uint32_t r1 = first_child(r);
    const uint32_t r2 = second_child(wk.pl, r);
    if (size == 16) {
        t.kind = single16;
    } else {
        t.kind = size == 8 ? leaf8 : double_stage;
        set_twiddle(wk.pl, r1, &t.w[1]);
        set_twiddle(wk.pl, r2, &t.w[2]);
        if (size == 8) {
            set_twiddle(wk.pl, first_child(r1), &t.w[3]);
            set_twiddle(wk.pl, second_child(wk.pl, r1), &t.w[4]);
            set_twiddle(wk.pl, first_child(r2), &t.w[5]);
            set_twiddle(wk.pl, second_child(wk.pl, r2), &t.w[6]);
        }
    }
    if (wk.pending >= 0) {
        run(wk.tasks[wk.pending]);
    }
    wk.pending = next;
    if (size == 16) {
        stages_avx(wk, x, 8, r1);
        stages_avx(wk, x + 8, 8, r2);
    } else if (size > 16) {
        const int32_t q = size / 4;
        stages_avx(wk, x, q, first_child(r1));
        stages_avx(wk, x + q, q, second_child(wk.pl, r1));
        stages_avx(wk, x + 2 * q, q, first_child(r2));
        stages_avx(wk, x + 3 * q, q, second_child(wk.pl, r2));
    }
}

bool have_avx() {
    return __builtin_cpu_supports("avx");
}
#endif

// Delivers one run of samples to `out`: a copy, or for the inverse the samples divided by n.
// n is a power of two, so multiplying by the exact 1/n rounds exactly as dividing by n would.
inline void deliver(fft_complex *out, const fft_complex *from, int32_t count, bool scale,
                    double inv) {
    if (scale) {
        for (int32_t i = 0; i < count; ++i) {
            out[i].re = from[i].re * inv;
            out[i].im = from[i].im * inv;
        }
    } else if (out != from) {
        std::memcpy(out, from, static_cast<size_t>(count) * sizeof *from);
    }
}

// Puts `in` in natural order (each pair k, fft_bitr(k) exchanged once) and delivers it to
// `out`. An index is split into T high bits, middle bits and T low bits; reversal sends the
// tile of one middle value (T rows of T neighbouring samples) onto the tile of the reversed
// middle value, transposed. So both tiles are copied aside, row by row, and written back
// exchanged, which touches memory in whole rows instead of one sample per cache line.
void reorder(fft_complex *in, fft_complex *out, int32_t n, int32_t bits, bool scale) {
    const double inv = 1.0 / static_cast<double>(n);
    constexpr int32_t T = 16;
    constexpr int32_t tbits = 4;
    if (bits < 2 * tbits) {
        for (int32_t k = 0; k < n; ++k) {
            const int32_t r =
                bits ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(k), bits)) : 0;
            if (k < r) {
                fft_swap(&in[k], &in[r]);
            }
        }
        deliver(out, in, n, scale, inv);
        return;
    }
    const int32_t midbits = bits - 2 * tbits;
    const int32_t row = 1 << (bits - tbits); // distance between the rows of a tile
    int32_t rev_t[T];
    for (int32_t i = 0; i < T; ++i) {
        rev_t[i] = static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(i), tbits));
    }
    fft_complex a[T][T];
    fft_complex b[T][T];
    const bool separate = out != in;
#if defined(__SSE2__)
    // Each sample is written to in and, from the same register, to out: out is never read back.
    // A separate out too large to stay in the last-level cache alongside in (2^21 samples,
    // 32 MiB, and more) is written past the caches: its lines need not be fetched first nor push
    // the samples still to be exchanged out of cache. A smaller one is better kept in cache,
    // where the caller reads it next; streaming it costs a write to memory for every line.
    const bool stream = separate && n >= (1 << 21) && (reinterpret_cast<uintptr_t>(out) & 15) == 0;
    const __m128d by = _mm_set1_pd(inv);
    auto put = [&](fft_complex *to_in, fft_complex *to_out, const fft_complex *from) {
        __m128d v = _mm_loadu_pd(&from->re);
        if (separate) {
            _mm_storeu_pd(&to_in->re, v);
        }
        if (scale) {
            v = _mm_mul_pd(v, by);
        }
        if (stream) {
            _mm_stream_pd(&to_out->re, v);
        } else {
            _mm_storeu_pd(&to_out->re, v);
        }
    };
#else
    auto put = [&](fft_complex *to_in, fft_complex *to_out, const fft_complex *from) {
        fft_complex v;
        std::memcpy(&v, from, sizeof v);
        if (separate) {
            std::memcpy(to_in, &v, sizeof v);
        }
        deliver(to_out, &v, 1, scale, inv);
    };
#endif
    auto exchange_tiles = [&](int32_t mid, int32_t rmid) {
        fft_complex *ta = in + (mid << tbits);
        fft_complex *tb = in + (rmid << tbits);
        for (int32_t i = 0; i < T; ++i) {
            std::memcpy(a[i], ta + i * row, sizeof a[i]);
            std::memcpy(b[i], tb + i * row, sizeof b[i]);
        }
        // Sample (i, j) of one tile is sample (rev j, rev i) of the other.
        for (int32_t i = 0; i < T; ++i) {
            fft_complex *ra = ta + i * row;
            fft_complex *rb = tb + i * row;
            fft_complex *oa = out + (ra - in);
            fft_complex *ob = out + (rb - in);
            for (int32_t j = 0; j < T; ++j) {
                put(&ra[j], &oa[j], &b[rev_t[j]][rev_t[i]]);
            }
            if (rmid != mid) {
                for (int32_t j = 0; j < T; ++j) {
                    put(&rb[j], &ob[j], &a[rev_t[j]][rev_t[i]]);
                }
            }
        }
    };
    // The rows of a tile lie far apart, each in a page of its own. Taking the middle values in
    // groups whose G low and G high bits run through all values, while the bits between stay
    // fixed, makes a group's tiles and their partners share few rows of pages, so the
    // processor's page cache holds them all.
    constexpr int32_t G = 4;
    const int32_t gbits = midbits >= 2 * G ? G : 0;
    const int32_t inner = midbits - 2 * gbits;
    for (int32_t m = 0; m < (1 << inner); ++m) {
        for (int32_t hi = 0; hi < (1 << gbits); ++hi) {
            for (int32_t lo = 0; lo < (1 << gbits); ++lo) {
                const int32_t mid = (hi << (midbits - gbits)) | (m << gbits) | lo;
                const int32_t rmid =
                    midbits
                        ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(mid), midbits))
                        : 0;
                if (rmid >= mid) { // else exchanged together with its partner tile
                    exchange_tiles(mid, rmid);
                }
            }
        }
    }
#if defined(__SSE2__)
    if (stream) {
        _mm_sfence(); // the streamed stores are seen by everyone before the call returns
    }
#endif
}

// The whole radix-2 transform: stages, reordering, delivery. factor is 2.0 or -2.0.
void radix2(fft_complex *in, fft_complex *out, int32_t n, double factor, bool scale) {
    int32_t bits = 0;
    for (int32_t v = n - 1; v > 0; v >>= 1) {
        ++bits;
    }
    const radix2_plan pl{bits, (factor * fft_pi) / static_cast<double>(n),
                         static_cast<uint32_t>(n) / 4};
#if SPECTRA_AVX
    if (n >= 8 && have_avx()) {
        walk wk{pl, {}, -1};
        stages_avx(wk, in, n, 0);
        run(wk.tasks[wk.pending]);
    } else
#endif
        if (n >= 2) {
        stages_scalar(pl, in, n / 2, 0);
    }
    reorder(in, out, n, bits, scale);
}

} // namespace

// One term of a direct sum: the sample turned by the angle's twiddle, added to the sums.
static inline void accumulate(const fft_complex &x, twiddle w, double &sum_re, double &sum_im) {
    sum_re = (x.re * w.c + x.im * w.s) + sum_re;
    sum_im = (x.im * w.c - x.re * w.s) + sum_im;
}

// One row of a direct sum, four terms at a time. Every value that lives across a call of the
// platform's cosine and sine must wait in memory (the calls may change every vector register),
// so the angles of four terms are formed together beforehand, the four calls write their
// results straight to where the sums read them, and the sums stay in registers between calls
// instead of being saved and restored around each one. The terms are still added one by one in
// ascending order. For a power-of-two n, dividing by n and multiplying by the exact 1/n give
// the same value, rounded the same way, and the multiplication is several times cheaper; for
// any other n no such substitute exists.
template <bool by_reciprocal>
static inline void direct_row(const fft_complex *in, int32_t n, double turn, double count,
                              double inv, double &sum_re, double &sum_im) {
    constexpr int32_t batch = 4;
    double re = 0.0;
    double im = 0.0;
    // j as a double, counted in doubles: every count up to 2^31 is exact.
    double index = 0.0;
    auto angle_of = [&]() {
        const double angle = by_reciprocal ? turn * index * inv : turn * index / count;
        index += 1.0;
        return angle;
    };
    double angles[batch];
    twiddle w[batch];
    const int32_t whole = n - n % batch;
    if (whole > 0) {
        for (int32_t t = 0; t < batch; ++t) {
            angles[t] = angle_of();
        }
    }
    for (int32_t j = 0; j < whole; j += batch) {
        for (int32_t t = 0; t < batch; ++t) {
            cos_sin(angles[t], &w[t].c, &w[t].s);
        }
        // The next batch's angles, while the last calls finish.
        if (j + batch < whole) {
            for (int32_t t = 0; t < batch; ++t) {
                angles[t] = angle_of();
            }
        }
        for (int32_t t = 0; t < batch; ++t) {
            accumulate(in[j + t], w[t], re, im);
        }
    }
    for (int32_t j = whole; j < n; ++j) {
        cos_sin(angle_of(), &w[0].c, &w[0].s);
        accumulate(in[j], w[0], re, im);
    }
    sum_re = re;
    sum_im = im;
}

// Direct transform shared by dft and idft: factor is 2.0 or -2.0, and the inverse divides
// each sum by n.
static void direct(const fft_complex *in, fft_complex *out, int32_t n, double factor, bool divide) {
    const double count = static_cast<double>(n);
    const bool pow2 = is_power_of_two(n);
    const double inv = 1.0 / count;
    for (int32_t k = 0; k < n; ++k) {
        // Neither k * j nor the angle is reduced: the angle is ((factor * pi) * k) * j / n, in
        // this order; its first two factors are the same for the whole row.
        const double turn = (factor * fft_pi) * static_cast<double>(k);
        double sum_re;
        double sum_im;
        if (pow2) {
            direct_row<true>(in, n, turn, count, inv, sum_re, sum_im);
        } else {
            direct_row<false>(in, n, turn, count, inv, sum_re, sum_im);
        }
        if (divide) {
            out[k].re = sum_re / count;
            out[k].im = sum_im / count;
        } else {
            out[k].re = sum_re;
            out[k].im = sum_im;
        }
    }
}

extern "C" {

int32_t fft_bitr(int32_t index, int32_t nbits) {
    // From the 64th step on, every bit taken is a copy of the sign bit and all 32 bits that
    // survive are such copies, so a longer loop cannot change the result.
    if (nbits > 64) {
        nbits = 64;
    }
    uint32_t result = 0;
    for (int32_t i = 0; i < nbits; ++i) {
        result = (result << 1) | (static_cast<uint32_t>(index) & 1u);
        index >>= 1; // arithmetic shift: the sign bit is copied in
    }
    return static_cast<int32_t>(result);
}

void fft_swap(fft_complex *a, fft_complex *b) {
    swap_bytes(&a->re, &b->re);
    swap_bytes(&a->im, &b->im);
}

void fft(fft_complex *in, fft_complex *out, int32_t n) {
    // Counts that are not powers of two leave both arrays untouched.
    if (!is_power_of_two(n)) {
        return;
    }
    radix2(in, out, n, 2.0, false);
}

void ifft(fft_complex *in, fft_complex *out, int32_t n) {
    if (!is_power_of_two(n)) {
        return;
    }
    radix2(in, out, n, -2.0, true);
}

void dft(const fft_complex *in, fft_complex *out, int32_t n) {
    direct(in, out, n, 2.0, false);
}

void idft(const fft_complex *in, fft_complex *out, int32_t n) {
    direct(in, out, n, -2.0, true);
}

int32_t test01(int32_t n) {
    // Closed form: the counter climbs to the wrapped bound n + 1 when that bound is positive
    // and the loop never runs otherwise.
    const int32_t bound = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    return bound > 0 ? bound : 0;
}

int32_t test02(int32_t n) {
    // Early exit: once the doubling has pushed the bit out, v stays 0 for the rest of the loop.
    uint32_t v = 1;
    for (int32_t i = 1; i < n && v != 0; ++i) {
        v = v + v;
    }
    return static_cast<int32_t>(v);
}

int32_t test03(int32_t n) {
    // Early exit: the product is 0 from 34! on (2 divides it 32 times) and stays 0.
    uint32_t p = 1;
    for (int32_t i = 1; i < n && p != 0; ++i) {
        p = p * static_cast<uint32_t>(i);
    }
    return static_cast<int32_t>(p);
}

} // extern "C"
