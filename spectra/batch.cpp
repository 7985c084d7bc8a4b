// The batched radix-2 transforms: many lines of one length in one call, sample k of line i at
// i * dist + k * stride, in and out each in a layout of its own. Every line gets exactly the bits
// of the single call on it: the same twiddles (each angle's cosine and sine worked out once for a
// whole group of lines and used by every line in it, or read from a plan's table), the same
// butterflies, the same exchanges and the same scaling. `in` is only read unless out is in with
// the same layout: the samples are copied to out first, and out is the work area.
#include "bits.h"

namespace {

// Lines end to end share each visit's twiddles in groups of this many, fewer where a group of
// long lines would outgrow the caches by far.
constexpr int32_t group_lines = 16;
constexpr int32_t long_group_lines = 8;
constexpr int32_t long_line = 1 << 16;

// Everything a route needs: the samples, both layouts, the transform's constants.
struct batch {
    const fft_complex *in;
    lines_layout from;
    fft_complex *out;
    lines_layout to;
    int32_t n;
    int32_t count;
    int32_t bits;
    double step;
    bool scale;
    const twiddle *table;
};

// Copies line i's n samples from in's layout to out's; nothing when they are the same samples.
void copy_line(const batch &b, int32_t i) {
    const fft_complex *from = b.in + static_cast<size_t>(i) * b.from.dist;
    fft_complex *to = b.out + static_cast<size_t>(i) * b.to.dist;
    if (from == to && b.from.stride == b.to.stride) {
        return;
    }
    if (b.from.stride == 1 && b.to.stride == 1) {
        std::memcpy(to, from, static_cast<size_t>(b.n) * sizeof *from);
        return;
    }
    for (int32_t k = 0; k < b.n; ++k) {
        std::memcpy(to + static_cast<size_t>(k) * b.to.stride,
                    from + static_cast<size_t>(k) * b.from.stride, sizeof *from);
    }
}

// The butterfly stages of a group of lines end to end; below 16 samples, too few for the walk,
// line by line.
void stages_of_lines(const line_group &lines, const batch &b) {
    if (b.n < 16) {
        for (int32_t i = 0; i < lines.lines && b.n >= 2; ++i) {
            radix2_stages_portable(lines.x + static_cast<size_t>(i) * lines.dist, b.n, b.bits,
                                   b.step, b.table);
        }
        return;
    }
#if defined(SPECTRA_AVX)
    if (use_avx()) {
        radix2_lines_avx(lines, b.n, b.bits, b.step, b.table);
        return;
    }
#endif
    radix2_lines_portable(lines, b.n, b.bits, b.step, b.table);
}

// The stages of one line of n >= from_in_min samples from `from` into x.
void stages_from(const fft_complex *from, fft_complex *x, const batch &b) {
#if defined(SPECTRA_AVX)
    if (use_avx()) {
        radix2_stages_from_avx(from, x, b.n, b.bits, b.step, b.table);
        return;
    }
#endif
    radix2_stages_from_portable(from, x, b.n, b.bits, b.step, b.table);
}

// Longer lines end to end in out (stride 1), a group at a time: copied to out, turned, then each
// line reordered in place, as the single call reorders out equal to in.
void lines_end_to_end(const batch &b) {
    const int32_t per_group = b.n >= long_line ? long_group_lines : group_lines;
    for (int32_t first = 0; first < b.count; first += per_group) {
        const int32_t lines = b.count - first < per_group ? b.count - first : per_group;
        for (int32_t i = first; i < first + lines; ++i) {
            copy_line(b, i);
        }
        fft_complex *x = b.out + static_cast<size_t>(first) * b.to.dist;
        stages_of_lines({x, b.to.dist, lines}, b);
        for (int32_t i = 0; i < lines; ++i, x += b.to.dist) {
            radix2_reorder(x, x, b.n, b.bits, b.scale);
        }
    }
}

// The stages of rows of `width` samples, sample k of line i at k * width + i (width >= 1).
void stages_of_rows(fft_complex *x, size_t width, const batch &b) {
    if (b.n < 16) {
        radix2_strided_portable({x, width, 1, static_cast<int32_t>(width)}, b.n, b.bits, b.step,
                                b.table);
        return;
    }
#if defined(SPECTRA_AVX)
    if (width % 2 == 0 && use_avx()) {
        radix2_rows_avx({x, width}, b.n, b.bits, b.step, b.table);
        return;
    }
#endif
    radix2_rows_portable({x, width}, b.n, b.bits, b.step, b.table);
}

// Short lines end to end in out (n <= short_line): a group of them is copied into a stack buffer
// as rows, turned there a row at a time, and the copy back to out does the bit reversal and, for
// the inverse, the scaling. One pass over in and one over out, and no exchanges in memory.
constexpr int32_t transpose_samples = 4096; // 64 KiB of stack

template <bool stream> void short_lines(const batch &b) {
    const int32_t n = b.n;
    fft_complex rows[transpose_samples];
    // Rows of a power of two samples apart would all fall into the same few sets of the caches:
    // each row is padded by one or two samples (keeping the width even for the AVX kernels),
    // zeros that are turned along with the rest and never read back.
    const int32_t per_group = transpose_samples / n - 2;
    const double inv = 1.0 / static_cast<double>(n);
    for (int32_t first = 0; first < b.count; first += per_group) {
        const int32_t lines = b.count - first < per_group ? b.count - first : per_group;
        const size_t width = static_cast<size_t>(lines + (lines % 2 ? 1 : 2));
        for (int32_t k = 0; k < n; ++k) {
            for (size_t i = static_cast<size_t>(lines); i < width; ++i) {
                rows[static_cast<size_t>(k) * width + i] = {0.0, 0.0};
            }
        }
        // A cache line of each line at a time (four samples), into four rows at once; back
        // likewise, from the four rows whose reversed indices they are.
        const fft_complex *from = b.in + static_cast<size_t>(first) * b.from.dist;
        fft_complex *to = b.out + static_cast<size_t>(first) * b.to.dist;
        const int32_t block = n < 4 ? n : 4;
        for (int32_t k = 0; k < n; k += block) {
            for (int32_t i = 0; i < lines; ++i) {
                const fft_complex *x = from + static_cast<size_t>(i) * b.from.dist +
                                       static_cast<size_t>(k) * b.from.stride;
                for (int32_t j = 0; j < block; ++j) {
                    std::memcpy(&rows[static_cast<size_t>(k + j) * width + static_cast<size_t>(i)],
                                x + static_cast<size_t>(j) * b.from.stride, sizeof *x);
                }
            }
        }
        if (n >= 2) {
            stages_of_rows(rows, width, b);
        }
        for (int32_t k = 0; k < n; k += block) {
            const fft_complex *row[4];
            for (int32_t j = 0; j < block; ++j) {
                const uint32_t r = b.bits ? reverse_bits(static_cast<uint32_t>(k + j), b.bits) : 0;
                row[j] = rows + static_cast<size_t>(r) * width;
            }
            for (int32_t i = 0; i < lines; ++i) {
                fft_complex *x = to + static_cast<size_t>(i) * b.to.dist + k;
                for (int32_t j = 0; j < block; ++j) {
                    put_sample<stream>(&x[j], &row[j][i], b.scale, inv);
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

// Interleaved lines in out (stride count, dist 1), count >= 2: n rows of count samples back to
// back, turned row by row in one walk; the bit reversal exchanges whole rows.
void lines_interleaved(const batch &b) {
    const size_t width = static_cast<size_t>(b.count);
    const size_t samples = static_cast<size_t>(b.n) * width;
    if (b.from.stride == b.to.stride && b.from.dist == b.to.dist) {
        if (b.in != b.out) {
            std::memcpy(b.out, b.in, samples * sizeof *b.in);
        }
    } else {
        for (int32_t i = 0; i < b.count; ++i) {
            copy_line(b, i);
        }
    }
    if (b.n >= 2) {
        stages_of_rows(b.out, width, b);
    }
    fft_complex *x = b.out;
    reverse_pairs(b.n, b.bits, [x, width](int32_t k, int32_t r) {
        swap_runs(x + static_cast<size_t>(k) * width, x + static_cast<size_t>(r) * width, width);
    });
    if (b.scale) {
        scale_samples(x, x, samples, 1.0 / static_cast<double>(b.n));
    }
}

// Any other layout of out, every line in one walk, one sample at a time.
void lines_strided(const batch &b) {
    for (int32_t i = 0; i < b.count; ++i) {
        copy_line(b, i);
    }
    const size_t stride = b.to.stride;
    if (b.n >= 2) {
        radix2_strided_portable({b.out, stride, b.to.dist, b.count}, b.n, b.bits, b.step, b.table);
    }
    const double inv = 1.0 / static_cast<double>(b.n);
    for (int32_t i = 0; i < b.count; ++i) {
        fft_complex *x = b.out + static_cast<size_t>(i) * b.to.dist;
        reverse_pairs(b.n, b.bits, [x, stride](int32_t k, int32_t r) {
            fft_swap(x + static_cast<size_t>(k) * stride, x + static_cast<size_t>(r) * stride);
        });
        if (b.scale) {
            for (int32_t k = 0; k < b.n; ++k) {
                fft_complex *s = x + static_cast<size_t>(k) * stride;
                scale_samples(s, s, 1, inv);
            }
        }
    }
}

} // namespace

void radix2_many(const fft_complex *in, lines_layout in_lay, fft_complex *out, lines_layout out_lay,
                 int32_t n, int32_t count, double factor, bool scale, const twiddle *table) {
    const batch b{in,    in_lay, out, out_lay, n, count, radix2_bits(n), radix2_step(factor, n),
                  scale, table};
    const bool separate =
        in != out || in_lay.stride != out_lay.stride || in_lay.dist != out_lay.dist;
    const radix2_path path =
        radix2_path_of({n, count, out_lay.stride, out_lay.dist, false, separate,
                        reinterpret_cast<uintptr_t>(out), in_lay.stride});
    switch (path.route) {
    case route_short_lines:
        if (path.stream) {
            short_lines<true>(b);
            stream_done();
        } else {
            short_lines<false>(b);
        }
        break;
    case route_lines:
        if (path.from_in && in != out) {
            stages_from(in, out, b);
            radix2_reorder(out, out, n, b.bits, scale);
        } else {
            lines_end_to_end(b);
        }
        break;
    case route_interleaved:
        lines_interleaved(b);
        break;
    case route_single:
    case route_strided:
        lines_strided(b);
        break;
    }
}
