// The library against the step-by-step reference, bit for bit: every power of two up to 2^20 for
// the radix-2 transforms (out separate from in, and out equal to in), and 2^21 on random values, a
// spread of lengths for the direct transforms, on random values, on signed zeros alone, on signed
// zeros mixed with small integers, on values so small that products, sums and the final scaling
// land among the subnormals, and on small integers mixed with infinities and NaNs. Every finite and
// infinite result is held bit for bit, a NaN only to its place: its sign and payload follow the
// processor's rules for each kernel's instructions. Natively and in both Windows builds, whose
// library and reference both take cos and sin from msvcrt.dll.
#include "reference.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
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

enum class kind { random, signed_zeros, zeros_and_integers, subnormal, inf_and_nan };
const kind kinds[] = {kind::random, kind::signed_zeros, kind::zeros_and_integers, kind::subnormal,
                      kind::inf_and_nan};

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
    case kind::inf_and_nan:
        return "infinities and NaNs";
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
    case kind::inf_and_nan:
        // Small integers; samples() sets the infinities and NaNs among them.
        return static_cast<double>(static_cast<int>(x >> 8 & 7) - 3);
    }
    return 0.0;
}

std::vector<fft_complex> samples(kind k, int n, std::uint64_t seed) {
    std::vector<fft_complex> v(static_cast<std::size_t>(n));
    for (auto &c : v) {
        c.re = value(k, seed);
        c.im = value(k, seed);
    }
    if (k == kind::inf_and_nan) {
        // Every result sums every sample, so one NaN makes them all NaN: for one seed in two,
        // infinities alone (a sum meeting both signs, or a product with an exact zero, is NaN
        // and the rest infinite); for the other, a NaN of either sign, some with a payload.
        static const std::uint64_t nans[] = {0x7ff8000000000000ull, 0xfff8000000000000ull,
                                             0x7ff8000000000123ull};
        std::uint64_t x = next(seed);
        auto at = [&](std::uint64_t r) { return &v[static_cast<std::size_t>(r % v.size())]; };
        at(x)->re = (x >> 32 & 1) ? -INFINITY : INFINITY;
        at(x >> 8)->im = (x >> 33 & 1) ? -INFINITY : INFINITY;
        if (seed & 1) {
            std::memcpy(&at(x >> 16)->re, &nans[(x >> 34) % 3], sizeof(double));
        }
    }
    return v;
}

// The same result: the same bits, or NaN both (IEEE 754 leaves a NaN's sign and payload to the
// processor).
bool same_result(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Index of the first sample whose bytes differ (with nan_places, whose results differ), or -1.
long first_difference(const std::vector<fft_complex> &a, const std::vector<fft_complex> &b,
                      bool nan_places) {
    for (std::size_t i = 0; i < a.size(); i++) {
        bool same = nan_places ? same_result(a[i].re, b[i].re) && same_result(a[i].im, b[i].im)
                               : std::memcmp(&a[i], &b[i], sizeof a[i]) == 0;
        if (!same) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

#define EXPECT_DIFFERENCE_AT(got, want, nan_places, what)                                          \
    do {                                                                                           \
        long at_ = first_difference(got, want, nan_places);                                        \
        EXPECT_EQ(at_, -1) << what << ": sample " << at_ << " is (" << got[at_].re << ", "         \
                           << got[at_].im << "), the reference has (" << want[at_].re << ", "      \
                           << want[at_].im << ")";                                                 \
    } while (0)
// Results: finite and infinite ones bit for bit, NaNs in the same places.
#define EXPECT_SAME_RESULTS(got, want, what) EXPECT_DIFFERENCE_AT(got, want, true, what)
// Samples only read or moved: every byte, NaN payloads included.
#define EXPECT_SAME_BITS(got, want, what) EXPECT_DIFFERENCE_AT(got, want, false, what)

// How many infinite and NaN results the inf-and-NaN inputs gave, so that the tests can tell that
// those inputs reach both.
struct classes {
    long infinite = 0, nan = 0;
};
void count(classes &c, const std::vector<fft_complex> &v) {
    for (const auto &s : v) {
        for (double d : {s.re, s.im}) {
            c.infinite += std::isinf(d);
            c.nan += std::isnan(d);
        }
    }
}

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
    classes special;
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
                EXPECT_SAME_RESULTS(got_out, want_out, what + ", out");
                EXPECT_SAME_RESULTS(got_in, want_in, what + ", in afterwards");

                auto same = input;
                (lib.*pair.under_test)(same.data(), same.data(), n);
                EXPECT_SAME_RESULTS(same, want_out, what + ", out equal to in");
                if (k == kind::inf_and_nan) {
                    count(special, want_out);
                }
            }
        }
    }
    EXPECT_GT(special.infinite, 0);
    EXPECT_GT(special.nan, 0);
}

// The reference evaluates each block's cosine and sine once; evaluated again for every butterfly,
// as the steps read, they give every bit the same, NaN payloads included.
TEST_F(Differential, ReferenceWithOneTwiddlePerBlockHasThePerButterflyBits) {
    using radix2_fn = void (*)(fft_complex *, fft_complex *, int);
    const struct {
        const char *name;
        radix2_fn per_block, per_butterfly;
    } forms[] = {{"fft", ref_fft, ref_fft_per_butterfly},
                 {"ifft", ref_ifft, ref_ifft_per_butterfly}};
    for (const auto &form : forms) {
        for (kind k : kinds) {
            for (int p = 0; p <= 14; p++) {
                const int n = 1 << p;
                std::string what =
                    std::string(form.name) + " n=2^" + std::to_string(p) + ", " + name(k);
                auto input = samples(k, n, 3000u + static_cast<unsigned>(p));
                auto want_in = input;
                std::vector<fft_complex> want(input.size()), got(input.size());
                form.per_butterfly(want_in.data(), want.data(), n);
                form.per_block(input.data(), got.data(), n);
                EXPECT_SAME_BITS(got, want, what);
                EXPECT_SAME_BITS(input, want_in, what + ", in afterwards");
            }
        }
    }
}

TEST_F(Differential, DirectMatchesReferenceForSpreadOfLengths) {
    const struct {
        const char *name;
        void (*reference)(const fft_complex *, fft_complex *, int, int);
        decltype(&::dft) spectra_api::*under_test;
    } pairs[] = {{"dft", ref_dft_lines, &spectra_api::dft},
                 {"idft", ref_idft_lines, &spectra_api::idft}};
    const int lengths[] = {1,   2,   3,   4,   5,    6,    7,    8,    9,    12,  15,
                           16,  17,  31,  32,  33,   60,   64,   100,  127,  128, 243,
                           256, 257, 500, 512, 1000, 1024, 1031, 1536, 1999, 2048};
    classes special;
#if defined(_WIN32)
    // Run under Wine, whose cos and sin take far longer at the direct transforms' large angles:
    // there the lengths above 512 run on random values alone, which keeps the test near a minute.
    const int every_kind_up_to = 512;
#else
    const int every_kind_up_to = 2048;
#endif
    for (const auto &pair : pairs) {
        for (int n : lengths) {
            // The reference transforms every kind's samples of this length in one call, as lines
            // end to end, each with its own transform's bits.
            std::vector<kind> of_n;
            std::vector<fft_complex> inputs;
            for (kind k : kinds) {
                if (k == kind::random || n <= every_kind_up_to) {
                    of_n.push_back(k);
                    const auto input = samples(k, n, 2000u + static_cast<unsigned>(n));
                    inputs.insert(inputs.end(), input.begin(), input.end());
                }
            }
            std::vector<fft_complex> wants(inputs.size());
            pair.reference(inputs.data(), wants.data(), n, static_cast<int>(of_n.size()));
            for (std::size_t line = 0; line < of_n.size(); line++) {
                std::string what =
                    std::string(pair.name) + " n=" + std::to_string(n) + ", " + name(of_n[line]);
                const auto first = static_cast<std::ptrdiff_t>(line) * n;
                const std::vector<fft_complex> input(inputs.begin() + first,
                                                     inputs.begin() + first + n);
                const std::vector<fft_complex> want(wants.begin() + first,
                                                    wants.begin() + first + n);
                auto in = input;
                std::vector<fft_complex> got(input.size());
                (lib.*pair.under_test)(in.data(), got.data(), n);
                EXPECT_SAME_RESULTS(got, want, what);
                EXPECT_SAME_BITS(in, input, what + ", in afterwards");
                if (of_n[line] == kind::inf_and_nan) {
                    count(special, want);
                }
            }
        }
    }
    EXPECT_GT(special.infinite, 0);
    EXPECT_GT(special.nan, 0);
}

// The reference's lines have each the bits of the line transformed alone.
TEST_F(Differential, ReferenceLinesHaveTheBitsOfEachLineAlone) {
    const struct {
        const char *name;
        void (*alone)(const fft_complex *, fft_complex *, int);
        void (*lines)(const fft_complex *, fft_complex *, int, int);
    } forms[] = {{"dft", ref_dft, ref_dft_lines}, {"idft", ref_idft, ref_idft_lines}};
    for (const auto &form : forms) {
        for (int n : {1, 2, 7, 64, 100}) {
            std::vector<fft_complex> inputs;
            for (kind k : kinds) {
                const auto input = samples(k, n, 4000u + static_cast<unsigned>(n));
                inputs.insert(inputs.end(), input.begin(), input.end());
            }
            const int count = static_cast<int>(std::size(kinds));
            std::vector<fft_complex> got(inputs.size()), want(inputs.size());
            form.lines(inputs.data(), got.data(), n, count);
            for (int line = 0; line < count; line++) {
                form.alone(&inputs[static_cast<std::size_t>(line) * n],
                           &want[static_cast<std::size_t>(line) * n], n);
            }
            EXPECT_SAME_BITS(got, want, std::string(form.name) + " n=" + std::to_string(n));
        }
    }
}

// Sixteen samples (1, 0) with a few set apart: the first row is where the AVX and a portable -O3
// build were seen to give fft(x)[0].im NaNs of opposite sign, the others keep infinite results
// beside the NaNs.
TEST_F(Differential, SetsOfInfinitiesAndNaNsGiveTheReferenceResults) {
    const double inf = INFINITY;
    const double nan = NAN;
    struct row {
        const char *name;
        std::vector<std::pair<int, fft_complex>> set;
    };
    const row rows[] = {
        {"x[8] = (inf, 0), x[13] = (nan, 0)", {{8, {inf, 0.0}}, {13, {nan, 0.0}}}},
        {"x[8] = (inf, 0)", {{8, {inf, 0.0}}}},
        {"x[3] = (-inf, 0), x[5] = (0, inf)", {{3, {-inf, 0.0}}, {5, {0.0, inf}}}},
        {"x[0] = (-nan, 1)", {{0, {-nan, 1.0}}}},
    };
    const radix2_pair radix2[] = {{"fft", ref_fft, &spectra_api::fft},
                                  {"ifft", ref_ifft, &spectra_api::ifft}};
    const direct_pair direct[] = {{"dft", ref_dft, &spectra_api::dft},
                                  {"idft", ref_idft, &spectra_api::idft}};
    classes special;
    for (const row &r : rows) {
        std::vector<fft_complex> input(16, fft_complex{1.0, 0.0});
        for (const auto &[at, value] : r.set) {
            input[static_cast<std::size_t>(at)] = value;
        }
        for (const auto &pair : radix2) {
            std::string what = std::string(pair.name) + ", " + r.name;
            auto want_in = input;
            std::vector<fft_complex> want(input.size());
            pair.reference(want_in.data(), want.data(), 16);
            auto in = input;
            std::vector<fft_complex> got(input.size());
            (lib.*pair.under_test)(in.data(), got.data(), 16);
            EXPECT_SAME_RESULTS(got, want, what);
            EXPECT_SAME_RESULTS(in, want_in, what + ", in afterwards");
            count(special, want);
        }
        for (const auto &pair : direct) {
            std::string what = std::string(pair.name) + ", " + r.name;
            std::vector<fft_complex> want(input.size());
            pair.reference(input.data(), want.data(), 16);
            std::vector<fft_complex> got(input.size());
            (lib.*pair.under_test)(input.data(), got.data(), 16);
            EXPECT_SAME_RESULTS(got, want, what);
            count(special, want);
        }
    }
    EXPECT_GT(special.infinite, 0);
    EXPECT_GT(special.nan, 0);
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
