/* Compiles the public header as C and reports the record layout that C callers see; and a batch
   called from C as a C caller calls it. */
#include "spectra.h"

#include <string.h>

size_t header_sizeof_sample_in_c(void);
size_t header_offsetof_im_in_c(void);
int header_many_with_dist_0_in_c(void (*many)(const fft_complex *, fft_complex *, int32_t, int32_t,
                                              int32_t, int32_t),
                                 void (*single)(fft_complex *, fft_complex *, int32_t));

size_t header_sizeof_sample_in_c(void) {
    return sizeof(fft_complex);
}

size_t header_offsetof_im_in_c(void) {
    return offsetof(fft_complex, im);
}

/* A batch of one line with dist 0, which a lone line never uses: apart, then in place. Returns 1
   when out holds the single call's result and in is as it was, and the call in place leaves
   that result in in, 0 otherwise. */
int header_many_with_dist_0_in_c(void (*many)(const fft_complex *, fft_complex *, int32_t, int32_t,
                                              int32_t, int32_t),
                                 void (*single)(fft_complex *, fft_complex *, int32_t)) {
    enum { n = 8 };
    fft_complex in[n];
    fft_complex kept[n];
    fft_complex work[n];
    fft_complex want[n];
    fft_complex out[n + 1];
    int k;
    for (k = 0; k < n; ++k) {
        in[k].re = 0.25 * k - 1.0;
        in[k].im = 1.0 / (k + 1);
    }
    memcpy(kept, in, sizeof in);
    memcpy(work, in, sizeof in);
    single(work, want, n);
    memset(out, 0x5a, sizeof out);
    many(in, out, n, 1, 1, 0);
    {
        fft_complex guard;
        int apart;
        memset(&guard, 0x5a, sizeof guard);
        apart = memcmp(out, want, sizeof want) == 0 && memcmp(in, kept, sizeof in) == 0 &&
                memcmp(&out[n], &guard, sizeof guard) == 0;
        many(in, in, n, 1, 1, 0);
        return apart && memcmp(in, want, sizeof want) == 0;
    }
}
