// What both benchmark programs feed the transforms: the same pseudo-random samples in
// [-1, 1) for every run, and the number of bits of a power-of-two length.
#ifndef BENCH_SAMPLES_H
#define BENCH_SAMPLES_H

#include "spectra.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<fft_complex> random_samples(int n) {
    std::vector<fft_complex> v(static_cast<std::size_t>(n));
    std::uint64_t x = 88172645463325252ull;
    for (auto &c : v) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c.re = static_cast<double>(x >> 11) * 0x1p-52 - 1.0;
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c.im = static_cast<double>(x >> 11) * 0x1p-52 - 1.0;
    }
    return v;
}

inline int bit_count(int n) {
    int b = 0;
    for (int v = n - 1; v > 0; v >>= 1) {
        b++;
    }
    return b;
}

#endif
