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
// its butterfly constants. Runs k = 0, 1, ... while k + 1 < m (k = 0 left unturned); returns the
// first k it left, 0 for a factor it does not take.
uint64_t mixed_combine_avx(uint32_t p, fft_complex *out, uint64_t m, const fft_complex *tw,
                           const twiddle *k_p, bool inverse);

// out[k] = y[k] / n, each part divided, two values of k at a time while k + 1 < count, in AVX
// registers; out may be y. Returns the first k it left.
size_t mixed_divide_avx(const fft_complex *y, fft_complex *out, size_t count, double n);

#endif
