// FFTW's transforms as the accuracy tests and the accuracy report hold the library to them: the
// long-double transform, the yardstick, and the double-precision plan, the figure to be within;
// complex, r2c and c2r. FFTW_ESTIMATE, so that the plans, and with them every figure, are the
// same in every run.
#pragma once

#include "spectra.h"

#include <fftw3.h>

#include <cstddef>
#include <vector>

using wide = std::vector<fftwl_complex>;

inline wide widen(const std::vector<fft_complex> &x) {
    wide w(x.size());
    for (std::size_t k = 0; k < x.size(); k++) {
        w[k][0] = x[k].re;
        w[k][1] = x[k].im;
    }
    return w;
}

// FFTW's long-double transform of the double input; sign -1 forward, +1 inverse (scaled by 1/n
// in long double).
inline wide fftw_long_double(const std::vector<fft_complex> &x, int sign) {
    const int n = static_cast<int>(x.size());
    wide in = widen(x), out(x.size());
    fftwl_plan plan = fftwl_plan_dft_1d(n, in.data(), out.data(), sign, FFTW_ESTIMATE);
    fftwl_execute(plan);
    fftwl_destroy_plan(plan);
    if (sign > 0) {
        for (auto &c : out) {
            c[0] /= n;
            c[1] /= n;
        }
    }
    return out;
}

// FFTW's double-precision plan; the inverse divided by n as ifft divides.
inline std::vector<fft_complex> fftw_double(const std::vector<fft_complex> &x, int sign) {
    const int n = static_cast<int>(x.size());
    std::vector<fft_complex> in = x, out(x.size());
    fftw_plan plan =
        fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex *>(in.data()),
                         reinterpret_cast<fftw_complex *>(out.data()), sign, FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    if (sign > 0) {
        for (auto &c : out) {
            c.re /= n;
            c.im /= n;
        }
    }
    return out;
}

// FFTW's r2c of the reals x in long double: the n / 2 + 1 values.
inline wide fftw_r2c_long_double(const std::vector<double> &x) {
    const int n = static_cast<int>(x.size());
    std::vector<long double> xl(x.begin(), x.end());
    wide out(static_cast<std::size_t>(n / 2 + 1));
    fftwl_plan plan = fftwl_plan_dft_r2c_1d(n, xl.data(), out.data(), FFTW_ESTIMATE);
    fftwl_execute(plan);
    fftwl_destroy_plan(plan);
    return out;
}

// FFTW's r2c plan of the reals x in double.
inline std::vector<fft_complex> fftw_r2c_double(const std::vector<double> &x) {
    const int n = static_cast<int>(x.size());
    std::vector<double> in(x);
    std::vector<fft_complex> out(static_cast<std::size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(
        n, in.data(), reinterpret_cast<fftw_complex *>(out.data()), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

// FFTW's c2r of the n / 2 + 1 values X to n reals in long double, divided by n. c2r takes X for
// half of a Hermitian spectrum: the callers set the imaginary parts of X[0] and, n even, of
// X[n / 2] to 0.
inline std::vector<long double> fftw_c2r_long_double(const std::vector<fft_complex> &X, int n) {
    wide in = widen(X);
    std::vector<long double> out(static_cast<std::size_t>(n));
    fftwl_plan plan = fftwl_plan_dft_c2r_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftwl_execute(plan);
    fftwl_destroy_plan(plan);
    for (auto &v : out) {
        v /= n;
    }
    return out;
}

// FFTW's c2r plan in double, divided by n; on a copy, since c2r destroys its input.
inline std::vector<double> fftw_c2r_double(const std::vector<fft_complex> &X, int n) {
    std::vector<fft_complex> in(X);
    std::vector<double> out(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex *>(in.data()),
                                          out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    for (auto &v : out) {
        v /= n;
    }
    return out;
}
