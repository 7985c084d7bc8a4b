// The butterflies of the mixed radix levels (docs/spectra.md), written once for every register
// type V: one sample (an SSE2 register, or two doubles) or two samples (an AVX register). Each lane
// rounds as the scalar formula does. The file that includes this defines before it, for its V:
// add, sub, mul, swap (re and im of each sample exchanged), negate(V, F) (the sign bits of F's
// lanes flipped) and splat_of<V>(x) (x in every lane). flip is the lane of the odd butterflies'
// and radix 4's sums that changes sign: im forward, re inverse.
#ifndef SPECTRA_MIXED_KERNELS_H
#define SPECTRA_MIXED_KERNELS_H

#include "mixed.h"

namespace {

// The butterflies: y[0 .. p-1] in, the p-point transform out, in place.
template <typename V> inline void radix2(V *y) {
    const V a = y[0];
    y[0] = add(a, y[1]);
    y[1] = sub(a, y[1]);
}

template <typename V, typename F> inline void radix4(V *y, F flip) {
    const V a = add(y[0], y[2]);
    const V b = sub(y[0], y[2]);
    const V c = add(y[1], y[3]);
    const V e = negate(swap(sub(y[1], y[3])), flip); // -i (y1 - y3) forward, +i inverse
    y[0] = add(a, c);
    y[2] = sub(a, c);
    y[1] = add(b, e);
    y[3] = sub(b, e);
}

// GCC cannot see that a runtime p reads only the p samples that were set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Odd p, P = p where p is known when compiled (3, 5, 7), else 0: pairs a_q = y_q + y_(p-q),
// b_q = y_q - y_(p-q), then each pair of outputs s and p - s from sums taken in the order of q.
template <uint32_t P, typename V, typename F>
inline void odd(V *y, uint32_t p_run, const twiddle *k, F flip) {
    const uint32_t p = P ? P : p_run;
    const uint32_t h = (p - 1) / 2;
    V a[P ? (P - 1) / 2 : (mixed_largest_butterfly - 1) / 2];
    V b[P ? (P - 1) / 2 : (mixed_largest_butterfly - 1) / 2];
    for (uint32_t q = 1; q <= h; ++q) {
        a[q - 1] = add(y[q], y[p - q]);
        b[q - 1] = swap(sub(y[q], y[p - q]));
    }
    const V y0 = y[0];
    V sum = y0;
    for (uint32_t q = 1; q <= h; ++q) {
        sum = add(sum, a[q - 1]);
    }
    y[0] = sum;
    for (uint32_t s = 1; s <= h; ++s) {
        V u = y0;
        uint32_t j = s;
        V v = mul(b[0], splat_of<V>(k[j].s));
        u = add(u, mul(a[0], splat_of<V>(k[j].c)));
        for (uint32_t q = 2; q <= h; ++q) {
            j += s;
            if (j >= p) {
                j -= p;
            }
            u = add(u, mul(a[q - 1], splat_of<V>(k[j].c)));
            v = add(v, mul(b[q - 1], splat_of<V>(k[j].s)));
        }
        v = negate(v, flip);
        y[s] = add(u, v);
        y[p - s] = sub(u, v);
    }
}

// The butterfly of P (0: any odd p) on y in place.
template <uint32_t P, typename V, typename F>
inline void butterfly(V *y, uint32_t p, const twiddle *k, F flip) {
    if (P == 2) {
        radix2(y);
    } else if (P == 4) {
        radix4(y, flip);
    } else {
        odd<P>(y, p, k, flip);
    }
}

#pragma GCC diagnostic pop

} // namespace

#endif
