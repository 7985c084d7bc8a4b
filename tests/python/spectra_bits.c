/* The library called from C, for the Python module's tests to hold the module's bits against.
 *
 *   SPECTRA_LIBRARY=path/libspectra.so spectra_bits <requests >answers
 *
 * Each request is a 32-bit transform number (0 fft, 1 ifft, 2 dft, 3 idft), a 32-bit count n
 * and n samples (two doubles each), all in the machine's byte order; each answer is the n
 * samples the transform wrote to out. fft and ifft run out of place, in one array and out
 * another, so the module's in-place call is held against the other form the library allows.
 * The library is loaded by name at run time, as every caller of it is. Exit status 0 after the
 * last request, 1 with a message on standard error otherwise.
 */
#include "spectra.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef void (*radix2_transform)(fft_complex *in, fft_complex *out, int32_t n);
typedef void (*direct_transform)(const fft_complex *in, fft_complex *out, int32_t n);

static int fail(const char *what, const char *detail) {
    fprintf(stderr, "spectra_bits: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

int main(void) {
    /* The library and its four transforms. */
    const char *path = getenv("SPECTRA_LIBRARY");
    if (!path || !*path) {
        return fail("SPECTRA_LIBRARY names no library", NULL);
    }
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return fail("cannot load the library", dlerror());
    }
    static const char *const names[4] = {"fft", "ifft", "dft", "idft"};
    void *symbols[4];
    for (int i = 0; i < 4; i++) {
        symbols[i] = dlsym(library, names[i]);
        if (!symbols[i]) {
            return fail("the library lacks a transform", names[i]);
        }
    }
    /* The functions' addresses read from the object pointers dlsym gives, as POSIX allows. */
    radix2_transform radix2[2];
    direct_transform direct[2];
    *(void **)&radix2[0] = symbols[0];
    *(void **)&radix2[1] = symbols[1];
    *(void **)&direct[0] = symbols[2];
    *(void **)&direct[1] = symbols[3];

    /* One request after the other, until the input ends between two of them. */
    int32_t head[2];
    while (fread(head, sizeof head, 1, stdin) == 1) {
        int32_t which = head[0], n = head[1];
        if (which < 0 || which > 3 || n < 0) {
            return fail("a request names no transform or a negative count", NULL);
        }
        fft_complex *in = malloc(sizeof(fft_complex) * (size_t)(n ? n : 1));
        fft_complex *out = calloc((size_t)(n ? n : 1), sizeof(fft_complex));
        if (!in || !out) {
            return fail("out of memory", NULL);
        }
        if (fread(in, sizeof(fft_complex), (size_t)n, stdin) != (size_t)n) {
            return fail("a request ends before its samples", NULL);
        }
        if (which < 2) {
            radix2[which](in, out, n);
        } else {
            direct[which - 2](in, out, n);
        }
        if (fwrite(out, sizeof(fft_complex), (size_t)n, stdout) != (size_t)n) {
            return fail("cannot write an answer", NULL);
        }
        free(in);
        free(out);
    }
    if (ferror(stdin) || fflush(stdout) != 0) {
        return fail("cannot read the requests or write the answers", NULL);
    }
    return 0;
}
