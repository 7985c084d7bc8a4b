// How many cosines and sines the library works out in one call. The radix-2 transforms have
// n/2 distinct twiddle angles, and each must be evaluated exactly once; the direct transforms
// evaluate one angle per (row, column) pair; the batches share each angle among their lines. Every
// call of the platform's cosine and sine made by the loaded library is counted here: under an ELF
// loader this program defines cos, sin and sincos itself and exports them, so the library's
// references bind to them, and each passes the call on to the C library's own; on Windows the
// library's import slots for msvcrt.dll's cos and sin are pointed at counting wrappers once the DLL
// is loaded.
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Calls seen since the last reset. The library calls either sincos (one evaluation) or cos and
// sin (a pair for one evaluation); only the thread under test calls them while counting.
struct tally {
    long sincos;
    long cos;
    long sin;
};
tally seen;

} // namespace

#if defined(_WIN32)
#include <windows.h>

namespace {

using math_fn = double(__cdecl *)(double);
math_fn msvcrt_cos;
math_fn msvcrt_sin;

double __cdecl counting_cos(double x) {
    ++seen.cos;
    return msvcrt_cos(x);
}

double __cdecl counting_sin(double x) {
    ++seen.sin;
    return msvcrt_sin(x);
}

// Points the module's import slot for name (from msvcrt.dll) at wrapper, keeping the old target
// in saved. False when the module imports no such function.
bool patch_import(HMODULE module, const char *name, math_fn wrapper, math_fn &saved) {
    auto *base = reinterpret_cast<unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return false;
    }
    for (auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         d->Name != 0; ++d) {
        // The names survive only in the lookup table; the address table holds the targets now.
        if (_stricmp(reinterpret_cast<const char *>(base + d->Name), "msvcrt.dll") != 0 ||
            d->OriginalFirstThunk == 0) {
            continue;
        }
        auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->OriginalFirstThunk);
        auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            const auto *entry =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(entry->Name), name) != 0) {
                continue;
            }
            DWORD old;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &old)) {
                return false;
            }
            saved = reinterpret_cast<math_fn>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(wrapper);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

// Once per program, before the first count.
::testing::AssertionResult counting_installed() {
    static const bool patched =
        patch_import(static_cast<HMODULE>(lib.library), "cos", counting_cos, msvcrt_cos) &&
        patch_import(static_cast<HMODULE>(lib.library), "sin", counting_sin, msvcrt_sin);
    if (!patched) {
        return ::testing::AssertionFailure()
               << "the library imports no cos and sin from msvcrt.dll to count";
    }
    return ::testing::AssertionSuccess();
}

} // namespace
#else
#include <dlfcn.h>

namespace {

template <typename F> F next_definition(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The C library's own functions must be there to pass the calls on to. Whether the library's
// calls bind to the definitions below shows in the counts: a call that missed them leaves 0.
::testing::AssertionResult counting_installed() {
    for (const char *name : {"sincos", "cos", "sin"}) {
        if (next_definition<void *>(name) == nullptr) {
            return ::testing::AssertionFailure() << "no " << name << " after this program's";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The library's references to these bind to the executable's exported definitions first.
extern "C" {

void sincos(double x, double *s, double *c) noexcept {
    static const auto real = next_definition<void (*)(double, double *, double *)>("sincos");
    ++seen.sincos;
    real(x, s, c);
}

double cos(double x) noexcept {
    static const auto real = next_definition<double (*)(double)>("cos");
    ++seen.cos;
    return real(x);
}

double sin(double x) noexcept {
    static const auto real = next_definition<double (*)(double)>("sin");
    ++seen.sin;
    return real(x);
}
}
#endif

namespace {

// Cosine-and-sine evaluations in one call of a transform, with its cos and sin calls paired.
struct count_result {
    long evaluations;
    long cos;
    long sin;
};

template <typename Call> count_result count_calls(Call call) {
    seen = {};
    call();
    const tally t = seen;
    return {t.sincos + t.cos, t.cos, t.sin};
}

struct radix2_case {
    const char *name;
    decltype(&::fft) spectra_api::*transform;
};
const radix2_case radix2_transforms[] = {{"fft", &spectra_api::fft}, {"ifft", &spectra_api::ifft}};

// One call on fresh random samples, in place in `in` with a separate out.
count_result count_radix2(decltype(&::fft) transform, int n) {
    Samples in = random_samples(n > 0 ? n : 1, static_cast<uint64_t>(n) + 77u);
    Samples out(in.size());
    return count_calls([&] { transform(in.data(), out.data(), n); });
}

TEST(TrigCount, Radix2EvaluatesEachDistinctAngleOnce) {
    ASSERT_TRUE(counting_installed());
    std::vector<int> sizes;
    for (int p = 0; p <= 16; p++) {
        sizes.push_back(1 << p);
    }
    sizes.push_back(1 << 18);
    sizes.push_back(1 << 20);
    for (const radix2_case &t : radix2_transforms) {
        for (int n : sizes) {
            const count_result got = count_radix2(lib.*t.transform, n);
            const long want = n == 1 ? 0 : n / 2;
            EXPECT_EQ(got.evaluations, want) << t.name << " n=" << n;
            EXPECT_EQ(got.cos, got.sin) << t.name << " n=" << n << ": cos and sin unpaired";
        }
    }
}

TEST(TrigCount, Radix2OutsideTheContractEvaluatesNothing) {
    ASSERT_TRUE(counting_installed());
    for (const radix2_case &t : radix2_transforms) {
        for (int n : {0, -1, -8, 3, 6, 12, 1000, 1025}) {
            const count_result got = count_radix2(lib.*t.transform, n);
            EXPECT_EQ(got.evaluations, 0) << t.name << " n=" << n;
            EXPECT_EQ(got.sin, 0) << t.name << " n=" << n;
        }
    }
}

TEST(TrigCount, DirectEvaluatesEveryPairOnce) {
    ASSERT_TRUE(counting_installed());
    const struct {
        const char *name;
        decltype(&::dft) spectra_api::*transform;
    } directs[] = {{"dft", &spectra_api::dft}, {"idft", &spectra_api::idft}};
    for (const auto &t : directs) {
        for (int n : {-3, 0, 1, 2, 3, 5, 16, 100}) {
            const Samples in = random_samples(n > 0 ? n : 1, static_cast<uint64_t>(n) + 5u);
            Samples out(in.size());
            const count_result got =
                count_calls([&] { (lib.*t.transform)(in.data(), out.data(), n); });
            const long want = n > 0 ? static_cast<long>(n) * n : 0;
            EXPECT_EQ(got.evaluations, want) << t.name << " n=" << n;
            EXPECT_EQ(got.cos, got.sin) << t.name << " n=" << n << ": cos and sin unpaired";
        }
    }
}

// A plan of a power of two works out each of its n/2 angles once, when it is made; running it
// works out none, on any path (a lone line, lines end to end, short lines, interleaved, strided).
TEST(TrigCount, PlansEvaluateTheirAnglesOnceWhenMade) {
    ASSERT_TRUE(counting_installed());
    for (int32_t kind : {SPECTRA_FORWARD, SPECTRA_INVERSE}) {
        for (int32_t n : {1, 2, 8, 16, 64, 256, 1024, 1 << 15}) {
            const std::string what = "kind " + std::to_string(kind) + " n=" + std::to_string(n);
            const size_t bytes = lib.spectra_plan_size(n, kind);
            aligned memory = aligned_bytes(bytes);
            const spectra_plan *plan = nullptr;
            const count_result made =
                count_calls([&] { plan = lib.spectra_plan_init(memory.data(), bytes, n, kind); });
            ASSERT_NE(plan, nullptr) << what;
            EXPECT_EQ(made.evaluations, n == 1 ? 0 : n / 2) << what << ": made";
            EXPECT_EQ(made.cos, made.sin) << what << ": cos and sin unpaired";
            const int32_t count = 5;
            const Samples in = random_samples(n * (count + 1), 3);
            Samples out(in.size());
            // stride, dist: a lone line, lines end to end, interleaved, strided.
            for (const auto &l :
                 {std::pair<int32_t, int32_t>{1, 0}, {1, n}, {count, 1}, {count + 1, 1}}) {
                const int32_t lines = l.second == 0 ? 1 : count;
                const count_result ran = count_calls([&] {
                    lib.spectra_execute(plan, lines, in.data(), l.first, l.second, out.data(),
                                        l.first, l.second, nullptr);
                });
                EXPECT_EQ(ran.evaluations + ran.sin, 0)
                    << what << " stride " << l.first << " dist " << l.second << ": ran";
            }
        }
    }
}

// The batches: every angle's cosine and sine serves a group of lines. A radix-2 batch needs
// each of the n/2 angles at least once and may make at most n/2 evaluations per eight lines; a
// direct batch on eight lines no more than the n^2 of one single call. Lines end to end,
// interleaved, and strided with gaps.
struct batch_layout {
    const char *name;
    int32_t stride; // 0 for count
    int32_t dist;   // 0 for n times the stride
    int32_t gap;    // added to a stride other than 1 and to the distance
};
const batch_layout batch_layouts[] = {
    {"end to end", 1, 0, 0}, {"interleaved", 0, 1, 0}, {"strided", 3, 0, 2}};

// One batch on fresh random samples, out apart from in, sized for the layout.
count_result count_batch(decltype(&::fft_many) many, int32_t n, int32_t count,
                         const batch_layout &l) {
    const int32_t stride = (l.stride ? l.stride : count) + (l.stride == 1 ? 0 : l.gap);
    const int32_t dist = (l.dist ? l.dist : n * stride) + l.gap;
    const size_t size = static_cast<size_t>(count - 1) * static_cast<size_t>(dist) +
                        static_cast<size_t>(n - 1) * static_cast<size_t>(stride) + 1;
    const Samples in = random_samples(static_cast<int>(size), static_cast<uint64_t>(n) + 3u);
    Samples out(in.size());
    return count_calls([&] { many(in.data(), out.data(), n, count, stride, dist); });
}

// The four batch calls, and whether each is a radix-2 one.
const struct {
    const char *name;
    decltype(&::fft_many) spectra_api::*many;
    bool radix2;
} batches[] = {{"fft_many", &spectra_api::fft_many, true},
               {"ifft_many", &spectra_api::ifft_many, true},
               {"dft_many", &spectra_api::dft_many, false},
               {"idft_many", &spectra_api::idft_many, false}};

TEST(TrigCount, BatchesShareEachAngleAmongTheirLines) {
    ASSERT_TRUE(counting_installed());
    for (const auto &t : batches) {
        const std::vector<int32_t> lengths =
            t.radix2 ? std::vector<int32_t>{1, 2, 8, 16, 64, 1024, 1 << 14}
                     : std::vector<int32_t>{1, 3, 16, 37};
        for (int32_t n : lengths) {
            for (int32_t count : {1, 7, 8, 9, 16, 17, 40}) {
                for (const batch_layout &l : batch_layouts) {
                    const count_result got = count_batch(lib.*t.many, n, count, l);
                    const long once = t.radix2 ? (n == 1 ? 0 : n / 2) : static_cast<long>(n) * n;
                    const long groups = (count + 7) / 8;
                    const std::string what = std::string(t.name) + " " + l.name +
                                             " n=" + std::to_string(n) +
                                             " count=" + std::to_string(count);
                    EXPECT_GE(got.evaluations, once) << what;
                    EXPECT_LE(got.evaluations, groups * once) << what;
                    EXPECT_EQ(got.cos, got.sin) << what << ": cos and sin unpaired";
                }
            }
        }
    }
}

TEST(TrigCount, BatchesOutsideTheContractEvaluateNothing) {
    ASSERT_TRUE(counting_installed());
    const Samples in = random_samples(64, 1);
    Samples out(in.size());
    const struct {
        int32_t n, count, stride, dist;
        bool radix2_only;
    } shapes[] = {{0, 4, 1, 4, false}, {-2, 4, 1, 4, false}, {4, 0, 1, 4, false},
                  {4, 2, 0, 4, false}, {4, 2, 1, -1, false}, {6, 2, 1, 6, true},
                  {12, 1, 1, 12, true}};
    for (const auto &t : batches) {
        for (const auto &s : shapes) {
            if (s.radix2_only && !t.radix2) {
                continue;
            }
            const count_result got = count_calls(
                [&] { (lib.*t.many)(in.data(), out.data(), s.n, s.count, s.stride, s.dist); });
            EXPECT_EQ(got.evaluations + got.sin, 0)
                << t.name << " n=" << s.n << " count=" << s.count << " stride=" << s.stride
                << " dist=" << s.dist;
        }
    }
}

// A real plan of even n evaluates its n/4 twiddles and the complex plan of n/2 its own when it
// is made, n/2 in all, and nothing when it runs.
TEST(TrigCount, RealPlansEvaluateOnlyWhenMade) {
    ASSERT_TRUE(counting_installed());
    for (int32_t kind : {SPECTRA_REAL_FORWARD, SPECTRA_REAL_INVERSE}) {
        for (int p = 0; p <= 16; p += 2) {
            const int32_t n = 2 << p;
            const size_t bytes = lib.spectra_plan_size(n, kind);
            ASSERT_GT(bytes, 0u) << n;
            aligned memory = aligned_bytes(bytes);
            spectra_plan *plan = nullptr;
            const count_result made =
                count_calls([&] { plan = lib.spectra_plan_init(memory.data(), bytes, n, kind); });
            ASSERT_NE(plan, nullptr) << n;
            EXPECT_EQ(made.evaluations, n >= 4 ? n / 2 : 0) << "kind " << kind << " n=" << n;
            EXPECT_EQ(made.cos, made.sin) << "kind " << kind << " n=" << n;
            aligned work = aligned_bytes(lib.spectra_work_size(plan));
            // Three lines of n reals, n + 2 apart, and of n / 2 + 1 values.
            std::vector<fft_complex> in(3 * static_cast<size_t>(n + 2)), out(in.size());
            const bool forward = kind == SPECTRA_REAL_FORWARD;
            const count_result ran = count_calls([&] {
                lib.spectra_execute(plan, 3, in.data(), 1, forward ? n + 2 : n / 2 + 1, out.data(),
                                    1, forward ? n / 2 + 1 : n + 2, work.data());
            });
            EXPECT_EQ(ran.evaluations + ran.sin, 0) << "kind " << kind << " n=" << n;
        }
    }
}

// Plans of lengths that are not powers of two evaluate every cosine and sine when they are made
// (mixed radix: one per twiddle and butterfly constant; chirp-z: one per chirp value, and the
// embedded power-of-two plan's), and none when they run.
TEST(TrigCount, MixedPlansEvaluateOnlyWhenMade) {
    ASSERT_TRUE(counting_installed());
    for (int32_t n : {3, 12, 1000, 1009, 2 * 1009}) {
        for (int32_t kind : {SPECTRA_FORWARD, SPECTRA_INVERSE}) {
            const size_t bytes = lib.spectra_plan_size(n, kind);
            aligned memory = aligned_bytes(bytes);
            const spectra_plan *plan = nullptr;
            const count_result made =
                count_calls([&] { plan = lib.spectra_plan_init(memory.data(), bytes, n, kind); });
            ASSERT_NE(plan, nullptr) << "n=" << n;
            EXPECT_GT(made.evaluations, 0) << "n=" << n << " kind " << kind;
            aligned work = aligned_bytes(lib.spectra_work_size(plan));
            const Samples in = random_samples(n, 5);
            Samples out(in.size());
            const count_result ran = count_calls([&] {
                lib.spectra_execute(plan, 1, in.data(), 1, n, out.data(), 1, n, work.data());
            });
            EXPECT_EQ(ran.evaluations + ran.sin, 0) << "n=" << n << " kind " << kind;
        }
    }
}

} // namespace
