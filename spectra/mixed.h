// What the files of the mixed radix levels share (mixed.cpp, mixed_avx.cpp).
#ifndef SPECTRA_MIXED_H
#define SPECTRA_MIXED_H

#include "internal.h"

// Odd primes up to this are butterflies of their own; a larger prime factor sends the whole
// length to the chirp-z.
inline constexpr uint32_t mixed_largest_butterfly = 61;

template <typename V> V splat_of(double x);

// The combine step of one level for the factors 2, 3, 4, 5 and 7, two values of k at a time in
// AVX registers (mixed_avx.cpp): out and m as in the level, tw the level's twiddle vectors, k_p
// its butterfly constants. Runs k = 1, 2, ... while k + 1 < m; returns the first k it left.
uint64_t mixed_combine_avx(uint32_t p, fft_complex *out, uint64_t m, const fft_complex *tw,
                           const twiddle *k_p, bool inverse);

#endif
