// spectra: radix-2 and direct Fourier transforms, plus three integer probes.
//
// Every floating-point operation below is written in the order that fixes the bits of the
// results; the library is built without contraction into fused multiply-adds, so each product,
// sum and quotient is rounded to a double where it stands.
#include "spectra.h"

#include <cmath>
#include <cstring>

// The double nearest pi, 4 * atan(1); a constant, so it holds its value from load on.
static const double fft_pi = 3.141592653589793;

static bool is_power_of_two(int32_t n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Exchanges two doubles as raw bytes, so no floating-point load can quiet a NaN.
static void swap_bytes(double *x, double *y) {
    unsigned char tx[sizeof(double)];
    unsigned char ty[sizeof(double)];
    std::memcpy(tx, x, sizeof tx);
    std::memcpy(ty, y, sizeof ty);
    std::memcpy(x, ty, sizeof ty);
    std::memcpy(y, tx, sizeof tx);
}

// Radix-2 core shared by fft and ifft: leaves the unscaled transform of in, in natural order,
// in in itself. factor is 2.0 for the forward transform and -2.0 for the inverse one.
static void radix2(fft_complex *in, int32_t n, double factor) {
    int32_t bits = 0;
    for (int32_t v = n - 1; v > 0; v >>= 1) {
        ++bits;
    }
    const double step = (factor * fft_pi) / static_cast<double>(n);

    int32_t m = n;
    for (int32_t stage = 0; stage < bits; ++stage) {
        m /= 2;
        for (int32_t block = 0; block < n; block += 2 * m) {
            // Every butterfly of a block shares one twiddle, so it is worked out once here.
            const int32_t r = fft_bitr(block >> (bits - 1 - stage), bits);
            const double theta = static_cast<double>(r) * step;
            const double c = std::cos(theta);
            const double s = std::sin(theta);
            for (int32_t k = block; k < block + m; ++k) {
                fft_complex *a = &in[k];
                fft_complex *b = &in[k + m];
                const double tr = b->re * c + b->im * s;
                const double ti = b->im * c - b->re * s;
                b->re = a->re - tr;
                b->im = a->im - ti;
                a->re = a->re + tr;
                a->im = a->im + ti;
            }
        }
    }

    // The stages leave the result in bit-reversed order; each pair is exchanged once.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t r = fft_bitr(k, bits);
        if (k < r) {
            fft_swap(&in[k], &in[r]);
        }
    }
}

// Direct transform shared by dft and idft: factor is 2.0 or -2.0, and the inverse divides
// each sum by n.
static void direct(const fft_complex *in, fft_complex *out, int32_t n, double factor, bool divide) {
    const double count = static_cast<double>(n);
    for (int32_t k = 0; k < n; ++k) {
        double sum_re = 0.0;
        double sum_im = 0.0;
        for (int32_t j = 0; j < n; ++j) {
            // Neither k * j nor the angle is reduced: the angle is formed in this order.
            const double angle =
                ((factor * fft_pi) * static_cast<double>(k)) * static_cast<double>(j) / count;
            const double c = std::cos(angle);
            const double s = std::sin(angle);
            sum_re = (in[j].re * c + in[j].im * s) + sum_re;
            sum_im = (in[j].im * c - in[j].re * s) + sum_im;
        }
        if (divide) {
            out[k].re = sum_re / count;
            out[k].im = sum_im / count;
        } else {
            out[k].re = sum_re;
            out[k].im = sum_im;
        }
    }
}

extern "C" {

int32_t fft_bitr(int32_t index, int32_t nbits) {
    // From the 64th step on, every bit taken is a copy of the sign bit and all 32 bits that
    // survive are such copies, so a longer loop cannot change the result.
    if (nbits > 64) {
        nbits = 64;
    }
    uint32_t result = 0;
    for (int32_t i = 0; i < nbits; ++i) {
        result = (result << 1) | (static_cast<uint32_t>(index) & 1u);
        index >>= 1; // arithmetic shift: the sign bit is copied in
    }
    return static_cast<int32_t>(result);
}

void fft_swap(fft_complex *a, fft_complex *b) {
    swap_bytes(&a->re, &b->re);
    swap_bytes(&a->im, &b->im);
}

void fft(fft_complex *in, fft_complex *out, int32_t n) {
    // Counts that are not powers of two leave both arrays untouched.
    if (!is_power_of_two(n)) {
        return;
    }
    radix2(in, n, 2.0);
    if (out != in) {
        std::memcpy(out, in, static_cast<size_t>(n) * sizeof(fft_complex));
    }
}

void ifft(fft_complex *in, fft_complex *out, int32_t n) {
    if (!is_power_of_two(n)) {
        return;
    }
    radix2(in, n, -2.0);
    const double count = static_cast<double>(n);
    for (int32_t k = 0; k < n; ++k) {
        out[k].re = in[k].re / count;
        out[k].im = in[k].im / count;
    }
}

void dft(const fft_complex *in, fft_complex *out, int32_t n) {
    direct(in, out, n, 2.0, false);
}

void idft(const fft_complex *in, fft_complex *out, int32_t n) {
    direct(in, out, n, -2.0, true);
}

int32_t test01(int32_t n) {
    // Closed form: the counter climbs to the wrapped bound n + 1 when that bound is positive
    // and the loop never runs otherwise.
    const int32_t bound = static_cast<int32_t>(static_cast<uint32_t>(n) + 1u);
    return bound > 0 ? bound : 0;
}

int32_t test02(int32_t n) {
    // Early exit: once the doubling has pushed the bit out, v stays 0 for the rest of the loop.
    uint32_t v = 1;
    for (int32_t i = 1; i < n && v != 0; ++i) {
        v = v + v;
    }
    return static_cast<int32_t>(v);
}

int32_t test03(int32_t n) {
    // Early exit: the product is 0 from 34! on (2 divides it 32 times) and stays 0.
    uint32_t p = 1;
    for (int32_t i = 1; i < n && p != 0; ++i) {
        p = p * static_cast<uint32_t>(i);
    }
    return static_cast<int32_t>(p);
}

} // extern "C"
