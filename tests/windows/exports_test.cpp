// spectra.dll as a Windows program finds it: loaded by name, every export found under its
// plain name and under its number, both giving the same entry point.
#include <windows.h>

#include <gtest/gtest.h>

#include "spectra.h"
#include "spectra_exports.h"

#include <cstdint>
#include <iterator>

namespace {

// The export list of spectra.def, in the order of the numbers.
#define SPECTRA_NAME(name) #name,
const char *const names[] = {SPECTRA_EXPORT_LIST(SPECTRA_NAME)};
#undef SPECTRA_NAME
const WORD count = WORD(std::size(names));

HMODULE library() {
    static HMODULE dll = LoadLibraryA("spectra.dll");
    return dll;
}

FARPROC by_ordinal(WORD ordinal) {
    return GetProcAddress(library(), MAKEINTRESOURCEA(ordinal));
}

TEST(SpectraDll, NamesAndOrdinalsGiveTheSameEntry) {
    ASSERT_NE(library(), nullptr) << "LoadLibrary(spectra.dll) failed: " << GetLastError();
    for (WORD i = 0; i < count; ++i) {
        FARPROC named = GetProcAddress(library(), names[i]);
        EXPECT_NE(named, nullptr) << names[i];
        EXPECT_EQ(named, by_ordinal(WORD(i + 1))) << names[i] << " is not number " << i + 1;
    }
    EXPECT_EQ(by_ordinal(0), nullptr);
    EXPECT_EQ(by_ordinal(WORD(count + 1)), nullptr);
}

TEST(SpectraDll, ExportsNothingElse) {
    ASSERT_NE(library(), nullptr);
    for (const char *name : {"fft_pi", "_fft", "fft@12", "_fft_bitr@8", "DllMain"})
        EXPECT_EQ(GetProcAddress(library(), name), nullptr) << name;
}

// Plain cdecl entries called through their numbers: the caller clears the stack, so a
// wrong convention would show in a loop of calls.
TEST(SpectraDll, CallsThroughOrdinals) {
    ASSERT_NE(library(), nullptr);
    using int_int_fn = int32_t (*)(int32_t, int32_t);
    using int_fn = int32_t (*)(int32_t);
    auto bitr = reinterpret_cast<int_int_fn>(reinterpret_cast<void *>(by_ordinal(1)));
    auto t02 = reinterpret_cast<int_fn>(reinterpret_cast<void *>(by_ordinal(8)));
    ASSERT_NE(bitr, nullptr);
    ASSERT_NE(t02, nullptr);
    int32_t sum = 0;
    for (int k = 0; k < 1000; ++k)
        sum += bitr(6, 3) + bitr(1, 3);
    EXPECT_EQ(sum, 7000);
    EXPECT_EQ(bitr(1, 32), INT32_MIN);
    EXPECT_EQ(t02(31), 1073741824);
}

// The batch calls keep the numbers after the first nine: each number called on one line of
// (3, 1), (5, -2), forward or inverse, and on nothing when the shape does nothing.
TEST(SpectraDll, BatchCallsThroughOrdinals) {
    ASSERT_NE(library(), nullptr);
    using batch_fn =
        void (*)(const fft_complex *, fft_complex *, int32_t, int32_t, int32_t, int32_t);
    const struct {
        WORD ordinal;
        const char *name;
        double want[2][2];
    } rows[] = {{10, "fft_many", {{8, -1}, {-2, 3}}},
                {11, "ifft_many", {{4, -0.5}, {-1, 1.5}}},
                {12, "dft_many", {{8, -1}, {-2, 3}}},
                {13, "idft_many", {{4, -0.5}, {-1, 1.5}}}};
    for (const auto &row : rows) {
        auto fn = reinterpret_cast<batch_fn>(reinterpret_cast<void *>(by_ordinal(row.ordinal)));
        ASSERT_NE(fn, nullptr) << row.name;
        const fft_complex in[2] = {{3, 1}, {5, -2}};
        fft_complex out[2] = {};
        fn(in, out, 2, 1, 1, 2);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(out[k].re, row.want[k][0], 1e-12) << row.name << " sample " << k;
            EXPECT_NEAR(out[k].im, row.want[k][1], 1e-12) << row.name << " sample " << k;
        }
        fft_complex untouched[2] = {{7, 7}, {7, 7}};
        fn(in, untouched, 2, 1, 0, 2);
        for (const auto &sample : untouched)
            EXPECT_TRUE(sample.re == 7 && sample.im == 7) << row.name << " with stride 0 wrote out";
    }
}

// The plans keep the numbers after the batch calls: a plan of two samples made, asked and run
// through numbers 14 to 17, on (3, 1), (5, -2).
TEST(SpectraDll, PlanCallsThroughOrdinals) {
    ASSERT_NE(library(), nullptr);
    auto size_of =
        reinterpret_cast<decltype(&spectra_plan_size)>(reinterpret_cast<void *>(by_ordinal(14)));
    auto init =
        reinterpret_cast<decltype(&spectra_plan_init)>(reinterpret_cast<void *>(by_ordinal(15)));
    auto work_size =
        reinterpret_cast<decltype(&spectra_work_size)>(reinterpret_cast<void *>(by_ordinal(16)));
    auto execute =
        reinterpret_cast<decltype(&spectra_execute)>(reinterpret_cast<void *>(by_ordinal(17)));
    ASSERT_TRUE(size_of && init && work_size && execute);
    const struct {
        int32_t kind;
        double want[2][2];
    } rows[] = {{SPECTRA_FORWARD, {{8, -1}, {-2, 3}}}, {SPECTRA_INVERSE, {{4, -0.5}, {-1, 1.5}}}};
    for (const auto &row : rows) {
        const size_t bytes = size_of(2, row.kind);
        ASSERT_GT(bytes, 0u);
        alignas(16) unsigned char memory[256];
        ASSERT_LE(bytes, sizeof memory);
        const spectra_plan *plan = init(memory, bytes, 2, row.kind);
        ASSERT_NE(plan, nullptr) << row.kind;
        EXPECT_EQ(work_size(plan), 0u);
        const fft_complex in[2] = {{3, 1}, {5, -2}};
        fft_complex out[2] = {};
        execute(plan, 1, in, 1, 2, out, 1, 2, nullptr);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(out[k].re, row.want[k][0], 1e-12) << row.kind << " sample " << k;
            EXPECT_NEAR(out[k].im, row.want[k][1], 1e-12) << row.kind << " sample " << k;
        }
    }
}

} // namespace
