// What both benchmark programs feed the transforms and their floors: the same pseudo-random
// samples in [-1, 1) for every run, the angles whose cosines and sines a transform must work
// out, formed as the library forms them, and the timed work of a floor.
#ifndef BENCH_INPUTS_H
#define BENCH_INPUTS_H

#include "spectra.h"

#include <cmath>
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

inline const double bench_pi = 4.0 * std::atan(1.0);

// The angles of a radix-2 transform of n samples (sign 1 for fft, -1 for ifft). Block b of a
// stage turns by fft_bitr(2b, B) * step in every stage it is in, so the last stage, which has
// all n/2 blocks, holds every distinct angle once: with per_block false, those n/2; with
// per_block true, one angle for each of the n - 1 blocks of all stages.
inline std::vector<double> radix2_angles(int n, double sign, bool per_block) {
    int bits = 0;
    for (int v = n - 1; v > 0; v >>= 1) {
        bits++;
    }
    const double step = (sign * 2.0 * bench_pi) / n;
    std::vector<double> angles;
    for (int j = per_block || bits == 0 ? 0 : bits - 1; j < bits; j++) {
        for (int b = 0; b < (1 << j); b++) {
            angles.push_back(fft_bitr(2 * b, bits) * step);
        }
    }
    return angles;
}

// The n^2 angles of a direct transform: ((sign * 2 * pi) * k) * j / n for every row k and
// column j.
inline std::vector<double> direct_angles(int n, double sign) {
    std::vector<double> angles;
    angles.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int k = 0; k < n; k++) {
        for (int j = 0; j < n; j++) {
            angles.push_back((((sign * 2.0 * bench_pi) * k) * j) / n);
        }
    }
    return angles;
}

// The work of a floor: the cosine and sine of every angle given, as the library takes them (one
// sincos call where the C library has it), and nothing else; the sum keeps every call.
inline double cos_sin_sum(const std::vector<double> &angles) {
    double sc = 0.0;
    double ss = 0.0;
    for (double a : angles) {
        double c;
        double s;
#if defined(__GLIBC__)
        ::sincos(a, &s, &c);
#else
        c = std::cos(a);
        s = std::sin(a);
#endif
        sc += c;
        ss += s;
    }
    return sc + ss;
}

#endif
