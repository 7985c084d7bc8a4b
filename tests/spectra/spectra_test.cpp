// Tests of libspectra loaded by name: exact values, untouched arrays, round trips, in-place
// calls, the probes against a model of their loops, and concurrent calls. Only GoogleTest and
// the standard library are used, so the same tests run wherever the library can be loaded.
#include "error_bounds.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t header_sizeof_sample_in_c(void);
extern "C" size_t header_offsetof_im_in_c(void);
extern "C" int header_many_with_dist_0_in_c(decltype(&::fft_many) many, decltype(&::fft) single);

namespace {

using Transform = void (*)(fft_complex *, fft_complex *, int32_t);

bool same_bits(const Samples &a, const Samples &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 16) == 0;
}

// Prints samples exactly, so a failure shows which bit differs.
std::string show(const Samples &x) {
    std::string text;
    char item[96];
    for (const fft_complex &v : x) {
        std::snprintf(item, sizeof item, "(%a, %a) ", v.re, v.im);
        text += item;
    }
    return text;
}

// Quiet and signalling NaNs with payloads, signed zeros and infinities: values that a
// floating-point copy could alter.
Samples awkward_samples(int n) {
    const uint64_t patterns[] = {0x7ff8000000012345, 0x7ff0000000000001, 0xfff4000000abcdef,
                                 0x8000000000000000, 0xfff0000000000000, 0x0000000000000001};
    Samples x(n);
    for (int k = 0; k < n; ++k) {
        x[k].re = from_bits(patterns[k % 6]);
        x[k].im = from_bits(patterns[(k + 3) % 6]);
    }
    return x;
}

double norm1(const Samples &x) {
    double sum = 0;
    for (const fft_complex &v : x) {
        sum += std::hypot(v.re, v.im);
    }
    return sum;
}

double max_distance(const Samples &a, const Samples &b) {
    double worst = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        worst = std::max(worst, std::hypot(a[k].re - b[k].re, a[k].im - b[k].im));
    }
    return worst;
}

// ||a - b||_2 / ||b||_2
double relative_l2(const Samples &a, const Samples &b) {
    double diff = 0;
    double ref = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        diff +=
            (a[k].re - b[k].re) * (a[k].re - b[k].re) + (a[k].im - b[k].im) * (a[k].im - b[k].im);
        ref += b[k].re * b[k].re + b[k].im * b[k].im;
    }
    return std::sqrt(diff / ref);
}

// --- loading and the record layout ---

TEST(SpectraLibrary, ExportsResolveByPlainNameAndInternalsDoNot) {
    for (const char *name : spectra_export_names) {
        EXPECT_NE(loader_symbol(lib.library, name), nullptr) << name;
    }
    EXPECT_EQ(loader_symbol(lib.library, "fft_pi"), nullptr);
    // A second load of the same library hands out the same entry points.
    spectra_api again;
    std::string error;
    ASSERT_TRUE(spectra_load(spectra_library_path(), again, error)) << error;
    EXPECT_EQ(again.fft, lib.fft);
    EXPECT_EQ(again.test03, lib.test03);
}

TEST(SpectraLibrary, HeaderGivesTheSameRecordInC) {
    EXPECT_EQ(header_sizeof_sample_in_c(), 16u);
    EXPECT_EQ(header_offsetof_im_in_c(), 8u);
}

// A C caller's batch of lines that are all one line (dist 0): each has the single call's bits.
TEST(Transforms, BatchWithDistanceZeroFromC) {
    EXPECT_EQ(header_many_with_dist_0_in_c(lib.fft_many, lib.fft), 1) << "fft_many";
    EXPECT_EQ(header_many_with_dist_0_in_c(lib.ifft_many, lib.ifft), 1) << "ifft_many";
}

// --- fft_bitr and fft_swap ---

// The loop as the library defines it, taken step by step over the full count.
int32_t bitr_model(int32_t index, int32_t nbits) {
    uint32_t result = 0;
    for (int32_t i = 0; i < nbits; ++i) {
        result = (result << 1) | (static_cast<uint32_t>(index) & 1u);
        index >>= 1;
    }
    return static_cast<int32_t>(result);
}

TEST(FftBitr, Table) {
    struct Row {
        int32_t index, nbits, expected;
    };
    const Row rows[] = {
        {1, 3, 4},
        {6, 3, 3},
        {11, 2, 3},
        {5, 0, 0},
        {5, -4, 0},
        {5, INT_MIN, 0},
        {-1, 3, 7},
        {-2, 3, 3},
        {1, 32, INT_MIN},
        {INT_MIN, 32, 1},
        {0x12345678, 32, 0x1e6a2c48},
        {-1, 32, -1},
        {1, 33, 0},
        {3, 34, 0},
        {-1, 40, -1},
        {INT_MIN, 63, -1},
        {1, 31, 1 << 30},
        {-2, 64, -1},
        {INT_MAX, INT_MAX, 0},
        {-1, INT_MAX, -1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(lib.fft_bitr(r.index, r.nbits), r.expected)
            << "fft_bitr(" << r.index << ", " << r.nbits << ")";
    }
    // The three-bit reversal that orders an eight-point transform.
    const int32_t order8[] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(lib.fft_bitr(k, 3), order8[k]) << k;
    }
}

TEST(FftBitr, MatchesTheLoopForASpreadOfArguments) {
    std::vector<int32_t> indices = {0, 1, -1, 2, -2, INT_MAX, INT_MIN, 0x55555555, -0x2aaaaaab};
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i) {
        indices.push_back(static_cast<int32_t>(rng()));
    }
    std::vector<int32_t> counts = {-100, 1000, 65535, 1 << 20};
    for (int32_t c = -2; c <= 100; ++c) {
        counts.push_back(c);
    }
    for (int32_t index : indices) {
        for (int32_t nbits : counts) {
            ASSERT_EQ(lib.fft_bitr(index, nbits), bitr_model(index, nbits))
                << "fft_bitr(" << index << ", " << nbits << ")";
        }
    }
}

TEST(FftSwap, MovesEveryBitPattern) {
    const uint64_t neg_zero = 0x8000000000000000, qnan = 0x7ff8000000012345;
    const uint64_t snan = 0x7ff0000000000001, neg_snan = 0xfff4000000abcdef;
    fft_complex a = {from_bits(neg_zero), from_bits(snan)};
    fft_complex b = {from_bits(qnan), from_bits(neg_snan)};

    lib.fft_swap(&a, &b);
    EXPECT_EQ(bits_of(a.re), qnan);
    EXPECT_EQ(bits_of(a.im), neg_snan);
    EXPECT_EQ(bits_of(b.re), neg_zero);
    EXPECT_EQ(bits_of(b.im), snan);

    lib.fft_swap(&a, &b);
    EXPECT_EQ(bits_of(a.re), neg_zero);
    EXPECT_EQ(bits_of(a.im), snan);
    EXPECT_EQ(bits_of(b.re), qnan);
    EXPECT_EQ(bits_of(b.im), neg_snan);

    lib.fft_swap(&a, &a);
    EXPECT_EQ(bits_of(a.re), neg_zero);
    EXPECT_EQ(bits_of(a.im), snan);
}

// --- exact results of the transforms ---

TEST(Transforms, ExactValues) {
    struct Row {
        const char *name;
        Transform fn;
        Samples in, expected;
    };
    const Samples snan = {{from_bits(0x7ff0000000000001), -0.0}};
    const Row rows[] = {
        {"fft n=1 copies the bits", lib.fft, snan, snan},
        {"ifft n=1", lib.ifft, {{-0.0, 0x1p-1070}}, {{-0.0, 0x1p-1070}}},
        {"fft n=2", lib.fft, {{3, 1}, {5, -2}}, {{8, -1}, {-2, 3}}},
        {"ifft n=2", lib.ifft, {{3, 1}, {5, -2}}, {{4, -0.5}, {-1, 1.5}}},
        // The quarter-turn cosine is 0x1.1a62633145c07p-54, not 0: one ulp off -2.
        {"fft ramp",
         lib.fft,
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}},
         {{10, 0}, {-2, 2}, {-2, 0}, {-1.9999999999999998, -2}}},
        {"ifft of the ramp's transform",
         lib.ifft,
         {{10, 0}, {-2, 2}, {-2, 0}, {-1.9999999999999998, -2}},
         {{1, 0}, {2, 0x1.a62633145c07p-58}, {3, 0}, {4, -0x1.a62633145c07p-58}}},
        {"dft n=1", nullptr, {{0.1, -3.5}}, {{0.1, -3.5}}},
        {"dft impulse",
         nullptr,
         {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
         {{1, 0}, {1, 0}, {1, 0}, {1, 0}}},
        // sin(2 * pi / 2) is sin of the double nearest pi: these bits pin pi itself.
        {"dft n=2 shows pi", nullptr, {{0, 0}, {1, 0}}, {{1, 0}, {-1, -0x1.1a62633145c07p-53}}},
    };
    for (const Row &r : rows) {
        Samples in = r.in;
        Samples out(in.size(), fft_complex{7, 7});
        if (r.fn) {
            r.fn(in.data(), out.data(), static_cast<int32_t>(in.size()));
        } else {
            lib.dft(in.data(), out.data(), static_cast<int32_t>(in.size()));
        }
        EXPECT_TRUE(same_bits(out, r.expected))
            << r.name << "\n  got      " << show(out) << "\n  expected " << show(r.expected);
    }

    struct Inverse {
        const char *name;
        Samples in, expected;
    };
    const Inverse inverse_rows[] = {
        {"idft n=1", {{0.1, -3.5}}, {{0.1, -3.5}}},
        {"idft impulse",
         {{1, 0}, {0, 0}, {0, 0}, {0, 0}},
         {{0.25, 0}, {0.25, 0}, {0.25, 0}, {0.25, 0}}},
        // 5 / 3 rounds to a different double than 5 * (1 / 3): the sums are divided by n.
        {"idft divides", {{5, 0}, {0, 0}, {0, 0}}, {{5.0 / 3, 0}, {5.0 / 3, 0}, {5.0 / 3, 0}}},
    };
    for (const Inverse &r : inverse_rows) {
        Samples out(r.in.size());
        lib.idft(r.in.data(), out.data(), static_cast<int32_t>(r.in.size()));
        EXPECT_TRUE(same_bits(out, r.expected)) << r.name << ": " << show(out);
    }
}

TEST(Transforms, DirectTransformsNearTheirExactValues) {
    struct Row {
        const char *name;
        Samples in, expected;
        double tolerance;
    };
    const double r3 = std::sqrt(3.0) / 2;
    // A few units in the last place of the largest value, 6 (ulp 2^-50); where the exact
    // result is 0 the residue of the unreduced angles stays of the order of 1e-16.
    const Row rows[] = {
        {"ramp",
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
         {{6, 0}, {-2, 2}, {-2, 0}, {-2, -2}},
         4 * 0x1p-50},
        {"n=3", {{1, 0}, {2, 0}, {3, 0}}, {{6, 0}, {-1.5, r3}, {-1.5, -r3}}, 4 * 0x1p-50},
    };
    for (const Row &r : rows) {
        Samples out(r.in.size());
        lib.dft(r.in.data(), out.data(), static_cast<int32_t>(r.in.size()));
        for (size_t k = 0; k < out.size(); ++k) {
            EXPECT_NEAR(out[k].re, r.expected[k].re, r.tolerance) << r.name << " re " << k;
            EXPECT_NEAR(out[k].im, r.expected[k].im, r.tolerance) << r.name << " im " << k;
        }
    }
}

TEST(Transforms, DirectTransformAnglesAreFormedInOrderAndNeverReduced) {
    // With a single unit sample at j, row k of dft is exactly (cos a, -sin a) for the angle
    // a = ((2 * pi) * k) * j / n; idft uses -2 and divides both parts by n. Reducing k * j
    // modulo n, or the angle modulo 2 pi, changes these bits for most rows.
    const double pi = 3.141592653589793;
    const int32_t n = 1000;
    for (int32_t j : {1, 999}) {
        Samples unit(n, fft_complex{0, 0}), out(n), inv(n);
        unit[j] = {1, 0};
        lib.dft(unit.data(), out.data(), n);
        lib.idft(unit.data(), inv.data(), n);
        int mismatches = 0;
        for (int32_t k = 0; k < n; ++k) {
            const double a = ((2 * pi) * static_cast<double>(k)) * static_cast<double>(j) / n;
            const double b = ((-2 * pi) * static_cast<double>(k)) * static_cast<double>(j) / n;
            // The running sums start at +0, which turns a -0 term into +0.
            const Samples expected = {{std::cos(a), -std::sin(a) + 0.0},
                                      {std::cos(b) / n, -std::sin(b) / n}};
            const Samples got = {out[k], inv[k]};
            if (!same_bits(got, expected) && ++mismatches <= 3) {
                ADD_FAILURE() << "j=" << j << " k=" << k << "\n  got      " << show(got)
                              << "\n  expected " << show(expected);
            }
        }
        EXPECT_EQ(mismatches, 0) << "j=" << j;
    }
}

TEST(Transforms, ImpulseAndConstantAreExact) {
    for (int32_t n = 1; n <= 4096; n *= 2) {
        Samples impulse(n, fft_complex{0, 0}), ones(n, fft_complex{1, 0}), out(n);
        impulse[0] = {1, 0};
        Samples flat(n, fft_complex{0, 0});
        flat[0] = {static_cast<double>(n), 0};

        Samples in = impulse;
        lib.fft(in.data(), out.data(), n);
        EXPECT_TRUE(same_bits(out, ones)) << "impulse, n=" << n;
        in = ones;
        lib.fft(in.data(), out.data(), n);
        EXPECT_TRUE(same_bits(out, flat)) << "constant, n=" << n;
    }
}

// --- what the transforms leave alone, and where they put the result ---

TEST(Transforms, CountsOutsideTheContractLeaveBothArraysUntouched) {
    struct Row {
        const char *name;
        Transform fn;
        std::vector<int32_t> counts;
    };
    const auto call_dft = [](fft_complex *in, fft_complex *out, int32_t n) { lib.dft(in, out, n); };
    const auto call_idft = [](fft_complex *in, fft_complex *out, int32_t n) {
        lib.idft(in, out, n);
    };
    const std::vector<int32_t> not_positive = {0, -1, -5, INT_MIN};
    const std::vector<int32_t> fast_counts = {0, -1, -5, INT_MIN, 3, 6, 12, 1000, INT_MAX};
    const Row rows[] = {
        {"fft", lib.fft, fast_counts},
        {"ifft", lib.ifft, fast_counts},
        {"dft", call_dft, not_positive},
        {"idft", call_idft, not_positive},
    };
    const Samples in0 = awkward_samples(16), out0 = random_samples(16, 1);
    for (const Row &r : rows) {
        for (int32_t n : r.counts) {
            Samples in = in0, out = out0;
            r.fn(in.data(), out.data(), n);
            EXPECT_TRUE(same_bits(in, in0)) << r.name << " n=" << n << " changed in";
            EXPECT_TRUE(same_bits(out, out0)) << r.name << " n=" << n << " changed out";
        }
    }
}

TEST(Transforms, WorkAreaAndSameArrayCalls) {
    for (int32_t n : {1, 2, 8, 1024}) {
        const Samples x = random_samples(n, 100 + n);

        // fft: in ends equal to out, and a call with out == in gives the same bits.
        Samples in = x, out(n);
        lib.fft(in.data(), out.data(), n);
        EXPECT_TRUE(same_bits(in, out)) << "fft n=" << n;
        Samples both = x;
        lib.fft(both.data(), both.data(), n);
        EXPECT_TRUE(same_bits(both, out)) << "fft in place n=" << n;

        // ifft: in ends holding n times out.
        in = x;
        lib.ifft(in.data(), out.data(), n);
        bool scaled = true;
        for (int32_t k = 0; k < n; ++k) {
            scaled = scaled && bits_of(out[k].re) == bits_of(in[k].re / n) &&
                     bits_of(out[k].im) == bits_of(in[k].im / n) && out[k].re * n == in[k].re &&
                     out[k].im * n == in[k].im;
        }
        EXPECT_TRUE(scaled) << "ifft n=" << n;
        both = x;
        lib.ifft(both.data(), both.data(), n);
        EXPECT_TRUE(same_bits(both, out)) << "ifft in place n=" << n;
    }
}

TEST(Transforms, RoundTrips) {
    for (int32_t n = 1; n <= (1 << 16); n *= 2) {
        const Samples x = random_samples(n, 200 + n);
        Samples in = x, spectrum(n), back(n);
        lib.fft(in.data(), spectrum.data(), n);
        lib.ifft(spectrum.data(), back.data(), n);
        // Two transforms, each within b of its exact result (see error_bounds.h).
        const double b = radix2_bound(n);
        EXPECT_LE(relative_l2(back, x), 2 * b + b * b) << "fft then ifft, n=" << n;
    }
    for (int32_t n : {1, 2, 3, 5, 8, 17, 100, 257}) {
        const Samples x = random_samples(n, 300 + n);
        Samples spectrum(n), back(n);
        lib.dft(x.data(), spectrum.data(), n);
        lib.idft(spectrum.data(), back.data(), n);
        const double d = direct_bound(n);
        EXPECT_LE(max_distance(back, x), (2 * d + d * d) * norm1(x)) << "dft then idft, n=" << n;
    }
}

// --- the probes ---

// The probes' loops as the library defines them, with signed comparisons and 32-bit wrap.
int32_t test01_model(int32_t n) {
    const int32_t bound = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    int32_t i = 0;
    while (i < bound) {
        i = i + 1;
    }
    return i;
}

int32_t test02_model(int32_t n) {
    uint32_t v = 1;
    for (int32_t i = 1; i < n; ++i) {
        v = v + v;
    }
    return static_cast<int32_t>(v);
}

int32_t test03_model(int32_t n) {
    uint32_t p = 1;
    for (int32_t i = 1; i < n; ++i) {
        p = p * static_cast<uint32_t>(i);
    }
    return static_cast<int32_t>(p);
}

TEST(Probes, Table) {
    struct Row {
        const char *name;
        int32_t (*fn)(int32_t);
        int32_t n, expected;
    };
    constexpr int32_t fact12 = 479001600;
    constexpr int32_t fact13 = static_cast<int32_t>(6227020800u % 4294967296u);
    constexpr int32_t fact17 = static_cast<int32_t>(static_cast<uint32_t>(355687428096000ull));
    // 13! wraps to a positive value, 17! to a negative one: the rows hold both signs.
    static_assert(fact13 > 0 && fact17 < 0);
    const Row rows[] = {
        {"test01", lib.test01, 0, 1},           {"test01", lib.test01, -1, 0},
        {"test01", lib.test01, -5, 0},          {"test01", lib.test01, 2147483646, 2147483647},
        {"test01", lib.test01, 2147483647, 0},  {"test01", lib.test01, INT_MIN, 0},
        {"test02", lib.test02, -3, 1},          {"test02", lib.test02, 0, 1},
        {"test02", lib.test02, 1, 1},           {"test02", lib.test02, 2, 2},
        {"test02", lib.test02, 31, 1073741824}, {"test02", lib.test02, 32, INT_MIN},
        {"test02", lib.test02, 33, 0},          {"test02", lib.test02, INT_MAX, 0},
        {"test02", lib.test02, INT_MIN, 1},     {"test03", lib.test03, 0, 1},
        {"test03", lib.test03, 1, 1},           {"test03", lib.test03, 2, 1},
        {"test03", lib.test03, 3, 2},           {"test03", lib.test03, 5, 24},
        {"test03", lib.test03, 13, fact12},     {"test03", lib.test03, 14, fact13},
        {"test03", lib.test03, 18, fact17},     {"test03", lib.test03, 33, INT_MIN},
        {"test03", lib.test03, 34, INT_MIN},    {"test03", lib.test03, 35, 0},
        {"test03", lib.test03, INT_MAX, 0},     {"test03", lib.test03, INT_MIN, 1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.fn(r.n), r.expected) << r.name << "(" << r.n << ")";
    }
    EXPECT_GT(lib.test03(17), 0) << "18 is the first negative result";
}

TEST(Probes, MatchTheirLoopsForASpreadOfArguments) {
    // Every argument the loops can finish quickly on: all small ones, then a sparse spread
    // up to 2^22 and every negative extreme (where the loops do not run).
    std::vector<int32_t> args = {INT_MIN, INT_MIN + 1, -1000000, -65536};
    for (int32_t n = -300; n <= 300; ++n) {
        args.push_back(n);
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 200; ++i) {
        args.push_back(static_cast<int32_t>(rng() % (1u << 22)));
        args.push_back(-static_cast<int32_t>(rng() >> 1));
    }
    for (int32_t n : args) {
        ASSERT_EQ(lib.test01(n), test01_model(n)) << "test01(" << n << ")";
        ASSERT_EQ(lib.test02(n), test02_model(n)) << "test02(" << n << ")";
        ASSERT_EQ(lib.test03(n), test03_model(n)) << "test03(" << n << ")";
    }
}

// --- concurrency ---

// Calls every export on arrays of its own and returns the bytes of every result.
std::vector<unsigned char> call_every_export() {
    std::vector<unsigned char> bytes;
    const auto keep = [&bytes](const void *p, size_t size) {
        const auto *b = static_cast<const unsigned char *>(p);
        bytes.insert(bytes.end(), b, b + size);
    };
    const int32_t n_fast = 4096, n_direct = 300;
    const Samples x = random_samples(n_fast, 42);
    Samples in = x, out(n_fast);
    lib.fft(in.data(), out.data(), n_fast);
    keep(out.data(), out.size() * 16);
    in = x;
    lib.ifft(in.data(), out.data(), n_fast);
    keep(out.data(), out.size() * 16);
    keep(in.data(), in.size() * 16);

    const Samples y = random_samples(n_direct, 43);
    Samples d(n_direct);
    lib.dft(y.data(), d.data(), n_direct);
    keep(d.data(), d.size() * 16);
    lib.idft(y.data(), d.data(), n_direct);
    keep(d.data(), d.size() * 16);

    Samples s = awkward_samples(64);
    for (int k = 0; k < 32; ++k) {
        lib.fft_swap(&s[k], &s[63 - k]);
    }
    keep(s.data(), s.size() * 16);

    for (int32_t k = -50; k < 2000; ++k) {
        const int32_t r[] = {lib.fft_bitr(k, k % 40), lib.test01(k * 1000), lib.test02(k % 40),
                             lib.test03(k % 40)};
        keep(r, sizeof r);
    }
    return bytes;
}

TEST(Concurrency, ThreadsGetTheSameBitsAsOneCallAlone) {
    // Set where the tests run under an emulator that cannot run a guest's threads.
    if (const char *why = getenv("SPECTRA_NO_THREADS"))
        GTEST_SKIP() << why;
    const std::vector<unsigned char> alone = call_every_export();
    const int threads = 8, rounds = 3;
    std::vector<std::vector<unsigned char>> results(threads * rounds);
    run_together(threads, [&](int t) {
        for (int round = 0; round < rounds; ++round) {
            results[t * rounds + round] = call_every_export();
        }
    });
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i] == alone) << "thread " << i / rounds << " round " << i % rounds;
    }
}

} // namespace
