// The batched transforms against the single calls and the step-by-step reference, line by line
// and bit for bit: lines end to end, interleaved, and strided with gaps, in place and apart. The
// samples between the lines and around the batch hold sentinel bit patterns that must survive,
// `in` must come back unchanged when out is apart, and every shape outside the contract must
// touch nothing. Natively for both kernel sets, and in both Windows builds.
#include "reference.h"
#include "spectra_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Many = decltype(&::fft_many);

struct batch_fn {
    const char *name;
    Many spectra_api::*many;
    // The single call on one line of n samples: in is the work area for the radix-2 ones.
    void (*single)(fft_complex *in, fft_complex *out, int n);
    void (*reference)(fft_complex *in, fft_complex *out, int n);
    bool radix2;
};

void lib_fft(fft_complex *in, fft_complex *out, int n) {
    lib.fft(in, out, n);
}
void lib_ifft(fft_complex *in, fft_complex *out, int n) {
    lib.ifft(in, out, n);
}
void lib_dft(fft_complex *in, fft_complex *out, int n) {
    lib.dft(in, out, n);
}
void lib_idft(fft_complex *in, fft_complex *out, int n) {
    lib.idft(in, out, n);
}
void ref_dft_line(fft_complex *in, fft_complex *out, int n) {
    ref_dft(in, out, n);
}
void ref_idft_line(fft_complex *in, fft_complex *out, int n) {
    ref_idft(in, out, n);
}

const batch_fn batch_fns[] = {
    {"fft_many", &spectra_api::fft_many, lib_fft, ref_fft, true},
    {"ifft_many", &spectra_api::ifft_many, lib_ifft, ref_ifft, true},
    {"dft_many", &spectra_api::dft_many, lib_dft, ref_dft_line, false},
    {"idft_many", &spectra_api::idft_many, lib_idft, ref_idft_line, false},
};

// A NaN whose payload no arithmetic produces; different ones in in and out.
constexpr uint64_t in_sentinel = 0x7ff4dead0000beefull;
constexpr uint64_t out_sentinel = 0xfff5beef0000deadull;

fft_complex sentinel(uint64_t bits) {
    fft_complex v;
    std::memcpy(&v.re, &bits, sizeof bits);
    std::memcpy(&v.im, &bits, sizeof bits);
    return v;
}

bool same(const fft_complex &a, const fft_complex &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct shape {
    const char *layout;
    int32_t n;
    int32_t count;
    int32_t stride;
    int32_t dist;
};

size_t index_of(const shape &s, int32_t line, int32_t k) {
    return static_cast<size_t>(line) * static_cast<size_t>(s.dist) +
           static_cast<size_t>(k) * static_cast<size_t>(s.stride);
}

// Room for every sample of the batch and a margin after it.
size_t extent(const shape &s) {
    return index_of(s, s.count - 1, s.n - 1) + 1 + 7;
}

std::string describe(const batch_fn &f, const shape &s, bool in_place) {
    return std::string(f.name) + " " + s.layout + " n=" + std::to_string(s.n) +
           " count=" + std::to_string(s.count) + " stride=" + std::to_string(s.stride) +
           " dist=" + std::to_string(s.dist) + (in_place ? " in place" : " apart");
}

// One call of the batch; each line of out against the single call and the reference on the same
// samples, every other sample of out and all of in checked unchanged.
void check_batch(const batch_fn &f, const shape &s, bool in_place, uint64_t seed) {
    const std::string what = describe(f, s, in_place);
    const size_t size = extent(s);
    std::vector<fft_complex> in(size, sentinel(in_sentinel));
    std::vector<fft_complex> out(size, sentinel(out_sentinel));
    std::vector<bool> in_line(size, false);
    const Samples values = random_samples(s.n * s.count, seed);
    for (int32_t i = 0; i < s.count; ++i) {
        for (int32_t k = 0; k < s.n; ++k) {
            in[index_of(s, i, k)] = values[static_cast<size_t>(i) * s.n + k];
            in_line[index_of(s, i, k)] = true;
        }
    }
    const std::vector<fft_complex> before = in;
    fft_complex *to = in_place ? in.data() : out.data();
    (lib.*f.many)(in.data(), to, s.n, s.count, s.stride, s.dist);

    long wrong_lines = 0;
    for (int32_t i = 0; i < s.count; ++i) {
        Samples line(values.begin() + static_cast<long>(i) * s.n,
                     values.begin() + static_cast<long>(i + 1) * s.n);
        Samples single_in = line;
        Samples single(line.size());
        f.single(single_in.data(), single.data(), s.n);
        Samples ref_in = line;
        Samples ref(line.size());
        f.reference(ref_in.data(), ref.data(), s.n);
        for (int32_t k = 0; k < s.n; ++k) {
            const fft_complex &got = to[index_of(s, i, k)];
            if (!same(got, single[k]) || !same(got, ref[k])) {
                if (wrong_lines++ < 3) {
                    ADD_FAILURE() << what << ": line " << i << " sample " << k << " is (" << got.re
                                  << ", " << got.im << "), the single call gives (" << single[k].re
                                  << ", " << single[k].im << "), the reference (" << ref[k].re
                                  << ", " << ref[k].im << ")";
                }
                break;
            }
        }
    }
    EXPECT_EQ(wrong_lines, 0) << what << ": lines unlike the single call's";

    long touched = 0;
    for (size_t j = 0; j < size; ++j) {
        const bool kept_out = in_place || in_line[j] ? true : same(out[j], sentinel(out_sentinel));
        const bool kept_in = in_place && in_line[j] ? true : same(in[j], before[j]);
        if (!kept_out || !kept_in) {
            if (touched++ < 3) {
                ADD_FAILURE() << what << ": index " << j
                              << (in_line[j] ? " (a sample of in)" : " (between lines)")
                              << " changed";
            }
        }
    }
    EXPECT_EQ(touched, 0) << what << ": samples changed that must not be";
}

// Lines end to end, interleaved (odd and even counts: the AVX rows take even ones), and
// strided layouts with gaps between samples and between lines.
std::vector<shape> shapes_for(int32_t n, const int32_t *counts, size_t count_of_counts) {
    std::vector<shape> shapes;
    for (size_t c = 0; c < count_of_counts; ++c) {
        const int32_t count = counts[c];
        shapes.push_back({"end to end", n, count, 1, n});
        shapes.push_back({"interleaved", n, count, count, 1});
        shapes.push_back({"end to end with gaps", n, count, 1, n + 3});
        shapes.push_back({"strided with gaps", n, count, 3, 3 * n + 2});
        shapes.push_back({"interleaved with gaps", n, count, count + 2, 1});
    }
    return shapes;
}

using Batch = ::testing::Test;

TEST_F(Batch, Radix2LinesMatchTheSingleCallsAndTheReference) {
    // Counts across the groups of lines that share twiddles (8 and 16), lengths below and
    // across the walk's smallest (16) and the reordering's tiles (256).
    const int32_t counts[] = {1, 2, 7, 17, 40};
    for (const batch_fn &f : batch_fns) {
        if (!f.radix2) {
            continue;
        }
        for (int32_t n : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 2048}) {
            for (const shape &s : shapes_for(n, counts, std::size(counts))) {
                for (bool in_place : {false, true}) {
                    check_batch(f, s, in_place, static_cast<uint64_t>(n) * 131u + s.count);
                }
            }
        }
    }
}

TEST_F(Batch, Radix2LongLines) {
    const shape shapes[] = {{"one long line", 1 << 20, 1, 1, 1 << 20},
                            {"long interleaved", 1 << 16, 6, 6, 1},
                            {"long interleaved", 1 << 15, 5, 5, 1},
                            {"long end to end", 1 << 16, 9, 1, 1 << 16},
                            // 8 MiB and more of short lines: out is streamed past the caches.
                            {"many short lines", 256, 2049, 1, 256}};
    for (const batch_fn &f : batch_fns) {
        if (!f.radix2) {
            continue;
        }
        for (const shape &s : shapes) {
            for (bool in_place : {false, true}) {
                check_batch(f, s, in_place, static_cast<uint64_t>(s.n) + s.count);
            }
        }
    }
}

TEST_F(Batch, DirectLinesMatchTheSingleCallsAndTheReference) {
    const int32_t counts[] = {1, 3, 8, 11};
    for (const batch_fn &f : batch_fns) {
        if (f.radix2) {
            continue;
        }
        for (int32_t n : {1, 2, 3, 5, 16, 37, 64}) {
            for (const shape &s : shapes_for(n, counts, std::size(counts))) {
                check_batch(f, s, false, static_cast<uint64_t>(n) * 17u + s.count);
            }
        }
    }
}

// Every finite and infinite result has the single call's bits, and a NaN stands where the single
// call has one. Which NaN comes out where two meet in a sum follows the order in which the
// compiler put the operands, which IEEE 754 leaves open, so its sign and payload are not held.
bool same_or_both_nan(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : bits_of(a) == bits_of(b);
}

struct special_input {
    const char *name;
    Samples (*make)(int32_t n);
    std::vector<int32_t> lengths;
};

// Ones, with an infinity, the default NaN and NaNs of payloads of their own (one negative and
// signalling) among them.
Samples ones_with_nans(int32_t n) {
    Samples x(static_cast<size_t>(n), fft_complex{1.0, 0.0});
    x[8 % n] = {INFINITY, 0.0};
    x[13 % n] = {NAN, 0.0};
    x[5 % n] = {from_bits(0x7ff8000000000001ull), 0.0};
    x[10 % n].im = from_bits(0xfff0000000000007ull);
    return x;
}

// Signed zeros, infinities, a NaN with a payload, the smallest subnormal and the largest
// magnitudes, repeated; the imaginary parts the same run shifted by three.
Samples specials_run(int32_t n) {
    const double specials[] = {
        0.0, -0.0, INFINITY, -INFINITY, from_bits(0x7ff8000000000001ull), 5e-324, 1.7e308, -1e-300};
    constexpr int32_t count = static_cast<int32_t>(std::size(specials));
    Samples x(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        x[static_cast<size_t>(k)] = {specials[k % count], specials[(k + count - 3) % count]};
    }
    return x;
}

const special_input special_inputs[] = {
    {"ones with NaNs", ones_with_nans, {12, 16, 64}},
    {"specials", specials_run, {8, 12, 16, 100, 512}},
};

TEST_F(Batch, InfinitiesAndNaNsStandWhereTheSingleCallsAre) {
    const int32_t counts[] = {11};
    for (const batch_fn &f : batch_fns) {
        for (const special_input &input : special_inputs) {
            for (int32_t n : input.lengths) {
                if (f.radix2 && (n & (n - 1)) != 0) {
                    continue;
                }
                // Each line the input turned by one more sample, so that the NaNs meet at
                // other places in every line.
                const Samples base = input.make(n);
                for (const shape &s : shapes_for(n, counts, std::size(counts))) {
                    for (bool in_place : {false, true}) {
                        if (in_place && !f.radix2) {
                            continue;
                        }
                        const std::string what = describe(f, s, in_place) + " of " + input.name;
                        std::vector<fft_complex> in(extent(s), sentinel(in_sentinel));
                        std::vector<fft_complex> out(extent(s), sentinel(out_sentinel));
                        std::vector<Samples> lines;
                        for (int32_t i = 0; i < s.count; ++i) {
                            Samples line = base;
                            std::rotate(line.begin(), line.begin() + i % n, line.end());
                            for (int32_t k = 0; k < n; ++k) {
                                in[index_of(s, i, k)] = line[static_cast<size_t>(k)];
                            }
                            lines.push_back(line);
                        }
                        fft_complex *to = in_place ? in.data() : out.data();
                        (lib.*f.many)(in.data(), to, s.n, s.count, s.stride, s.dist);
                        long wrong = 0;
                        for (int32_t i = 0; i < s.count; ++i) {
                            Samples single(static_cast<size_t>(n));
                            f.single(lines[static_cast<size_t>(i)].data(), single.data(), n);
                            for (int32_t k = 0; k < n; ++k) {
                                const fft_complex &got = to[index_of(s, i, k)];
                                const fft_complex &want = single[static_cast<size_t>(k)];
                                if ((!same_or_both_nan(got.re, want.re) ||
                                     !same_or_both_nan(got.im, want.im)) &&
                                    wrong++ < 3) {
                                    ADD_FAILURE() << what << ": line " << i << " sample " << k
                                                  << " is " << std::hex << bits_of(got.re) << ", "
                                                  << bits_of(got.im) << ", the single call gives "
                                                  << bits_of(want.re) << ", " << bits_of(want.im);
                                }
                            }
                        }
                        EXPECT_EQ(wrong, 0) << what << ": samples unlike the single call's";
                    }
                }
            }
        }
    }
}

TEST_F(Batch, ShapesOutsideTheContractTouchNothing) {
    const struct {
        int32_t n, count, stride, dist;
        bool radix2_only;
    } shapes[] = {
        {0, 4, 1, 4, false},  {-1, 4, 1, 4, false},        {INT32_MIN, 4, 1, 4, false},
        {4, 0, 1, 4, false},  {4, -3, 1, 4, false},        {4, INT32_MIN, 1, 4, false},
        {4, 2, 0, 4, false},  {4, 2, -1, 4, false},        {4, 2, INT32_MIN, 4, false},
        {4, 2, 1, -1, false}, {4, 2, 1, INT32_MIN, false}, {3, 2, 1, 3, true},
        {6, 2, 1, 6, true},   {12, 1, 1, 12, true},        {INT32_MAX, 1, 1, 0, true},
    };
    for (const batch_fn &f : batch_fns) {
        for (const auto &s : shapes) {
            if (s.radix2_only && !f.radix2) {
                continue;
            }
            const std::string what = std::string(f.name) + " n=" + std::to_string(s.n) +
                                     " count=" + std::to_string(s.count) +
                                     " stride=" + std::to_string(s.stride) +
                                     " dist=" + std::to_string(s.dist);
            const Samples start = random_samples(64, 99);
            Samples in = start;
            std::vector<fft_complex> out(64, sentinel(out_sentinel));
            (lib.*f.many)(in.data(), out.data(), s.n, s.count, s.stride, s.dist);
            EXPECT_EQ(std::memcmp(in.data(), start.data(), 64 * sizeof start[0]), 0) << what;
            for (const fft_complex &v : out) {
                ASSERT_TRUE(same(v, sentinel(out_sentinel))) << what << ": out written";
            }
            if (f.radix2) {
                (lib.*f.many)(in.data(), in.data(), s.n, s.count, s.stride, s.dist);
                EXPECT_EQ(std::memcmp(in.data(), start.data(), 64 * sizeof start[0]), 0)
                    << what << " in place";
            }
        }
    }
}

// Arrays 8 bytes past a 16-byte boundary, as a caller's malloc may give on 32-bit platforms: the
// paths that stream out past the caches need 16-byte alignment for it and must write such an out
// the ordinary way. Each path's result against the same call on aligned arrays.
fft_complex *eight_bytes_off(std::vector<unsigned char> &raw, size_t samples) {
    raw.assign(samples * sizeof(fft_complex) + 32, 0);
    const uintptr_t at = (reinterpret_cast<uintptr_t>(raw.data()) + 15) & ~uintptr_t{15};
    return reinterpret_cast<fft_complex *>(at + 8);
}

TEST_F(Batch, ArraysEightBytesOffAlignmentOnEveryPath) {
    const shape shapes[] = {
        {"short lines", 16, 5, 1, 16},  {"short lines streamed (8 MiB)", 256, 2048, 1, 256},
        {"long lines", 512, 3, 1, 515}, {"interleaved", 64, 6, 6, 1},
        {"strided", 32, 3, 3, 97},      {"single call, reordering streamed", 1 << 19, 1, 1, 0}};
    for (const batch_fn &f : batch_fns) {
        if (!f.radix2) {
            continue;
        }
        for (const shape &s : shapes) {
            const bool single = std::string(s.layout).rfind("single", 0) == 0;
            const std::string what = describe(f, s, false) + ", 8 bytes off";
            const size_t size = extent(s);
            const Samples values = random_samples(static_cast<int>(size), 7u + s.n);
            Samples in = values;
            Samples want(size);
            std::vector<unsigned char> raw_in;
            std::vector<unsigned char> raw_out;
            fft_complex *off_in = eight_bytes_off(raw_in, size);
            fft_complex *off_out = eight_bytes_off(raw_out, size);
            std::memcpy(off_in, values.data(), size * sizeof values[0]);
            if (single) {
                f.single(in.data(), want.data(), s.n);
                f.single(off_in, off_out, s.n);
            } else {
                (lib.*f.many)(in.data(), want.data(), s.n, s.count, s.stride, s.dist);
                (lib.*f.many)(off_in, off_out, s.n, s.count, s.stride, s.dist);
            }
            EXPECT_EQ(std::memcmp(off_out, want.data(), size * sizeof want[0]), 0) << what;
            EXPECT_EQ(std::memcmp(off_in, in.data(), size * sizeof in[0]), 0) << what;
        }
    }
}

} // namespace

// Which path a radix-2 transform takes, from the library's own header: every route, and where
// the result is streamed or the reordering works in tiles, at each side of its bounds.
#include "bits.h"

namespace {

TEST(Paths, EachShapeTakesItsRoute) {
    constexpr uintptr_t aligned = 0x10000;
    constexpr uintptr_t off = 0x10008;
    const struct {
        path_query q;
        radix2_path want;
    } rows[] = {
        // The single call: in turned in place, then reordered to out.
        {{1, 1, 1, 0, true, true, aligned}, {route_single, false, false, false, false}},
        {{128, 1, 1, 0, true, true, aligned}, {route_single, false, false, false, false}},
        {{256, 1, 1, 0, true, true, aligned}, {route_single, false, true, false, false}},
        {{1 << 18, 1, 1, 0, true, true, aligned}, {route_single, false, true, false, false}},
        {{1 << 19, 1, 1, 0, true, true, aligned}, {route_single, true, true, true, false}},
        {{1 << 19, 1, 1, 0, true, true, off}, {route_single, false, true, true, false}},
        {{1 << 19, 1, 1, 0, true, false, aligned}, {route_single, false, true, true, false}},
        // Short lines end to end through the rows buffer, streamed from 8 MiB of out on.
        {{256, 2, 1, 256, false, true, aligned}, {route_short_lines, false, false, false, false}},
        {{1, 9, 1, 1, false, true, aligned}, {route_short_lines, false, false, false, false}},
        {{256, 2047, 1, 256, false, true, aligned},
         {route_short_lines, false, false, false, false}},
        {{256, 2048, 1, 256, false, true, aligned}, {route_short_lines, true, false, false, false}},
        {{256, 2048, 1, 256, false, true, off}, {route_short_lines, false, false, false, false}},
        {{256, 2048, 1, 256, false, false, aligned},
         {route_short_lines, false, false, false, false}},
        {{64, 6, 1, 1, false, true, aligned}, {route_short_lines, false, false, false, false}},
        // Longer lines end to end, and a lone line of any length, each reordered in place: never
        // streamed.
        // A lone line apart from in is turned from in up to 2^14, from 128 samples on; in place,
        // from another layout of in, or longer, it is copied first.
        {{64, 1, 1, 0, false, true, aligned}, {route_lines, false, false, false, false}},
        {{128, 1, 1, 0, false, true, aligned}, {route_lines, false, false, false, true}},
        {{256, 1, 1, 256, false, true, aligned}, {route_lines, false, true, false, true}},
        {{1 << 14, 1, 1, 0, false, true, off}, {route_lines, false, true, false, true}},
        {{1 << 15, 1, 1, 0, false, true, aligned}, {route_lines, false, true, false, false}},
        {{256, 1, 1, 256, false, false, aligned}, {route_lines, false, true, false, false}},
        {{256, 1, 1, 256, false, true, aligned, 2}, {route_lines, false, true, false, false}},
        {{256, 2, 1, 256, false, true, aligned}, {route_short_lines, false, false, false, false}},
        {{512, 2, 1, 512, false, true, aligned}, {route_lines, false, true, false, false}},
        {{512, 3, 1, 512, false, true, aligned}, {route_lines, false, true, false, false}},
        {{1 << 19, 2, 1, 1 << 19, false, true, aligned}, {route_lines, false, true, true, false}},
        // Interleaved rows, and every other layout.
        {{64, 6, 6, 1, false, true, aligned}, {route_interleaved, false, false, false, false}},
        {{1 << 20, 4, 4, 1, false, true, aligned}, {route_interleaved, false, false, false, false}},
        {{64, 6, 8, 1, false, true, aligned}, {route_strided, false, false, false, false}},
        {{64, 6, 6, 2, false, true, aligned}, {route_strided, false, false, false, false}},
        {{512, 3, 3, 1600, false, true, aligned}, {route_strided, false, false, false, false}},
    };
    for (const auto &row : rows) {
        const path_query &q = row.q;
        const radix2_path got = radix2_path_of(q);
        const std::string what = "n=" + std::to_string(q.n) + " count=" + std::to_string(q.count) +
                                 " stride=" + std::to_string(q.stride) +
                                 " dist=" + std::to_string(q.dist) + (q.single ? " single" : "") +
                                 (q.separate ? " apart" : " in place") +
                                 (q.out % 16 ? " 8 bytes off" : "");
        EXPECT_EQ(got.route, row.want.route) << what;
        EXPECT_EQ(got.stream, row.want.stream) << what << ": streamed";
        EXPECT_EQ(got.tiles, row.want.tiles) << what << ": tiles";
        EXPECT_EQ(got.wide_tiles, row.want.wide_tiles) << what << ": wide tiles";
        EXPECT_EQ(got.from_in, row.want.from_in) << what << ": turned from in";
    }
}

} // namespace
