// FFTW's complex transforms as the accuracy test and the accuracy report hold the library to them:
// the long-double transform, the yardstick, and the double-precision plan, the figure to be
// within. FFTW_ESTIMATE, so that the plans, and with them every figure, are the same in every run.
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
