// The direct sums for processors that have AVX (the choice is made at run time; everything here
// is compiled for AVX). The same angles, cosines, sines, products and sums as the portable
// direct.cpp, each rounded the same way and added in the same order; what differs is how the
// work is laid out around the calls of the platform's cosine and sine, which take nearly all the
// time.
//
// A call of the cosine and sine keeps only a short stretch of the surrounding work in flight
// beside it, so the work between two calls is kept short and never waits for the call just made:
// the twiddles of a round of eight calls are added into the sums during the next round, four
// terms after every fourth call, and the angles of the next round are formed four at a time
// during this one, in the gaps between.
#include "internal.h"

#include <immintrin.h>

namespace {

constexpr int32_t round_size = 8;

// The running sums of a row are held as (S_im, S_re). A term is formed from a = swap(x) * (c, c)
// = (im*c, re*c) and b = x * (s, s) = (re*s, im*s) by one subtract-and-add, lane by lane
// im*c - re*s and re*c + im*s: the very products, in the very order, of accumulate (bits.h).
inline __m128d add_two_terms(const fft_complex *x, const twiddle *w, __m128d sums) {
    const __m256d xs = _mm256_loadu_pd(&x->re);
    const __m256d ws = _mm256_load_pd(&w->c);
    const __m256d a = _mm256_mul_pd(_mm256_permute_pd(xs, 5), _mm256_movedup_pd(ws));
    const __m256d b = _mm256_mul_pd(xs, _mm256_permute_pd(ws, 15));
    const __m256d terms = _mm256_addsub_pd(a, b);
    sums = _mm_add_pd(_mm256_castpd256_pd128(terms), sums);
    return _mm_add_pd(_mm256_extractf128_pd(terms, 1), sums);
}

inline __m128d add_one_term(const fft_complex *x, const twiddle *w, __m128d sums) {
    const __m128d xs = _mm_loadu_pd(&x->re);
    const __m128d a = _mm_mul_pd(_mm_permute_pd(xs, 1), _mm_loaddup_pd(&w->c));
    const __m128d b = _mm_mul_pd(xs, _mm_loaddup_pd(&w->s));
    return _mm_add_pd(_mm_addsub_pd(a, b), sums);
}

// The sums (S_im, S_re) of one row. turn is (factor * pi) * k; by_reciprocal says that the
// divisor is the exact 1/n of a power of two n (multiplying by it gives the quotient by n),
// otherwise it is n itself.
template <bool by_reciprocal>
__m128d row_sums(const fft_complex *in, int32_t n, double turn, double divisor) {
    alignas(32) double angles[2][round_size];
    alignas(32) twiddle w[2][round_size];
    const __m256d turns = _mm256_set1_pd(turn);
    const __m256d divisors = _mm256_set1_pd(divisor);
    // j as doubles, four lanes counted in steps of four: exact for every count up to 2^31.
    __m256d index = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    // Lane by lane the angle of direct_angle (bits.h): (turn * j) times 1/n, or divided by n.
    auto four_angles = [&](double *to) {
        const __m256d product = _mm256_mul_pd(turns, index);
        _mm256_store_pd(to, by_reciprocal ? _mm256_mul_pd(product, divisors)
                                          : _mm256_div_pd(product, divisors));
        index = _mm256_add_pd(index, _mm256_set1_pd(4.0));
    };
    __m128d sums = _mm_setzero_pd();
    // The angles and twiddles of this round; the angles of the next and the twiddles of the last.
    double *now_angles = angles[0];
    double *next_angles = angles[1];
    twiddle *now = w[0];
    twiddle *last = w[1];
    // One round: eight calls, and between them the terms of the last round (from the inputs at
    // last_in, none in the first round) and the angles of the next.
    auto one_round = [&](const fft_complex *last_in) __attribute__((always_inline)) {
#pragma GCC unroll 8
        for (int32_t t = 0; t < round_size; ++t) {
            // The twiddle's address formed right at the call from the round's base: left to
            // itself the compiler works out all sixteen addresses beforehand and keeps them in
            // memory, two more loads beside every call.
            twiddle *to = now + t;
            asm("" : "+r"(to));
            cos_sin(now_angles[t], &to->c, &to->s);
            if (last_in != nullptr && t % 4 == 3) {
                sums = add_two_terms(last_in + t - 3, last + t - 3, sums);
                sums = add_two_terms(last_in + t - 1, last + t - 1, sums);
            }
            if (t % 4 == 1) {
                four_angles(next_angles + t - 1);
            }
        }
        double *const a = now_angles;
        now_angles = next_angles;
        next_angles = a;
        twiddle *const b = now;
        now = last;
        last = b;
    };
    four_angles(now_angles);
    four_angles(now_angles + 4);
    const int32_t whole = n - n % round_size;
    if (whole > 0) {
        one_round(nullptr);
    }
    for (int32_t j = round_size; j < whole; j += round_size) {
        one_round(in + j - round_size);
    }
    // The rest of the row, fewer than a round; its angles are ready.
    const int32_t rest = n - whole;
    for (int32_t t = 0; t < rest; ++t) {
        cos_sin(now_angles[t], &now[t].c, &now[t].s);
    }
    if (whole > 0) {
        for (int32_t t = 0; t < round_size; t += 2) {
            sums = add_two_terms(in + whole - round_size + t, last + t, sums);
        }
    }
    int32_t t = 0;
    for (; t + 2 <= rest; t += 2) {
        sums = add_two_terms(in + whole + t, now + t, sums);
    }
    if (t < rest) {
        sums = add_one_term(in + whole + t, now + t, sums);
    }
    return sums;
}

} // namespace

void direct_row_avx(const fft_complex *in, int32_t n, double turn, bool pow2, double count,
                    double inv, double &sum_re, double &sum_im) {
    const __m128d sums =
        pow2 ? row_sums<true>(in, n, turn, inv) : row_sums<false>(in, n, turn, count);
    _mm_storeh_pd(&sum_re, sums);
    _mm_storel_pd(&sum_im, sums);
}
