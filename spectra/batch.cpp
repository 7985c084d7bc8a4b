// The batched transforms: many lines of one length in one call, sample k of line i at
// i * dist + k * stride. Every line gets exactly the bits of the single call on it: the same
// twiddles (each angle's cosine and sine worked out once for a whole group of lines and used by
// every line in it), the same butterflies, the same exchanges and the same scaling. `in` is only
// read unless out is in: the samples are copied to out first, and out is the work area.
#include "internal.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lines end to end share each visit's twiddles in groups of this many, fewer where a group of
// long lines would outgrow the caches by far.
constexpr int32_t group_lines = 16;
constexpr int32_t long_group_lines = 8;
constexpr int32_t long_line = 1 << 16;

void copy_samples(fft_complex *to, const fft_complex *from, size_t count) {
    if (to != from) {
        std::memcpy(to, from, count * sizeof *from);
    }
}

// The butterfly stages of a group of lines end to end, n >= 16.
void stages_of_lines(const line_group &lines, int32_t n, int32_t bits, double step) {
#if defined(SPECTRA_AVX)
    if (use_avx()) {
        radix2_lines_avx(lines, n, bits, step);
        return;
    }
#endif
    radix2_lines_portable(lines, n, bits, step);
}

// Longer lines end to end (stride 1), a group at a time: copied to out, turned, then each line
// reordered in place, as the single call reorders out equal to in.
void lines_end_to_end(const fft_complex *in, fft_complex *out, int32_t n, int32_t count,
                      size_t dist, int32_t bits, double step, bool scale) {
    const int32_t per_group = n >= long_line ? long_group_lines : group_lines;
    for (int32_t first = 0; first < count; first += per_group) {
        const int32_t lines = count - first < per_group ? count - first : per_group;
        const size_t base = static_cast<size_t>(first) * dist;
        for (int32_t i = 0; i < lines; ++i) {
            const size_t at = base + static_cast<size_t>(i) * dist;
            copy_samples(out + at, in + at, static_cast<size_t>(n));
        }
        stages_of_lines({out + base, dist, lines}, n, bits, step);
        for (int32_t i = 0; i < lines; ++i) {
            fft_complex *x = out + base + static_cast<size_t>(i) * dist;
            radix2_reorder(x, x, n, bits, scale);
        }
    }
}

// The stages of rows of `width` samples, sample k of line i at k * width + i (width >= 1).
void stages_of_rows(fft_complex *x, size_t width, int32_t n, int32_t bits, double step) {
    if (n < 16) {
        radix2_strided_portable({x, width, 1, static_cast<int32_t>(width)}, n, bits, step);
        return;
    }
#if defined(SPECTRA_AVX)
    if (width % 2 == 0 && use_avx()) {
        radix2_rows_avx({x, width}, n, bits, step);
        return;
    }
#endif
    radix2_rows_portable({x, width}, n, bits, step);
}

// One sample to out, copied bit for bit or times the exact 1/n; streamed past the caches when
// the batch is too large to stay in them, where the caller reads it next.
template <bool stream>
inline void put(fft_complex *to, const fft_complex *from, bool scale, double inv) {
#if defined(__SSE2__)
    __m128d v = _mm_loadu_pd(&from->re);
    if (scale) {
        v = _mm_mul_pd(v, _mm_set1_pd(inv));
    }
    if (stream) {
        _mm_stream_pd(&to->re, v);
    } else {
        _mm_storeu_pd(&to->re, v);
    }
#else
    if (scale) {
        to->re = from->re * inv;
        to->im = from->im * inv;
    } else {
        std::memcpy(to, from, sizeof *from);
    }
#endif
}

// From this many bytes of out on, a batch is streamed to it (and out is 16-byte aligned).
constexpr size_t stream_from = size_t{8} << 20;

// Short lines end to end (n <= short_line): a group of them is copied into a stack buffer as
// rows, turned there a row at a time, and the copy back to out does the bit reversal and, for
// the inverse, the scaling. One pass over in and one over out, and no exchanges in memory.
constexpr int32_t short_line = 256;
constexpr int32_t transpose_samples = 4096; // 64 KiB of stack

template <bool stream>
void short_lines(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, size_t dist,
                 int32_t bits, double step, bool scale) {
    fft_complex rows[transpose_samples];
    // Rows of a power of two samples apart would all fall into the same few sets of the caches:
    // each row is padded by one or two samples (keeping the width even for the AVX kernels),
    // zeros that are turned along with the rest and never read back.
    const int32_t per_group = transpose_samples / n - 2;
    const double inv = 1.0 / static_cast<double>(n);
    for (int32_t first = 0; first < count; first += per_group) {
        const int32_t lines = count - first < per_group ? count - first : per_group;
        const size_t width = static_cast<size_t>(lines + (lines % 2 ? 1 : 2));
        for (int32_t k = 0; k < n; ++k) {
            for (size_t i = static_cast<size_t>(lines); i < width; ++i) {
                rows[static_cast<size_t>(k) * width + i] = {0.0, 0.0};
            }
        }
        // A cache line of each line at a time (four samples), into four rows at once; back
        // likewise, from the four rows whose reversed indices they are.
        const fft_complex *from = in + static_cast<size_t>(first) * dist;
        fft_complex *to = out + static_cast<size_t>(first) * dist;
        const int32_t block = n < 4 ? n : 4;
        for (int32_t k = 0; k < n; k += block) {
            for (int32_t i = 0; i < lines; ++i) {
                const fft_complex *x = from + static_cast<size_t>(i) * dist + k;
                for (int32_t j = 0; j < block; ++j) {
                    std::memcpy(&rows[static_cast<size_t>(k + j) * width + static_cast<size_t>(i)],
                                &x[j], sizeof *x);
                }
            }
        }
        if (n >= 2) {
            stages_of_rows(rows, width, n, bits, step);
        }
        for (int32_t k = 0; k < n; k += block) {
            const fft_complex *row[4];
            for (int32_t j = 0; j < block; ++j) {
                const uint32_t r = bits ? reverse_bits(static_cast<uint32_t>(k + j), bits) : 0;
                row[j] = rows + static_cast<size_t>(r) * width;
            }
            for (int32_t i = 0; i < lines; ++i) {
                fft_complex *x = to + static_cast<size_t>(i) * dist + k;
                for (int32_t j = 0; j < block; ++j) {
                    put<stream>(&x[j], &row[j][i], scale, inv);
                }
            }
        }
    }
}

// Exchanges two runs of samples byte for byte, through a small buffer.
void swap_runs(fft_complex *a, fft_complex *b, size_t count) {
    constexpr size_t chunk = 64;
    fft_complex held[chunk];
    for (size_t done = 0; done < count; done += chunk) {
        const size_t part = count - done < chunk ? count - done : chunk;
        std::memcpy(held, a + done, part * sizeof *a);
        std::memcpy(a + done, b + done, part * sizeof *a);
        std::memcpy(b + done, held, part * sizeof *a);
    }
}

void scale_run(fft_complex *x, size_t count, double inv) {
    for (size_t i = 0; i < count; ++i) {
        x[i].re = x[i].re * inv;
        x[i].im = x[i].im * inv;
    }
}

// Interleaved lines (stride count, dist 1), count >= 2: n rows of count samples back to back,
// turned row by row in one walk; the bit reversal exchanges whole rows.
void lines_interleaved(const fft_complex *in, fft_complex *out, int32_t n, int32_t count,
                       int32_t bits, double step, bool scale) {
    const size_t width = static_cast<size_t>(count);
    copy_samples(out, in, static_cast<size_t>(n) * width);
    if (n >= 2) {
        stages_of_rows(out, width, n, bits, step);
    }
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r =
            bits ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(k), bits)) : 0;
        if (k < r) {
            swap_runs(out + static_cast<size_t>(k) * width, out + static_cast<size_t>(r) * width,
                      width);
        }
    }
    if (scale) {
        scale_run(out, static_cast<size_t>(n) * width, 1.0 / static_cast<double>(n));
    }
}

// Any other layout, every line in one walk, one sample at a time.
void lines_strided(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, size_t stride,
                   size_t dist, int32_t bits, double step, bool scale) {
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t k = 0; k < n; ++k) {
            const size_t at = static_cast<size_t>(i) * dist + static_cast<size_t>(k) * stride;
            copy_samples(out + at, in + at, 1);
        }
    }
    if (n >= 2) {
        radix2_strided_portable({out, stride, dist, count}, n, bits, step);
    }
    const double inv = 1.0 / static_cast<double>(n);
    for (int32_t i = 0; i < count; ++i) {
        fft_complex *x = out + static_cast<size_t>(i) * dist;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t r =
                bits ? static_cast<int32_t>(reverse_bits(static_cast<uint32_t>(k), bits)) : 0;
            if (k < r) {
                fft_swap(x + static_cast<size_t>(k) * stride, x + static_cast<size_t>(r) * stride);
            }
        }
        if (scale) {
            for (int32_t k = 0; k < n; ++k) {
                scale_run(x + static_cast<size_t>(k) * stride, 1, inv);
            }
        }
    }
}

// One term of a direct sum, as direct.cpp adds it.
inline void accumulate(const fft_complex &x, twiddle w, double &sum_re, double &sum_im) {
    sum_re = (x.re * w.c + x.im * w.s) + sum_re;
    sum_im = (x.im * w.c - x.re * w.s) + sum_im;
}

} // namespace

void radix2_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, size_t stride,
                 size_t dist, double factor, bool scale) {
    int32_t bits = 0;
    for (int32_t v = n - 1; v > 0; v >>= 1) {
        ++bits;
    }
    const double step = (factor * fft_pi) / static_cast<double>(n);
    if (stride == 1 && n <= short_line) {
#if defined(__SSE2__)
        const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(count) * sizeof *out;
        if (bytes >= stream_from && (reinterpret_cast<uintptr_t>(out) & 15) == 0 && out != in) {
            short_lines<true>(in, out, n, count, dist, bits, step, scale);
            _mm_sfence(); // the streamed stores are seen by everyone before the call returns
            return;
        }
#endif
        short_lines<false>(in, out, n, count, dist, bits, step, scale);
    } else if (stride == 1) {
        lines_end_to_end(in, out, n, count, dist, bits, step, scale);
    } else if (dist == 1 && stride == static_cast<size_t>(count)) {
        lines_interleaved(in, out, n, count, bits, step, scale);
    } else {
        lines_strided(in, out, n, count, stride, dist, bits, step, scale);
    }
}

// The direct sums of a group of up to eight lines at once: each (row, column) angle's cosine and
// sine serves every line of the group, and each line's sums run over the columns in ascending
// order, as the single call's do.
void direct_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, size_t stride,
                 size_t dist, double factor, bool divide) {
    constexpr int32_t group = 8;
    const double length = static_cast<double>(n);
    const bool pow2 = is_power_of_two(n);
    const double inv = 1.0 / length;
    for (int32_t first = 0; first < count; first += group) {
        const int32_t lines = count - first < group ? count - first : group;
        const fft_complex *from[group];
        fft_complex *to[group];
        for (int32_t i = 0; i < lines; ++i) {
            from[i] = in + static_cast<size_t>(first + i) * dist;
            to[i] = out + static_cast<size_t>(first + i) * dist;
        }
        for (int32_t k = 0; k < n; ++k) {
            const double turn = (factor * fft_pi) * static_cast<double>(k);
            double re[group] = {};
            double im[group] = {};
            double index = 0.0;
            for (int32_t j = 0; j < n; ++j) {
                // The angle as the single call forms it: for a power of two n, times the exact
                // 1/n, which gives the quotient by n.
                const double angle = pow2 ? turn * index * inv : turn * index / length;
                index += 1.0;
                twiddle w;
                cos_sin(angle, &w.c, &w.s);
                const size_t at = static_cast<size_t>(j) * stride;
                for (int32_t i = 0; i < lines; ++i) {
                    accumulate(from[i][at], w, re[i], im[i]);
                }
            }
            const size_t at = static_cast<size_t>(k) * stride;
            for (int32_t i = 0; i < lines; ++i) {
                to[i][at].re = divide ? re[i] / length : re[i];
                to[i][at].im = divide ? im[i] / length : im[i];
            }
        }
    }
}
