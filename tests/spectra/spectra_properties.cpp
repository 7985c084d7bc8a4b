// Generated cases for libspectra, from a seeded generator: random counts (negative, zero,
// powers of two, other lengths) and random values over a wide range of magnitudes. Counts of 0
// or less, and for the fast transforms counts that are no power of two, leave both arrays
// exactly as they were; ifft after fft gives back the input, and dft agrees with fft, within
// the error bounds of error_bounds.h; idft after dft gives back the input for every length.
#include "error_bounds.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Transform = void (*)(fft_complex *, fft_complex *, int32_t);

struct Gen {
    std::mt19937_64 rng;
    explicit Gen(uint64_t seed) : rng(seed) {}
    int64_t between(int64_t lo, int64_t hi) {
        return lo + (int64_t)(rng() % (uint64_t)(hi - lo + 1));
    }
};

bool is_power_of_two(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Counts of every kind; room is what the arrays hold, so a count above it is never passed to a
// transform that would read that far.
int32_t random_count(Gen &g) {
    switch (g.between(0, 5)) {
    case 0:
        return g.between(0, 1) ? (int32_t)g.between(INT32_MIN, -1) : (int32_t)g.between(-3, -1);
    case 1:
        return 0;
    case 2:
    case 3:
        return (int32_t)1 << g.between(0, 12);
    default: {
        int32_t n;
        do {
            n = (int32_t)g.between(3, g.between(0, 1) ? 300 : 3000);
        } while (is_power_of_two(n));
        return n;
    }
    }
}

// Values with one random scale per array, from tiny to huge but far from overflow, and a few
// exact zeros.
Samples random_samples(Gen &g, size_t n) {
    const double scale = std::ldexp(1.0, (int)g.between(-40, 40));
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Samples x(n);
    for (fft_complex &v : x) {
        v.re = g.between(0, 30) == 0 ? 0.0 : uniform(g.rng) * scale;
        v.im = g.between(0, 30) == 0 ? 0.0 : uniform(g.rng) * scale;
    }
    return x;
}

bool same_bits(const Samples &a, const Samples &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 16) == 0;
}

double norm2(const Samples &x) {
    double s = 0;
    for (const fft_complex &v : x)
        s += v.re * v.re + v.im * v.im;
    return std::sqrt(s);
}

double norm1(const Samples &x) {
    double s = 0;
    for (const fft_complex &v : x)
        s += std::hypot(v.re, v.im);
    return s;
}

double distance2(const Samples &a, const Samples &b) {
    double s = 0;
    for (size_t k = 0; k < a.size(); k++) {
        double dr = a[k].re - b[k].re, di = a[k].im - b[k].im;
        s += dr * dr + di * di;
    }
    return std::sqrt(s);
}

double max_distance(const Samples &a, const Samples &b) {
    double worst = 0;
    for (size_t k = 0; k < a.size(); k++)
        worst = std::max(worst, std::hypot(a[k].re - b[k].re, a[k].im - b[k].im));
    return worst;
}

void call_dft(fft_complex *in, fft_complex *out, int32_t n) {
    lib.dft(in, out, n);
}
void call_idft(fft_complex *in, fft_complex *out, int32_t n) {
    lib.idft(in, out, n);
}

TEST(SpectraProperties, RandomCountsAndValues) {
    Gen g(0x5bec7a);
    const int cases = 600;
    int untouched = 0, round_trips = 0, agreements = 0, direct_trips = 0;
    for (int c = 0; c < cases; c++) {
        const int32_t n = random_count(g);
        const size_t room = n > 0 ? (size_t)n : 64;
        const Samples x = random_samples(g, room), other = random_samples(g, room);
        SCOPED_TRACE("case " + std::to_string(c) + " n=" + std::to_string(n));

        if (!is_power_of_two(n)) {
            // The fast transforms refuse the count; the direct ones too when it is not positive.
            struct {
                const char *name;
                Transform fn;
                bool refuses;
            } rows[] = {{"fft", lib.fft, true},
                        {"ifft", lib.ifft, true},
                        {"dft", call_dft, n <= 0},
                        {"idft", call_idft, n <= 0}};
            for (auto &r : rows) {
                if (!r.refuses)
                    continue;
                Samples in = x, out = other;
                r.fn(in.data(), out.data(), n);
                EXPECT_TRUE(same_bits(in, x) && same_bits(out, other))
                    << r.name << " touched an array";
                untouched++;
            }
            if (n <= 0 || n > 300)
                continue;
            Samples spectrum(room), back(room);
            lib.dft(x.data(), spectrum.data(), n);
            lib.idft(spectrum.data(), back.data(), n);
            const double d = direct_bound(n);
            EXPECT_LE(max_distance(back, x), (2 * d + d * d) * norm1(x)) << "idft after dft";
            direct_trips++;
            continue;
        }

        // ifft after fft: two transforms, each within b of its exact result.
        Samples in = x, spectrum(room), back(room);
        lib.fft(in.data(), spectrum.data(), n);
        const Samples fast = spectrum;
        lib.ifft(spectrum.data(), back.data(), n);
        const double b = radix2_bound(n);
        EXPECT_LE(distance2(back, x), (2 * b + b * b) * norm2(x)) << "ifft after fft";
        round_trips++;

        // dft against fft: each within its bound of the exact transform, whose 2-norm is
        // sqrt(n) times that of the input; fast/(1 - b) bounds it from the computed side.
        if (n <= 256) {
            Samples direct(room);
            lib.dft(x.data(), direct.data(), n);
            const double exact_norm = std::sqrt((double)n) * norm2(x);
            const double allowed = b * exact_norm + direct_bound(n) * norm1(x);
            EXPECT_LE(max_distance(direct, fast), allowed * (1 + 1e-9)) << "dft against fft";
            agreements++;
        }
    }
    // The generator must reach every property, or the test proves less than it says.
    EXPECT_GT(untouched, 300);
    EXPECT_GT(round_trips, 150);
    EXPECT_GT(agreements, 100);
    EXPECT_GT(direct_trips, 50);
}

} // namespace
