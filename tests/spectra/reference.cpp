#include "reference.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Written out so that no library constant is shared with the code under test.
const double ref_pi = 4.0 * std::atan(1.0);

void ref_swap(fft_complex *a, fft_complex *b) {
    double t;
    std::memcpy(&t, &a->re, sizeof t);
    std::memcpy(&a->re, &b->re, sizeof t);
    std::memcpy(&b->re, &t, sizeof t);
    std::memcpy(&t, &a->im, sizeof t);
    std::memcpy(&a->im, &b->im, sizeof t);
    std::memcpy(&b->im, &t, sizeof t);
}

bool is_pow2(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Every butterfly of a block shares one angle. With per_butterfly the cosine and sine are
// evaluated afresh for each butterfly, as the steps read (the benchmarks' straightforward form);
// else once per block: the same calls on the same argument, so the same bits, in a fraction of
// the time, which the tests need under emulators.
void radix2(fft_complex *in, fft_complex *out, int n, double sign, bool per_butterfly) {
    if (!is_pow2(n)) {
        return;
    }
    int B = 0;
    for (int v = n - 1; v > 0; v >>= 1) {
        B++;
    }
    double step = (sign * 2.0 * ref_pi) / n;
    int m = n;
    for (int j = 0; j < B; j++) {
        m /= 2;
        int k = 0;
        while (k < n) {
            double c = 0.0;
            double s = 0.0;
            for (int i = 0; i < m; i++, k++) {
                if (per_butterfly || i == 0) {
                    int r = ref_bitr(k >> (B - 1 - j), B);
                    double theta = r * step;
                    c = std::cos(theta);
                    s = std::sin(theta);
                }
                int p = k + m;
                double tr = in[p].re * c + in[p].im * s;
                double ti = in[p].im * c - in[p].re * s;
                in[p].re = in[k].re - tr;
                in[p].im = in[k].im - ti;
                in[k].re = in[k].re + tr;
                in[k].im = in[k].im + ti;
            }
            k += m;
        }
    }
    for (int k = 0; k < n; k++) {
        int r = ref_bitr(k, B);
        if (k < r) {
            ref_swap(&in[k], &in[r]);
        }
    }
    for (int k = 0; k < n; k++) {
        if (sign > 0) {
            std::memcpy(&out[k], &in[k], sizeof out[k]);
        } else {
            out[k].re = in[k].re / n;
            out[k].im = in[k].im / n;
        }
    }
}

// count lines of n samples, end to end: each angle's cosine and sine is evaluated once for all of
// them, and every line's sums are formed as for that line alone, so each has the bits of its own
// transform.
void direct(const fft_complex *in, fft_complex *out, int n, int count, double sign) {
    for (int k = 0; k < n; k++) {
        for (int line = 0; line < count; line++) {
            out[line * n + k] = {0.0, 0.0};
        }
        for (int j = 0; j < n; j++) {
            double angle = (((sign * 2.0 * ref_pi) * k) * j) / n;
            double c = std::cos(angle);
            double s = std::sin(angle);
            for (int line = 0; line < count; line++) {
                const fft_complex &x = in[line * n + j];
                fft_complex &sum = out[line * n + k];
                sum.re = (x.re * c + x.im * s) + sum.re;
                sum.im = (x.im * c - x.re * s) + sum.im;
            }
        }
        if (sign < 0) {
            for (int line = 0; line < count; line++) {
                out[line * n + k].re /= n;
                out[line * n + k].im /= n;
            }
        }
    }
}

} // namespace

extern "C" {

int ref_bitr(int index, int nbits) {
    // Unsigned, so that bits moved past bit 31 drop off without signed overflow.
    unsigned r = 0;
    for (int i = 0; i < nbits; i++) {
        r = (r << 1) | (static_cast<unsigned>(index) & 1u);
        index >>= 1;
    }
    return static_cast<int>(r);
}

void ref_fft(fft_complex *in, fft_complex *out, int n) {
    radix2(in, out, n, 1.0, false);
}

void ref_ifft(fft_complex *in, fft_complex *out, int n) {
    radix2(in, out, n, -1.0, false);
}

void ref_fft_per_butterfly(fft_complex *in, fft_complex *out, int n) {
    radix2(in, out, n, 1.0, true);
}

void ref_ifft_per_butterfly(fft_complex *in, fft_complex *out, int n) {
    radix2(in, out, n, -1.0, true);
}

void ref_dft(const fft_complex *in, fft_complex *out, int n) {
    direct(in, out, n, 1, 1.0);
}

void ref_idft(const fft_complex *in, fft_complex *out, int n) {
    direct(in, out, n, 1, -1.0);
}

void ref_dft_lines(const fft_complex *in, fft_complex *out, int n, int count) {
    direct(in, out, n, count, 1.0);
}

void ref_idft_lines(const fft_complex *in, fft_complex *out, int n, int count) {
    direct(in, out, n, count, -1.0);
}

void ref_real_forward(const double *x, fft_complex *X, int n, ref_complex_fn *complex,
                      void *context) {
    if (n % 2 == 1) {
        // The complex transform of n on (x[j], +0), values 0 .. (n - 1) / 2, X[0].im = +0.
        std::vector<fft_complex> z(static_cast<std::size_t>(n)), y(z.size());
        for (int j = 0; j < n; j++) {
            z[j].re = x[j];
            z[j].im = 0.0;
        }
        complex(z.data(), y.data(), n, 0, context);
        for (int k = 0; k <= n / 2; k++) {
            X[k] = y[k];
        }
        X[0].im = 0.0;
        return;
    }
    // z[j] = (x[2j], x[2j+1]), Z its forward transform of m = n / 2.
    int m = n / 2;
    std::vector<fft_complex> z(static_cast<std::size_t>(m)), Z(z.size());
    for (int j = 0; j < m; j++) {
        std::memcpy(&z[j].re, &x[2 * j], sizeof(double));
        std::memcpy(&z[j].im, &x[2 * j + 1], sizeof(double));
    }
    complex(z.data(), Z.data(), m, 0, context);
    double step = (2.0 * ref_pi) / n;
    for (int k = 1; k <= m / 2; k++) {
        double theta = k * step;
        double c = std::cos(theta);
        double s = std::sin(theta);
        double Er = Z[k].re + Z[m - k].re;
        double Ei = Z[k].im - Z[m - k].im;
        double Or = Z[k].re - Z[m - k].re;
        double Oi = Z[k].im + Z[m - k].im;
        double tr = Or * c + Oi * s;
        double ti = Oi * c - Or * s;
        X[k].re = 0.5 * (Er + ti);
        X[k].im = 0.5 * (Ei - tr);
        if (k != m - k) {
            X[m - k].re = 0.5 * (Er - ti);
            X[m - k].im = 0.5 * (-Ei - tr);
        }
    }
    X[0].re = Z[0].re + Z[0].im;
    X[0].im = 0.0;
    X[m].re = Z[0].re - Z[0].im;
    X[m].im = 0.0;
}

void ref_real_inverse(const fft_complex *X, double *x, int n, ref_complex_fn *complex,
                      void *context) {
    if (n % 2 == 1) {
        // The Hermitian extension: Y[0] = (X[0].re, +0), Y[k] = X[k], Y[n - k] = conj X[k];
        // its inverse transform of n, real parts.
        std::vector<fft_complex> Y(static_cast<std::size_t>(n)), y(Y.size());
        Y[0].re = X[0].re;
        Y[0].im = 0.0;
        for (int k = 1; k <= n / 2; k++) {
            Y[k] = X[k];
            Y[n - k].re = X[k].re;
            Y[n - k].im = -X[k].im;
        }
        complex(Y.data(), y.data(), n, 1, context);
        for (int j = 0; j < n; j++) {
            x[j] = y[j].re;
        }
        return;
    }
    int m = n / 2;
    std::vector<fft_complex> Z(static_cast<std::size_t>(m)), z(Z.size());
    Z[0].re = 0.5 * (X[0].re + X[m].re);
    Z[0].im = 0.5 * (X[0].re - X[m].re);
    double step = (2.0 * ref_pi) / n;
    for (int k = 1; k <= m / 2; k++) {
        double theta = k * step;
        double c = std::cos(theta);
        double s = std::sin(theta);
        double Er = X[k].re + X[m - k].re;
        double Ei = X[k].im - X[m - k].im;
        double Or = X[k].re - X[m - k].re;
        double Oi = X[k].im + X[m - k].im;
        double tr = Or * c - Oi * s;
        double ti = Oi * c + Or * s;
        Z[k].re = 0.5 * (Er - ti);
        Z[k].im = 0.5 * (Ei + tr);
        if (k != m - k) {
            Z[m - k].re = 0.5 * (Er + ti);
            Z[m - k].im = 0.5 * (tr - Ei);
        }
    }
    complex(Z.data(), z.data(), m, 1, context);
    for (int j = 0; j < m; j++) {
        std::memcpy(&x[2 * j], &z[j].re, sizeof(double));
        std::memcpy(&x[2 * j + 1], &z[j].im, sizeof(double));
    }
}
}
