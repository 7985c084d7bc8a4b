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
// A visit of b runs block b in every stage where it starts a pass, and the parent of that block is
// block b/2, which the visit of b/2 (or, inside a pass, the same pass) has run.
//
// Stages are taken in passes through memory: two stages of a block and the two blocks it feeds
// (twiddles b, 2b, 2b + 1) from the top, one stage alone where the count of stages above the last
// three is odd, and the last three stages of eight samples at once (twiddles b, 2b, 2b + 1 and
// 4b ... 4b + 3). So a visit of b holds the twiddles of b and of its children, handed down by the
// visit of its parent, and works out those of its four grandchildren, which its leaf needs and
// its children take with them: no twiddle outlives the visits that use it.
//
// A visit's leaf runs one visit late, after the next visit has asked for its cosines and sines,
// so that the processor overlaps the calls with butterflies that do not wait on them. No later
// visit touches the leaf's eight samples (only ancestors' blocks contain them), so the delay
// changes no result.
#ifndef SPECTRA_RADIX2_WALK_H
#define SPECTRA_RADIX2_WALK_H

#include "internal.h"

namespace {

// Two stages of a block of 4q samples: w[0] for the block, w[1] and w[2] for its halves.
typedef void pass2_fn(fft_complex *x, int32_t q, const twiddle *w);
// One stage of a block of 2m samples with the twiddle w[0].
typedef void pass1_fn(fft_complex *x, int32_t m, const twiddle *w);
// The last three stages of eight samples: w[0] for all eight, w[1..2] for the halves, w[3..6]
// for the quarters.
typedef void leaf_fn(fft_complex *x, const twiddle *w);

struct leaf_task {
    fft_complex *x;
    twiddle w[7];
};

struct radix2_walk {
    fft_complex *x;
    int32_t n;
    double step;
    uint32_t quarter;  // n / 4: the children of index r are r / 2 and r / 2 + n / 4
    int32_t pair_end;  // passes of two stages start at stages 0, 2, ... below this one
    int32_t single;    // the stage that is a pass of its own, or -1
    leaf_task leaf[2]; // the pending leaf and the one being filled, in turn
    int pending;       // index of the pending leaf, -1 before the first
};

inline void set_twiddle(const radix2_walk &wk, uint32_t r, twiddle *w) {
    cos_sin(static_cast<double>(static_cast<int32_t>(r)) * wk.step, &w->c, &w->s);
}

// The visit of block b, whose first stage is `first` and twiddle index r; wb, w1 and w2 are the
// twiddles of b, 2b and 2b + 1. Only called for b < n / 8, the blocks that own a leaf.
template <pass2_fn pass2, pass1_fn pass1, leaf_fn leaf>
void visit(radix2_walk &wk, uint32_t b, int32_t first, uint32_t r, twiddle wb, twiddle w1,
           twiddle w2) {
    const int slot = wk.pending == 0 ? 1 : 0;
    leaf_task &t = wk.leaf[slot];
    t.x = wk.x + 8 * static_cast<size_t>(b);
    // The grandchildren's twiddles first, written straight into the leaf that reads them; for the
    // spine, grandchildren 0 and 1 are b itself and its second child.
    const uint32_t r1 = r >> 1;
    const uint32_t r2 = r1 | wk.quarter;
    if (b == 0) {
        t.w[3] = wb;
        t.w[4] = w2;
    } else {
        set_twiddle(wk, r1 >> 1, &t.w[3]);
        set_twiddle(wk, (r1 >> 1) | wk.quarter, &t.w[4]);
    }
    set_twiddle(wk, r2 >> 1, &t.w[5]);
    set_twiddle(wk, (r2 >> 1) | wk.quarter, &t.w[6]);
    t.w[0] = wb;
    t.w[1] = w1;
    t.w[2] = w2;
    if (wk.pending >= 0) {
        leaf_task &p = wk.leaf[wk.pending];
        leaf(p.x, p.w);
    }
    // Block b in every stage where it starts a pass above the leaves, top down.
    for (int32_t s = (first + 1) & ~1; s < wk.pair_end; s += 2) {
        const int32_t size = wk.n >> s;
        pass2(wk.x + static_cast<size_t>(b) * static_cast<size_t>(size), size / 4, t.w);
    }
    if (wk.single >= first) {
        const int32_t size = wk.n >> wk.single;
        pass1(wk.x + static_cast<size_t>(b) * static_cast<size_t>(size), size / 2, t.w);
    }
    wk.pending = slot;
    // The children, each with its own twiddle and those of its children; the slot is refilled
    // by later visits, so what the second child needs is taken out first.
    const uint32_t eighth = static_cast<uint32_t>(wk.n) / 8;
    const uint32_t c1 = 2 * b;
    if (c1 + 1 >= eighth) {
        return;
    }
    const twiddle g2[3] = {t.w[2], t.w[5], t.w[6]};
    if (b != 0) {
        const twiddle g1[3] = {t.w[1], t.w[3], t.w[4]};
        visit<pass2, pass1, leaf>(wk, c1, first + 1, r1, g1[0], g1[1], g1[2]);
    }
    visit<pass2, pass1, leaf>(wk, c1 + 1, first + 1, r2, g2[0], g2[1], g2[2]);
}

// All stages of a transform of n >= 8 samples (bits >= 3) in x.
template <pass2_fn pass2, pass1_fn pass1, leaf_fn leaf>
void walk_stages(fft_complex *x, int32_t n, int32_t bits, double step) {
    const int32_t above = bits - 3; // stages above the last three
    radix2_walk wk{};
    wk.x = x;
    wk.n = n;
    wk.step = step;
    wk.quarter = static_cast<uint32_t>(n) / 4;
    wk.pair_end = above - (above & 1);
    wk.single = (above & 1) ? above - 1 : -1;
    wk.pending = -1;
    twiddle w0;
    twiddle w1;
    set_twiddle(wk, 0, &w0);
    set_twiddle(wk, wk.quarter, &w1);
    visit<pass2, pass1, leaf>(wk, 0, 0, 0, w0, w0, w1);
    leaf_task &p = wk.leaf[wk.pending];
    leaf(p.x, p.w);
}

} // namespace

#endif
