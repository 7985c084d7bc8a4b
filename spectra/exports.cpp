// The library's exports with C linkage: the index and swap routines, the four transforms and
// their batches, which hand over to the pieces in radix2.cpp, direct.cpp and batch.cpp. The probes
// are in probes.cpp, the plans in plan.cpp.
#include "bits.h"

#include <cstring>

// Exchanges two doubles as raw bytes, so no floating-point load can quiet a NaN.
static void swap_bytes(double *x, double *y) {
    unsigned char tx[sizeof(double)];
    unsigned char ty[sizeof(double)];
    std::memcpy(tx, x, sizeof tx);
    std::memcpy(ty, y, sizeof ty);
    std::memcpy(x, ty, sizeof ty);
    std::memcpy(y, tx, sizeof tx);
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

// fft and ifft leave their unscaled result in `in` too, which a batch never does: they take the
// single call's route. Counts that are not powers of two leave both arrays untouched.
void fft(fft_complex *in, fft_complex *out, int32_t n) {
    if (!is_power_of_two(n)) {
        return;
    }
    radix2_transform(in, out, n, 2.0, false, nullptr);
}

void ifft(fft_complex *in, fft_complex *out, int32_t n) {
    if (!is_power_of_two(n)) {
        return;
    }
    radix2_transform(in, out, n, -2.0, true, nullptr);
}

// A batch of one line: the direct sums read in only, as the batches do.
void dft(const fft_complex *in, fft_complex *out, int32_t n) {
    if (n > 0) {
        direct_many(in, out, n, 1, 1, 0, 2.0, false);
    }
}

void idft(const fft_complex *in, fft_complex *out, int32_t n) {
    if (n > 0) {
        direct_many(in, out, n, 1, 1, 0, -2.0, true);
    }
}

// The batches: shapes outside the contract read and write nothing.
static bool batch_shape(int32_t n, int32_t count, int32_t stride, int32_t dist) {
    return n > 0 && count > 0 && stride >= 1 && dist >= 0;
}

void fft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
              int32_t dist) {
    if (!is_power_of_two(n) || !batch_shape(n, count, stride, dist)) {
        return;
    }
    const lines_layout lay{static_cast<size_t>(stride), static_cast<size_t>(dist)};
    radix2_many(in, lay, out, lay, n, count, 2.0, false, nullptr);
}

void ifft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
               int32_t dist) {
    if (!is_power_of_two(n) || !batch_shape(n, count, stride, dist)) {
        return;
    }
    const lines_layout lay{static_cast<size_t>(stride), static_cast<size_t>(dist)};
    radix2_many(in, lay, out, lay, n, count, -2.0, true, nullptr);
}

void dft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
              int32_t dist) {
    if (!batch_shape(n, count, stride, dist)) {
        return;
    }
    direct_many(in, out, n, count, static_cast<size_t>(stride), static_cast<size_t>(dist), 2.0,
                false);
}

void idft_many(const fft_complex *in, fft_complex *out, int32_t n, int32_t count, int32_t stride,
               int32_t dist) {
    if (!batch_shape(n, count, stride, dist)) {
        return;
    }
    direct_many(in, out, n, count, static_cast<size_t>(stride), static_cast<size_t>(dist), -2.0,
                true);
}

} // extern "C"
