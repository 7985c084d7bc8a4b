// The schedule of the radix-2 butterfly stages: which block runs when, and with which twiddle.
// Included by each file of kernels (radix2_*.cpp), which instantiates it with its own.
//
// Block b of a stage (blocks counted from 0) turns its partners by the angle r(b) * step, with
// r(b) = fft_bitr(2b, bits). That index depends on b alone, not on the stage: block b exists in
// every stage j with 2^j > b and has the same angle in each, so the n - 1 blocks of a transform
// have only n/2 distinct angles. The walk works out each of them once, with the same rounding as
// working it out per block, and serves every block that uses it while it is at hand.
//
// Invariant: a block runs only after its parent, block b/2 of the stage before, which is the only
// block whose results it reads. The walk visits b = 0 (the left spine, block 0 of every stage),
// then every other b depth first, b before 2b and 2b + 1, so every ancestor's visit precedes b's.
// A visit of b runs block b in every stage where it starts a pass; the parent of that block, block
// b/2 of the stage before, ends a pass that the visit of an ancestor of b has run.
//
// Stages are taken in passes through memory, three at a time from the top: a block, the two it
// feeds and their four (twiddles b, 2b, 2b + 1 and 4b ... 4b + 3); then the one or two stages
// left above the last four as a pass of their own; last, the last four stages of sixteen samples
// in registers (the leaf: those seven twiddles and 8b ... 8b + 7). So a visit of b holds the
// seven twiddles of b, its children and its grandchildren, handed down by the visit of its
// parent, and works out the eight of its great-grandchildren, which its leaf needs and its
// children take with them: no twiddle outlives the visits that use it. (Running each leaf a visit
// late, so that the calls of the next visit might overlap it, was measured and gained nothing.)
//
#ifndef SPECTRA_RADIX2_WALK_H
#define SPECTRA_RADIX2_WALK_H

#include "internal.h"

namespace {

// The walk runs over a layout: one line, a group of lines, or whole rows of lines, a plain
// struct that the kernels below take first; `at` is the index, within a line, of the first sample
// of the block. Three stages of a block of 8q samples: w[0] for the block, w[1..2] for its halves,
// w[3..6] for its quarters.
template <typename Layout>
using pass3_fn = void(const Layout &lay, size_t at, size_t q, const twiddle *w);
// Two stages of a block of 4q samples: w[0] for the block, w[1] and w[2] for its halves.
template <typename Layout>
using pass2_fn = void(const Layout &lay, size_t at, size_t q, const twiddle *w);
// One stage of a block of 2m samples with the twiddle w[0].
template <typename Layout>
using pass1_fn = void(const Layout &lay, size_t at, size_t m, const twiddle *w);
// The last four stages of sixteen samples: w[0] for all sixteen, w[1..2] for the halves, w[3..6]
// for the quarters, e[0..7] for the eighths.
template <typename Layout>
using leaf_fn = void(const Layout &lay, size_t at, const twiddle *w, const twiddle *e);

template <typename Layout> struct radix2_walk {
    Layout lay;
    int32_t n;
    double step;
    uint32_t quarter;     // n / 4: the children of index r are r / 2 and r / 2 + n / 4
    int32_t triple_end;   // passes of three stages start at stages 0, 3, ... below this one
    int32_t pair;         // the stage that starts a pass of two, or -1
    int32_t single;       // the stage that is a pass of its own, or -1
    const twiddle *table; // a plan's twiddles, in the order the walk takes them, or null
    twiddle *fill;        // where a plan's table is written as the walk works them out, or null
    size_t taken;         // twiddles taken so far
};

// The twiddle of index r, angle r * step: the next one of a plan's table, which holds exactly
// these values in this order, or worked out here (and written to the table being filled). Its
// cosine and sine are read back at once, a double at a time as the platform's call wrote them: a
// wider read of values still on their way to memory would wait for them to land.
template <typename Layout> inline twiddle twiddle_of(radix2_walk<Layout> &wk, uint32_t r) {
    if (wk.table != nullptr) {
        return wk.table[wk.taken++];
    }
    double c;
    double s;
    cos_sin(static_cast<double>(static_cast<int32_t>(r)) * wk.step, &c, &s);
    if (wk.fill != nullptr) {
        wk.fill[wk.taken++] = {c, s};
    }
    return {c, s};
}

// The visit of block b, whose first stage is `first` and twiddle index r; own[0..6] are the
// twiddles of b, 2b, 2b + 1 and 4b ... 4b + 3. Only called for b < n / 16, the blocks that own a
// leaf. Twiddles go from visit to visit through memory, whole records written and read alike.
template <typename Layout, pass3_fn<Layout> pass3, pass2_fn<Layout> pass2, pass1_fn<Layout> pass1,
          leaf_fn<Layout> leaf>
void visit(radix2_walk<Layout> &wk, uint32_t b, int32_t first, uint32_t r, const twiddle *own) {
    // The great-grandchildren's twiddles first: 8b + i has the index of 4b + i / 2 halved, plus
    // n / 4 for odd i. For the spine, great-grandchildren 0 to 3 are its grandchildren.
    const uint32_t q = wk.quarter;
    const uint32_t r1 = r >> 1;
    const uint32_t r2 = r1 | q;
    const uint32_t g[4] = {r1 >> 1, (r1 >> 1) | q, r2 >> 1, (r2 >> 1) | q};
    twiddle gg[8];
    if (b == 0) {
        for (int i = 0; i < 4; ++i) {
            gg[i] = own[3 + i];
        }
    } else {
        gg[0] = twiddle_of(wk, g[0] >> 1);
        gg[1] = twiddle_of(wk, (g[0] >> 1) | q);
        gg[2] = twiddle_of(wk, g[1] >> 1);
        gg[3] = twiddle_of(wk, (g[1] >> 1) | q);
    }
    gg[4] = twiddle_of(wk, g[2] >> 1);
    gg[5] = twiddle_of(wk, (g[2] >> 1) | q);
    gg[6] = twiddle_of(wk, g[3] >> 1);
    gg[7] = twiddle_of(wk, (g[3] >> 1) | q);
    // Block b in every stage where it starts a pass, top down, then its leaf.
    for (int32_t s = (first + 2) / 3 * 3; s < wk.triple_end; s += 3) {
        const int32_t size = wk.n >> s;
        pass3(wk.lay, static_cast<size_t>(b) * static_cast<size_t>(size),
              static_cast<size_t>(size / 8), own);
    }
    if (wk.pair >= first) {
        const int32_t size = wk.n >> wk.pair;
        pass2(wk.lay, static_cast<size_t>(b) * static_cast<size_t>(size),
              static_cast<size_t>(size / 4), own);
    }
    if (wk.single >= first) {
        const int32_t size = wk.n >> wk.single;
        pass1(wk.lay, static_cast<size_t>(b) * static_cast<size_t>(size),
              static_cast<size_t>(size / 2), own);
    }
    leaf(wk.lay, 16 * static_cast<size_t>(b), own, gg);
    // The children, each with its own twiddles and those of its children and grandchildren.
    const uint32_t sixteenth = static_cast<uint32_t>(wk.n) / 16;
    const uint32_t c1 = 2 * b;
    if (c1 + 1 >= sixteenth) {
        return;
    }
    const twiddle second[7] = {own[2], own[5], own[6], gg[4], gg[5], gg[6], gg[7]};
    if (b != 0) {
        const twiddle first_child[7] = {own[1], own[3], own[4], gg[0], gg[1], gg[2], gg[3]};
        visit<Layout, pass3, pass2, pass1, leaf>(wk, c1, first + 1, r1, first_child);
    }
    visit<Layout, pass3, pass2, pass1, leaf>(wk, c1 + 1, first + 1, r2, second);
}

// All stages of a transform of n >= 16 samples (bits >= 4) over every line of the layout, the
// twiddles from table when there is one.
template <typename Layout, pass3_fn<Layout> pass3, pass2_fn<Layout> pass2, pass1_fn<Layout> pass1,
          leaf_fn<Layout> leaf>
void walk_stages(const Layout &lay, int32_t n, int32_t bits, double step, const twiddle *table,
                 twiddle *fill = nullptr) {
    const int32_t above = bits - 4; // stages above the last four
    radix2_walk<Layout> wk{};
    wk.lay = lay;
    wk.n = n;
    wk.step = step;
    wk.quarter = static_cast<uint32_t>(n) / 4;
    wk.triple_end = above - above % 3;
    wk.pair = above % 3 == 2 ? wk.triple_end : -1;
    wk.single = above % 3 == 1 ? wk.triple_end : -1;
    wk.table = table;
    wk.fill = fill;
    // The spine's children are 0 and 1, its grandchildren 0 to 3.
    const uint32_t q = wk.quarter;
    const twiddle w0 = twiddle_of(wk, 0);
    const twiddle w1 = twiddle_of(wk, q);
    const twiddle w2 = twiddle_of(wk, q >> 1);
    const twiddle w3 = twiddle_of(wk, (q >> 1) | q);
    const twiddle spine[7] = {w0, w0, w1, w0, w1, w2, w3};
    visit<Layout, pass3, pass2, pass1, leaf>(wk, 0, 0, 0, spine);
}

// The layouts. One line of n samples back to back (fft and ifft); a group of lines of n samples
// back to back, line i starting i * dist samples after the first, each block turned line by line
// with the same twiddles; and rows of the interleaved layout, where sample k of line i is at
// k * width + i, so that a block of rows is one run of samples and the single line's kernels, at
// a span width times wider, turn whole rows.
struct one_line {
    fft_complex *x;
};

typedef void kernel_fn(fft_complex *x, size_t q, const twiddle *w);
typedef void line_leaf_fn(fft_complex *x, const twiddle *w, const twiddle *e);

template <kernel_fn kernel>
void line_pass(const one_line &lay, size_t at, size_t q, const twiddle *w) {
    kernel(lay.x + at, q, w);
}
template <line_leaf_fn leaf>
void line_leaf(const one_line &lay, size_t at, const twiddle *w, const twiddle *e) {
    leaf(lay.x + at, w, e);
}

// One line turned from another array into x: the walk's first pass, three stages over the whole
// line (so n >= 128), reads `from` and writes x, and every later one works in x, so the line is
// never copied first.
struct line_from {
    const fft_complex *from;
    fft_complex *x;
    size_t n;
};

typedef void copy_kernel_fn(const fft_complex *from, fft_complex *x, size_t q, const twiddle *w);

template <kernel_fn kernel, copy_kernel_fn first>
void from_pass(const line_from &lay, size_t at, size_t q, const twiddle *w) {
    if (at == 0 && 8 * q == lay.n) {
        first(lay.from, lay.x, q, w);
    } else {
        kernel(lay.x + at, q, w);
    }
}
template <kernel_fn kernel>
void from_plain(const line_from &lay, size_t at, size_t q, const twiddle *w) {
    kernel(lay.x + at, q, w);
}
template <line_leaf_fn leaf>
void from_leaf(const line_from &lay, size_t at, const twiddle *w, const twiddle *e) {
    leaf(lay.x + at, w, e);
}

template <kernel_fn kernel>
void group_pass(const line_group &lay, size_t at, size_t q, const twiddle *w) {
    fft_complex *x = lay.x + at;
    for (int32_t i = 0; i < lay.lines; ++i, x += lay.dist) {
        kernel(x, q, w);
    }
}
template <line_leaf_fn leaf>
void group_leaf(const line_group &lay, size_t at, const twiddle *w, const twiddle *e) {
    fft_complex *x = lay.x + at;
    for (int32_t i = 0; i < lay.lines; ++i, x += lay.dist) {
        leaf(x, w, e);
    }
}

template <kernel_fn kernel>
void rows_pass(const row_block &lay, size_t at, size_t q, const twiddle *w) {
    kernel(lay.x + at * lay.width, q * lay.width, w);
}
// The last four stages of sixteen rows: two over all sixteen, then two over each quarter, with
// the two-stage kernel (radix 4) at row spans.
template <kernel_fn pass2>
void rows_leaf(const row_block &lay, size_t at, const twiddle *w, const twiddle *e) {
    fft_complex *x = lay.x + at * lay.width;
    pass2(x, 4 * lay.width, w);
    for (int k = 0; k < 4; ++k) {
        const twiddle v[3] = {w[3 + k], e[2 * k], e[2 * k + 1]};
        pass2(x + 4 * static_cast<size_t>(k) * lay.width, lay.width, v);
    }
}

} // namespace

#endif
