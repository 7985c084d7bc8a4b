// Plans: what a transform of one length keeps from call to call, laid into memory the caller
// owns. Every plan starts with the same head; what a kind keeps beyond it lies in the same block
// and is reached by offsets from the head, never by pointers, so that a plan copied byte for byte
// or mapped from a file is the same plan. Nothing here is exported: the exports in plan.cpp check
// every argument, then hand over to the kind's own functions below, which trust theirs.
#ifndef SPECTRA_PLAN_H
#define SPECTRA_PLAN_H

#include "internal.h"

// The head of every plan. A kind's own parts start at plan_head_bytes.
struct spectra_plan {
    uint64_t stamp; // this build's stamp (plan_stamp): a plan of another build is refused
    uint64_t bytes; // the plan's size, as spectra_plan_size gave it
    uint64_t work;  // bytes of work area one execute needs
    int32_t n;
    int32_t kind;
    uint64_t part[4]; // byte offsets from the head, or values, each kind's own to use
};
inline constexpr size_t plan_head_bytes = 64;
static_assert(sizeof(spectra_plan) <= plan_head_bytes, "the head outgrew its room");

// Rounds a byte count up to a multiple of 16, the alignment of every part of a plan and of work.
static inline size_t round16(size_t bytes) {
    return (bytes + 15) & ~static_cast<size_t>(15);
}

// The stamp of this build, and whether a plan carries it (and a head this build could have
// written): what spectra_execute and spectra_work_size check first. A valid head is 16-byte
// aligned, has this stamp, n >= 1, a kind of 0 to 3 and bytes equal to what its kind's size
// function gives n (so real_plan_init writes real_plan_size's value there); a complex plan's work
// is its own size too, and a power of two's part[0] and part[1] are its table's offset and its
// count of twiddles, n / 2.
uint64_t plan_stamp();
bool plan_is_valid(const spectra_plan *plan);
// Writes the head of a plan of n and kind into memory.
spectra_plan *plan_head(void *memory, size_t bytes, size_t work, int32_t n, int32_t kind);

// Complex plans (kinds 0 and 1), plan.cpp: every n >= 1. Sizes in bytes, 0 outside the
// contract; init writes only memory (size bytes, 16-byte aligned). execute takes count >= 1,
// strides >= 1, dists >= 0 and work of plan->work bytes (16-byte aligned), all checked by the
// caller; it writes only out and work, and in only if out is in with the same layout.
size_t complex_plan_size(int32_t n, bool inverse);
spectra_plan *complex_plan_init(void *memory, size_t size, int32_t n, bool inverse);
void complex_execute(const spectra_plan *plan, int32_t count, const fft_complex *in,
                     size_t in_stride, size_t in_dist, fft_complex *out, size_t out_stride,
                     size_t out_dist, void *work);

// Lengths that are not powers of two, one line at a time (mixed.cpp): its part of a complex
// plan, table bytes at a 16-byte aligned address inside the plan. mixed_table_size gives 0
// for an n it does not serve; mixed_work_size the bytes of work one line needs. mixed_line
// reads all of in before it writes out, so out may be in with the same stride.
size_t mixed_table_size(int32_t n);
size_t mixed_work_size(int32_t n);
void mixed_init(void *table, int32_t n, bool inverse);
void mixed_line(const void *table, int32_t n, bool inverse, const fft_complex *in, size_t in_stride,
                fft_complex *out, size_t out_stride, void *work);

// Real plans (kinds 2 and 3), real.cpp: n reals to n / 2 + 1 complex values and back. in and out
// are doubles on the real side, fft_complex on the other, strides and dists counted in each
// side's own elements. The arguments are checked as for the complex plans.
size_t real_plan_size(int32_t n, bool inverse);
spectra_plan *real_plan_init(void *memory, size_t size, int32_t n, bool inverse);
void real_execute(const spectra_plan *plan, int32_t count, const void *in, size_t in_stride,
                  size_t in_dist, void *out, size_t out_stride, size_t out_dist, void *work);

#endif
