// The direct transforms: every output row summed from scratch over all inputs, the cosine and
// sine of every (row, column) angle computed afresh, the terms added one by one in ascending
// order.
#include "internal.h"

// One term of a direct sum: the sample turned by the angle's twiddle, added to the sums.
static inline void accumulate(const fft_complex &x, twiddle w, double &sum_re, double &sum_im) {
    sum_re = (x.re * w.c + x.im * w.s) + sum_re;
    sum_im = (x.im * w.c - x.re * w.s) + sum_im;
}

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
        const double angle = by_reciprocal ? turn * index * inv : turn * index / count;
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

// Direct transform shared by dft and idft: factor is 2.0 or -2.0, and the inverse divides
// each sum by n. The rows are summed in the layout that suits the processor: AVX where it has it
// and the build carries the AVX sums.
void direct_transform(const fft_complex *in, fft_complex *out, int32_t n, double factor,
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
        // Neither k * j nor the angle is reduced: the angle is ((factor * pi) * k) * j / n, in
        // this order; its first two factors are the same for the whole row.
        const double turn = (factor * fft_pi) * static_cast<double>(k);
        double sum_re;
        double sum_im;
        row(in, n, turn, pow2, count, inv, sum_re, sum_im);
        if (divide) {
            out[k].re = sum_re / count;
            out[k].im = sum_im / count;
        } else {
            out[k].re = sum_re;
            out[k].im = sum_im;
        }
    }
}
