#include "reference.h"

#include <cmath>
#include <cstring>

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
}
