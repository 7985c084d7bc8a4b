// The butterfly kernels for every processor: one sample to an SSE2 register where the processor
// has SSE2 (every x86-64, and the 32-bit x86 builds, which require it), else plain doubles. Also
// the transforms too small for the walk's passes (n = 2, 4 and 8).
//
// In a register (re, im), the turned partner t = p * (c - i s) is p * (c, c) + swap(p) * (s, -s):
// re*c + im*s and im*c + re*(-s), which round exactly as the scalar im*c - re*s. Then (k + t,
// k - t). No fused multiply-add is ever formed.
#include "radix2_walk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
typedef __m128d sample;
struct turn {
    __m128d c;
    __m128d s;
};

inline sample load(const fft_complex *x) {
    return _mm_loadu_pd(&x->re);
}
inline void store(fft_complex *x, sample v) {
    _mm_storeu_pd(&x->re, v);
}
inline turn make_turn(twiddle w) {
    return {_mm_set1_pd(w.c), _mm_set_pd(-w.s, w.s)};
}
inline void butterfly(sample &k, sample &p, const turn &w) {
    const __m128d t = _mm_add_pd(_mm_mul_pd(p, w.c), _mm_mul_pd(_mm_shuffle_pd(p, p, 1), w.s));
    p = _mm_sub_pd(k, t);
    k = _mm_add_pd(k, t);
}
#else
typedef fft_complex sample;
typedef twiddle turn;

inline sample load(const fft_complex *x) {
    return *x;
}
inline void store(fft_complex *x, sample v) {
    *x = v;
}
inline turn make_turn(twiddle w) {
    return w;
}
// Each product and sum rounded where it stands; the product with c is the left operand.
inline void butterfly(sample &k, sample &p, const turn &w) {
    const double tr = p.re * w.c + p.im * w.s;
    const double ti = p.im * w.c - p.re * w.s;
    p.re = k.re - tr;
    p.im = k.im - ti;
    k.re = k.re + tr;
    k.im = k.im + ti;
}
#endif

// One stage of a block of 2m samples.
void pass1(fft_complex *x, size_t m, const twiddle *w) {
    const turn v = make_turn(w[0]);
    for (size_t i = 0; i < m; ++i) {
        sample k = load(&x[i]);
        sample p = load(&x[i + m]);
        butterfly(k, p, v);
        store(&x[i], k);
        store(&x[i + m], p);
    }
}

// Two stages over four samples q apart (a, b, c, d), read from `from` and written to x (which may
// be from): (a, c) and (b, d) turned by v0, then (a, b) by v1 and (c, d) by v2. The most that
// stays in registers where there are only eight of them.
inline void radix4_from(const fft_complex *from, fft_complex *x, size_t q, const turn &v0,
                        const turn &v1, const turn &v2) {
    sample a = load(&from[0]);
    sample b = load(&from[q]);
    sample c = load(&from[2 * q]);
    sample d = load(&from[3 * q]);
    butterfly(a, c, v0);
    butterfly(b, d, v0);
    butterfly(a, b, v1);
    butterfly(c, d, v2);
    store(&x[0], a);
    store(&x[q], b);
    store(&x[2 * q], c);
    store(&x[3 * q], d);
}

inline void radix4(fft_complex *x, size_t q, const turn &v0, const turn &v1, const turn &v2) {
    radix4_from(x, x, q, v0, v1, v2);
}

// Two stages of a block of 4q samples, from `from` to x.
void pass2_from(const fft_complex *from, fft_complex *x, size_t q, const twiddle *w) {
    const turn v0 = make_turn(w[0]);
    const turn v1 = make_turn(w[1]);
    const turn v2 = make_turn(w[2]);
    for (size_t i = 0; i < q; ++i) {
        radix4_from(from + i, x + i, q, v0, v1, v2);
    }
}

void pass2(fft_complex *x, size_t q, const twiddle *w) {
    pass2_from(x, x, q, w);
}

// Three stages of a block of 8q samples: the first two over the block (from `from` to x), the
// third over each of its quarters.
void pass3_from(const fft_complex *from, fft_complex *x, size_t q, const twiddle *w) {
    pass2_from(from, x, 2 * q, w);
    for (int k = 0; k < 4; ++k) {
        pass1(x + 2 * q * static_cast<size_t>(k), q, &w[3 + k]);
    }
}

void pass3(fft_complex *x, size_t q, const twiddle *w) {
    pass3_from(x, x, q, w);
}

// The last four stages of sixteen samples: the first two over four columns (twiddles w[0..2]),
// the last two over each quarter (w[3 + k] for quarter k, e[2k] and e[2k + 1] for its halves).
void leaf(fft_complex *x, const twiddle *w, const twiddle *e) {
    pass2(x, 4, w);
    for (int k = 0; k < 4; ++k) {
        radix4(x + 4 * k, 1, make_turn(w[3 + k]), make_turn(e[2 * k]), make_turn(e[2 * k + 1]));
    }
}

// Any other layout, one butterfly at a time: sample k of line i at i * dist + k * stride. The
// passes are single stages taken in the order of the stages, block by block.
void strided_pass1(const strided_lines &lay, size_t at, size_t m, const twiddle *w) {
    const turn v = make_turn(w[0]);
    const size_t gap = m * lay.stride;
    for (int32_t i = 0; i < lay.lines; ++i) {
        fft_complex *x = lay.x + static_cast<size_t>(i) * lay.dist + at * lay.stride;
        for (size_t j = 0; j < m; ++j, x += lay.stride) {
            sample k = load(x);
            sample p = load(x + gap);
            butterfly(k, p, v);
            store(x, k);
            store(x + gap, p);
        }
    }
}

void strided_pass2(const strided_lines &lay, size_t at, size_t q, const twiddle *w) {
    strided_pass1(lay, at, 2 * q, w);
    strided_pass1(lay, at, q, w + 1);
    strided_pass1(lay, at + 2 * q, q, w + 2);
}

void strided_pass3(const strided_lines &lay, size_t at, size_t q, const twiddle *w) {
    strided_pass2(lay, at, 2 * q, w);
    for (size_t k = 0; k < 4; ++k) {
        strided_pass1(lay, at + 2 * q * k, q, &w[3 + k]);
    }
}

void strided_leaf(const strided_lines &lay, size_t at, const twiddle *w, const twiddle *e) {
    strided_pass2(lay, at, 4, w);
    for (size_t k = 0; k < 4; ++k) {
        strided_pass1(lay, at + 4 * k, 2, &w[3 + k]);
        strided_pass1(lay, at + 4 * k, 1, &e[2 * k]);
        strided_pass1(lay, at + 4 * k + 2, 1, &e[2 * k + 1]);
    }
}

// n = 2, 4 or 8: block b of every stage turns by twiddle b, and there are only n/2 of them, which
// a plan's table holds in this order.
template <typename Layout, pass1_fn<Layout> pass>
void small_stages(const Layout &lay, int32_t n, int32_t bits, double step, const twiddle *table,
                  twiddle *fill) {
    twiddle w[4];
    for (int32_t b = 0; b < n / 2; ++b) {
        if (table != nullptr) {
            w[b] = table[b];
            continue;
        }
        const uint32_t r = reverse_bits(2u * static_cast<uint32_t>(b), bits);
        cos_sin(static_cast<double>(static_cast<int32_t>(r)) * step, &w[b].c, &w[b].s);
        if (fill != nullptr) {
            fill[b] = w[b];
        }
    }
    for (int32_t m = n / 2, blocks = 1; m >= 1; m /= 2, blocks *= 2) {
        for (int32_t b = 0; b < blocks; ++b) {
            pass(lay, 2 * static_cast<size_t>(m) * static_cast<size_t>(b), static_cast<size_t>(m),
                 &w[b]);
        }
    }
}

// No samples at all: the walk run for its twiddles alone, which fill a plan's table.
struct no_samples {};
void no_pass(const no_samples &, size_t, size_t, const twiddle *) {}
void no_leaf(const no_samples &, size_t, const twiddle *, const twiddle *) {}

} // namespace

void radix2_stages_portable(fft_complex *x, int32_t n, int32_t bits, double step,
                            const twiddle *table) {
    if (n >= 16) {
        walk_stages<one_line, line_pass<pass3>, line_pass<pass2>, line_pass<pass1>,
                    line_leaf<leaf>>({x}, n, bits, step, table);
        return;
    }
    small_stages<one_line, line_pass<pass1>>({x}, n, bits, step, table, nullptr);
}

void radix2_stages_from_portable(const fft_complex *from, fft_complex *x, int32_t n, int32_t bits,
                                 double step, const twiddle *table) {
    walk_stages<line_from, from_pass<pass3, pass3_from>, from_plain<pass2>, from_plain<pass1>,
                from_leaf<leaf>>({from, x, static_cast<size_t>(n)}, n, bits, step, table);
}

void radix2_lines_portable(const line_group &lines, int32_t n, int32_t bits, double step,
                           const twiddle *table) {
    walk_stages<line_group, group_pass<pass3>, group_pass<pass2>, group_pass<pass1>,
                group_leaf<leaf>>(lines, n, bits, step, table);
}

void radix2_rows_portable(const row_block &rows, int32_t n, int32_t bits, double step,
                          const twiddle *table) {
    walk_stages<row_block, rows_pass<pass3>, rows_pass<pass2>, rows_pass<pass1>, rows_leaf<pass2>>(
        rows, n, bits, step, table);
}

// Every layout and every n >= 2.
void radix2_strided_portable(const strided_lines &lines, int32_t n, int32_t bits, double step,
                             const twiddle *table) {
    if (n >= 16) {
        walk_stages<strided_lines, strided_pass3, strided_pass2, strided_pass1, strided_leaf>(
            lines, n, bits, step, table);
        return;
    }
    small_stages<strided_lines, strided_pass1>(lines, n, bits, step, table, nullptr);
}

void radix2_fill_table(twiddle *table, int32_t n, int32_t bits, double step) {
    if (n >= 16) {
        walk_stages<no_samples, no_pass, no_pass, no_pass, no_leaf>({}, n, bits, step, nullptr,
                                                                    table);
    } else if (n >= 2) {
        small_stages<no_samples, no_pass>({}, n, bits, step, nullptr, table);
    }
}
