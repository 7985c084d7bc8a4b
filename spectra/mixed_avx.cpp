// The combine step of the mixed radix levels in AVX registers, two values of k to a register:
// (re, im) of sample k in the low half, of k + 1 in the high half, every lane rounding as the
// one-sample code does, so the bits are the same. Compiled for AVX; called only when the processor
// has it.
#include "mixed.h"

#include <immintrin.h>

namespace {

typedef __m256d vec2;

inline vec2 load(const fft_complex *x) {
    return _mm256_loadu_pd(&x->re);
}
inline void store(fft_complex *x, vec2 v) {
    _mm256_storeu_pd(&x->re, v);
}
inline vec2 add(vec2 a, vec2 b) {
    return _mm256_add_pd(a, b);
}
inline vec2 sub(vec2 a, vec2 b) {
    return _mm256_sub_pd(a, b);
}
inline vec2 mul(vec2 a, vec2 b) {
    return _mm256_mul_pd(a, b);
}
inline vec2 swap(vec2 a) {
    return _mm256_permute_pd(a, 5);
}
inline vec2 negate(vec2 a, vec2 f) {
    return _mm256_xor_pd(a, f);
}

} // namespace

template <> inline vec2 splat_of<vec2>(double x) {
    return _mm256_set1_pd(x);
}

#include "mixed_kernels.h"

namespace {

template <uint32_t P>
uint64_t combine(fft_complex *out, uint64_t m, const fft_complex *tw, const twiddle *k_p,
                 bool inverse) {
    const vec2 flip =
        inverse ? _mm256_set_pd(0.0, -0.0, 0.0, -0.0) : _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
    uint64_t k = 0;
    for (; k + 1 < m; k += 2) {
        fft_complex *o = out + k;
        vec2 y[P];
        y[0] = load(o);
#pragma GCC unroll 7
        for (uint32_t q = 1; q < P; ++q) {
            const fft_complex *cc = tw + 2 * (q - 1) * m + k;
            const vec2 z = load(o + q * m);
            y[q] = add(mul(z, load(cc)), mul(swap(z), load(cc + m)));
            if (k == 0) { // k = 0 is not turned: its lanes keep z
                y[q] = _mm256_blend_pd(y[q], z, 3);
            }
        }
        butterfly<P>(y, P, k_p, flip);
#pragma GCC unroll 7
        for (uint32_t s = 0; s < P; ++s) {
            store(o + s * m, y[s]);
        }
    }
    return k;
}

} // namespace

uint64_t mixed_combine_avx(uint32_t p, fft_complex *out, uint64_t m, const fft_complex *tw,
                           const twiddle *k_p, bool inverse) {
    switch (p) {
    case 2:
        return combine<2>(out, m, tw, k_p, inverse);
    case 3:
        return combine<3>(out, m, tw, k_p, inverse);
    case 4:
        return combine<4>(out, m, tw, k_p, inverse);
    case 5:
        return combine<5>(out, m, tw, k_p, inverse);
    case 7:
        return combine<7>(out, m, tw, k_p, inverse);
    default:
        return 0;
    }
}

size_t mixed_divide_avx(const fft_complex *y, fft_complex *out, size_t count, double n) {
    const vec2 scale = _mm256_set1_pd(n);
    size_t k = 0;
    for (; k + 1 < count; k += 2) {
        store(out + k, _mm256_div_pd(load(y + k), scale));
    }
    return k;
}
