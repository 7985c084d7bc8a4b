/* Compiles the public header as C and reports the record layout that C callers see. */
#include "spectra.h"

size_t header_sizeof_sample_in_c(void);
size_t header_offsetof_im_in_c(void);

size_t header_sizeof_sample_in_c(void) {
    return sizeof(fft_complex);
}

size_t header_offsetof_im_in_c(void) {
    return offsetof(fft_complex, im);
}
