/* Uses the installed libspectra the way a program built against the package would:
   the installed header, the linker, no loader of its own. Prints the file that the
   dynamic linker took the library from, so that the test can see it was the staged one.
   Also compiled as C++ (consumer.cpp) to show the header gives C linkage there. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif
#include <dlfcn.h>
#include <spectra.h>
#include <stdio.h>
#include <string.h>

static int failures;

static void expect_int(const char *what, int got, int want) {
    if (got != want) {
        printf("%s: got %d, want %d\n", what, got, want);
        failures++;
    }
}

/* Exact comparison: these results have no rounding in them. */
static void expect_sample(const char *what, fft_complex got, double re, double im) {
    if (got.re != re || got.im != im) {
        printf("%s: got (%.17g, %.17g), want (%.17g, %.17g)\n", what, got.re, got.im, re, im);
        failures++;
    }
}

int main(void) {
    expect_int("sizeof(fft_complex)", (int)sizeof(fft_complex), 16);
    expect_int("fft_bitr(1, 3)", fft_bitr(1, 3), 4);
    expect_int("test01(0)", test01(0), 1);
    expect_int("test02(31)", test02(31), 1073741824);
    expect_int("test03(5)", test03(5), 24);

    fft_complex in[2] = {{3, 1}, {5, -2}};
    fft_complex out[2];
    fft(in, out, 2);
    expect_sample("fft[0]", out[0], 8, -1);
    expect_sample("fft[1]", out[1], -2, 3);

    fft_complex back[2];
    idft(out, back, 2);
    expect_sample("idft[0]", back[0], 3, 1);
    expect_sample("idft[1]", back[1], 5, -2);

    fft_complex impulse[3] = {{1, 0}, {0, 0}, {0, 0}};
    fft_complex flat[3];
    dft(impulse, flat, 3);
    for (int k = 0; k < 3; k++)
        expect_sample("dft of an impulse", flat[k], 1, 0);

    fft_complex a = {1, 2}, b = {-0.0, 4};
    fft_swap(&a, &b);
    expect_sample("fft_swap a", a, -0.0, 4);
    expect_sample("fft_swap b", b, 1, 2);

    ifft(out, back, 2);
    expect_sample("ifft[0]", back[0], 3, 1);

    /* A plan of two samples in memory of the program's own, 16-byte aligned. */
    static unsigned char raw[256 + 16];
    unsigned char *memory = raw + ((16 - ((uintptr_t)raw & 15)) & 15);
    size_t size = spectra_plan_size(2, SPECTRA_FORWARD);
    spectra_plan *plan =
        size > 0 && size <= 256 ? spectra_plan_init(memory, size, 2, SPECTRA_FORWARD) : NULL;
    if (plan == NULL) {
        printf("spectra_plan_init made no plan of 2 samples (size %zu)\n", size);
        failures++;
    } else {
        expect_int("spectra_work_size", (int)spectra_work_size(plan), 0);
        fft_complex samples[2] = {{3, 1}, {5, -2}};
        spectra_execute(plan, 1, samples, 1, 2, out, 1, 2, NULL);
        expect_sample("spectra_execute[0]", out[0], 8, -1);
        expect_sample("spectra_execute[1]", out[1], -2, 3);
    }

    /* ISO C has no cast from a function pointer to void *; copy the address instead. */
    void (*entry)(fft_complex *, fft_complex *, int32_t) = fft;
    void *address;
    memcpy(&address, &entry, sizeof address);
    Dl_info info;
    memset(&info, 0, sizeof info);
    if (!dladdr(address, &info) || !info.dli_fname) {
        printf("dladdr found no library for fft\n");
        failures++;
    } else {
        printf("%s\n", info.dli_fname);
    }
    return failures ? 1 : 0;
}
