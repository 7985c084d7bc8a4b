// Real plans: n reals to the n / 2 + 1 values X[0..n/2] of their transform, and back.
//
// Even n = 2m: the reals read as m complex samples z[j] = (x[2j], x[2j+1]), the complex plan of
// m on them, then one pass that splits the half transform Z into the spectra of the even and the
// odd samples and joins them, one twiddle serving values k and m - k. The inverse runs the mirror
// pass first, then the inverse complex plan of m. Odd n: the complex plan of n on the reals with
// imaginary parts +0, and for the inverse the Hermitian extension of the values through the
// inverse complex plan of n, real parts kept. docs/spectra.md gives every operation.
//
// The plan: the head; at part[0] the cosines and sines of k * step, k = 1 .. m / 2 (even n
// only); at part[1] the nested complex plan. Lines are worked in groups of part[2] through a
// buffer at the start of work (part[3] bytes, the half transforms of a group), small enough to
// stay in cache; the nested plan's own work follows it.
#include "plan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(SPECTRA_AVX) && !defined(_WIN64)
#include <immintrin.h>
#endif

namespace {

// The work area's group buffer: at most this many bytes, and at most max_group lines.
constexpr size_t group_bytes = 64 * 1024;
constexpr size_t max_group = 16;

struct real_layout {
    size_t table;  // bytes of the twiddle table
    size_t nested; // offset of the nested complex plan
    size_t bytes;  // the whole plan
    int32_t half;  // length of the nested complex plan: m for even n, n for odd
    size_t group;  // lines per group
    size_t buffer; // bytes of the group buffer
};

bool layout_of(int32_t n, bool inverse, real_layout &l) {
    if (n < 1) {
        return false;
    }
    l.half = n % 2 == 0 ? n / 2 : n;
    const size_t nested = complex_plan_size(l.half, inverse);
    if (nested == 0) {
        return false;
    }
    // Sizes in 64 bits first: a plan or a buffer a 32-bit address cannot hold gives no plan.
    const uint64_t table =
        ((n % 2 == 0 ? static_cast<uint64_t>(l.half / 2) * sizeof(twiddle) : 0) + 15) &
        ~static_cast<uint64_t>(15);
    const uint64_t bytes = plan_head_bytes + table + round16(nested);
    const uint64_t line = static_cast<uint64_t>(l.half) * sizeof(fft_complex);
    uint64_t group = line >= group_bytes ? 1 : group_bytes / line;
    if (group > max_group) {
        group = max_group;
    }
    const uint64_t buffer = (group * line + 15) & ~static_cast<uint64_t>(15);
    if (bytes > SIZE_MAX / 2 || buffer > SIZE_MAX / 2) {
        return false;
    }
    l.table = static_cast<size_t>(table);
    l.nested = plan_head_bytes + l.table;
    l.bytes = static_cast<size_t>(bytes);
    l.group = static_cast<size_t>(group);
    l.buffer = static_cast<size_t>(buffer);
    return true;
}

const unsigned char *bytes_of(const spectra_plan *plan) {
    return reinterpret_cast<const unsigned char *>(plan);
}

#if defined(__SSE2__)
// What split and join share for the pair k, m - k of v (stride vs): e = (Er, Ei) and the
// twiddled o with its lanes swapped, ts = (ti, tr), the sine's product flipped in the lane of
// flip. x - y is x + (-y) and a sign flip is exact, so every finite and infinite value has the
// bits of the scalar steps. Inlined, so the values stay in registers.
__attribute__((always_inline)) inline void pair_sse2(const twiddle *w, int32_t m, int32_t k,
                                                     const fft_complex *v, size_t vs, __m128d flip,
                                                     __m128d &e, __m128d &ts) {
    const __m128d flip_im = _mm_set_pd(-0.0, 0.0);
    const __m128d a = _mm_loadu_pd(&v[static_cast<size_t>(k) * vs].re);
    const __m128d b = _mm_xor_pd(_mm_loadu_pd(&v[static_cast<size_t>(m - k) * vs].re), flip_im);
    e = _mm_add_pd(a, b);
    const __m128d o = _mm_sub_pd(a, b); // (Or, Oi)
    const __m128d oc = _mm_mul_pd(o, _mm_set1_pd(w[k - 1].c));
    const __m128d os = _mm_mul_pd(_mm_shuffle_pd(o, o, 1), _mm_set1_pd(w[k - 1].s));
    const __m128d t = _mm_add_pd(oc, _mm_xor_pd(os, flip)); // (tr, ti)
    ts = _mm_shuffle_pd(t, t, 1);
}
#endif

// Even n, forward: Z (m values at z, stride zs) becomes X[0..m] at x (stride xs); x may be z
// with the same stride, each pair k, m - k read before it is written.
void split(const twiddle *w, int32_t m, const fft_complex *z, size_t zs, fft_complex *x, size_t xs,
           int32_t first) {
    const double z0r = z[0].re;
    const double z0i = z[0].im;
#if defined(__SSE2__)
    // The same operations two lanes at a time.
    const __m128d flip_im = _mm_set_pd(-0.0, 0.0);
    const __m128d half = _mm_set1_pd(0.5);
    for (int32_t k = first; 2 * k <= m; ++k) {
        __m128d e, ts;
        pair_sse2(w, m, k, z, zs, flip_im, e, ts);
        _mm_storeu_pd(&x[static_cast<size_t>(k) * xs].re,
                      _mm_mul_pd(half, _mm_add_pd(e, _mm_xor_pd(ts, flip_im))));
        if (2 * k != m) {
            _mm_storeu_pd(&x[static_cast<size_t>(m - k) * xs].re,
                          _mm_mul_pd(half, _mm_sub_pd(_mm_xor_pd(e, flip_im), ts)));
        }
    }
#else
    for (int32_t k = first; 2 * k <= m; ++k) {
        const fft_complex a = z[static_cast<size_t>(k) * zs];
        const fft_complex b = z[static_cast<size_t>(m - k) * zs];
        const double er = a.re + b.re;
        const double ei = a.im - b.im;
        const double o_r = a.re - b.re;
        const double oi = a.im + b.im;
        const double c = w[k - 1].c;
        const double s = w[k - 1].s;
        const double tr = o_r * c + oi * s;
        const double ti = oi * c - o_r * s;
        fft_complex &xk = x[static_cast<size_t>(k) * xs];
        if (2 * k == m) {
            xk.re = 0.5 * (er + ti);
            xk.im = 0.5 * (ei - tr);
            break;
        }
        fft_complex &xm = x[static_cast<size_t>(m - k) * xs];
        xk.re = 0.5 * (er + ti);
        xk.im = 0.5 * (ei - tr);
        xm.re = 0.5 * (er - ti);
        xm.im = 0.5 * (-ei - tr);
    }
#endif
    x[0].re = z0r + z0i;
    x[0].im = 0.0;
    x[static_cast<size_t>(m) * xs].re = z0r - z0i;
    x[static_cast<size_t>(m) * xs].im = 0.0;
}

// Even n, inverse: X[0..m] at x (stride xs) becomes the m values Z at z (end to end) whose
// inverse complex transform of m is (x[2j], x[2j+1]). The imaginary parts of X[0] and X[m]
// are never read.
void join(const twiddle *w, int32_t m, const fft_complex *x, size_t xs, fft_complex *z,
          int32_t first) {
    const double x0 = x[0].re;
    const double xm = x[static_cast<size_t>(m) * xs].re;
    z[0].re = 0.5 * (x0 + xm);
    z[0].im = 0.5 * (x0 - xm);
#if defined(__SSE2__)
    // Two lanes at a time, as in split.
    const __m128d flip_re = _mm_set_pd(0.0, -0.0);
    const __m128d flip_im = _mm_set_pd(-0.0, 0.0);
    const __m128d half = _mm_set1_pd(0.5);
    for (int32_t k = first; 2 * k <= m; ++k) {
        __m128d e, ts;
        pair_sse2(w, m, k, x, xs, flip_re, e, ts);
        _mm_storeu_pd(&z[k].re, _mm_mul_pd(half, _mm_add_pd(e, _mm_xor_pd(ts, flip_re))));
        if (2 * k != m) {
            _mm_storeu_pd(&z[m - k].re, _mm_mul_pd(half, _mm_add_pd(_mm_xor_pd(e, flip_im), ts)));
        }
    }
#else
    for (int32_t k = first; 2 * k <= m; ++k) {
        const fft_complex a = x[static_cast<size_t>(k) * xs];
        const fft_complex b = x[static_cast<size_t>(m - k) * xs];
        const double er = a.re + b.re;
        const double ei = a.im - b.im;
        const double o_r = a.re - b.re;
        const double oi = a.im + b.im;
        const double c = w[k - 1].c;
        const double s = w[k - 1].s;
        const double tr = o_r * c - oi * s;
        const double ti = oi * c + o_r * s;
        z[k].re = 0.5 * (er - ti);
        z[k].im = 0.5 * (ei + tr);
        if (2 * k != m) {
            z[m - k].re = 0.5 * (er + ti);
            z[m - k].im = 0.5 * (tr - ei);
        }
    }
#endif
}

#if defined(SPECTRA_AVX) && !defined(_WIN64)
// Two pairs at a time on AVX, lines of stride 1 (the pairs k, m - k and k + 1, m - k - 1, the
// second half of a register holding the next value): the operations of the SSE2 form lane by
// lane, so the same bits. Not on 64-bit Windows, whose convention leaves a spilled AVX
// register's stack slot unaligned.
//
// pair_sse2's steps for both pairs at x (stride 1).
__attribute__((target("avx"), always_inline)) inline void pairs_avx(const twiddle *w, int32_t m,
                                                                    int32_t k, const fft_complex *x,
                                                                    __m256d flip, __m256d &e,
                                                                    __m256d &ts) {
    const __m256d flip_im = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    const __m256d a = _mm256_loadu_pd(&x[k].re);
    const __m256d r = _mm256_loadu_pd(&x[m - k - 1].re);
    const __m256d b = _mm256_xor_pd(_mm256_permute2f128_pd(r, r, 1), flip_im);
    e = _mm256_add_pd(a, b);
    const __m256d o = _mm256_sub_pd(a, b);
    const __m256d cs = _mm256_loadu_pd(&w[k - 1].c);
    const __m256d oc = _mm256_mul_pd(o, _mm256_unpacklo_pd(cs, cs));
    const __m256d os = _mm256_mul_pd(_mm256_permute_pd(o, 5), _mm256_unpackhi_pd(cs, cs));
    const __m256d t = _mm256_add_pd(oc, _mm256_xor_pd(os, flip));
    ts = _mm256_permute_pd(t, 5);
}

// split's pass on AVX. Returns the first k it left to split.
__attribute__((target("avx"))) int32_t split_avx(const twiddle *w, int32_t m, fft_complex *x) {
    const __m256d flip_im = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    const __m256d half = _mm256_set1_pd(0.5);
    int32_t k = 1;
    for (; 2 * (k + 1) < m; k += 2) {
        __m256d e, ts;
        pairs_avx(w, m, k, x, flip_im, e, ts);
        const __m256d xk = _mm256_mul_pd(half, _mm256_add_pd(e, _mm256_xor_pd(ts, flip_im)));
        const __m256d xm = _mm256_mul_pd(half, _mm256_sub_pd(_mm256_xor_pd(e, flip_im), ts));
        _mm256_storeu_pd(&x[k].re, xk);
        _mm256_storeu_pd(&x[m - k - 1].re, _mm256_permute2f128_pd(xm, xm, 1));
    }
    return k;
}

// join's pass on AVX, from x (stride 1) into z.
__attribute__((target("avx"))) int32_t join_avx(const twiddle *w, int32_t m, const fft_complex *x,
                                                fft_complex *z) {
    const __m256d flip_re = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    const __m256d flip_im = _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    const __m256d half = _mm256_set1_pd(0.5);
    int32_t k = 1;
    for (; 2 * (k + 1) < m; k += 2) {
        __m256d e, ts;
        pairs_avx(w, m, k, x, flip_re, e, ts);
        const __m256d zk = _mm256_mul_pd(half, _mm256_add_pd(e, _mm256_xor_pd(ts, flip_re)));
        const __m256d zm = _mm256_mul_pd(half, _mm256_add_pd(_mm256_xor_pd(e, flip_im), ts));
        _mm256_storeu_pd(&z[k].re, zk);
        _mm256_storeu_pd(&z[m - k - 1].re, _mm256_permute2f128_pd(zm, zm, 1));
    }
    return k;
}
#define REAL_AVX_PASS 1
#endif

// The lines first .. first + lines - 1 of a batch: offsets of line i in its own elements.
struct batch {
    const spectra_plan *plan;
    const spectra_plan *nested;
    const twiddle *table;
    const void *in;
    size_t in_stride, in_dist;
    void *out;
    size_t out_stride, out_dist;
    fft_complex *buffer;
    void *nested_work;
};

void forward_even(const batch &b, size_t first, size_t lines) {
    const int32_t m = b.nested->n;
    const double *in = static_cast<const double *>(b.in);
    fft_complex *out = static_cast<fft_complex *>(b.out);
    const size_t mm = static_cast<size_t>(m);
    if (b.in_stride == 1) {
        // The reals of a line are its complex samples already: the complex plan reads them
        // there and writes Z into out.
        if (b.in_dist % 2 == 0) {
            complex_execute(b.nested, static_cast<int32_t>(lines),
                            reinterpret_cast<const fft_complex *>(in + first * b.in_dist), 1,
                            b.in_dist / 2, out + first * b.out_dist, b.out_stride, b.out_dist,
                            b.nested_work);
        } else {
            for (size_t i = first; i < first + lines; ++i) {
                complex_execute(b.nested, 1,
                                reinterpret_cast<const fft_complex *>(in + i * b.in_dist), 1, 0,
                                out + i * b.out_dist, b.out_stride, 0, b.nested_work);
            }
        }
    } else {
        for (size_t i = 0; i < lines; ++i) {
            const double *x = in + (first + i) * b.in_dist;
            fft_complex *z = b.buffer + i * mm;
            for (size_t j = 0; j < mm; ++j) {
                std::memcpy(&z[j].re, x + 2 * j * b.in_stride, sizeof(double));
                std::memcpy(&z[j].im, x + (2 * j + 1) * b.in_stride, sizeof(double));
            }
        }
        complex_execute(b.nested, static_cast<int32_t>(lines), b.buffer, 1, mm,
                        out + first * b.out_dist, b.out_stride, b.out_dist, b.nested_work);
    }
    for (size_t i = first; i < first + lines; ++i) {
        fft_complex *x = out + i * b.out_dist;
        int32_t first_k = 1;
#if defined(REAL_AVX_PASS)
        if (b.out_stride == 1 && use_avx()) {
            first_k = split_avx(b.table, m, x);
        }
#endif
        split(b.table, m, x, b.out_stride, x, b.out_stride, first_k);
    }
}

void inverse_even(const batch &b, size_t first, size_t lines) {
    const int32_t m = b.nested->n;
    const size_t mm = static_cast<size_t>(m);
    const fft_complex *in = static_cast<const fft_complex *>(b.in);
    double *out = static_cast<double *>(b.out);
    for (size_t i = 0; i < lines; ++i) {
        const fft_complex *x = in + (first + i) * b.in_dist;
        int32_t first_k = 1;
#if defined(REAL_AVX_PASS)
        if (b.in_stride == 1 && use_avx()) {
            first_k = join_avx(b.table, m, x, b.buffer + i * mm);
        }
#endif
        join(b.table, m, x, b.in_stride, b.buffer + i * mm, first_k);
    }
    if (b.out_stride == 1 && b.out_dist % 2 == 0) {
        complex_execute(b.nested, static_cast<int32_t>(lines), b.buffer, 1, mm,
                        reinterpret_cast<fft_complex *>(out + first * b.out_dist), 1,
                        b.out_dist / 2, b.nested_work);
        return;
    }
    if (b.out_stride == 1) {
        for (size_t i = 0; i < lines; ++i) {
            complex_execute(b.nested, 1, b.buffer + i * mm, 1, 0,
                            reinterpret_cast<fft_complex *>(out + (first + i) * b.out_dist), 1, 0,
                            b.nested_work);
        }
        return;
    }
    complex_execute(b.nested, static_cast<int32_t>(lines), b.buffer, 1, mm, b.buffer, 1, mm,
                    b.nested_work);
    for (size_t i = 0; i < lines; ++i) {
        double *x = out + (first + i) * b.out_dist;
        const fft_complex *z = b.buffer + i * mm;
        for (size_t j = 0; j < mm; ++j) {
            std::memcpy(x + 2 * j * b.out_stride, &z[j].re, sizeof(double));
            std::memcpy(x + (2 * j + 1) * b.out_stride, &z[j].im, sizeof(double));
        }
    }
}

void forward_odd(const batch &b, size_t first, size_t lines) {
    const size_t n = static_cast<size_t>(b.nested->n);
    const double *in = static_cast<const double *>(b.in);
    fft_complex *out = static_cast<fft_complex *>(b.out);
    for (size_t i = 0; i < lines; ++i) {
        const double *x = in + (first + i) * b.in_dist;
        fft_complex *z = b.buffer + i * n;
        for (size_t j = 0; j < n; ++j) {
            std::memcpy(&z[j].re, x + j * b.in_stride, sizeof(double));
            z[j].im = 0.0;
        }
    }
    complex_execute(b.nested, static_cast<int32_t>(lines), b.buffer, 1, n, b.buffer, 1, n,
                    b.nested_work);
    for (size_t i = 0; i < lines; ++i) {
        const fft_complex *z = b.buffer + i * n;
        fft_complex *x = out + (first + i) * b.out_dist;
        for (size_t k = 0; k <= n / 2; ++k) {
            std::memcpy(&x[k * b.out_stride], &z[k], sizeof *z);
        }
        x[0].im = 0.0;
    }
}

void inverse_odd(const batch &b, size_t first, size_t lines) {
    const size_t n = static_cast<size_t>(b.nested->n);
    const fft_complex *in = static_cast<const fft_complex *>(b.in);
    double *out = static_cast<double *>(b.out);
    for (size_t i = 0; i < lines; ++i) {
        const fft_complex *x = in + (first + i) * b.in_dist;
        fft_complex *z = b.buffer + i * n;
        z[0].re = x[0].re;
        z[0].im = 0.0;
        for (size_t k = 1; k <= n / 2; ++k) {
            const fft_complex v = x[k * b.in_stride];
            z[k] = v;
            z[n - k].re = v.re;
            z[n - k].im = -v.im;
        }
    }
    complex_execute(b.nested, static_cast<int32_t>(lines), b.buffer, 1, n, b.buffer, 1, n,
                    b.nested_work);
    for (size_t i = 0; i < lines; ++i) {
        const fft_complex *z = b.buffer + i * n;
        double *x = out + (first + i) * b.out_dist;
        for (size_t j = 0; j < n; ++j) {
            std::memcpy(x + j * b.out_stride, &z[j].re, sizeof(double));
        }
    }
}

} // namespace

size_t real_plan_size(int32_t n, bool inverse) {
    real_layout l;
    return layout_of(n, inverse, l) ? l.bytes : 0;
}

spectra_plan *real_plan_init(void *memory, size_t size, int32_t n, bool inverse) {
    real_layout l;
    if (!layout_of(n, inverse, l) || size < l.bytes) {
        return nullptr;
    }
    unsigned char *base = static_cast<unsigned char *>(memory);
    const spectra_plan *nested =
        complex_plan_init(base + l.nested, l.bytes - l.nested, l.half, inverse);
    if (nested == nullptr) {
        return nullptr;
    }
    if (n % 2 == 0) {
        // The angles of the forward step, k * ((2 * pi) / n), for both directions: the inverse
        // pass turns by their conjugates.
        const double step = (2.0 * fft_pi) / n;
        for (int32_t k = 1; 2 * k <= l.half; ++k) {
            twiddle w;
            cos_sin(k * step, &w.c, &w.s);
            std::memcpy(base + plan_head_bytes + static_cast<size_t>(k - 1) * sizeof w, &w,
                        sizeof w);
        }
    }
    // The group buffer, then the nested plan's own work (bounded by the sizes checked above on
    // every build that makes the nested plan; held to size_t all the same).
    const uint64_t work = l.buffer + ((nested->work + 15) & ~static_cast<uint64_t>(15));
    if (work != static_cast<size_t>(work)) {
        return nullptr;
    }
    spectra_plan *plan = plan_head(memory, l.bytes, static_cast<size_t>(work), n,
                                   inverse ? SPECTRA_REAL_INVERSE : SPECTRA_REAL_FORWARD);
    plan->part[0] = plan_head_bytes;
    plan->part[1] = l.nested;
    plan->part[2] = l.group;
    plan->part[3] = l.buffer;
    return plan;
}

void real_execute(const spectra_plan *plan, int32_t count, const void *in, size_t in_stride,
                  size_t in_dist, void *out, size_t out_stride, size_t out_dist, void *work) {
    batch b;
    b.plan = plan;
    b.nested = reinterpret_cast<const spectra_plan *>(bytes_of(plan) + plan->part[1]);
    b.table = reinterpret_cast<const twiddle *>(bytes_of(plan) + plan->part[0]);
    b.in = in;
    b.in_stride = in_stride;
    b.in_dist = in_dist;
    b.out = out;
    b.out_stride = out_stride;
    b.out_dist = out_dist;
    b.buffer = static_cast<fft_complex *>(work);
    b.nested_work = static_cast<unsigned char *>(work) + plan->part[3];
    const bool even = plan->n % 2 == 0;
    const bool inverse = plan->kind == SPECTRA_REAL_INVERSE;
    void (*run)(const batch &, size_t, size_t) =
        even ? (inverse ? inverse_even : forward_even) : (inverse ? inverse_odd : forward_odd);
    const size_t lines = static_cast<size_t>(count);
    const size_t group = static_cast<size_t>(plan->part[2]);
    for (size_t first = 0; first < lines; first += group) {
        run(b, first, lines - first < group ? lines - first : group);
    }
}
