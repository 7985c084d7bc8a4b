// The direct transforms: every output row summed from scratch over all inputs, the cosine and
// sine of every (row, column) angle computed afresh, the terms added one by one in ascending
// order.
#include "bits.h"

// One row of a direct sum, four terms at a time. Every value that lives across a call of the
// platform's cosine and sine must wait in memory (the calls may change every vector register),
// so the angles of four terms are formed together beforehand, the four calls write their
// results straight to where the sums read them, and the sums stay in registers between calls
// instead of being saved and restored around each one. The terms are still added one by one in
// ascending order. For a power-of-two n, dividing by n and multiplying by the exact 1/n give
// the same value, rounded the same way, and the multiplication is several times cheaper; for
// any other n no such substitute exists.
template <bool by_reciprocal>
static inline void direct_row(const fft_complex *in, int32_t n, double turn, double count,
                              double inv, double &sum_re, double &sum_im) {
    constexpr int32_t batch = 4;
    double re = 0.0;
    double im = 0.0;
    // j as a double, counted in doubles: every count up to 2^31 is exact.
    double index = 0.0;
    auto angle_of = [&]() {
        const double angle = direct_angle(turn, index, by_reciprocal, inv, count);
        index += 1.0;
        return angle;
    };
    double angles[batch];
    twiddle w[batch];
    const int32_t whole = n - n % batch;
    if (whole > 0) {
        for (int32_t t = 0; t < batch; ++t) {
            angles[t] = angle_of();
        }
    }
    for (int32_t j = 0; j < whole; j += batch) {
        for (int32_t t = 0; t < batch; ++t) {
            cos_sin(angles[t], &w[t].c, &w[t].s);
        }
        // The next batch's angles, while the last calls finish.
        if (j + batch < whole) {
            for (int32_t t = 0; t < batch; ++t) {
                angles[t] = angle_of();
            }
        }
        for (int32_t t = 0; t < batch; ++t) {
            accumulate(in[j + t], w[t], re, im);
        }
    }
    for (int32_t j = whole; j < n; ++j) {
        cos_sin(angle_of(), &w[0].c, &w[0].s);
        accumulate(in[j], w[0], re, im);
    }
    sum_re = re;
    sum_im = im;
}

// The sums of one row in the portable layout.
static void portable_row(const fft_complex *in, int32_t n, double turn, bool pow2, double count,
                         double inv, double &sum_re, double &sum_im) {
    if (pow2) {
        direct_row<true>(in, n, turn, count, inv, sum_re, sum_im);
    } else {
        direct_row<false>(in, n, turn, count, inv, sum_re, sum_im);
    }
}

// The sums of every row of one line back to back, in the layout that suits the processor: AVX
// where it has it and the build carries the AVX sums.
static void direct_line(const fft_complex *in, fft_complex *out, int32_t n, double factor,
                        bool divide) {
    direct_row_fn *row = portable_row;
#if defined(SPECTRA_AVX_DIRECT)
    if (use_avx()) {
        row = direct_row_avx;
    }
#endif
    const double count = static_cast<double>(n);
    const bool pow2 = is_power_of_two(n);
    const double inv = 1.0 / count;
    for (int32_t k = 0; k < n; ++k) {
        // Neither k * j nor the angle is reduced; its first two factors are the row's.
        const double turn = direct_turn(factor, k);
        double sum_re;
        double sum_im;
        row(in, n, turn, pow2, count, inv, sum_re, sum_im);
        out[k].re = divide ? sum_re / count : sum_re;
        out[k].im = divide ? sum_im / count : sum_im;
    }
}

// The direct sums of dft and idft and their batches, factor 2.0 or -2.0, the inverse dividing
// each sum by n. A lone line of samples back to back (dft and idft themselves) is summed row by
// row as above; other lines in groups of up to eight at once, where each (row, column) angle's
// cosine and sine serves every line of the group. Each line's sums run over the columns in
// ascending order either way.
void direct_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, size_t stride,
                 size_t dist, double factor, bool divide) {
    if (count == 1 && stride == 1) {
        direct_line(in, out, n, factor, divide);
        return;
    }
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
            const double turn = direct_turn(factor, k);
            double re[group] = {};
            double im[group] = {};
            double index = 0.0;
            for (int32_t j = 0; j < n; ++j) {
                const double angle = direct_angle(turn, index, pow2, inv, length);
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
