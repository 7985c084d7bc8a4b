// The reordering and delivery of the radix-2 transforms: after the stages the transform stands in
// `in` in bit-reversed order; every pair k, fft_bitr(k) is exchanged once, so that `in` ends in
// natural order, and the result goes to `out`, copied bit for bit, or for the inverse divided by
// n. n is a power of two, so multiplying by the exact 1/n rounds exactly as dividing by n would.
#include "bits.h"

#include <cstring>

namespace {

// Writes one sample to its place in `in` (unless out is in) and, from the same register, to
// `out`: out is never read back. Streamed stores go past the caches.
template <bool separate, bool scale, bool stream>
inline void put(fft_complex *to_in, fft_complex *to_out, const fft_complex *from, double inv) {
    put_sample<stream>(to_out, from, scale, inv, separate ? to_in : nullptr);
}

// A tile is 2^tile_bits rows of as many neighbouring samples. From tile_wide_from samples on (in
// and out, 8 MiB each, take half the last-level cache and more, which the processor's other cores
// share) the tiles are twice as wide, 32 rows of 512 bytes: half as many runs through memory,
// each twice as long. The copy of one takes 16 KiB of stack. radix2_path_of decides.

// An index is split into tb high bits, middle bits and tb low bits; reversal sends the tile of one
// middle value onto the tile of the reversed middle value, transposed: sample (i, j) of one is
// sample (rev j, rev i) of the other. So one tile is copied aside row by row, each row of the
// other is exchanged with a column of the copy, and the copy, which then holds the first tile's
// samples in their new places, is written back row by row. Memory is touched in whole rows,
// never one sample per cache line, and each row of the other tile is written right after it is
// read: the rows of a tile lie a power of two apart and compete for the same few sets of the
// caches, so a row read long before it is written has left them again. bits >= 2 * tb.
template <int32_t tb, bool separate, bool scale, bool stream>
void exchange_tiles(fft_complex *in, fft_complex *out, int32_t bits, double inv) {
    constexpr int32_t T = 1 << tb;
    const int32_t midbits = bits - 2 * tb;
    const int32_t row = 1 << (bits - tb); // distance between the rows of a tile
    int32_t rev_t[T];
    for (int32_t i = 0; i < T; ++i) {
        rev_t[i] = static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(i), tb));
    }
    fft_complex copy[T][T];
    auto exchange = [&](int32_t mid, int32_t rmid) {
        fft_complex *tile_a = in + (mid << tb);
        fft_complex *tile_b = in + (rmid << tb);
        for (int32_t i = 0; i < T; ++i) {
            std::memcpy(copy[i], tile_b + i * row, sizeof copy[i]);
        }
        for (int32_t i = 0; i < T; ++i) {
            fft_complex *ra = tile_a + i * row;
            fft_complex *oa = out + (ra - in);
            for (int32_t j = 0; j < T; ++j) {
                fft_complex *c = &copy[rev_t[j]][rev_t[i]];
                fft_complex was;
                std::memcpy(&was, &ra[j], sizeof was);
                put<separate, scale, stream>(&ra[j], &oa[j], c, inv);
                if (rmid != mid) { // a tile that is its own partner is done here
                    std::memcpy(c, &was, sizeof was);
                }
            }
        }
        if (rmid != mid) {
            for (int32_t i = 0; i < T; ++i) {
                fft_complex *rb = tile_b + i * row;
                fft_complex *ob = out + (rb - in);
                for (int32_t j = 0; j < T; ++j) {
                    put<separate, scale, stream>(&rb[j], &ob[j], &copy[i][j], inv);
                }
            }
        }
    };
    // The rows of a tile lie far apart, each in a page of its own. Taking the middle values in
    // groups whose G low and G high bits run through all values, while the bits between stay
    // fixed, makes a group's tiles and their partners share few rows of pages, so the
    // processor's page cache holds them all.
    constexpr int32_t G = 4;
    const int32_t gbits = midbits >= 2 * G ? G : 0;
    const int32_t inner = midbits - 2 * gbits;
    for (int32_t m = 0; m < (1 << inner); ++m) {
        for (int32_t hi = 0; hi < (1 << gbits); ++hi) {
            for (int32_t lo = 0; lo < (1 << gbits); ++lo) {
                const int32_t mid = (hi << (midbits - gbits)) | (m << gbits) | lo;
                const int32_t rmid =
                    midbits
                        ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(mid), midbits))
                        : 0;
                if (rmid >= mid) { // else exchanged together with its partner tile
                    exchange(mid, rmid);
                }
            }
        }
    }
}

template <bool separate, bool scale>
void exchange_tiles(fft_complex *in, fft_complex *out, const radix2_path &path, int32_t bits,
                    double inv) {
    if (!path.wide_tiles) {
        exchange_tiles<tile_bits, separate, scale, false>(in, out, bits, inv);
    } else if (path.stream) {
        exchange_tiles<wide_tile_bits, separate, scale, true>(in, out, bits, inv);
        stream_done();
    } else {
        exchange_tiles<wide_tile_bits, separate, scale, false>(in, out, bits, inv);
    }
}

} // namespace

void radix2_reorder(fft_complex *in, fft_complex *out, int32_t n, int32_t bits, bool scale) {
    const double inv = 1.0 / static_cast<double>(n);
    const bool separate = out != in;
    const radix2_path path =
        radix2_path_of({n, 1, 1, 0, true, separate, reinterpret_cast<uintptr_t>(out)});
    if (!path.tiles) {
        reverse_pairs(n, bits, [in](int32_t k, int32_t r) { fft_swap(&in[k], &in[r]); });
        if (scale) {
            scale_samples(out, in, static_cast<size_t>(n), inv);
        } else if (separate) {
            std::memcpy(out, in, static_cast<size_t>(n) * sizeof *in);
        }
        return;
    }
    if (separate) {
        if (scale) {
            exchange_tiles<true, true>(in, out, path, bits, inv);
        } else {
            exchange_tiles<true, false>(in, out, path, bits, inv);
        }
    } else if (scale) {
        exchange_tiles<false, true>(in, out, path, bits, inv);
    } else {
        exchange_tiles<false, false>(in, out, path, bits, inv);
    }
}
