// The radix-2 transforms as a whole: bit count and angle step, the butterfly stages by the
// kernels that suit the processor at hand, then the reordering and delivery.
#include "bits.h"

// The kernels that suit the processor: AVX where it has it, else the portable ones.
static void run_stages(fft_complex *x, int32_t n, int32_t bits, double step, const twiddle *table) {
#if defined(SPECTRA_AVX)
    if (n >= 16 && use_avx()) {
        radix2_stages_avx(x, n, bits, step, table);
        return;
    }
#endif
    radix2_stages_portable(x, n, bits, step, table);
}

void radix2_transform(fft_complex *in, fft_complex *out, int32_t n, double factor, bool scale,
                      const twiddle *table) {
    const int32_t bits = radix2_bits(n);
    if (n >= 2) {
        run_stages(in, n, bits, radix2_step(factor, n), table);
    }
    radix2_reorder(in, out, n, bits, scale);
}
