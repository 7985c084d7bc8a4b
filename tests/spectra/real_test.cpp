// The real plans (kinds 2 and 3) against the step-by-step reference, bit for bit: every length
// from 1 to 128 and a table of larger ones, even and odd, as far as the complex plans they build
// on exist; batches in both layouts, separate layouts on the two sides and in place; plan copies;
// round trips; and what lies outside the contract. The reference's half-length transform is
// ref_fft and ref_ifft for powers of two and ref_plan_line for every other length: the
// step-by-step references of the complex transforms, which share no code with the library.
#include "reference.h"
#include "reference_mixed.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using RealPlan = ::testing::Test;

struct plan_memory {
    aligned memory;
    spectra_plan *plan = nullptr;
    aligned work;
};

bool make(plan_memory &p, int n, int kind) {
    size_t bytes = lib.spectra_plan_size(n, kind);
    if (bytes == 0) {
        return false;
    }
    p.memory = aligned_bytes(bytes);
    p.plan = lib.spectra_plan_init(p.memory.data(), bytes, n, kind);
    if (p.plan == nullptr) {
        return false;
    }
    p.work = aligned_bytes(lib.spectra_work_size(p.plan));
    return true;
}

// Whether the complex plan a real plan of n is built on exists: of n / 2 for even n, of n for
// odd n. Where it does, the real plan must exist too.
bool half_exists(int n) {
    return lib.spectra_plan_size(n % 2 == 0 ? n / 2 : n, SPECTRA_FORWARD) != 0;
}

bool is_pow2(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// The reference's complex transform: the radix-2 reference for powers of two, the complex plans'
// own step-by-step reference for every other length.
void half_transform(const fft_complex *in, fft_complex *out, int n, int inverse, void *) {
    if (is_pow2(n)) {
        std::vector<fft_complex> a(in, in + n);
        (inverse ? ref_ifft : ref_fft)(a.data(), out, n);
        return;
    }
    ref_plan_line(in, out, n, inverse);
}

std::vector<fft_complex> reference_forward(const std::vector<double> &x) {
    int n = static_cast<int>(x.size());
    std::vector<fft_complex> X(static_cast<std::size_t>(n / 2 + 1));
    ref_real_forward(x.data(), X.data(), n, half_transform, nullptr);
    return X;
}

std::vector<double> reference_inverse(const std::vector<fft_complex> &X, int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    ref_real_inverse(X.data(), x.data(), n, half_transform, nullptr);
    return x;
}

// splitmix64, for values that are the same on every platform.
std::uint64_t next(std::uint64_t &state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The kinds of values: uniform in [-1, 1); signed zeros alone, whose results are zeros whose signs
// only the exact order of operations fixes; mostly signed zeros among small integers.
enum kind { random_values, signed_zeros, zeros_and_integers };
const kind all_kinds[] = {random_values, signed_zeros, zeros_and_integers};
const char *const kind_names[] = {"random", "signed zeros", "signed zeros and small integers"};

double value(std::uint64_t &state, kind k) {
    std::uint64_t x = next(state);
    switch (k) {
    case signed_zeros:
        return (x & 1) ? -0.0 : 0.0;
    case zeros_and_integers:
        return x % 4 ? ((x >> 8 & 1) ? -0.0 : 0.0) : static_cast<double>(int(x >> 16 & 7) - 3);
    default:
        return static_cast<double>(x >> 11) * 0x1p-52 - 1.0;
    }
}

std::vector<double> reals(int n, std::uint64_t seed, kind k = random_values) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double &v : x) {
        v = value(seed, k);
    }
    return x;
}

// A half spectrum whose imaginary parts at 0 and (even n) n / 2, which the inverse ignores, are
// NaN: any use of them shows.
std::vector<fft_complex> half_spectrum(int n, std::uint64_t seed, kind k = random_values) {
    std::vector<fft_complex> X(static_cast<std::size_t>(n / 2 + 1));
    for (fft_complex &v : X) {
        v.re = value(seed, k);
        v.im = value(seed, k);
    }
    X[0].im = NAN;
    if (n % 2 == 0) {
        X[static_cast<std::size_t>(n / 2)].im = -NAN;
    }
    return X;
}

template <typename T> long first_difference(const std::vector<T> &a, const std::vector<T> &b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); i++) {
        if (std::memcmp(&a[i], &b[i], sizeof a[i]) != 0) {
            return static_cast<long>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

std::vector<fft_complex> forward(plan_memory &p, const std::vector<double> &x) {
    std::vector<fft_complex> X(x.size() / 2 + 1);
    int n = static_cast<int>(x.size());
    lib.spectra_execute(p.plan, 1, x.data(), 1, n, X.data(), 1, n / 2 + 1, p.work.data());
    return X;
}

std::vector<double> inverse(plan_memory &p, const std::vector<fft_complex> &X, int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    lib.spectra_execute(p.plan, 1, X.data(), 1, n / 2 + 1, x.data(), 1, n, p.work.data());
    return x;
}

// Lengths from 1 to 128, then larger ones: powers of two, twice an odd number, odd composites,
// primes.
std::vector<int> lengths() {
    std::vector<int> v;
    for (int n = 1; n <= 128; n++) {
        v.push_back(n);
    }
    for (int n : {256, 1000, 1024, 1536, 2002, 2048, 4096, 4095, 4097, 10007, 20014, 44100, 48000,
                  65536, 65537, 1 << 18, (1 << 20) - 1, 1 << 20}) {
        v.push_back(n);
    }
    return v;
}

TEST_F(RealPlan, EveryLengthHasTheReferenceBits) {
    int served = 0;
    std::vector<int> waiting;
    for (int n : lengths()) {
        SCOPED_TRACE("n = " + std::to_string(n));
        plan_memory f, b;
        bool made = make(f, n, SPECTRA_REAL_FORWARD) && make(b, n, SPECTRA_REAL_INVERSE);
        ASSERT_EQ(made, half_exists(n));
        if (!made) {
            waiting.push_back(n);
            continue;
        }
        served++;
        for (kind k : all_kinds) {
            // Beyond 4096 random values alone: the reference's time, under emulators.
            if (n > 4096 && k != random_values) {
                continue;
            }
            SCOPED_TRACE(kind_names[k]);
            std::uint64_t seed = static_cast<std::uint64_t>(n) * 4 + k;
            const auto x = reals(n, seed, k);
            const auto X = forward(f, x);
            EXPECT_EQ(first_difference(X, reference_forward(x)), -1);
            const auto H = half_spectrum(n, seed + 1000, k);
            const auto y = inverse(b, H, n);
            EXPECT_EQ(first_difference(y, reference_inverse(H, n)), -1);
        }
    }
    EXPECT_GT(served, 8);
    if (!waiting.empty()) {
        std::string list;
        for (int n : waiting) {
            list += " " + std::to_string(n);
        }
        std::printf("no complex plan yet for the real plans of%s\n", list.c_str());
    }
}

// A few cases worked by hand: the signs of the split and of its mirror.
TEST_F(RealPlan, SmallCasesByHand) {
    struct case_ {
        std::vector<double> x;
        std::vector<fft_complex> X;
    };
    const case_ cases[] = {
        {{5.0}, {{5.0, 0.0}}},
        {{3.0, 1.0}, {{4.0, 0.0}, {2.0, 0.0}}},
        // 1, 2, 3, 4: (10, 0), (-2, 2), (-2, 0); the twiddle of k = 1 is that of pi / 2.
        {{1.0, 2.0, 3.0, 4.0}, {{10.0, 0.0}, {-2.0, 2.0}, {-2.0, 0.0}}},
        // An impulse at 1: X[k] = exp(-2 pi i k / 8); X[2] = -i.
        {{0, 1, 0, 0, 0, 0, 0, 0},
         {{1, 0},
          {std::sqrt(0.5), -std::sqrt(0.5)},
          {0, -1},
          {-std::sqrt(0.5), -std::sqrt(0.5)},
          {-1, 0}}},
    };
    for (const auto &c : cases) {
        int n = static_cast<int>(c.x.size());
        SCOPED_TRACE("n = " + std::to_string(n));
        plan_memory f, b;
        ASSERT_TRUE(make(f, n, SPECTRA_REAL_FORWARD) && make(b, n, SPECTRA_REAL_INVERSE));
        const auto X = forward(f, c.x);
        ASSERT_EQ(X.size(), c.X.size());
        for (std::size_t k = 0; k < X.size(); k++) {
            EXPECT_NEAR(X[k].re, c.X[k].re, 1e-15) << "k = " << k;
            EXPECT_NEAR(X[k].im, c.X[k].im, 1e-15) << "k = " << k;
        }
        EXPECT_EQ(bits_of(X[0].im), 0u);
        if (n % 2 == 0) {
            EXPECT_EQ(bits_of(X.back().im), 0u);
        }
        const auto y = inverse(b, c.X, n);
        for (int j = 0; j < n; j++) {
            EXPECT_NEAR(y[static_cast<std::size_t>(j)], c.x[static_cast<std::size_t>(j)], 1e-15)
                << "j = " << j;
        }
    }
}

// The inverse of the forward transform gives the reals back, within rounding.
TEST_F(RealPlan, RoundTrips) {
    for (int n : {1, 2, 3, 4, 6, 15, 16, 30, 64, 100, 1000, 1024, 4095, 65536, 1 << 20}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        plan_memory f, b;
        if (!make(f, n, SPECTRA_REAL_FORWARD)) {
            ASSERT_FALSE(half_exists(n));
            continue;
        }
        ASSERT_TRUE(make(b, n, SPECTRA_REAL_INVERSE));
        const auto x = reals(n, 77);
        const auto y = inverse(b, forward(f, x), n);
        double e2 = 0.0, x2 = 0.0;
        for (int j = 0; j < n; j++) {
            double d = y[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(j)];
            e2 += d * d;
            x2 += x[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
        }
        EXPECT_LT(std::sqrt(e2 / x2), 2e-15);
    }
}

// Sample k of line i at i * dist + k * stride, in each side's own elements.
struct side {
    int stride, dist;
};

struct layout_case {
    const char *name;
    side real, complex;
};

// The layouts of count lines of n reals and h = n / 2 + 1 values.
std::vector<layout_case> layouts(int n, int count) {
    int h = n / 2 + 1;
    return {
        {"end to end", {1, n}, {1, h}},
        {"interleaved", {count, 1}, {count, 1}},
        {"reals interleaved, values end to end", {count, 1}, {1, h}},
        {"reals end to end with a gap, values interleaved", {1, n + 3}, {count, 1}},
        {"strided with gaps", {2, 2 * n + 1}, {3, 3 * h + 2}},
    };
}

std::size_t span(side s, int length, int count) {
    return static_cast<std::size_t>(count - 1) * static_cast<std::size_t>(s.dist) +
           static_cast<std::size_t>(length - 1) * static_cast<std::size_t>(s.stride) + 1;
}

// Values 0 .. length - 1 of line into line i of a batch laid out as s.
template <typename T>
void put_line(std::vector<T> &batch, side s, int i, const std::vector<T> &line, int length) {
    for (int k = 0; k < length; k++) {
        batch[static_cast<std::size_t>(i * s.dist + k * s.stride)] =
            line[static_cast<std::size_t>(k)];
    }
}

// Every batch line has the bits of the single call on that line; in is left alone and nothing
// outside the lines is written.
TEST_F(RealPlan, BatchLinesHaveTheSingleCallsBits) {
    const double guard = -1234.5;
    for (int n : {1, 2, 3, 8, 15, 64, 100, 1000, 1024, 4096}) {
        plan_memory f, b;
        if (!make(f, n, SPECTRA_REAL_FORWARD)) {
            ASSERT_FALSE(half_exists(n));
            continue;
        }
        ASSERT_TRUE(make(b, n, SPECTRA_REAL_INVERSE));
        int h = n / 2 + 1;
        for (int count : {1, 5, 37}) {
            for (const auto &l : layouts(n, count)) {
                SCOPED_TRACE("n = " + std::to_string(n) + ", " + std::to_string(count) +
                             " lines, " + l.name);
                // Forward: reals in l.real, values out in l.complex.
                std::vector<double> in(span(l.real, n, count), guard);
                std::vector<fft_complex> out(span(l.complex, h, count), {guard, guard});
                std::vector<std::vector<double>> lines;
                for (int i = 0; i < count; i++) {
                    lines.push_back(reals(n, 100 + static_cast<std::uint64_t>(i)));
                    put_line(in, l.real, i, lines.back(), n);
                }
                const auto in_before = in;
                lib.spectra_execute(f.plan, count, in.data(), l.real.stride, l.real.dist,
                                    out.data(), l.complex.stride, l.complex.dist, f.work.data());
                EXPECT_EQ(first_difference(in, in_before), -1);
                auto expected = std::vector<fft_complex>(out.size(), {guard, guard});
                for (int i = 0; i < count; i++) {
                    put_line(expected, l.complex, i, forward(f, lines[static_cast<std::size_t>(i)]),
                             h);
                }
                EXPECT_EQ(first_difference(out, expected), -1);

                // Inverse: values in l.complex, reals out in l.real.
                std::vector<fft_complex> vin(span(l.complex, h, count), {guard, guard});
                std::vector<double> vout(span(l.real, n, count), guard);
                std::vector<std::vector<fft_complex>> spectra;
                for (int i = 0; i < count; i++) {
                    spectra.push_back(half_spectrum(n, 500 + static_cast<std::uint64_t>(i)));
                    put_line(vin, l.complex, i, spectra.back(), h);
                }
                const auto vin_before = vin;
                lib.spectra_execute(b.plan, count, vin.data(), l.complex.stride, l.complex.dist,
                                    vout.data(), l.real.stride, l.real.dist, b.work.data());
                EXPECT_EQ(first_difference(vin, vin_before), -1);
                std::vector<double> vexpected(vout.size(), guard);
                for (int i = 0; i < count; i++) {
                    put_line(vexpected, l.real, i,
                             inverse(b, spectra[static_cast<std::size_t>(i)], n), n);
                }
                EXPECT_EQ(first_difference(vout, vexpected), -1);
            }
        }
    }
}

// In place: lines of 2 * (n / 2 + 1) doubles, the reals at the start of each, stride 1 on both
// sides, the real side's dist twice the complex side's.
TEST_F(RealPlan, InPlaceWithPaddedLines) {
    for (int n : {1, 2, 3, 16, 63, 64, 1000, 1024}) {
        plan_memory f, b;
        if (!make(f, n, SPECTRA_REAL_FORWARD)) {
            ASSERT_FALSE(half_exists(n));
            continue;
        }
        ASSERT_TRUE(make(b, n, SPECTRA_REAL_INVERSE));
        int h = n / 2 + 1;
        for (int count : {1, 3, 40}) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", " + std::to_string(count) + " lines");
            std::vector<fft_complex> a(static_cast<std::size_t>(h * count));
            double *r = reinterpret_cast<double *>(a.data());
            std::vector<std::vector<double>> lines;
            for (int i = 0; i < count; i++) {
                lines.push_back(reals(n, 900 + static_cast<std::uint64_t>(i)));
                std::memcpy(r + 2 * h * i, lines.back().data(), sizeof(double) * n);
            }
            lib.spectra_execute(f.plan, count, a.data(), 1, 2 * h, a.data(), 1, h, f.work.data());
            std::vector<fft_complex> spectra(a);
            for (int i = 0; i < count; i++) {
                const auto X = forward(f, lines[static_cast<std::size_t>(i)]);
                EXPECT_EQ(std::memcmp(a.data() + h * i, X.data(), sizeof X[0] * h), 0)
                    << "forward, line " << i;
            }
            lib.spectra_execute(b.plan, count, a.data(), 1, h, a.data(), 1, 2 * h, b.work.data());
            for (int i = 0; i < count; i++) {
                std::vector<fft_complex> X(spectra.begin() + h * i, spectra.begin() + h * (i + 1));
                const auto y = inverse(b, X, n);
                EXPECT_EQ(std::memcmp(r + 2 * h * i, y.data(), sizeof y[0] * n), 0)
                    << "inverse, line " << i;
            }
        }
    }
}

// A plan copied byte for byte elsewhere, the original overwritten, gives the same bits.
TEST_F(RealPlan, CopiedPlansGiveTheSameBits) {
    for (int n : {2, 3, 64, 1000, 4096}) {
        for (int kind : {SPECTRA_REAL_FORWARD, SPECTRA_REAL_INVERSE}) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", kind " + std::to_string(kind));
            plan_memory p;
            if (!make(p, n, kind)) {
                ASSERT_FALSE(half_exists(n));
                continue;
            }
            size_t bytes = lib.spectra_plan_size(n, kind);
            aligned copy = aligned_bytes(bytes);
            std::memcpy(copy.data(), p.plan, bytes);
            const auto *moved = reinterpret_cast<const spectra_plan *>(copy.data());
            ASSERT_EQ(lib.spectra_work_size(moved), lib.spectra_work_size(p.plan));
            const auto x = reals(n, 3);
            const auto X = half_spectrum(n, 4);
            std::vector<fft_complex> a(static_cast<std::size_t>(n / 2 + 1)), b(a.size());
            std::vector<double> u(static_cast<std::size_t>(n)), v(u.size());
            bool fwd = kind == SPECTRA_REAL_FORWARD;
            const void *in = fwd ? static_cast<const void *>(x.data()) : X.data();
            int is = fwd ? n : n / 2 + 1, os = fwd ? n / 2 + 1 : n;
            void *first = fwd ? static_cast<void *>(a.data()) : u.data();
            void *second = fwd ? static_cast<void *>(b.data()) : v.data();
            lib.spectra_execute(p.plan, 1, in, 1, is, first, 1, os, p.work.data());
            std::memset(p.plan, 0xa5, bytes);
            lib.spectra_execute(moved, 1, in, 1, is, second, 1, os, p.work.data());
            EXPECT_EQ(first_difference(a, b), -1);
            EXPECT_EQ(first_difference(u, v), -1);
        }
    }
}

// Sizes of 0 for n < 1; too little memory makes no plan and writes nothing.
TEST_F(RealPlan, OutsideTheContract) {
    for (int kind : {SPECTRA_REAL_FORWARD, SPECTRA_REAL_INVERSE}) {
        for (int n : {0, -1, -64}) {
            EXPECT_EQ(lib.spectra_plan_size(n, kind), 0u) << n;
        }
        // The largest powers of two: a plan holds n / 4 twiddles and the complex plan of n / 2
        // its n / 4, 8 n bytes in all, which a 32-bit address cannot hold from 2^28 on.
        for (int p : {28, 30}) {
            const double bytes = static_cast<double>(lib.spectra_plan_size(1 << p, kind));
            if (sizeof(void *) == 4) {
                EXPECT_EQ(bytes, 0.0) << "2^" << p;
            } else {
                EXPECT_GE(bytes, 8.0 * (1 << p)) << "2^" << p;
            }
        }
        size_t bytes = lib.spectra_plan_size(64, kind);
        ASSERT_GT(bytes, 0u);
        aligned memory = aligned_bytes(bytes);
        std::fill(memory.raw.begin(), memory.raw.end(), 0x5a);
        EXPECT_EQ(lib.spectra_plan_init(memory.data(), bytes - 16, 64, kind), nullptr);
        EXPECT_EQ(std::count(memory.raw.begin(), memory.raw.end(), 0x5a),
                  static_cast<long>(memory.raw.size()));
        plan_memory p;
        ASSERT_TRUE(make(p, 64, kind));
        EXPECT_GT(lib.spectra_work_size(p.plan), 0u);
        // No work where work is needed: nothing is written.
        std::vector<double> out(64 * 2 + 2, 7.0);
        const auto before = out;
        std::vector<double> in(64 * 2 + 2, 1.0);
        lib.spectra_execute(p.plan, 1, in.data(), 1, 64, out.data(), 1, 33, nullptr);
        EXPECT_EQ(first_difference(out, before), -1);
    }
}

// Threads running one plan at once, each with its own work area, get the bits of the single call.
TEST_F(RealPlan, ThreadsShareOnePlan) {
    if (const char *why = std::getenv("SPECTRA_NO_THREADS")) {
        GTEST_SKIP() << why;
    }
    const int n = 4096, h = n / 2 + 1, threads = 6, lines = 3;
    plan_memory f, b;
    ASSERT_TRUE(make(f, n, SPECTRA_REAL_FORWARD) && make(b, n, SPECTRA_REAL_INVERSE));
    std::vector<std::vector<double>> x;
    std::vector<std::vector<fft_complex>> want;
    for (int t = 0; t < threads; t++) {
        x.push_back(reals(n * lines, 40 + static_cast<std::uint64_t>(t)));
        want.emplace_back(static_cast<std::size_t>(h * lines));
        lib.spectra_execute(f.plan, lines, x.back().data(), 1, n, want.back().data(), 1, h,
                            f.work.data());
    }
    std::vector<int> wrong(static_cast<std::size_t>(threads), 0);
    run_together(threads, [&](int t) {
        aligned fw = aligned_bytes(lib.spectra_work_size(f.plan));
        aligned bw = aligned_bytes(lib.spectra_work_size(b.plan));
        const std::size_t i = static_cast<std::size_t>(t);
        for (int round = 0; round < 4; round++) {
            std::vector<fft_complex> X(want[i].size());
            lib.spectra_execute(f.plan, lines, x[i].data(), 1, n, X.data(), 1, h, fw.data());
            wrong[i] += first_difference(X, want[i]) != -1;
            std::vector<double> y(x[i].size()), y1(x[i].size());
            lib.spectra_execute(b.plan, lines, X.data(), 1, h, y.data(), 1, n, bw.data());
            for (int line = 0; line < lines; line++) {
                lib.spectra_execute(b.plan, 1, X.data() + h * line, 1, h, y1.data() + n * line, 1,
                                    n, bw.data());
            }
            wrong[i] += first_difference(y, y1) != -1;
        }
    });
    for (int t = 0; t < threads; t++) {
        EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
    }
}

} // namespace
