// The 32-bit DLL called from a stack aligned to 4 bytes only, as code from compilers that keep
// no 16-byte alignment may call it: every export through a thunk that leaves esp at 0, 4, 8 or
// 12 mod 16 at the call (and records it), its results held against known values and, for the
// transforms, against the bits of an ordinary call. The transforms are long enough to run the
// real kernels of both builds, the AVX one and the portable one.
#include "spectra.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// call_at_residue(fn, args, count, residue, esp_at_call): copies count 4-byte arguments to a
// stack whose esp is residue mod 16, stores that esp, calls fn (cdecl) there and returns its eax.
extern "C" uint32_t call_at_residue(const void *fn, const uint32_t *args, uint32_t count,
                                    uint32_t residue, uint32_t *esp_at_call);
asm(R"(
    .text
    .globl _call_at_residue
_call_at_residue:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %eax
    subl %eax, %esp
    subl $32, %esp
    andl $-16, %esp
    addl 20(%ebp), %esp
    xorl %edx, %edx
1:  cmpl %ecx, %edx
    jae 2f
    movl (%esi,%edx,4), %eax
    movl %eax, (%esp,%edx,4)
    incl %edx
    jmp 1b
2:  movl 24(%ebp), %eax
    movl %esp, (%eax)
    call *8(%ebp)
    leal -4(%ebp), %esp
    popl %esi
    popl %ebp
    ret
)");

namespace {

HMODULE library() {
    static HMODULE dll = LoadLibraryA("spectra.dll");
    return dll;
}

template <typename F> F export_named(const char *name) {
    return reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(library(), name)));
}

uint32_t word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// One call of the export name with the stack at residue mod 16, checked to be there.
uint32_t call(const char *name, std::vector<uint32_t> args, uint32_t residue) {
    const void *fn = reinterpret_cast<const void *>(GetProcAddress(library(), name));
    EXPECT_NE(fn, nullptr) << name;
    if (fn == nullptr) {
        return 0;
    }
    uint32_t esp = 1;
    uint32_t result =
        call_at_residue(fn, args.data(), static_cast<uint32_t>(args.size()), residue, &esp);
    EXPECT_EQ(esp % 16, residue) << name << " was called with esp " << esp;
    return result;
}

const uint32_t residues[] = {0, 4, 8, 12};

using Samples = std::vector<fft_complex>;

Samples random_samples(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Samples x(n);
    for (fft_complex &v : x) {
        v.re = uniform(rng);
        v.im = uniform(rng);
    }
    return x;
}

bool same_bits(const Samples &a, const Samples &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 16) == 0;
}

TEST(MisalignedStack, IntegerExportsGiveTheirKnownValues) {
    ASSERT_NE(library(), nullptr) << "LoadLibrary(spectra.dll) failed: " << GetLastError();
    struct row {
        const char *name;
        std::vector<int32_t> args;
        int32_t want;
    };
    const row rows[] = {
        {"fft_bitr", {1, 3}, 4},
        {"fft_bitr", {11, 2}, 3},
        {"fft_bitr", {-2, 3}, 3},
        {"fft_bitr", {1, 32}, INT32_MIN},
        {"fft_bitr", {INT32_MIN, 32}, 1},
        {"fft_bitr", {-1, 40}, -1},
        {"test01", {5}, 6},
        {"test01", {-1}, 0},
        {"test01", {INT32_MAX}, 0},
        {"test02", {31}, 1 << 30},
        {"test02", {32}, INT32_MIN},
        {"test02", {33}, 0},
        {"test03", {5}, 24},
        {"test03", {13}, 479001600},
        {"test03", {35}, 0},
    };
    for (uint32_t r : residues) {
        for (const row &c : rows) {
            std::vector<uint32_t> args(c.args.begin(), c.args.end());
            EXPECT_EQ(static_cast<int32_t>(call(c.name, args, r)), c.want)
                << c.name << "(" << c.args[0] << (c.args.size() > 1 ? ", " : "")
                << (c.args.size() > 1 ? std::to_string(c.args[1]) : "") << ") with esp " << r
                << " mod 16";
        }
    }
}

TEST(MisalignedStack, SwapMovesEveryBit) {
    ASSERT_NE(library(), nullptr);
    const uint64_t bits[] = {0x7ff4000000abcdef, 0x8000000000000000, 0x3ff0000000000000,
                             0xfff8000000012345};
    for (uint32_t r : residues) {
        fft_complex a, b;
        std::memcpy(&a, bits, 16);
        std::memcpy(&b, bits + 2, 16);
        call("fft_swap", {word(&a), word(&b)}, r);
        EXPECT_EQ(std::memcmp(&a, bits + 2, 16), 0) << "esp " << r << " mod 16";
        EXPECT_EQ(std::memcmp(&b, bits, 16), 0) << "esp " << r << " mod 16";
    }
}

// Every transform at lengths that run its kernels, against an ordinary call of the same export.
TEST(MisalignedStack, TransformsGiveTheBitsOfAnOrdinaryCall) {
    ASSERT_NE(library(), nullptr);
    using transform = void (*)(fft_complex *, fft_complex *, int32_t);
    struct row {
        const char *name;
        int n;
        bool work_area; // fft and ifft also overwrite in
    };
    const row rows[] = {{"fft", 64, true},    {"fft", 4096, true}, {"ifft", 64, true},
                        {"ifft", 4096, true}, {"dft", 64, false},  {"dft", 100, false},
                        {"idft", 64, false},  {"idft", 100, false}};
    for (const row &c : rows) {
        const auto fn = export_named<transform>(c.name);
        ASSERT_NE(fn, nullptr) << c.name;
        const Samples input = random_samples(c.n, static_cast<unsigned>(c.n));
        Samples want_in = input, want_out(c.n);
        fn(want_in.data(), want_out.data(), c.n);
        if (c.name[0] == 'f') {
            // The forward transform of an impulse is all ones: the ordinary call is itself right.
            Samples impulse(c.n), ones(c.n);
            impulse[0] = {1.0, 0.0};
            fn(impulse.data(), ones.data(), c.n);
            for (const fft_complex &v : ones) {
                ASSERT_TRUE(v.re == 1.0 && v.im == 0.0) << c.name << " of an impulse";
            }
        }
        for (uint32_t r : residues) {
            Samples in = input, out(c.n);
            call(c.name, {word(in.data()), word(out.data()), static_cast<uint32_t>(c.n)}, r);
            const std::string what = std::string(c.name) + " n=" + std::to_string(c.n) +
                                     " with esp " + std::to_string(r) + " mod 16";
            EXPECT_TRUE(same_bits(out, want_out)) << what;
            EXPECT_TRUE(same_bits(in, c.work_area ? want_in : input)) << what << ", in";
        }
    }
}

} // namespace
