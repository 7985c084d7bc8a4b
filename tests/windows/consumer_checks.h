/* The checks of a program built from the unpacked Windows zip alone: every one of the 17
   exports is called through the import table and checked against known values. Needs nothing
   beyond spectra.h (no C runtime header), so that a program built with no C runtime at all can
   hold them too. The including file defines say(), which writes a text as it is. */
#ifndef CONSUMER_CHECKS_H
#define CONSUMER_CHECKS_H

#include "spectra.h"

static void say(const char *text);

static int failures;

/* A message line in a fixed buffer: texts, decimal integers and the bits of doubles. */
static char line[160];
static int line_len;

static void put_text(const char *text) {
    while (*text && line_len < (int)sizeof line - 2)
        line[line_len++] = *text++;
}

static void put_int(int32_t value) {
    char digits[12];
    int k = 0;
    /* Digits of the magnitude, taken from the negative side so that INT32_MIN fits. */
    int32_t v = value < 0 ? value : -value;
    do {
        digits[k++] = (char)('0' - v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        put_text("-");
    while (k > 0) {
        char one[2] = {digits[--k], 0};
        put_text(one);
    }
}

/* A double as its 64-bit pattern in hex: exact, and needs no formatting of floating point. */
static void put_bits(double value) {
    union {
        double d;
        uint64_t u;
    } pun;
    pun.d = value;
    char hex[19] = "0x";
    for (int k = 0; k < 16; k++)
        hex[2 + k] = "0123456789abcdef"[(pun.u >> (60 - 4 * k)) & 15];
    hex[18] = 0;
    put_text(hex);
}

static void fail_line(void) {
    line[line_len++] = '\n';
    line[line_len] = 0;
    say(line);
    line_len = 0;
    failures++;
}

static void expect_int(const char *what, int32_t arg, int32_t got, int32_t want) {
    if (got == want)
        return;
    put_text(what);
    put_text("(");
    put_int(arg);
    put_text("): got ");
    put_int(got);
    put_text(", want ");
    put_int(want);
    fail_line();
}

static int close_to(double got, double want) {
    double d = got - want;
    return d <= 1e-12 && d >= -1e-12;
}

/* Transform results carry rounding in their last bits; the known values hold to 1e-12. */
static void expect_samples(const char *what, const fft_complex *got, const double (*want)[2],
                           int n) {
    for (int k = 0; k < n; k++) {
        if (close_to(got[k].re, want[k][0]) && close_to(got[k].im, want[k][1]))
            continue;
        put_text(what);
        put_text("[");
        put_int(k);
        put_text("]: got re ");
        put_bits(got[k].re);
        put_text(" im ");
        put_bits(got[k].im);
        put_text(", want (");
        put_int((int32_t)want[k][0]);
        put_text(", ");
        put_int((int32_t)want[k][1]);
        put_text(")");
        fail_line();
    }
}

/* Runs every check; prints "ok" when all hold, else a line per failure. Returns the count of
   failures. */
static int run_checks(void) {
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

    /* The batch calls on two interleaved lines of two samples (stride 2, dist 1): line 0 is
       (6, 2), (10, -4) and line 1 is (2, 0), (4, 0). The input stays as it was. */
    static const double lines[4][2] = {{6, 2}, {2, 0}, {10, -4}, {4, 0}};
    static const double forward[4][2] = {{16, -2}, {6, 0}, {-4, 6}, {-2, 0}};
    static const double inverse[4][2] = {{8, -1}, {3, 0}, {-2, 3}, {-1, 0}};
    static const struct {
        void (*fn)(const fft_complex *, fft_complex *, int32_t, int32_t, int32_t, int32_t);
        const char *name;
        const double (*want)[2];
    } batches[] = {{fft_many, "fft_many", forward},
                   {ifft_many, "ifft_many", inverse},
                   {dft_many, "dft_many", forward},
                   {idft_many, "idft_many", inverse}};
    for (int i = 0; i < 4; i++) {
        fft_complex batch[4], result[4];
        for (int k = 0; k < 4; k++) {
            batch[k].re = lines[k][0];
            batch[k].im = lines[k][1];
        }
        batches[i].fn(batch, result, 2, 2, 2, 1);
        expect_samples(batches[i].name, result, batches[i].want, 4);
        expect_samples(batches[i].name, batch, lines, 4);
    }

    /* A plan of the ramp's length each way, in memory of the program's own (16-byte aligned),
       run on the ramp and on its spectrum. */
    static const struct {
        int32_t kind;
        const char *name;
        const double (*from)[2];
        const double (*want)[2];
    } plans[] = {{SPECTRA_FORWARD, "spectra_execute forward", ramp, spectrum},
                 {SPECTRA_INVERSE, "spectra_execute inverse", spectrum, ramp}};
    for (int i = 0; i < 2; i++) {
        static unsigned char raw[512 + 16];
        unsigned char *memory = raw + ((16 - ((uintptr_t)raw & 15)) & 15);
        size_t size = spectra_plan_size(4, plans[i].kind);
        spectra_plan *plan = size > 0 && size <= 512
                                 ? spectra_plan_init(memory, size, 4, plans[i].kind)
                                 : (spectra_plan *)0;
        if (plan == 0 || spectra_work_size(plan) != 0) {
            put_text("spectra_plan_init gave no plan of 4 samples, or one that needs work");
            fail_line();
            continue;
        }
        for (int k = 0; k < 4; k++) {
            in[k].re = plans[i].from[k][0];
            in[k].im = plans[i].from[k][1];
        }
        spectra_execute(plan, 1, in, 1, 4, out, 1, 4, 0);
        expect_samples(plans[i].name, out, plans[i].want, 4);
    }

    fft_complex a = {1, 2}, b = {3, 4};
    fft_swap(&a, &b);
    if (a.re != 3 || a.im != 4 || b.re != 1 || b.im != 2) {
        put_text("fft_swap did not exchange the samples");
        fail_line();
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
    for (int i = 0; i < (int)(sizeof probes / sizeof probes[0]); i++)
        expect_int(probes[i].name, probes[i].arg, probes[i].fn(probes[i].arg), probes[i].want);

    static const int32_t bitr[][3] = {{1, 3, 4}, {3, 3, 6}, {6, 3, 3}, {1, 1, 1}, {5, 0, 0}};
    for (int i = 0; i < (int)(sizeof bitr / sizeof bitr[0]); i++)
        expect_int("fft_bitr", bitr[i][0], fft_bitr(bitr[i][0], bitr[i][1]), bitr[i][2]);

    if (failures == 0)
        say("ok\n");
    return failures;
}

#endif
