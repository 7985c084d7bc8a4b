// Everything that fixes the bits of a result, each defined once for the single calls, the batches
// and the plans: the radix-2 bit count and angle step, the direct angle and sum, the exchanges of
// the bit reversal, the scaling, the delivery of one sample, and which path a call takes (which
// changes the speed and never the bits). Nothing here is exported.
#ifndef SPECTRA_BITS_H
#define SPECTRA_BITS_H

#include "internal.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bit count B of a power of two n >= 1, n = 2^B: v = n - 1 shifted right until it is 0.
static inline int32_t radix2_bits(int32_t n) {
    int32_t bits = 0;
    for (int32_t v = n - 1; v > 0; v >>= 1) {
        ++bits;
    }
    return bits;
}

// The radix-2 angle step: factor (2.0 forward, -2.0 inverse) times pi first, then divided by n.
static inline double radix2_step(double factor, int32_t n) {
    return (factor * fft_pi) / static_cast<double>(n);
}

// The direct sums' angle of row k and column j, ((factor * pi) * k) * j / n: turn is the
// row's (factor * pi) * k, index is j as a double. For a power-of-two n the exact 1/n gives
// the quotient by n, rounded alike, for a multiplication.
static inline double direct_turn(double factor, int32_t k) {
    return (factor * fft_pi) * static_cast<double>(k);
}
static inline double direct_angle(double turn, double index, bool pow2, double inv, double length) {
    return pow2 ? turn * index * inv : turn * index / length;
}

// One term of a direct sum: the sample turned by the angle's twiddle, then added to the sums.
static inline void accumulate(const fft_complex &x, twiddle w, double &sum_re, double &sum_im) {
    sum_re = (x.re * w.c + x.im * w.s) + sum_re;
    sum_im = (x.im * w.c - x.re * w.s) + sum_im;
}

// The exchanges of the bit reversal: for k = 0 to n - 1, swap(k, r) once for every k < r, r the
// reversal of k's low `bits` bits. swap is given the two indices.
template <typename Swap> inline void reverse_pairs(int32_t n, int32_t bits, Swap swap) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r =
            bits ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(k), bits)) : 0;
        if (k < r) {
            swap(k, r);
        }
    }
}

// The inverse's scaling of count samples, each part times the exact 1/n of a power of two n
// (rounded as the division by n); to may be from.
static inline void scale_samples(fft_complex *to, const fft_complex *from, size_t count,
                                 double inv) {
    for (size_t i = 0; i < count; ++i) {
        to[i].re = from[i].re * inv;
        to[i].im = from[i].im * inv;
    }
}

// One sample delivered to `to`: copied bit for bit, or scaled as scale_samples does; streamed
// past the caches when asked (to then 16-byte aligned). `unscaled`, when given, receives the
// sample as it was, from the same register.
template <bool stream>
inline void put_sample(fft_complex *to, const fft_complex *from, bool scale, double inv,
                       fft_complex *unscaled = nullptr) {
#if defined(__SSE2__)
    __m128d v = _mm_loadu_pd(&from->re);
    if (unscaled != nullptr) {
        _mm_storeu_pd(&unscaled->re, v);
    }
    if (scale) {
        v = _mm_mul_pd(v, _mm_set1_pd(inv));
    }
    if (stream) {
        _mm_stream_pd(&to->re, v);
    } else {
        _mm_storeu_pd(&to->re, v);
    }
#else
    fft_complex v;
    std::memcpy(&v, from, sizeof v);
    if (unscaled != nullptr) {
        std::memcpy(unscaled, &v, sizeof v);
    }
    if (scale) {
        scale_samples(to, &v, 1, inv);
    } else {
        std::memcpy(to, &v, sizeof v);
    }
#endif
}

// After streamed stores: they are seen by everyone before the call returns.
static inline void stream_done() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The streaming policy: a result of this many bytes or more, written apart from its input, takes
// half the last-level cache and more (which the processor's other cores share), and goes past
// the caches; a smaller one is better kept in cache, where the caller reads it next. Streamed
// stores need 16-byte alignment: an 8-byte aligned out is written the ordinary way.
inline constexpr size_t stream_from_bytes = size_t{8} << 20;

static inline bool stream_to(uintptr_t out, size_t bytes, bool separate) {
#if defined(__SSE2__)
    return separate && bytes >= stream_from_bytes && (out & 15) == 0;
#else
    (void)out;
    (void)bytes;
    (void)separate;
    return false;
#endif
}

// Which path a radix-2 transform of lines takes. A single call (fft, ifft) turns its line in
// `in`, which keeps the unscaled result, and reorders it to out. A batch copies its lines to out
// and turns them there: short lines end to end go through a buffer as rows (the transpose), longer
// ones end to end a group at a time, each reordered in place, and so does a lone line of any
// length (through the rows buffer it would be turned beside a row of padding); interleaved lines
// (stride count, dist 1) as whole rows; anything else sample by sample.
enum radix2_route : int32_t {
    route_single,
    route_short_lines,
    route_lines,
    route_interleaved,
    route_strided
};

// The shape of a call: out's layout (stride and dist in samples) and address, whether out is
// apart from in (not in itself with the same layout), whether it is the single call.
struct path_query {
    int32_t n;
    int32_t count;
    size_t stride;
    size_t dist;
    bool single;
    bool separate;
    uintptr_t out;
    size_t in_stride = 1;
};

// The path: the route, whether out is streamed, and how each line is reordered where the route
// reorders lines one by one: by exchanges one pair at a time, or by tiles of 16 rows, or 32 from
// tile_wide_from samples on.
struct radix2_path {
    radix2_route route;
    bool stream;
    bool tiles;
    bool wide_tiles;
    bool from_in; // a lone line's first stages read in and write out: no copy of it first
};

inline constexpr int32_t short_line = 256;   // the longest line that goes through the rows buffer
inline constexpr int32_t tile_bits = 4;      // a tile is 2^tile_bits rows of as many samples
inline constexpr int32_t wide_tile_bits = 5; // the wide tiles, 512-byte rows
inline constexpr int32_t tile_wide_from = 1 << 19; // samples, 8 MiB, as the streaming policy's
// A lone line from this long (the first pass is then three stages over the whole line) up to
// from_in_max is turned from in; a longer one is copied first, which measured faster.
inline constexpr int32_t from_in_min = 128;
inline constexpr int32_t from_in_max = 1 << 14;

static inline radix2_path radix2_path_of(const path_query &q) {
    const size_t sample = sizeof(fft_complex);
    const int32_t bits = radix2_bits(q.n);
    radix2_path p{route_strided, false, false, false, false};
    if (q.single || (q.stride == 1 && (q.n > short_line || q.count == 1))) {
        p.route = q.single ? route_single : route_lines;
        p.tiles = bits >= 2 * tile_bits;
        p.wide_tiles = p.tiles && q.n >= tile_wide_from;
        // A batch reorders each line in place, which is never streamed.
        p.stream = q.single && p.wide_tiles &&
                   stream_to(q.out, static_cast<size_t>(q.n) * sample, q.separate);
        p.from_in = !q.single && q.count == 1 && q.separate && q.in_stride == 1 &&
                    q.n >= from_in_min && q.n <= from_in_max;
    } else if (q.stride == 1) {
        p.route = route_short_lines;
        p.stream = stream_to(
            q.out, static_cast<size_t>(q.n) * static_cast<size_t>(q.count) * sample, q.separate);
    } else if (q.dist == 1 && q.stride == static_cast<size_t>(q.count)) {
        p.route = route_interleaved;
    }
    return p;
}

#endif
