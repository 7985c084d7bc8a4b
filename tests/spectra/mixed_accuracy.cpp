// The accuracy of the complex plans of other lengths against FFTW's long-double transform: relative
// rms error below 2e-15 and within 3 times that of FFTW's double-precision plan on the same input,
// forward and inverse, for mixed radix lengths and chirp-z ones. Native builds only (FFTW).
#include "fftw_oracle.h"
#include "spectra_env.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// ||y - ref||_2 / ||ref||_2, summed in long double.
double rms(const Samples &y, const wide &ref) {
    long double e = 0.0L, r = 0.0L;
    for (std::size_t k = 0; k < y.size(); k++) {
        long double dre = y[k].re - ref[k][0], dim = y[k].im - ref[k][1];
        e += dre * dre + dim * dim;
        r += ref[k][0] * ref[k][0] + ref[k][1] * ref[k][1];
    }
    return static_cast<double>(std::sqrt(e / r));
}

Samples planned(const Samples &x, int kind) {
    const int n = static_cast<int>(x.size());
    const std::size_t size = lib.spectra_plan_size(n, kind);
    aligned memory = aligned_bytes(size);
    const spectra_plan *plan = lib.spectra_plan_init(memory.data(), size, n, kind);
    aligned work = aligned_bytes(lib.spectra_work_size(plan));
    Samples y(x.size());
    lib.spectra_execute(plan, 1, x.data(), 1, n, y.data(), 1, n, work.data());
    return y;
}

TEST(MixedAccuracy, WithinThreeTimesFftwDoubleAndBelow2e15) {
    // Mixed radix (smooth, prime powers, 61) and chirp-z (primes, twice a prime) lengths.
    for (int n : {12, 61, 100, 1000, 2187, 4095, 48000, 127, 1009, 2 * 1009, 10007}) {
        const Samples x = random_samples(n, 500u + static_cast<unsigned>(n));
        for (int kind : {SPECTRA_FORWARD, SPECTRA_INVERSE}) {
            const int sign = kind == SPECTRA_FORWARD ? FFTW_FORWARD : FFTW_BACKWARD;
            const wide ref = fftw_long_double(x, sign);
            const double ours = rms(planned(x, kind), ref);
            const double theirs = rms(fftw_double(x, sign), ref);
            EXPECT_LT(ours, 2e-15) << "n=" << n << " kind " << kind;
            EXPECT_LE(ours, 3.0 * theirs) << "n=" << n << " kind " << kind << ": FFTW " << theirs;
        }
    }
}

} // namespace
