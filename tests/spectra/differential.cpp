// The library against the step-by-step reference, bit for bit: every power of two up to 2^20 for
// the radix-2 transforms (out separate from in, and out equal to in), and 2^21 on random values, a
// spread of lengths for the direct transforms, on random values, on signed zeros alone, on signed
// zeros mixed with small integers, and on values so small that products, sums and the final scaling
// land among the subnormals. Natively and in both Windows builds, whose library and reference both
// take cos and sin from msvcrt.dll.
#include "reference.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Differential = ::testing::Test;

// splitmix64: the same stream on every platform, unlike the standard distributions.
std::uint64_t next(std::uint64_t &state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

enum class kind { random, signed_zeros, zeros_and_integers, subnormal };
const kind kinds[] = {kind::random, kind::signed_zeros, kind::zeros_and_integers, kind::subnormal};

const char *name(kind k) {
    switch (k) {
    case kind::random:
        return "random";
    case kind::signed_zeros:
        return "signed zeros";
    case kind::zeros_and_integers:
        return "signed zeros and small integers";
    case kind::subnormal:
        return "subnormal";
    }
    return "?";
}

double value(kind k, std::uint64_t &state) {
    std::uint64_t x = next(state);
    switch (k) {
    case kind::random:
        // Uniform in [-1, 1), with now and then a much larger or smaller magnitude.
        return std::ldexp(static_cast<double>(x >> 11) * 0x1p-52 - 1.0,
                          (x & 7) == 0 ? static_cast<int>(x >> 3 & 63) - 32 : 0);
    case kind::signed_zeros:
        // Every sum is then a zero whose sign only the exact order of operations fixes.
        return (x & 1) ? -0.0 : 0.0;
    case kind::zeros_and_integers: {
        // Mostly zeros, so that many results are exact zeros or small integers too.
        static const double pool[] = {1.0, -1.0, 2.0, -2.0, 3.0, -3.0};
        return x % 8 < 6 ? ((x >> 8 & 1) ? -0.0 : 0.0) : pool[(x >> 16) % 6];
    }
    case kind::subnormal:
        return std::ldexp(static_cast<double>(static_cast<int>(x % 17) - 8), -1070);
    }
    return 0.0;
}

std::vector<fft_complex> samples(kind k, int n, std::uint64_t seed) {
    std::vector<fft_complex> v(static_cast<std::size_t>(n));
    for (auto &c : v) {
        c.re = value(k, seed);
        c.im = value(k, seed);
    }
    return v;
}

// Index of the first sample whose bytes differ, or -1.
long first_difference(const std::vector<fft_complex> &a, const std::vector<fft_complex> &b) {
    for (std::size_t i = 0; i < a.size(); i++) {
        if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

#define EXPECT_SAME_BITS(got, want, what)                                                          \
    do {                                                                                           \
        long at_ = first_difference(got, want);                                                    \
        EXPECT_EQ(at_, -1) << what << ": sample " << at_ << " is (" << got[at_].re << ", "         \
                           << got[at_].im << "), the reference has (" << want[at_].re << ", "      \
                           << want[at_].im << ")";                                                 \
    } while (0)

struct radix2_pair {
    const char *name;
    void (*reference)(fft_complex *, fft_complex *, int);
    decltype(&::fft) spectra_api::*under_test;
};

struct direct_pair {
    const char *name;
    void (*reference)(const fft_complex *, fft_complex *, int);
    decltype(&::dft) spectra_api::*under_test;
};

TEST_F(Differential, Radix2MatchesReferenceForEveryPowerOfTwo) {
    const radix2_pair pairs[] = {{"fft", ref_fft, &spectra_api::fft},
                                 {"ifft", ref_ifft, &spectra_api::ifft}};
    for (const auto &pair : pairs) {
        for (kind k : kinds) {
            // Up to 2^20 for every kind, so that the wide tiles and the stores past the caches
            // (from 2^19 on) meet every kind of input; 2^21 once more, on random values.
            const int largest = k == kind::random ? 21 : 20;
            for (int p = 0; p <= largest; p++) {
                int n = 1 << p;
                std::string what =
                    std::string(pair.name) + " n=2^" + std::to_string(p) + ", " + name(k);
                auto input = samples(k, n, 1000u + static_cast<unsigned>(p));

                auto want_in = input;
                std::vector<fft_complex> want_out(input.size());
                pair.reference(want_in.data(), want_out.data(), n);

                auto got_in = input;
                std::vector<fft_complex> got_out(input.size());
                (lib.*pair.under_test)(got_in.data(), got_out.data(), n);
                EXPECT_SAME_BITS(got_out, want_out, what + ", out");
                EXPECT_SAME_BITS(got_in, want_in, what + ", in afterwards");

                auto same = input;
                (lib.*pair.under_test)(same.data(), same.data(), n);
                EXPECT_SAME_BITS(same, want_out, what + ", out equal to in");
            }
        }
    }
}

TEST_F(Differential, DirectMatchesReferenceForSpreadOfLengths) {
    const direct_pair pairs[] = {{"dft", ref_dft, &spectra_api::dft},
                                 {"idft", ref_idft, &spectra_api::idft}};
    const int lengths[] = {1,   2,   3,   4,   5,    6,    7,    8,    9,    12,  15,
                           16,  17,  31,  32,  33,   60,   64,   100,  127,  128, 243,
                           256, 257, 500, 512, 1000, 1024, 1031, 1536, 1999, 2048};
#if defined(_WIN32)
    // Run under Wine, whose cos and sin take far longer at the direct transforms' large angles:
    // there the lengths above 512 run on random values alone, which keeps the test near a minute.
    const int every_kind_up_to = 512;
#else
    const int every_kind_up_to = 2048;
#endif
    for (const auto &pair : pairs) {
        for (kind k : kinds) {
            for (int n : lengths) {
                if (k != kind::random && n > every_kind_up_to) {
                    continue;
                }
                std::string what =
                    std::string(pair.name) + " n=" + std::to_string(n) + ", " + name(k);
                const auto input = samples(k, n, 2000u + static_cast<unsigned>(n));
                std::vector<fft_complex> want(input.size());
                pair.reference(input.data(), want.data(), n);
                auto in = input;
                std::vector<fft_complex> got(input.size());
                (lib.*pair.under_test)(in.data(), got.data(), n);
                EXPECT_SAME_BITS(got, want, what);
                EXPECT_SAME_BITS(in, input, what + ", in afterwards");
            }
        }
    }
}

// The library may take cosine and sine from one sincos call where the C runtime has one (glibc);
// that is only sound when sincos gives the very bits of cos and sin. Called through pointers, so
// that the compiler cannot fold the separate calls into one sincos. Where the C runtime has no
// sincos (msvcrt.dll) the library calls cos and sin, and there is nothing to compare.
#if defined(__GLIBC__)
TEST(Sincos, GivesTheBitsOfCosAndSinAtEveryAngleTheTransformsUse) {
    double (*volatile cos_fn)(double) = std::cos;
    double (*volatile sin_fn)(double) = std::sin;
    void (*volatile sincos_fn)(double, double *, double *) = ::sincos;
    long checked = 0;
    long differing = 0;
    auto check = [&](double angle) {
        double s, c;
        sincos_fn(angle, &s, &c);
        double c2 = cos_fn(angle);
        double s2 = sin_fn(angle);
        checked++;
        if (std::memcmp(&c, &c2, sizeof c) != 0 || std::memcmp(&s, &s2, sizeof s) != 0) {
            if (differing++ < 5) {
                ADD_FAILURE() << "sincos differs from cos and sin at " << angle;
            }
        }
    };
    // Every radix-2 twiddle angle for n up to 2^20 is r * (+-2 pi / 2^20) for some r < 2^19:
    // scaling the step by a power of two is exact, so smaller n add no new angle.
    const double pi = 4.0 * std::atan(1.0);
    for (double sign : {2.0, -2.0}) {
        double step = (sign * pi) / (1 << 20);
        for (int r = 0; r < (1 << 19); r++) {
            check(r * step);
        }
    }
    // The direct transforms' angles, unreduced, for a few lengths up to the largest tested.
    for (int n : {3, 100, 1031, 2048}) {
        for (double sign : {2.0, -2.0}) {
            for (int k = 0; k < n; k++) {
                for (int j = 0; j < n; j++) {
                    check((((sign * pi) * k) * j) / n);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << checked << " angles";
}
#endif

} // namespace
