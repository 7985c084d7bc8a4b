// The reordering and delivery of the radix-2 transforms: after the stages the transform stands in
// `in` in bit-reversed order; every pair k, fft_bitr(k) is exchanged once, so that `in` ends in
// natural order, and the result goes to `out`, copied bit for bit, or for the inverse divided by
// n. n is a power of two, so multiplying by the exact 1/n rounds exactly as dividing by n would.
#include "internal.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Delivers one run of samples to `out`: a copy, or for the inverse the samples divided by n.
inline void deliver(fft_complex *out, const fft_complex *from, int32_t count, bool scale,
                    double inv) {
    if (scale) {
        for (int32_t i = 0; i < count; ++i) {
            out[i].re = from[i].re * inv;
            out[i].im = from[i].im * inv;
        }
    } else if (out != from) {
        std::memcpy(out, from, static_cast<size_t>(count) * sizeof *from);
    }
}

// Writes one sample to its place in `in` (unless out is in) and, from the same register, to
// `out`: out is never read back. Streamed stores go past the caches.
template <bool separate, bool scale, bool stream>
inline void put(fft_complex *to_in, fft_complex *to_out, const fft_complex *from, double inv) {
#if defined(__SSE2__)
    __m128d v = _mm_loadu_pd(&from->re);
    if (separate) {
        _mm_storeu_pd(&to_in->re, v);
    }
    if (scale) {
        v = _mm_mul_pd(v, _mm_set1_pd(inv));
    }
    if (stream) {
        _mm_stream_pd(&to_out->re, v);
    } else {
        _mm_storeu_pd(&to_out->re, v);
    }
#else
    fft_complex v;
    std::memcpy(&v, from, sizeof v);
    if (separate) {
        std::memcpy(to_in, &v, sizeof v);
    }
    deliver(to_out, &v, 1, scale, inv);
#endif
}

constexpr int32_t tbits = 4; // a tile is 2^tbits rows of as many neighbouring samples
// From this many samples on (in and out, 8 MiB each, take half the last-level cache and more, which
// the processor's other cores share) the tiles are twice as wide, 32 rows of 512 bytes: half as
// many runs through memory, each twice as long. The copy of one takes 16 KiB of stack.
constexpr int32_t wide_from = 1 << 19;
constexpr int32_t wide_tbits = 5;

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
void exchange_tiles(fft_complex *in, fft_complex *out, int32_t n, int32_t bits, double inv) {
    if (n < wide_from) {
        exchange_tiles<tbits, separate, scale, false>(in, out, bits, inv);
        return;
    }
#if defined(__SSE2__)
    // A separate out too large to stay in the last-level cache alongside in is written past the
    // caches: its lines need not be fetched first nor push the samples still to be exchanged out
    // of cache. A smaller one is better kept in cache, where the caller reads it next; streaming
    // it costs a write to memory for every line.
    if (separate && (reinterpret_cast<uintptr_t>(out) & 15) == 0) {
        exchange_tiles<wide_tbits, separate, scale, true>(in, out, bits, inv);
        _mm_sfence(); // the streamed stores are seen by everyone before the call returns
        return;
    }
#endif
    exchange_tiles<wide_tbits, separate, scale, false>(in, out, bits, inv);
}

} // namespace

void radix2_reorder(fft_complex *in, fft_complex *out, int32_t n, int32_t bits, bool scale) {
    const double inv = 1.0 / static_cast<double>(n);
    if (bits < 2 * tbits) {
        for (int32_t k = 0; k < n; ++k) {
            const int32_t r =
                bits ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(k), bits)) : 0;
            if (k < r) {
                fft_swap(&in[k], &in[r]);
            }
        }
        deliver(out, in, n, scale, inv);
        return;
    }
    const bool separate = out != in;
    if (separate) {
        if (scale) {
            exchange_tiles<true, true>(in, out, n, bits, inv);
        } else {
            exchange_tiles<true, false>(in, out, n, bits, inv);
        }
    } else if (scale) {
        exchange_tiles<false, true>(in, out, n, bits, inv);
    } else {
        exchange_tiles<false, false>(in, out, n, bits, inv);
    }
}
