// The 32-bit DLL called from a stack aligned to 4 bytes only, as code from compilers that keep
// no 16-byte alignment may call it: every export through a thunk that leaves esp at 0, 4, 8 or
// 12 mod 16 at the call (and records it), its results held against known values and, for the
// transforms, against the bits of an ordinary call. The transforms are long enough to run the
// real kernels of both builds, the AVX one and the portable one.
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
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

uint32_t word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// One call of the export name with the stack at residue mod 16, checked to be there.
uint32_t call(const char *name, std::vector<uint32_t> args, uint32_t residue) {
    const void *fn = loader_symbol(lib.library, name);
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

bool same_bits(const Samples &a, const Samples &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 16) == 0;
}

TEST(MisalignedStack, IntegerExportsGiveTheirKnownValues) {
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
    using transform = void (*)(fft_complex *, fft_complex *, int32_t);
    struct row {
        const char *name;
        int n;
        bool work_area; // fft and ifft also overwrite in
        bool inverse;
    };
    const row rows[] = {{"fft", 64, true, false},  {"fft", 4096, true, false},
                        {"ifft", 64, true, true},  {"ifft", 4096, true, true},
                        {"dft", 64, false, false}, {"dft", 100, false, false},
                        {"idft", 64, false, true}, {"idft", 100, false, true}};
    for (const row &c : rows) {
        const auto fn = reinterpret_cast<transform>(loader_symbol(lib.library, c.name));
        ASSERT_NE(fn, nullptr) << c.name;
        const Samples input = random_samples(c.n, static_cast<uint64_t>(c.n));
        Samples want_in = input, want_out(c.n);
        fn(want_in.data(), want_out.data(), c.n);
        if (!c.inverse) {
            // A forward transform of an impulse is all ones: the ordinary call is right itself.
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

// The batches, lines end to end and interleaved (the rows kernels), against an ordinary call.
TEST(MisalignedStack, BatchesGiveTheBitsOfAnOrdinaryCall) {
    using batch = void (*)(const fft_complex *, fft_complex *, int32_t, int32_t, int32_t, int32_t);
    const int32_t n = 64;
    const int32_t count = 4;
    const int32_t layouts[][2] = {{1, n}, {count, 1}}; // stride, dist
    for (const char *name : {"fft_many", "ifft_many", "dft_many", "idft_many"}) {
        const auto fn = reinterpret_cast<batch>(loader_symbol(lib.library, name));
        ASSERT_NE(fn, nullptr) << name;
        for (const auto &l : layouts) {
            const Samples input = random_samples(n * count, 7);
            Samples want(input.size());
            fn(input.data(), want.data(), n, count, l[0], l[1]);
            for (uint32_t r : residues) {
                Samples in = input, out(input.size());
                call(name,
                     {word(in.data()), word(out.data()), static_cast<uint32_t>(n),
                      static_cast<uint32_t>(count), static_cast<uint32_t>(l[0]),
                      static_cast<uint32_t>(l[1])},
                     r);
                const std::string what = std::string(name) + " stride " + std::to_string(l[0]) +
                                         " with esp " + std::to_string(r) + " mod 16";
                EXPECT_TRUE(same_bits(out, want)) << what;
                EXPECT_TRUE(same_bits(in, input)) << what << ", in";
            }
        }
    }
}

// The plans: size, init, work size and execute each called at every residue; the plan made
// there runs the layouts above and gives the bits of the batch call.
TEST(MisalignedStack, PlansGiveTheBitsOfAnOrdinaryCall) {
    const int32_t n = 64;
    const int32_t count = 4;
    const int32_t layouts[][2] = {{1, n}, {count, 1}}; // stride, dist
    for (int32_t kind : {SPECTRA_FORWARD, SPECTRA_INVERSE}) {
        const auto many = kind == SPECTRA_FORWARD ? lib.fft_many : lib.ifft_many;
        const size_t bytes = lib.spectra_plan_size(n, kind);
        ASSERT_GT(bytes, 0u);
        for (uint32_t r : residues) {
            const std::string what =
                "kind " + std::to_string(kind) + " with esp " + std::to_string(r) + " mod 16";
            EXPECT_EQ(call("spectra_plan_size",
                           {static_cast<uint32_t>(n), static_cast<uint32_t>(kind)}, r),
                      bytes)
                << what;
            std::vector<unsigned char> raw(bytes + 16);
            unsigned char *memory = raw.data() + (16 - word(raw.data()) % 16) % 16;
            const uint32_t plan = call("spectra_plan_init",
                                       {word(memory), static_cast<uint32_t>(bytes),
                                        static_cast<uint32_t>(n), static_cast<uint32_t>(kind)},
                                       r);
            ASSERT_EQ(plan, word(memory)) << what;
            EXPECT_EQ(call("spectra_work_size", {plan}, r), 0u) << what;
            for (const auto &l : layouts) {
                const Samples input = random_samples(n * count, 9);
                Samples want(input.size());
                many(input.data(), want.data(), n, count, l[0], l[1]);
                Samples in = input, out(input.size());
                const uint32_t stride = static_cast<uint32_t>(l[0]);
                const uint32_t dist = static_cast<uint32_t>(l[1]);
                call("spectra_execute",
                     {plan, static_cast<uint32_t>(count), word(in.data()), stride, dist,
                      word(out.data()), stride, dist, 0},
                     r);
                EXPECT_TRUE(same_bits(out, want)) << what << ", stride " << l[0];
                EXPECT_TRUE(same_bits(in, input)) << what << ", stride " << l[0] << ", in";
            }
        }
    }
}

} // namespace
