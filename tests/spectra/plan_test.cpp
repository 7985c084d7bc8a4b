// Plans of powers of two against the plan-free calls, bit for bit: every line a plan turns has the
// bits of fft or ifft on it, and of each line of fft_many or ifft_many in the same layout, in
// place and apart, with in and out each in a layout of its own; a copy of a plan is the same
// plan; threads share one; every call outside the contract touches nothing. Natively for both
// kernel sets, and in both Windows builds.
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Memory for a plan, 16-byte aligned (or `off` bytes past that), filled with a byte pattern.
struct block {
    // The vector owns the bytes. It is longer than the usable part, because the aligned start can
    // lie up to 15 bytes past data().
    std::vector<unsigned char> raw;
    // Points into raw. Moving a block keeps it valid, since the vector's buffer moves along, but a
    // copied block would still point into the buffer of the block it came from.
    unsigned char *at;
};

block make_block(size_t bytes, size_t off = 0, unsigned char fill = 0xa5) {
    block b;
    // The 32 spare bytes cover the worst case here: 15 bytes of rounding plus an offset of 8 is
    // 23, so `bytes` bytes from `at` stay inside raw.
    b.raw.assign(bytes + 32, fill);
    // Adding 15 and clearing the low four bits rounds up to a multiple of 16: an address ending in
    // 0x09 goes to the next one ending in 0x10, and one ending in 0x20 stays.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(b.raw.data()) + 15) & ~uintptr_t{15};
    b.at = reinterpret_cast<unsigned char *>(base + off);
    return b;
}

// The plan lives inside memory, so the two must stay together: the plan is dead once the block is
// destroyed.
struct made_plan {
    block memory;
    const spectra_plan *plan;
};

made_plan make_plan(int32_t n, int32_t kind) {
    made_plan p;
    const size_t bytes = lib.spectra_plan_size(n, kind);
    p.memory = make_block(bytes);
    // Size 0 is how the library refuses a length or kind, and the plan is then null. That is why
    // the tests assert on it before they execute.
    p.plan = bytes ? lib.spectra_plan_init(p.memory.at, bytes, n, kind) : nullptr;
    return p;
}

// Stricter than comparing doubles: 0.0 and -0.0 differ here, while two NaNs of the same bits are
// equal.
bool same_bytes(const void *a, const void *b, size_t bytes) {
    return std::memcmp(a, b, bytes) == 0;
}

struct radix2_kind {
    const char *name;
    int32_t kind;
    // Names the function-pointer member of the spectra_api table that holds the batch call. It is
    // called as (lib.*k.many)(...), so the function is looked up in lib at the time of the call.
    decltype(&::fft_many) spectra_api::*many;
};

// Forward has to stay first: tests that make only a SPECTRA_FORWARD plan take kinds[0] for the
// call to compare with.
const radix2_kind kinds[] = {
    {"forward", SPECTRA_FORWARD, &spectra_api::fft_many},
    {"inverse", SPECTRA_INVERSE, &spectra_api::ifft_many},
};

decltype(&::fft) single_of(const radix2_kind &k) {
    return k.kind == SPECTRA_FORWARD ? lib.fft : lib.ifft;
}

// The single call's result on a copy of x.
Samples single_result(const radix2_kind &k, const Samples &x) {
    // The transform gets a copy, so the caller's x can still serve as the reference for "in
    // unchanged" whatever the call does to its input.
    Samples work = x;
    Samples out(x.size());
    single_of(k)(work.data(), out.data(), static_cast<int32_t>(x.size()));
    return out;
}

using Plan = ::testing::Test;

TEST_F(Plan, Radix2PlansHaveTheBitsOfFftAndIfft) {
    for (const radix2_kind &k : kinds) {
        // Each power of two up to 2^16, then 2^18 and 2^20: at bits = 16 the step becomes 2, and
        // after 20 the loop ends.
        for (int32_t bits = 0; bits <= 20; bits += bits < 16 ? 1 : 2) {
            const int32_t n = int32_t{1} << bits;
            const std::string what = std::string(k.name) + " n=" + std::to_string(n);
            const made_plan p = make_plan(n, k.kind);
            ASSERT_NE(p.plan, nullptr) << what;
            EXPECT_EQ(static_cast<const void *>(p.plan), p.memory.at) << what;
            // No work memory is needed for these kinds, which is what allows the null work pointer
            // in the executes below.
            EXPECT_EQ(lib.spectra_work_size(p.plan), 0u) << what;
            const Samples x = random_samples(n, 1000u + static_cast<uint64_t>(bits));
            const Samples want = single_result(k, x);
            Samples in = x;
            // A sample the plan fails to write keeps -7, which a zero-filled array might hide
            // where the right result is 0.
            Samples out(x.size(), fft_complex{-7.0, -7.0});
            lib.spectra_execute(p.plan, 1, in.data(), 1, n, out.data(), 1, n, nullptr);
            EXPECT_TRUE(same_bytes(out.data(), want.data(), x.size() * sizeof x[0])) << what;
            EXPECT_TRUE(same_bytes(in.data(), x.data(), x.size() * sizeof x[0]))
                << what << ": in changed";
            lib.spectra_execute(p.plan, 1, in.data(), 1, 0, in.data(), 1, 0, nullptr);
            EXPECT_TRUE(same_bytes(in.data(), want.data(), x.size() * sizeof x[0]))
                << what << " in place";
        }
    }
}

// A batch in a layout: sample k of line i at i * dist + k * stride.
struct side {
    // Both distances count complex samples, not bytes.
    int32_t stride;
    int32_t dist;
};

size_t at(side s, int32_t line, int32_t k) {
    return static_cast<size_t>(line) * static_cast<size_t>(s.dist) +
           static_cast<size_t>(k) * static_cast<size_t>(s.stride);
}

// One past the last sample of the last line, plus 5 spare samples that show a write beyond the
// end. For n = 16, count = 5 and layout {1, 16} the last sample is at 79, so the extent is 85.
// Both n and count must be at least 1.
size_t extent(side s, int32_t n, int32_t count) {
    return at(s, count - 1, n - 1) + 1 + 5;
}

// The layouts of the batch calls, each side also apart from the other in a layout of its own.
std::vector<side> layouts(int32_t n, int32_t count) {
    // In order: lines end to end, lines interleaved, a gap of 3 between lines, stride 3 with gaps,
    // interleaved with two unused samples per row, and one line repeated. For n = 8 and count = 3
    // that is {1, 8}, {3, 1}, {1, 11}, {3, 26}, {5, 1} and {1, 0}. In the fourth a line spans 22
    // samples and the next starts at 26, so lines stay apart.
    return {{1, n}, {count, 1}, {1, n + 3}, {3, 3 * n + 2}, {count + 2, 1}, {1, 0}};
}

// Read as a double this is a NaN, which == would not match even against itself, so the filler has
// to be compared by its bytes.
constexpr uint64_t out_fill = 0x7ff4dead0000beefull;

fft_complex filler() {
    fft_complex v;
    // Copied as bytes because an assignment would convert the integer to the nearest double and
    // lose the pattern.
    std::memcpy(&v.re, &out_fill, sizeof out_fill);
    std::memcpy(&v.im, &out_fill, sizeof out_fill);
    return v;
}
const fft_complex fill_value = filler();

// Each line is gathered from the input layout, run through the single call and compared with the
// place the output layout gives it. The samples outside the lines are checked apart from that, and
// last come the batch calls where both sides share a layout.
TEST_F(Plan, LinesHaveTheBitsOfTheBatchCallsInEveryLayout) {
    for (const radix2_kind &k : kinds) {
        for (int32_t n : {1, 2, 8, 16, 64, 256, 512, 2048}) {
            const made_plan p = make_plan(n, k.kind);
            ASSERT_NE(p.plan, nullptr) << n;
            for (int32_t count : {1, 3, 17}) {
                const Samples values = random_samples(n * count, 77u * n + count);
                for (const side from : layouts(n, count)) {
                    for (const side to : layouts(n, count)) {
                        // In dist 0 reads one line for every line of out; out's lines must not
                        // overlap one another.
                        const bool one_line = from.dist == 0;
                        // With count 1 there is no second line to overlap, so dist 0 stays in for
                        // out: 36 pairs of layouts are run for count 1 and 30 for the other
                        // counts.
                        if (to.dist == 0 && count > 1) {
                            continue;
                        }
                        const std::string what =
                            std::string(k.name) + " n=" + std::to_string(n) +
                            " count=" + std::to_string(count) + " in " +
                            std::to_string(from.stride) + "/" + std::to_string(from.dist) +
                            " out " + std::to_string(to.stride) + "/" + std::to_string(to.dist);
                        // The gaps hold a fixed value that is no part of a line, so a plan that
                        // read from a gap would give other bits than the single call.
                        Samples in(extent(from, n, count), fft_complex{3.5, -2.25});
                        for (int32_t i = 0; i < count; ++i) {
                            for (int32_t j = 0; j < n; ++j) {
                                in[at(from, i, j)] = values[static_cast<size_t>(one_line ? 0 : i) *
                                                                static_cast<size_t>(n) +
                                                            static_cast<size_t>(j)];
                            }
                        }
                        // Keeps the input for the reference results, since the in-place call at
                        // the end overwrites in.
                        const Samples before = in;
                        Samples out(extent(to, n, count), filler());
                        lib.spectra_execute(p.plan, count, in.data(), from.stride, from.dist,
                                            out.data(), to.stride, to.dist, nullptr);
                        ASSERT_TRUE(same_bytes(in.data(), before.data(), in.size() * sizeof in[0]))
                            << what << ": in changed";
                        // Marks the samples of out that belong to a line. The rest must still hold
                        // the filler: for n = 8, count = 3 and layout {1, 11} these are 8 to 10,
                        // 19 to 21 and the spare 30 to 34.
                        std::vector<bool> line_sample(out.size(), false);
                        long wrong = 0;
                        for (int32_t i = 0; i < count; ++i) {
                            Samples line(static_cast<size_t>(n));
                            for (int32_t j = 0; j < n; ++j) {
                                // Gathered through the input layout, so that with dist 0 each i
                                // gives the same line, as the plan should read it.
                                line[static_cast<size_t>(j)] = before[at(from, i, j)];
                            }
                            const Samples want = single_result(k, line);
                            for (int32_t j = 0; j < n; ++j) {
                                line_sample[at(to, i, j)] = true;
                                // The count goes up only when the bytes differ, because && stops
                                // before it otherwise. Every mismatch is counted, but only the
                                // first three are printed.
                                if (!same_bytes(&out[at(to, i, j)], &want[static_cast<size_t>(j)],
                                                sizeof want[0]) &&
                                    wrong++ < 3) {
                                    ADD_FAILURE()
                                        << what << ": line " << i << " sample " << j << " is ("
                                        << out[at(to, i, j)].re << ", " << out[at(to, i, j)].im
                                        << "), fft gives (" << want[static_cast<size_t>(j)].re
                                        << ", " << want[static_cast<size_t>(j)].im << ")";
                                }
                            }
                        }
                        EXPECT_EQ(wrong, 0) << what;
                        for (size_t j = 0; j < out.size(); ++j) {
                            if (!line_sample[j]) {
                                ASSERT_TRUE(same_bytes(&out[j], &fill_value, sizeof out[j]))
                                    << what << ": out written at " << j << ", between lines";
                            }
                        }
                        // The batch call in the same layout, apart and in place, has the same
                        // bits.
                        if (from.stride == to.stride && from.dist == to.dist && to.dist != 0) {
                            // The batch call takes one stride and one dist for both sides, so only
                            // equal layouts can be compared. Starting from the same filler lets
                            // the whole arrays be compared, gaps included.
                            Samples many(out.size(), filler());
                            (lib.*k.many)(before.data(), many.data(), n, count, to.stride, to.dist);
                            EXPECT_TRUE(
                                same_bytes(many.data(), out.data(), out.size() * sizeof out[0]))
                                << what << ": unlike the batch call";
                            // Writes over in, so it must follow the checks that use in as the
                            // untouched input. The batch call gets its own copy of the original,
                            // with the same values in the gaps.
                            lib.spectra_execute(p.plan, count, in.data(), from.stride, from.dist,
                                                in.data(), to.stride, to.dist, nullptr);
                            Samples many_in = before;
                            (lib.*k.many)(many_in.data(), many_in.data(), n, count, to.stride,
                                          to.dist);
                            EXPECT_TRUE(
                                same_bytes(in.data(), many_in.data(), in.size() * sizeof in[0]))
                                << what << " in place: unlike the batch call in place";
                        }
                    }
                }
            }
        }
    }
}

// Every path of the batch calls, with in and out 8 bytes past a 16-byte boundary: the paths that
// stream their result (8 MiB of short lines) must write such an out the ordinary way.
TEST_F(Plan, ArraysEightBytesOffAlignmentOnEveryPath) {
    // The second shape is 256 * 2048 = 524288 samples of 16 bytes, which is 8 MiB, and the last is
    // one line of that same size. The others are small: contiguous, with a gap of 3, interleaved,
    // and with stride 3.
    const struct {
        int32_t n, count;
        side lay;
    } shapes[] = {{16, 5, {1, 16}}, {256, 2048, {1, 256}}, {512, 3, {1, 515}},
                  {64, 6, {6, 1}},  {32, 3, {3, 97}},      {1 << 19, 1, {1, 0}}};
    for (const radix2_kind &k : kinds) {
        for (const auto &s : shapes) {
            const std::string what = std::string(k.name) + " n=" + std::to_string(s.n) +
                                     " count=" + std::to_string(s.count);
            const made_plan p = make_plan(s.n, k.kind);
            ASSERT_NE(p.plan, nullptr) << what;
            const size_t size = extent(s.lay, s.n, s.count);
            const size_t bytes = size * sizeof(fft_complex);
            const Samples values = random_samples(static_cast<int>(size), 5u + s.n);
            Samples want(size);
            // The same byte that make_block fills with, so that gaps and spare samples neither run
            // writes are equal when the whole arrays are compared.
            std::memset(static_cast<void *>(want.data()), 0xa5, bytes);
            lib.spectra_execute(p.plan, s.count, values.data(), s.lay.stride, s.lay.dist,
                                want.data(), s.lay.stride, s.lay.dist, nullptr);
            // Eight bytes past a 16-byte boundary is still aligned for a double, but not for a
            // 16-byte vector access that requires alignment.
            block in = make_block(bytes, 8);
            block out = make_block(bytes, 8);
            std::memcpy(in.at, values.data(), bytes);
            lib.spectra_execute(p.plan, s.count, in.at, s.lay.stride, s.lay.dist, out.at,
                                s.lay.stride, s.lay.dist, nullptr);
            EXPECT_TRUE(same_bytes(out.at, want.data(), bytes)) << what;
            Samples single(static_cast<size_t>(s.n));
            // Visits only the first and the last line: for count 5 the step is 4 and i is 0 and 4.
            // For count 1 the step would be 0 and the loop endless, so it becomes 1.
            for (int32_t i = 0; i<s.count; i += s.count - 1> 0 ? s.count - 1 : 1) {
                Samples line(static_cast<size_t>(s.n));
                for (int32_t j = 0; j < s.n; ++j) {
                    line[static_cast<size_t>(j)] = values[at(s.lay, i, j)];
                }
                const Samples one = single_result(k, line);
                for (int32_t j = 0; j < s.n; ++j) {
                    // Checks want instead of out: the comparison above ties out to want, and this
                    // one ties want to the single call.
                    ASSERT_TRUE(same_bytes(&want[at(s.lay, i, j)], &one[static_cast<size_t>(j)],
                                           sizeof one[0]))
                        << what << ": line " << i << " sample " << j;
                }
            }
        }
    }
}

TEST_F(Plan, ACopyOfAPlanIsTheSamePlan) {
    const int32_t n = 1024;
    const made_plan p = make_plan(n, SPECTRA_FORWARD);
    ASSERT_NE(p.plan, nullptr);
    const size_t bytes = lib.spectra_plan_size(n, SPECTRA_FORWARD);
    // A second plan made in other memory holds the same bytes, and a byte-for-byte copy runs.
    const made_plan again = make_plan(n, SPECTRA_FORWARD);
    // Both plans are alive at once and so at different addresses. Equal bytes mean that nothing in
    // a plan depends on where it was made, as a stored pointer into itself would.
    EXPECT_TRUE(same_bytes(p.plan, again.plan, bytes));
    // The copy needs 16-byte alignment just as the first plan did; a copy of the same bytes 8
    // bytes off is among the refused calls in the next test.
    block copy = make_block(bytes);
    std::memcpy(copy.at, p.plan, bytes);
    const Samples x = random_samples(n, 31);
    Samples out(static_cast<size_t>(n));
    lib.spectra_execute(reinterpret_cast<const spectra_plan *>(copy.at), 1, x.data(), 1, 0,
                        out.data(), 1, 0, nullptr);
    const Samples want = single_result(kinds[0], x);
    EXPECT_TRUE(same_bytes(out.data(), want.data(), want.size() * sizeof want[0]));
}

// Sizes, inits and executes outside the contract: size 0, no plan, nothing written.
TEST_F(Plan, CallsOutsideTheContractTouchNothing) {
    const struct {
        int32_t n, kind;
    } no_size[] = {{0, SPECTRA_FORWARD},
                   {-1, SPECTRA_INVERSE},
                   {INT32_MIN, SPECTRA_FORWARD},
                   {8, -1},
                   {8, 4},
                   {8, INT32_MIN},
                   {0, SPECTRA_REAL_FORWARD},
                   {-4, SPECTRA_REAL_INVERSE}};
    for (const auto &c : no_size) {
        const std::string what = "n=" + std::to_string(c.n) + " kind=" + std::to_string(c.kind);
        EXPECT_EQ(lib.spectra_plan_size(c.n, c.kind), 0u) << what;
        // Far more than a plan of 8 needs (64 + 16 * 4 = 128 bytes), so a refusal can only come
        // from the length or the kind and not from too little memory.
        block memory = make_block(4096);
        EXPECT_EQ(lib.spectra_plan_init(memory.at, 4096, c.n, c.kind), nullptr) << what;
        const block untouched = make_block(4096);
        // Compares the whole of raw, with the bytes before and after the aligned part. The fill is
        // uniform, so it does not matter that the two blocks may start at different offsets.
        EXPECT_TRUE(same_bytes(memory.raw.data(), untouched.raw.data(), memory.raw.size()))
            << what << ": memory written";
    }
    // The sizes of powers of two: the head and n/2 twiddles, up to 2^30; on a 32-bit build 0
    // from 2^29 on, where the size does not fit in an address.
    for (int32_t bits = 0; bits <= 30; ++bits) {
        const int32_t n = int32_t{1} << bits;
        // Computed in 64 bits, as 2^30 gives 64 + 2^33. For n = 1 there are no twiddles and the
        // size is the head's 64 bytes.
        const uint64_t want = 64 + 16 * static_cast<uint64_t>(n / 2);
        // With a 32-bit size_t, n = 2^28 needs 64 + 2^31 bytes and fits, while 2^29 needs 64 +
        // 2^32 and does not.
        const bool fits = want <= SIZE_MAX;
        for (int32_t kind : {SPECTRA_FORWARD, SPECTRA_INVERSE}) {
            EXPECT_EQ(lib.spectra_plan_size(n, kind), fits ? static_cast<size_t>(want) : 0u)
                << "n=2^" << bits << " kind " << kind;
        }
    }
    // Init: no memory, memory 8 bytes off, one byte too little.
    const int32_t n = 64;
    const size_t bytes = lib.spectra_plan_size(n, SPECTRA_FORWARD);
    ASSERT_GT(bytes, 0u);
    EXPECT_EQ(lib.spectra_plan_init(nullptr, bytes, n, SPECTRA_FORWARD), nullptr);
    // make_block rounds to 16 before it adds the offset, so the address is off by exactly this
    // much.
    for (size_t off : {size_t{8}, size_t{4}, size_t{1}}) {
        block memory = make_block(bytes, off);
        EXPECT_EQ(lib.spectra_plan_init(memory.at, bytes, n, SPECTRA_FORWARD), nullptr) << off;
        EXPECT_TRUE(
            same_bytes(memory.raw.data(), make_block(bytes, off).raw.data(), memory.raw.size()))
            << off << " bytes off: memory written";
    }
    {
        block memory = make_block(bytes);
        // The block really has all the bytes; only the size passed in is one short, here 575
        // instead of 576.
        EXPECT_EQ(lib.spectra_plan_init(memory.at, bytes - 1, n, SPECTRA_FORWARD), nullptr);
        EXPECT_TRUE(same_bytes(memory.raw.data(), make_block(bytes).raw.data(), memory.raw.size()))
            << "too little memory: written";
    }

    // Execute: each argument outside the contract, and heads this build did not write.
    const made_plan p = make_plan(n, SPECTRA_FORWARD);
    ASSERT_NE(p.plan, nullptr);
    // Two lines of n, because many of the calls below pass count 2 and the last execute really
    // transforms both.
    const Samples x = random_samples(n * 2, 5);
    struct head_change {
        const char *name;
        size_t offset;
        uint64_t value;
        int width;
    };
    // The head: stamp (0), bytes (8), work (16), n (24), kind (28), parts (32 on).
    const head_change changes[] = {
        {"another build's stamp", 0, 0x0123456789abcdefull, 8},
        {"another size", 8, bytes + 16, 8},
        {"work where none is needed", 16, 64, 8},
        {"another length", 24, 32, 4},
        {"a length that is no power of two", 24, 65, 4},
        {"another kind", 28, 2, 4},
        {"an unknown kind", 28, 9, 4},
        {"a table elsewhere", 32, 128, 8},
        {"a table of another length", 40, 16, 8},
    };
    // Entry i belongs to changes[i], and the loop that runs them relies on the two having the same
    // order.
    std::vector<block> foreign;
    for (const head_change &c : changes) {
        block b = make_block(bytes);
        std::memcpy(b.at, p.plan, bytes);
        // Through an integer of the field's own width, so that either byte order writes it.
        if (c.width == 4) {
            const int32_t v = static_cast<int32_t>(c.value);
            std::memcpy(b.at + c.offset, &v, sizeof v);
        } else {
            std::memcpy(b.at + c.offset, &c.value, sizeof c.value);
        }
        // Moved, not copied: b.at must go on pointing into a buffer that outlives this iteration.
        // The same holds when the vector grows, as its blocks are then moved too.
        foreign.push_back(std::move(b));
    }
    // The bytes are those of a good plan, so the address alone is the reason to refuse it.
    block misplaced = make_block(bytes, 8);
    std::memcpy(misplaced.at, p.plan, bytes);

    // Each row departs from a valid call in one respect only, so a row that passes shows that this
    // very argument is refused.
    const struct {
        std::string name;
        const spectra_plan *plan;
        int32_t count, in_stride, in_dist, out_stride, out_dist;
        bool no_in, no_out;
    } calls[] = {
        {"no plan", nullptr, 1, 1, n, 1, n, false, false},
        {"a plan 8 bytes off", reinterpret_cast<const spectra_plan *>(misplaced.at), 1, 1, n, 1, n,
         false, false},
        {"count 0", p.plan, 0, 1, n, 1, n, false, false},
        {"count -1", p.plan, -1, 1, n, 1, n, false, false},
        {"count INT32_MIN", p.plan, INT32_MIN, 1, n, 1, n, false, false},
        {"in stride 0", p.plan, 2, 0, n, 1, n, false, false},
        {"out stride 0", p.plan, 2, 1, n, 0, n, false, false},
        {"in stride -1", p.plan, 2, -1, n, 1, n, false, false},
        {"out stride INT32_MIN", p.plan, 2, 1, n, INT32_MIN, n, false, false},
        {"in dist -1", p.plan, 2, 1, -1, 1, n, false, false},
        {"out dist -1", p.plan, 2, 1, n, 1, -1, false, false},
        {"out dist INT32_MIN", p.plan, 2, 1, n, 1, INT32_MIN, false, false},
        {"no in", p.plan, 1, 1, n, 1, n, true, false},
        {"no out", p.plan, 1, 1, n, 1, n, false, true},
    };
    // Runs one refused call on fresh arrays, apart and then in place. Of out it looks at the first
    // and last sample, and of work at the first.
    auto check = [&](const std::string &what, const spectra_plan *plan, int32_t count,
                     int32_t in_stride, int32_t in_dist, int32_t out_stride, int32_t out_dist,
                     bool no_in, bool no_out) {
        Samples in = x;
        Samples out(x.size(), filler());
        Samples work(4, filler());
        lib.spectra_execute(plan, count, no_in ? nullptr : in.data(), in_stride, in_dist,
                            no_out ? nullptr : out.data(), out_stride, out_dist, work.data());
        EXPECT_TRUE(same_bytes(in.data(), x.data(), x.size() * sizeof x[0]))
            << what << ": in written";
        for (const fft_complex *v : {&out[0], &out[out.size() - 1], &work[0]}) {
            EXPECT_TRUE(same_bytes(v, &fill_value, sizeof *v)) << what << ": out or work written";
        }
        // Holds for refused plans as well as for the good one: the changed head that claims 64
        // bytes of work must also give 0.
        EXPECT_EQ(lib.spectra_work_size(plan), 0u) << what;
        // Skipped when a pointer was the fault: in would stand for both sides, the call would
        // become a valid one, and it would rightly write.
        if (!no_in && !no_out) {
            // in place too
            lib.spectra_execute(plan, count, in.data(), in_stride, in_dist, in.data(), out_stride,
                                out_dist, work.data());
            EXPECT_TRUE(same_bytes(in.data(), x.data(), x.size() * sizeof x[0]))
                << what << " in place: written";
        }
    };
    for (const auto &c : calls) {
        check(c.name, c.plan, c.count, c.in_stride, c.in_dist, c.out_stride, c.out_dist, c.no_in,
              c.no_out);
    }
    for (size_t i = 0; i < foreign.size(); ++i) {
        check(changes[i].name, reinterpret_cast<const spectra_plan *>(foreign[i].at), 2, 1, n, 1, n,
              false, false);
    }
    // The plan itself, unchanged, runs; the refusals above were for their arguments alone.
    Samples out(x.size(), filler());
    lib.spectra_execute(p.plan, 2, x.data(), 1, n, out.data(), 1, n, nullptr);
    // Only the first of the two lines is compared, as want holds n samples.
    const Samples want = single_result(kinds[0], Samples(x.begin(), x.begin() + n));
    EXPECT_TRUE(same_bytes(out.data(), want.data(), want.size() * sizeof want[0]));
}

// Threads running one plan at once, each on its own samples, get the bits of the single call.
TEST(Concurrency, ThreadsShareOnePlan) {
    // Any value skips the test, even an empty one, and the value is shown as the reason.
    if (const char *why = getenv("SPECTRA_NO_THREADS"))
        GTEST_SKIP() << why;
    const int32_t n = 4096;
    const int threads = 6, rounds = 4;
    for (const radix2_kind &k : kinds) {
        const made_plan p = make_plan(n, k.kind);
        ASSERT_NE(p.plan, nullptr);
        std::vector<Samples> inputs;
        std::vector<Samples> wants;
        for (int t = 0; t < threads; ++t) {
            // A seed of its own for each thread, so results that got mixed up between threads
            // would not match.
            inputs.push_back(random_samples(n * 3, 900u + static_cast<uint64_t>(t)));
            // The references are made one after another, before any thread starts, by the batch
            // call on the same three lines.
            Samples want(inputs.back().size());
            (lib.*k.many)(inputs.back().data(), want.data(), n, 3, 1, n);
            wants.push_back(want);
        }
        // One counter per thread, and each thread writes only its own, so no lock is needed. The
        // expectations are checked after run_together, on the calling thread.
        std::vector<int> wrong(static_cast<size_t>(threads), 0);
        run_together(threads, [&](int t) {
            const Samples &in = inputs[static_cast<size_t>(t)];
            for (int round = 0; round < rounds; ++round) {
                // Output is local to the round; the plan, the inputs and the references are shared
                // by the threads and only read here.
                Samples out(in.size());
                lib.spectra_execute(p.plan, 3, in.data(), 1, n, out.data(), 1, n, nullptr);
                if (!same_bytes(out.data(), wants[static_cast<size_t>(t)].data(),
                                out.size() * sizeof out[0])) {
                    ++wrong[static_cast<size_t>(t)];
                }
            }
        });
        for (int t = 0; t < threads; ++t) {
            EXPECT_EQ(wrong[static_cast<size_t>(t)], 0) << k.name << " thread " << t;
        }
    }
}

} // namespace
