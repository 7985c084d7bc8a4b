/*
 * Computes a discrete Fourier transform of length n by one of three routes that ref_plan_line
 * chooses. Powers of two go to ref_fft or ref_ifft; lengths with a prime factor above 61 become a
 * convolution done with three power-of-two transforms; the rest are split recursively by their
 * factors. Both of the last two routes take their angles from tw and their direction from a flag,
 * and leave an inverse unscaled until ref_plan_line divides it by n. Work happens in local
 * vectors, so calls share nothing but the constant ref_pi.
 */
#include "reference_mixed.h"

#include "reference.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const double ref_pi = 4.0 * std::atan(1.0);

// Cosine and sine of a positive angle; the direction's sign is applied later, in turn or
// butterfly.
struct cs {
    double c, s;
};

// tw(j, L): the quadrant of 4j against L, the angle left in it folded to at most an eighth of a
// turn, then turned into its quadrant.
cs tw(std::uint64_t j, std::uint64_t L) {
    // Needs j < L, or the quadrant passes 3 and falls into the last case. With j = 3, L = 8: 4j =
    // 12 gives quadrant 1 and r = 4, so phi is pi/4 and the result (-b, a) is the cosine and sine
    // of 135 degrees.
    std::uint64_t quadrant = (4 * j) / L;
    std::uint64_t r = 4 * j - quadrant * L;
    double a, b;
    if (2 * r <= L) {
        double phi = (ref_pi * static_cast<double>(r)) / (2.0 * static_cast<double>(L));
        a = std::cos(phi);
        b = std::sin(phi);
    } else {
        double phi = (ref_pi * static_cast<double>(L - r)) / (2.0 * static_cast<double>(L));
        a = std::sin(phi);
        b = std::cos(phi);
    }
    if (quadrant == 0) {
        return {a, b};
    }
    if (quadrant == 1) {
        return {-b, a};
    }
    if (quadrant == 2) {
        return {-a, -b};
    }
    return {b, -a};
}

// z turned by w: z (c - i s) forward, z (c + i s) inverse.
fft_complex turn(fft_complex z, cs w, bool inverse) {
    if (!inverse) {
        return {z.re * w.c + z.im * w.s, z.im * w.c - z.re * w.s};
    }
    return {z.re * w.c - z.im * w.s, z.im * w.c + z.re * w.s};
}

// A 2 when n holds an odd power of two, then the odd primes ascending, then the 4s.
std::vector<int> factors(int n) {
    std::vector<int> f;
    int twos = 0;
    // n must be at least 1: zero stays even and would never leave this loop.
    while (n % 2 == 0) {
        twos++;
        n /= 2;
    }
    if (twos % 2 == 1) {
        f.push_back(2);
    }
    // An odd composite p never divides here, its primes being gone already. 360 gives 2, 3, 3, 5,
    // 4.
    for (int p = 3; n > 1; p += 2) {
        while (n % p == 0) {
            f.push_back(p);
            n /= p;
        }
    }
    for (int i = 0; i < twos / 2; i++) {
        f.push_back(4);
    }
    return f;
}

// One prime above 61 is enough: 122 = 2 * 61 stays with levels, 134 = 2 * 67 does not.
bool chirp(int n) {
    for (int p : factors(n)) {
        if (p > 61) {
            return true;
        }
    }
    return false;
}

// The p-point butterfly in place.
void butterfly(std::vector<fft_complex> &y, bool inverse) {
    int p = static_cast<int>(y.size());
    if (p == 2) {
        fft_complex y0 = y[0], y1 = y[1];
        y[0] = {y0.re + y1.re, y0.im + y1.im};
        y[1] = {y0.re - y1.re, y0.im - y1.im};
        return;
    }
    if (p == 4) {
        fft_complex a = {y[0].re + y[2].re, y[0].im + y[2].im};
        fft_complex b = {y[0].re - y[2].re, y[0].im - y[2].im};
        fft_complex c = {y[1].re + y[3].re, y[1].im + y[3].im};
        fft_complex d = {y[1].re - y[3].re, y[1].im - y[3].im};
        y[0] = {a.re + c.re, a.im + c.im};
        y[2] = {a.re - c.re, a.im - c.im};
        if (!inverse) {
            y[1] = {b.re + d.im, b.im - d.re};
            y[3] = {b.re - d.im, b.im + d.re};
        } else {
            y[1] = {b.re - d.im, b.im + d.re};
            y[3] = {b.re + d.im, b.im - d.re};
        }
        return;
    }
    // Odd p: inputs q and p - q share a cosine and have opposite sines, so their sums and
    // differences serve outputs s and p - s together.
    int h = (p - 1) / 2;
    std::vector<fft_complex> a(h + 1), b(h + 1);
    for (int q = 1; q <= h; q++) {
        a[q] = {y[q].re + y[p - q].re, y[q].im + y[p - q].im};
        b[q] = {y[q].re - y[p - q].re, y[q].im - y[p - q].im};
    }
    // y[0] is overwritten before the loop below reads the first input again.
    std::vector<fft_complex> x = y;
    fft_complex sum = x[0];
    for (int q = 1; q <= h; q++) {
        sum = {sum.re + a[q].re, sum.im + a[q].im};
    }
    y[0] = sum;
    for (int s = 1; s <= h; s++) {
        double u_re = x[0].re, u_im = x[0].im, v_re = 0, v_im = 0;
        for (int q = 1; q <= h; q++) {
            cs k = tw(static_cast<std::uint64_t>(q * s % p), static_cast<std::uint64_t>(p));
            u_re = u_re + a[q].re * k.c;
            u_im = u_im + a[q].im * k.c;
            // The first product is assigned, since adding it to +0 would turn a -0 into +0.
            if (q == 1) {
                v_re = b[q].im * k.s;
                v_im = b[q].re * k.s;
            } else {
                v_re = v_re + b[q].im * k.s;
                v_im = v_im + b[q].re * k.s;
            }
        }
        if (!inverse) {
            y[s] = {u_re + v_re, u_im - v_im};
            y[p - s] = {u_re - v_re, u_im + v_im};
        } else {
            y[s] = {u_re - v_re, u_im + v_im};
            y[p - s] = {u_re + v_re, u_im - v_im};
        }
    }
}

// The transform of x by the factors from number i on.
std::vector<fft_complex> levels(const std::vector<fft_complex> &x, const std::vector<int> &f,
                                std::size_t i, bool inverse) {
    int L = static_cast<int>(x.size());
    if (i == f.size()) {
        return x; // one sample
    }
    int p = f[i];
    int m = L / p;
    std::vector<std::vector<fft_complex>> z(p);
    for (int q = 0; q < p; q++) {
        std::vector<fft_complex> part(m);
        for (int j = 0; j < m; j++) {
            part[j] = x[q + p * j];
        }
        z[q] = levels(part, f, i + 1, inverse);
    }
    std::vector<fft_complex> X(L);
    for (int k = 0; k < m; k++) {
        std::vector<fft_complex> y(p);
        for (int q = 0; q < p; q++) {
            y[q] = z[q][k];
            // The factor is 1 when q or k is 0; multiplying by it anyway could change the sign of
            // a zero.
            if (q >= 1 && k >= 1) {
                y[q] = turn(y[q], tw(static_cast<std::uint64_t>(q * k), L), inverse);
            }
        }
        butterfly(y, inverse);
        for (int s = 0; s < p; s++) {
            // For L = 12 and p = 3, m is 4, so k = 1 fills X[1], X[5] and X[9].
            X[k + s * m] = y[s];
        }
    }
    return X;
}

// Takes x by value because ref_fft works in place in its input.
std::vector<fft_complex> radix2(std::vector<fft_complex> x) {
    std::vector<fft_complex> y(x.size());
    ref_fft(x.data(), y.data(), static_cast<int>(x.size()));
    return y;
}

// Rests on 2jk = j^2 + k^2 - (k - j)^2, which turns the sum into a convolution with a chirp
// between two turns by w.
std::vector<fft_complex> chirp_z(const std::vector<fft_complex> &x, bool inverse) {
    int n = static_cast<int>(x.size());
    int M = 1;
    // Room for lags -(n - 1) to n - 1 without overlap: n = 67 needs 133, so M = 256.
    while (M < 2 * n - 1) {
        M *= 2;
    }
    std::vector<cs> w(n);
    for (int j = 0; j < n; j++) {
        std::uint64_t jj = static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(j);
        // The angle is pi j^2 / n, which repeats when j^2 grows by 2n; reducing the integer first
        // keeps it exact.
        w[j] = tw(jj % (2 * static_cast<std::uint64_t>(n)), 2 * static_cast<std::uint64_t>(n));
    }
    std::vector<fft_complex> b(M, fft_complex{0.0, 0.0});
    for (int j = 0; j < n; j++) {
        b[j] = {w[j].c, inverse ? -w[j].s : w[j].s};
        if (j > 0) {
            // The chirp is even in j, so lag -j wraps round to M - j.
            b[M - j] = b[j];
        }
    }
    std::vector<fft_complex> B = radix2(b);
    std::vector<fft_complex> G(M);
    for (int k = 0; k < M; k++) {
        // Conjugated and divided by M here, so that a forward transform can later stand in for the
        // inverse one.
        G[k] = {B[k].re / M, -B[k].im / M};
    }
    std::vector<fft_complex> a(M, fft_complex{0.0, 0.0});
    for (int j = 0; j < n; j++) {
        a[j] = turn(x[j], w[j], inverse);
    }
    std::vector<fft_complex> A = radix2(a);
    std::vector<fft_complex> P(M);
    for (int k = 0; k < M; k++) {
        // conj(A) times G, which is the conjugate of A * B / M; the transform of P is then the
        // conjugate of the convolution, undone where X is formed.
        P[k] = {A[k].re * G[k].re + A[k].im * G[k].im, A[k].re * G[k].im - A[k].im * G[k].re};
    }
    std::vector<fft_complex> Q = radix2(P);
    std::vector<fft_complex> X(n);
    for (int k = 0; k < n; k++) {
        X[k] = turn({Q[k].re, -Q[k].im}, w[k], inverse);
    }
    return X;
}

} // namespace

extern "C" {

int ref_plan_is_chirp(int n) {
    return chirp(n) ? 1 : 0;
}

void ref_plan_line(const fft_complex *in, fft_complex *out, int n, int inverse) {
    // A copy, because the power-of-two transforms overwrite their input and in is const.
    std::vector<fft_complex> x(in, in + n);
    if ((n & (n - 1)) == 0) {
        std::vector<fft_complex> y(x.size());
        if (inverse) {
            ref_ifft(x.data(), y.data(), n);
        } else {
            ref_fft(x.data(), y.data(), n);
        }
        std::memcpy(out, y.data(), sizeof y[0] * y.size());
        return;
    }
    std::vector<fft_complex> X = chirp(n) ? chirp_z(x, inverse) : levels(x, factors(n), 0, inverse);
    for (int k = 0; k < n; k++) {
        // Divides once at the end, not at each level; the chirp's 1 / M belongs to its convolution
        // and does not replace this.
        out[k] = inverse ? fft_complex{X[k].re / n, X[k].im / n} : X[k];
    }
}
}
