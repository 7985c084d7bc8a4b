/* Built from the unpacked Windows zip alone (its spectra.h and one of its import libraries)
   and run under Wine beside the zip's spectra.dll: every one of the nine exports is called
   through the import table and checked against known values. Prints "ok" or what failed. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "spectra.h"

static int failures;

static void expect_int(const char *what, int32_t arg, int32_t got, int32_t want) {
    if (got != want) {
        printf("%s(%ld): got %ld, want %ld\n", what, (long)arg, (long)got, (long)want);
        failures++;
    }
}

/* Transform results carry rounding in their last bits; the known values hold to 1e-12. */
static void expect_samples(const char *what, const fft_complex *got, const double (*want)[2],
                           int n) {
    for (int k = 0; k < n; k++) {
        if (fabs(got[k].re - want[k][0]) > 1e-12 || fabs(got[k].im - want[k][1]) > 1e-12) {
            printf("%s[%d]: got (%.17g, %.17g), want (%g, %g)\n", what, k, got[k].re, got[k].im,
                   want[k][0], want[k][1]);
            failures++;
        }
    }
}

int main(void) {
    /* The n = 4 ramp 0, 1, 2, 3 and its spectrum. */
    static const double ramp[4][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    static const double spectrum[4][2] = {{6, 0}, {-2, 2}, {-2, 0}, {-2, -2}};
    fft_complex in[4], out[4], back[4];

    for (int k = 0; k < 4; k++) {
        in[k].re = ramp[k][0];
        in[k].im = ramp[k][1];
    }
    dft(in, out, 4);
    expect_samples("dft", out, spectrum, 4);
    idft(out, back, 4);
    expect_samples("idft", back, ramp, 4);
    fft(in, out, 4);
    expect_samples("fft", out, spectrum, 4);
    ifft(out, back, 4);
    expect_samples("ifft", back, ramp, 4);

    fft_complex a = {1, 2}, b = {3, 4};
    fft_swap(&a, &b);
    if (a.re != 3 || a.im != 4 || b.re != 1 || b.im != 2) {
        printf("fft_swap did not exchange the samples\n");
        failures++;
    }

    /* The probes, with their wrap-around cases. */
    static const struct {
        int32_t (*fn)(int32_t);
        const char *name;
        int32_t arg, want;
    } probes[] = {
        {test01, "test01", 0, 1},           {test01, "test01", -1, 0},
        {test01, "test01", -5, 0},          {test01, "test01", 41, 42},
        {test02, "test02", 1, 1},           {test02, "test02", 2, 2},
        {test02, "test02", 31, 1073741824}, {test02, "test02", 32, INT32_MIN},
        {test02, "test02", 33, 0},          {test03, "test03", 5, 24},
        {test03, "test03", 13, 479001600},  {test03, "test03", 33, INT32_MIN},
        {test03, "test03", 35, 0},
    };
    for (size_t i = 0; i < sizeof probes / sizeof probes[0]; i++)
        expect_int(probes[i].name, probes[i].arg, probes[i].fn(probes[i].arg), probes[i].want);

    static const int32_t bitr[][3] = {{1, 3, 4}, {3, 3, 6}, {6, 3, 3}, {1, 1, 1}, {5, 0, 0}};
    for (size_t i = 0; i < sizeof bitr / sizeof bitr[0]; i++)
        expect_int("fft_bitr", bitr[i][0], fft_bitr(bitr[i][0], bitr[i][1]), bitr[i][2]);

    if (failures == 0)
        printf("ok\n");
    return failures ? 1 : 0;
}
