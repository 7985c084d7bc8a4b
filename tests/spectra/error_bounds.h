// Worst-case error bounds of libspectra's transforms against the exact transform, in units of
// the double rounding unit u = 2^-53. Both rest on the library's own arithmetic: pi held as the
// nearest double (relative error <= u), plain double operations (error <= u each, no fused
// multiply-adds) and the platform's cosine and sine within one unit in the last place (<= 2u
// absolute for values in [-1, 1]).
#pragma once

#include <cmath>

inline constexpr double unit_roundoff = 0x1p-53;

// Radix-2 transforms, n = 2^t: ||computed - exact||_2 <= radix2_bound(n) * ||exact||_2.
// The classic bound for a radix-2 Cooley-Tukey schedule whose computed twiddles are off by at
// most mu is t * eta / (1 - t * eta) with eta = mu + gamma_4 * (sqrt(2) + mu). Here every angle
// is r * step with step = 2 * pi / n exact apart from pi and one rounding for the product, so
// it is off by at most 2u * pi; with the sine and cosine error each twiddle component is off by
// at most 2u * pi + 2u < 8.3u, so mu < sqrt(2) * 8.3u < 11.8u and eta < 17.5u. 18 * t * u
// covers that and the long-double oracle's own error (about t * 2^-60). It grows like log2 n.
// For ifft the division by a power of two is exact and the bound is the same.
inline double radix2_bound(int n) {
    return 18.0 * std::log2(static_cast<double>(n)) * unit_roundoff;
}

// Direct transforms: every output sample's error is at most direct_bound(n) * sum_j |x_j| for
// dft, and direct_bound(n) * sum_j |x_j| / n for idft. The angle ((2 * pi) * k) * j / n carries
// four roundings (pi, two products, the quotient), so it is off by at most 4u * 2 * pi * n,
// since it is never reduced and reaches nearly 2 * pi * n; with the sine and cosine a twiddle
// component is off by at most 25.2u * n + 2u. Forming a term adds 2u relative, and the running
// sum over n terms adds at most (n - 1)u times sum_j |x_j|. Per component that is below
// (36.6n + 3.9)u * sum_j |x_j|; for the complex modulus times sqrt(2): (51.8n + 5.6)u. The
// division by n in idft adds one more u. The bound grows like n.
inline double direct_bound(int n) {
    return (52.0 * n + 7.0) * unit_roundoff;
}
