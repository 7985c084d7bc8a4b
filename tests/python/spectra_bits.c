/* The library called from C, for the Python module's tests to hold the module's bits against.
 *
 *   SPECTRA_LIBRARY=path/libspectra.so spectra_bits <requests >answers
 *
 * Each request is a 32-bit transform number (0 fft, 1 ifft, 2 dft, 3 idft), a 32-bit count n
 * and n samples (two doubles each), all in the machine's byte order; each answer is the n
 * samples the transform wrote to out. fft and ifft run out of place, in one array and out
 * another, so the module's in-place call is held against the other form the library allows.
 * Numbers 4 and 5 are the real plans (kinds 2 and 3) of n, one line each: 4 takes n doubles
 * and answers n/2 + 1 samples, 5 takes n/2 + 1 samples and answers n doubles.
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
typedef size_t (*plan_size_call)(int32_t n, int32_t kind);
typedef spectra_plan *(*plan_init_call)(void *memory, size_t size, int32_t n, int32_t kind);
typedef size_t (*work_size_call)(const spectra_plan *plan);
typedef void (*execute_call)(const spectra_plan *plan, int32_t count, const void *in,
                             int32_t in_stride, int32_t in_dist, void *out, int32_t out_stride,
                             int32_t out_dist, void *work);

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
    static const char *const names[8] = {"fft",
                                         "ifft",
                                         "dft",
                                         "idft",
                                         "spectra_plan_size",
                                         "spectra_plan_init",
                                         "spectra_work_size",
                                         "spectra_execute"};
    void *symbols[8];
    for (int i = 0; i < 8; i++) {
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
    plan_size_call plan_size;
    plan_init_call plan_init;
    work_size_call work_size;
    execute_call execute;
    *(void **)&plan_size = symbols[4];
    *(void **)&plan_init = symbols[5];
    *(void **)&work_size = symbols[6];
    *(void **)&execute = symbols[7];

    /* One request after the other, until the input ends between two of them. */
    int32_t head[2];
    while (fread(head, sizeof head, 1, stdin) == 1) {
        int32_t which = head[0], n = head[1];
        if (which < 0 || which > 5 || n < 0) {
            return fail("a request names no transform or a negative count", NULL);
        }
        /* Elements in and out: samples, or doubles on the real side of a real plan. */
        size_t half = (size_t)n / 2 + 1;
        size_t in_bytes = which == 4   ? sizeof(double) * (size_t)n
                          : which == 5 ? sizeof(fft_complex) * half
                                       : sizeof(fft_complex) * (size_t)n;
        size_t out_bytes = which == 4   ? sizeof(fft_complex) * half
                           : which == 5 ? sizeof(double) * (size_t)n
                                        : sizeof(fft_complex) * (size_t)n;
        void *in = aligned_alloc(16, in_bytes + 16);
        void *out = aligned_alloc(16, out_bytes + 16);
        if (!in || !out) {
            return fail("out of memory", NULL);
        }
        if (fread(in, 1, in_bytes, stdin) != in_bytes) {
            return fail("a request ends before its samples", NULL);
        }
        if (which < 2) {
            radix2[which](in, out, n);
        } else if (which < 4) {
            direct[which - 2](in, out, n);
        } else {
            int32_t kind = which == 4 ? SPECTRA_REAL_FORWARD : SPECTRA_REAL_INVERSE;
            size_t size = plan_size(n, kind);
            void *memory = size ? aligned_alloc(16, (size + 15) / 16 * 16) : NULL;
            spectra_plan *plan = memory ? plan_init(memory, size, n, kind) : NULL;
            if (!plan) {
                return fail("the library makes no real plan of this length", NULL);
            }
            size_t work_bytes = work_size(plan);
            void *work = work_bytes ? aligned_alloc(16, (work_bytes + 15) / 16 * 16) : NULL;
            int32_t in_dist = which == 4 ? n : (int32_t)half;
            int32_t out_dist = which == 4 ? (int32_t)half : n;
            execute(plan, 1, in, 1, in_dist, out, 1, out_dist, work);
            free(work);
            free(memory);
        }
        if (fwrite(out, 1, out_bytes, stdout) != out_bytes) {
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
