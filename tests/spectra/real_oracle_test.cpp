// The real plans' accuracy against FFTW's long-double r2c and c2r transforms: the relative rms
// error within 3 times that of FFTW's double-precision r2c and c2r plans on the same input, and
// below 2e-15, up to 2^20.
#include "fftw_oracle.h"
#include "spectra_env.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using RealOracle = ::testing::Test;

// ||y - ref||_2 / ||ref||_2 over n values of two doubles each (or of one: parts = 1).
double rms(const double *y, const long double *ref, std::size_t values) {
    long double e2 = 0.0L, r2 = 0.0L;
    for (std::size_t i = 0; i < values; i++) {
        long double d = y[i] - ref[i];
        e2 += d * d;
        r2 += ref[i] * ref[i];
    }
    return static_cast<double>(std::sqrt(e2 / r2));
}

// The library's real plan of n (kind) on one line, in (in_dist values) to out (out_dist).
void run_real(int n, int kind, const void *in, int in_dist, void *out, int out_dist) {
    const size_t bytes = lib.spectra_plan_size(n, kind);
    aligned plan = aligned_bytes(bytes);
    spectra_plan *p = lib.spectra_plan_init(plan.data(), bytes, n, kind);
    EXPECT_NE(p, nullptr);
    aligned work = aligned_bytes(lib.spectra_work_size(p));
    lib.spectra_execute(p, 1, in, 1, in_dist, out, 1, out_dist, work.data());
}

struct errors {
    double spectra, fftw;
};

errors forward_errors(int n) {
    const auto c = random_samples((n + 1) / 2, static_cast<std::uint64_t>(n));
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; j++) {
        x[static_cast<std::size_t>(j)] =
            j % 2 ? c[static_cast<std::size_t>(j / 2)].im : c[static_cast<std::size_t>(j / 2)].re;
    }
    int h = n / 2 + 1;
    const wide ref = fftw_r2c_long_double(x);
    const std::vector<fft_complex> yd = fftw_r2c_double(x);
    std::vector<fft_complex> y(static_cast<std::size_t>(h));
    run_real(n, SPECTRA_REAL_FORWARD, x.data(), n, y.data(), h);
    // Both parts of each value, in a row.
    const long double *r = &ref[0][0];
    const std::size_t parts = 2 * static_cast<std::size_t>(h);
    return {rms(&y[0].re, r, parts), rms(&yd[0].re, r, parts)};
}

errors inverse_errors(int n) {
    int h = n / 2 + 1;
    auto X = random_samples(h, static_cast<std::uint64_t>(n) + 1);
    // FFTW's c2r reads the spectrum as Hermitian: the imaginary parts it ignores set to 0.
    X[0].im = 0.0;
    if (n % 2 == 0) {
        X[static_cast<std::size_t>(h - 1)].im = 0.0;
    }
    const std::vector<long double> ref = fftw_c2r_long_double(X, n);
    const std::vector<double> yd = fftw_c2r_double(X, n);

    std::vector<double> y(static_cast<std::size_t>(n));
    run_real(n, SPECTRA_REAL_INVERSE, X.data(), h, y.data(), n);
    return {rms(y.data(), ref.data(), ref.size()), rms(yd.data(), ref.data(), ref.size())};
}

TEST_F(RealOracle, WithinThreeTimesFftwDouble) {
    int measured = 0;
    for (int n : {64, 1000, 1024, 4095, 48000, 65536, 65537, 1 << 18, 1 << 20}) {
        if (lib.spectra_plan_size(n, SPECTRA_REAL_FORWARD) == 0) {
            // The complex plan it builds on is not there yet (the bits test checks that).
            continue;
        }
        measured++;
        for (bool inv : {false, true}) {
            SCOPED_TRACE(std::string(inv ? "c2r" : "r2c") + ", n = " + std::to_string(n));
            const errors e = inv ? inverse_errors(n) : forward_errors(n);
            std::printf("%s n = %d: spectra %.3e, FFTW %.3e, ratio %.2f\n", inv ? "c2r" : "r2c", n,
                        e.spectra, e.fftw, e.spectra / e.fftw);
            EXPECT_LE(e.spectra, 3.0 * e.fftw) << "spectra " << e.spectra << ", FFTW " << e.fftw;
            EXPECT_LT(e.spectra, 2e-15);
        }
    }
    EXPECT_GE(measured, 4);
}

} // namespace
