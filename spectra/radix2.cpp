// The radix-2 transforms as a whole: bit count and angle step, the butterfly stages by the
// kernels that suit the processor at hand, then the reordering and delivery.
#include "internal.h"

// The kernels that suit the processor: AVX where it has it, else the portable ones.
static void run_stages(fft_complex *x, int32_t n, int32_t bits, double step) {
#if defined(SPECTRA_AVX)
    if (n >= 16 && use_avx()) {
        radix2_stages_avx(x, n, bits, step);
        return;
    }
#endif
    radix2_stages_portable(x, n, bits, step);
}

void radix2_transform(fft_complex *in, fft_complex *out, int32_t n, double factor, bool scale) {
    int32_t bits = 0;
    for (int32_t v = n - 1; v > 0; v >>= 1) {
        ++bits;
    }
    // The angle step: factor times pi first, then divided by n.
    const double step = (factor * fft_pi) / static_cast<double>(n);
    if (n >= 2) {
        run_stages(in, n, bits, step);
    }
    radix2_reorder(in, out, n, bits, scale);
}
