// Complex plans of every length against the step-by-step reference (reference_mixed.cpp), bit for
// bit: every n from 1 to 128 and a table of larger ones, forward and inverse, on random values, on
// signed zeros alone and mixed with small integers, and on infinities and NaNs (finite and
// infinite results bit for bit, NaNs to their places); every line of a batch in every layout, in
// place and apart, with the samples around the lines untouched; a plan copied elsewhere byte for
// byte; threads sharing one plan. Natively for both kernel sets, under qemu and in both Windows
// builds.
#include "reference_mixed.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// splitmix64: the same stream on every platform.
std::uint64_t next(std::uint64_t &state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

enum class kind { random, signed_zeros, zeros_and_integers, inf_and_nan };
const char *const kind_names[] = {"random", "signed zeros", "signed zeros and small integers",
                                  "infinities and NaNs"};

std::vector<fft_complex> samples(kind k, int n, std::uint64_t seed) {
    std::vector<fft_complex> v(static_cast<std::size_t>(n));
    for (auto &c : v) {
        for (double *d : {&c.re, &c.im}) {
            std::uint64_t x = next(seed);
            static const double pool[] = {1.0, -1.0, 2.0, -2.0, 0.5, -3.0};
            switch (k) {
            case kind::random:
                *d = static_cast<double>(x >> 11) * 0x1p-52 - 1.0;
                break;
            case kind::signed_zeros:
                // Every result a zero whose sign only the exact order of operations fixes.
                *d = (x & 1) ? -0.0 : 0.0;
                break;
            case kind::zeros_and_integers:
            case kind::inf_and_nan:
                *d = x % 8 < 5 ? ((x >> 8 & 1) ? -0.0 : 0.0) : pool[(x >> 16) % 6];
                break;
            }
        }
    }
    if (k == kind::inf_and_nan) {
        std::uint64_t x = next(seed);
        v[x % v.size()].re = (x >> 32 & 1) ? -INFINITY : INFINITY;
        if (seed & 1) {
            v[(x >> 8) % v.size()].im = NAN;
        }
    }
    return v;
}

bool same_result(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

long first_difference(const fft_complex *a, const fft_complex *b, std::size_t count) {
    for (std::size_t i = 0; i < count; i++) {
        if (!same_result(a[i].re, b[i].re) || !same_result(a[i].im, b[i].im)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

#define EXPECT_SAME_RESULTS(got, want, count, what)                                                \
    do {                                                                                           \
        long at_ = first_difference(got, want, count);                                             \
        EXPECT_EQ(at_, -1) << what << ": sample " << at_ << " is (" << (got)[at_].re << ", "       \
                           << (got)[at_].im << "), the reference has (" << (want)[at_].re << ", "  \
                           << (want)[at_].im << ")";                                               \
    } while (0)

// A plan of n and kind with its work area.
struct made_plan {
    aligned memory, work;
    const spectra_plan *plan = nullptr;
};

made_plan make(int n, int kind_of_plan) {
    made_plan p;
    const std::size_t size = lib.spectra_plan_size(n, kind_of_plan);
    p.memory = aligned_bytes(size);
    p.plan = lib.spectra_plan_init(p.memory.data(), size, n, kind_of_plan);
    if (p.plan) {
        p.work = aligned_bytes(lib.spectra_work_size(p.plan));
    }
    return p;
}

const char *direction_name(int inverse) {
    return inverse ? "inverse" : "forward";
}

// One line of each kind, out apart and in place, against the reference.
void check_length(int n, bool every_kind) {
    for (int inverse = 0; inverse < 2; inverse++) {
        made_plan p = make(n, inverse ? SPECTRA_INVERSE : SPECTRA_FORWARD);
        ASSERT_NE(p.plan, nullptr) << "n=" << n;
        for (int k = 0; k < (every_kind ? 4 : 1); k++) {
            std::string what = std::string(direction_name(inverse)) + " n=" + std::to_string(n) +
                               ", " + kind_names[k];
            const auto input = samples(static_cast<kind>(k), n, 7000u + static_cast<unsigned>(n));
            std::vector<fft_complex> want(input.size()), got(input.size());
            ref_plan_line(input.data(), want.data(), n, inverse);
            auto in = input;
            lib.spectra_execute(p.plan, 1, in.data(), 1, n, got.data(), 1, n, p.work.data());
            EXPECT_SAME_RESULTS(got.data(), want.data(), got.size(), what + ", apart");
            EXPECT_EQ(std::memcmp(in.data(), input.data(), sizeof in[0] * in.size()), 0)
                << what << ": in changed";
            lib.spectra_execute(p.plan, 1, in.data(), 1, n, in.data(), 1, n, p.work.data());
            EXPECT_SAME_RESULTS(in.data(), want.data(), in.size(), what + ", in place");
        }
    }
}

TEST(MixedPlans, EveryLengthUpTo128MatchesTheReference) {
    int chirps = 0;
    for (int n = 1; n <= 128; n++) {
        check_length(n, true);
        chirps += ref_plan_is_chirp(n);
    }
    // Both algorithms are reached: the primes from 67 on take the chirp-z.
    EXPECT_EQ(chirps, 13);
}

TEST(MixedPlans, LargerLengthsMatchTheReference) {
    // Primes, prime powers (3^7, 5^5, 7^4), twice a large prime, and the lengths people use.
    const int every_kind[] = {1000, 1009, 1080, 1536, 2187, 2401, 3125, 2 * 1009, 4095};
    for (int n : every_kind) {
        check_length(n, true);
    }
    const int random_only[] = {10007, 44100, 48000, (1 << 20) - 1};
    for (int n : random_only) {
        check_length(n, false);
    }
}

// Lines of a batch in several layouts, each line against the reference of that line alone; the
// samples around and between the lines keep their sentinel bits, in is unchanged when out is
// apart.
TEST(MixedPlans, BatchesInEveryLayoutHaveEachLinesBits) {
    constexpr std::uint64_t in_sentinel = 0x7ff4dead0000beefull;
    constexpr std::uint64_t out_sentinel = 0xfff5beef0000deadull;
    struct layout {
        const char *name;
        int in_stride, in_dist, out_stride, out_dist;
        bool in_place;
    };
    for (int n : {6, 15, 67, 100, 127}) {
        const int count = 3;
        const layout layouts[] = {
            {"end to end, apart", 1, n, 1, n, false},
            {"end to end with gaps, in place", 1, n + 3, 1, n + 3, true},
            {"interleaved, in place", count, 1, count, 1, true},
            {"strided in, interleaved out", 2, 2 * n + 1, count, 1, false},
            {"interleaved in, strided out", count, 1, 3, 3 * n + 2, false},
        };
        for (int inverse = 0; inverse < 2; inverse++) {
            made_plan p = make(n, inverse ? SPECTRA_INVERSE : SPECTRA_FORWARD);
            ASSERT_NE(p.plan, nullptr);
            for (const layout &l : layouts) {
                std::string what = std::string(direction_name(inverse)) +
                                   " n=" + std::to_string(n) + ", " + l.name;
                auto extent = [&](int stride, int dist) {
                    return static_cast<std::size_t>((count - 1) * dist + (n - 1) * stride + 1) + 4;
                };
                std::vector<std::uint64_t> in_bits(2 * extent(l.in_stride, l.in_dist), in_sentinel);
                std::vector<std::uint64_t> out_bits(2 * extent(l.out_stride, l.out_dist),
                                                    out_sentinel);
                auto *in = reinterpret_cast<fft_complex *>(in_bits.data()) + 2;
                auto *out = l.in_place ? in : reinterpret_cast<fft_complex *>(out_bits.data()) + 2;
                std::vector<std::vector<fft_complex>> lines;
                for (int i = 0; i < count; i++) {
                    lines.push_back(samples(static_cast<kind>(i), n, 9000u + 10u * n + i));
                    for (int k = 0; k < n; k++) {
                        in[i * l.in_dist + k * l.in_stride] = lines.back()[k];
                    }
                }
                const auto in_before = in_bits;
                lib.spectra_execute(p.plan, count, in, l.in_stride, l.in_dist, out, l.out_stride,
                                    l.out_dist, p.work.data());
                const int stride = l.in_place ? l.in_stride : l.out_stride;
                const int dist = l.in_place ? l.in_dist : l.out_dist;
                std::vector<bool> is_line(l.in_place ? in_bits.size() / 2 : out_bits.size() / 2);
                for (int i = 0; i < count; i++) {
                    std::vector<fft_complex> want(n), got(n);
                    ref_plan_line(lines[i].data(), want.data(), n, inverse);
                    for (int k = 0; k < n; k++) {
                        got[k] = out[i * dist + k * stride];
                        is_line[static_cast<std::size_t>(2 + i * dist + k * stride)] = true;
                    }
                    EXPECT_SAME_RESULTS(got.data(), want.data(), got.size(),
                                        what + ", line " + std::to_string(i));
                }
                const auto &around = l.in_place ? in_bits : out_bits;
                const std::uint64_t sentinel = l.in_place ? in_sentinel : out_sentinel;
                for (std::size_t j = 0; j < is_line.size(); j++) {
                    if (!is_line[j]) {
                        EXPECT_EQ(around[2 * j], sentinel) << what << ": sample " << j;
                        EXPECT_EQ(around[2 * j + 1], sentinel) << what << ": sample " << j;
                    }
                }
                if (!l.in_place) {
                    EXPECT_EQ(in_bits, in_before) << what << ": in changed";
                }
            }
        }
    }
}

// Offsets, not pointers: a plan copied byte for byte to other memory is the same plan, and every
// call of it gives the same bits.
TEST(MixedPlans, CopiedPlanGivesTheSameBits) {
    for (int n : {45, 131, 1000}) {
        made_plan p = make(n, SPECTRA_FORWARD);
        ASSERT_NE(p.plan, nullptr);
        const std::size_t size = lib.spectra_plan_size(n, SPECTRA_FORWARD);
        aligned copy = aligned_bytes(size);
        std::memcpy(copy.data(), p.memory.data(), size);
        std::memset(p.memory.data(), 0xa5, size / 2);
        const auto *moved = reinterpret_cast<const spectra_plan *>(copy.data());
        const auto input = samples(kind::random, n, 11u);
        std::vector<fft_complex> want(input.size()), got(input.size());
        ref_plan_line(input.data(), want.data(), n, 0);
        for (int call = 0; call < 2; call++) {
            lib.spectra_execute(moved, 1, input.data(), 1, n, got.data(), 1, n, p.work.data());
            EXPECT_SAME_RESULTS(got.data(), want.data(), got.size(),
                                "n=" + std::to_string(n) + ", call " + std::to_string(call));
        }
    }
}

// Threads running one plan at once, each with its own work area and samples, get the bits of the
// reference: the plan is only read. Mixed radix and chirp-z lengths, forward and inverse.
TEST(Concurrency, MixedPlansSharedByThreads) {
    if (const char *why = std::getenv("SPECTRA_NO_THREADS")) {
        GTEST_SKIP() << why;
    }
    const int threads = 4, rounds = 3;
    for (int n : {1000, 1009}) {
        for (int inverse = 0; inverse < 2; inverse++) {
            made_plan p = make(n, inverse ? SPECTRA_INVERSE : SPECTRA_FORWARD);
            ASSERT_NE(p.plan, nullptr);
            std::vector<std::vector<fft_complex>> inputs, wants;
            for (int t = 0; t < threads; t++) {
                inputs.push_back(samples(kind::random, n, 300u + static_cast<unsigned>(t)));
                wants.emplace_back(inputs.back().size());
                ref_plan_line(inputs.back().data(), wants.back().data(), n, inverse);
            }
            std::vector<int> wrong(threads, 0);
            run_together(threads, [&](int t) {
                aligned work = aligned_bytes(lib.spectra_work_size(p.plan));
                std::vector<fft_complex> out(inputs[t].size());
                for (int r = 0; r < rounds; r++) {
                    lib.spectra_execute(p.plan, 1, inputs[t].data(), 1, n, out.data(), 1, n,
                                        work.data());
                    wrong[t] += first_difference(out.data(), wants[t].data(), out.size()) != -1;
                }
            });
            for (int t = 0; t < threads; t++) {
                EXPECT_EQ(wrong[t], 0) << direction_name(inverse) << " n=" << n << " thread " << t;
            }
        }
    }
}

} // namespace
