// The accuracy of fft, ifft, dft and idft, of FFTW's double-precision plans and of GSL's radix-2
// transform on the same inputs, against FFTW's long-double transform of those inputs; and the
// round trip, the inverse of the forward transform, against the input itself. The real plans
// likewise, beside FFTW's double r2c and c2r against its long-double ones. Writes one line
// per input, transform and length (see the header line it prints) for bench/accuracy.py.
//
// Usage: accuracy OUT.dat [DLL_OUTPUTS.bin]
// DLL_OUTPUTS.bin, written under Wine by bench/accuracy_windows.cpp, adds the rows of spectra.dll.
#include "fftw_oracle.h"
#include "inputs.h"
#include "reference.h"
#include "reference_mixed.h"
#include "spectra.h"

#include <fftw3.h>
#include <gsl/gsl_fft_complex.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using samples = std::vector<fft_complex>;

const long double pi_wide = 3.141592653589793238462643383279502884L;

// The normwise errors of y against the reference: rms = ||y - ref||_2 / ||ref||_2 and
// max = max_k |y_k - ref_k| / max_k |ref_k|, summed in long double.
struct error {
    double rms;
    double max;
};

error measure(const wide &y, const wide &ref) {
    long double e2 = 0.0L, r2 = 0.0L, emax = 0.0L, rmax = 0.0L;
    for (std::size_t k = 0; k < y.size(); k++) {
        long double dre = y[k][0] - ref[k][0], dim = y[k][1] - ref[k][1];
        long double d = dre * dre + dim * dim;
        long double r = ref[k][0] * ref[k][0] + ref[k][1] * ref[k][1];
        e2 += d;
        r2 += r;
        emax = std::fmax(emax, d);
        rmax = std::fmax(rmax, r);
    }
    return {static_cast<double>(std::sqrt(e2 / r2)), static_cast<double>(std::sqrt(emax / rmax))};
}

error measure(const samples &y, const wide &ref) {
    return measure(widen(y), ref);
}

// The same transform in quad precision, to bound the long-double reference's own error.
wide quad_reference(const samples &x) {
    int n = static_cast<int>(x.size());
    std::vector<fftwq_complex> in(x.size()), out(x.size());
    for (std::size_t k = 0; k < x.size(); k++) {
        in[k][0] = x[k].re;
        in[k][1] = x[k].im;
    }
    fftwq_plan plan = fftwq_plan_dft_1d(n, in.data(), out.data(), FFTW_FORWARD, FFTW_ESTIMATE);
    fftwq_execute(plan);
    fftwq_destroy_plan(plan);
    wide w(x.size());
    for (std::size_t k = 0; k < x.size(); k++) {
        w[k][0] = static_cast<long double>(out[k][0]);
        w[k][1] = static_cast<long double>(out[k][1]);
    }
    return w;
}

// GSL's radix-2 transform in place; its inverse scales by 1/n.
samples gsl_radix2(const samples &x, int sign) {
    samples y = x;
    auto *d = reinterpret_cast<double *>(y.data());
    if (sign < 0) {
        gsl_fft_complex_radix2_forward(d, 1, y.size());
    } else {
        gsl_fft_complex_radix2_inverse(d, 1, y.size());
    }
    return y;
}

// The library's radix-2 transforms overwrite their input: each call works on a copy.
samples radix2(void (*transform)(fft_complex *, fft_complex *, int32_t), const samples &x) {
    samples in = x, out(x.size());
    transform(in.data(), out.data(), static_cast<int32_t>(x.size()));
    return out;
}

samples direct(void (*transform)(const fft_complex *, fft_complex *, int32_t), const samples &x) {
    samples out(x.size());
    transform(x.data(), out.data(), static_cast<int32_t>(x.size()));
    return out;
}

bool same_bits(const samples &a, const samples &b) {
    return std::memcmp(a.data(), b.data(), sizeof a[0] * a.size()) == 0;
}

// A pure tone, exp(2 pi i f j / n) at the bin f = n/3 rounded down to an odd number, worked out
// in long double from the exact residue f * j mod n and rounded to double.
samples tone(int n) {
    long long f = (n / 3) | 1;
    samples x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; j++) {
        long double a = 2.0L * pi_wide * static_cast<long double>((f * j) % n) / n;
        x[static_cast<std::size_t>(j)] = {static_cast<double>(std::cos(a)),
                                          static_cast<double>(std::sin(a))};
    }
    return x;
}

// The library's butterfly scheme (the stages in place, one twiddle per block, then the
// bit-reversed order read back) with each block's cosine and sine given by twiddle(r, n): the
// library's own twiddle reproduces fft bit for bit, the others take one source of error away.
samples butterflies(const samples &x, void (*twiddle)(int r, int n, double *c, double *s)) {
    int n = static_cast<int>(x.size()), bits = 0;
    for (int v = n - 1; v > 0; v >>= 1) {
        bits++;
    }
    samples a = x;
    for (int j = 0, m = n / 2; j < bits; j++, m /= 2) {
        for (int k = 0; k < n; k += 2 * m) {
            double c, s;
            twiddle(fft_bitr(k >> (bits - 1 - j), bits), n, &c, &s);
            for (int i = k; i < k + m; i++) {
                double tr = a[i + m].re * c + a[i + m].im * s;
                double ti = a[i + m].im * c - a[i + m].re * s;
                a[i + m] = {a[i].re - tr, a[i].im - ti};
                a[i] = {a[i].re + tr, a[i].im + ti};
            }
        }
    }
    samples y(x.size());
    for (int k = 0; k < n; k++) {
        y[static_cast<std::size_t>(k)] = a[static_cast<std::size_t>(fft_bitr(k, bits))];
    }
    return y;
}

// As the library: the angle r * step, step = (2 * pi) / n, with pi the double nearest it.
void twiddle_library(int r, int n, double *c, double *s) {
    double theta = r * ((2.0 * bench_pi) / n);
    *c = std::cos(theta);
    *s = std::sin(theta);
}
// The same double angle, its cosine and sine correctly rounded (worked out in long double).
void twiddle_exact_cos_sin(int r, int n, double *c, double *s) {
    double theta = r * ((2.0 * bench_pi) / n);
    *c = static_cast<double>(std::cos(static_cast<long double>(theta)));
    *s = static_cast<double>(std::sin(static_cast<long double>(theta)));
}
// The double nearest the true angle 2 pi r / n, then the platform's cosine and sine.
void twiddle_exact_angle(int r, int n, double *c, double *s) {
    double theta = static_cast<double>(2.0L * pi_wide * r / n);
    *c = std::cos(theta);
    *s = std::sin(theta);
}
// The true twiddle, correctly rounded: what an exact table would hold.
void twiddle_exact(int r, int n, double *c, double *s) {
    long double theta = 2.0L * pi_wide * r / n;
    *c = static_cast<double>(std::cos(theta));
    *s = static_cast<double>(std::sin(theta));
}

// dft's sums with the angle reduced first, ((2 * pi) * (k * j mod n)) / n, the rest as dft.
samples dft_reduced(const samples &x) {
    int n = static_cast<int>(x.size());
    samples y(x.size());
    for (int k = 0; k < n; k++) {
        double sre = 0.0, sim = 0.0;
        for (int j = 0; j < n; j++) {
            double angle = ((2.0 * bench_pi) * static_cast<double>((1LL * k * j) % n)) / n;
            double c = std::cos(angle), s = std::sin(angle);
            const fft_complex &v = x[static_cast<std::size_t>(j)];
            sre = (v.re * c + v.im * s) + sre;
            sim = (v.im * c - v.re * s) + sim;
        }
        y[static_cast<std::size_t>(k)] = {sre, sim};
    }
    return y;
}

FILE *out_file;

const error none = {NAN, NAN};

void row(const char *input, const char *transform, int n, error lib, error fftw, error gsl,
         int bit_exact) {
    std::fprintf(out_file, "%s %s %d %.4e %.4e %.4e %.4e %.4e %.4e %d\n", input, transform, n,
                 lib.rms, lib.max, fftw.rms, fftw.max, gsl.rms, gsl.max, bit_exact);
    std::fflush(out_file);
}

void radix2_rows(const char *input, const samples &x) {
    int n = static_cast<int>(x.size());
    const wide fwd = fftw_long_double(x, FFTW_FORWARD), inv = fftw_long_double(x, FFTW_BACKWARD);
    samples y = radix2(fft, x), z = radix2(ifft, x);
    row(input, "fft", n, measure(y, fwd), measure(fftw_double(x, FFTW_FORWARD), fwd),
        measure(gsl_radix2(x, -1), fwd), same_bits(y, radix2(ref_fft, x)));
    row(input, "ifft", n, measure(z, inv), measure(fftw_double(x, FFTW_BACKWARD), inv),
        measure(gsl_radix2(x, 1), inv), same_bits(z, radix2(ref_ifft, x)));
    const wide back = widen(x);
    row(input, "roundtrip", n, measure(radix2(ifft, y), back),
        measure(fftw_double(fftw_double(x, FFTW_FORWARD), FFTW_BACKWARD), back),
        measure(gsl_radix2(gsl_radix2(x, -1), 1), back), -1);
}

void direct_rows(const char *input, const samples &x) {
    int n = static_cast<int>(x.size());
    const wide fwd = fftw_long_double(x, FFTW_FORWARD), inv = fftw_long_double(x, FFTW_BACKWARD);
    samples y = direct(dft, x), z = direct(idft, x);
    row(input, "dft", n, measure(y, fwd), measure(fftw_double(x, FFTW_FORWARD), fwd), none,
        same_bits(y, direct(ref_dft, x)));
    row(input, "idft", n, measure(z, inv), measure(fftw_double(x, FFTW_BACKWARD), inv), none,
        same_bits(z, direct(ref_idft, x)));
}

// A complex plan's transform of one line, out apart from in.
samples planned(const samples &x, int kind) {
    const int n = static_cast<int>(x.size());
    const std::size_t size = spectra_plan_size(n, kind);
    void *memory = std::aligned_alloc(16, (size + 15) / 16 * 16);
    const spectra_plan *plan = spectra_plan_init(memory, size, n, kind);
    const std::size_t work_size = spectra_work_size(plan);
    void *work = std::aligned_alloc(16, (work_size + 31) / 16 * 16);
    samples y(x.size());
    spectra_execute(plan, 1, x.data(), 1, n, y.data(), 1, n, work);
    std::free(work);
    std::free(memory);
    return y;
}

samples ref_planned(const samples &x, int inverse) {
    samples y(x.size());
    ref_plan_line(x.data(), y.data(), static_cast<int>(x.size()), inverse);
    return y;
}

// Rows "plan" and "iplan": lengths that are not powers of two, against FFTW's double plan.
void plan_rows(const char *input, const samples &x) {
    int n = static_cast<int>(x.size());
    const wide fwd = fftw_long_double(x, FFTW_FORWARD), inv = fftw_long_double(x, FFTW_BACKWARD);
    samples y = planned(x, SPECTRA_FORWARD), z = planned(x, SPECTRA_INVERSE);
    row(input, "plan", n, measure(y, fwd), measure(fftw_double(x, FFTW_FORWARD), fwd), none,
        same_bits(y, ref_planned(x, 0)));
    row(input, "iplan", n, measure(z, inv), measure(fftw_double(x, FFTW_BACKWARD), inv), none,
        same_bits(z, ref_planned(x, 1)));
}

// The records of spectra.dll's outputs, each measured as the native library's are and held
// against them bit for bit: rows "dll_fft" and so on.
bool dll_rows(const char *path) {
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        return false;
    }
    static const char *const names[4] = {"dll_fft", "dll_ifft", "dll_dft", "dll_idft"};
    std::int32_t head[2];
    bool ok = true;
    while (std::fread(head, sizeof head, 1, f) == 1) {
        if (head[0] < 0 || head[0] > 3 || head[1] < 1 || head[1] > (1 << 22)) {
            ok = false;
            break;
        }
        const samples x = random_samples(head[1]);
        samples y(x.size());
        if (std::fread(y.data(), sizeof y[0], y.size(), f) != y.size()) {
            ok = false;
            break;
        }
        int t = head[0];
        const samples own = t == 0   ? radix2(fft, x)
                            : t == 1 ? radix2(ifft, x)
                            : t == 2 ? direct(dft, x)
                                     : direct(idft, x);
        row("random", names[t], head[1],
            measure(y, fftw_long_double(x, t % 2 ? FFTW_BACKWARD : FFTW_FORWARD)), none, none,
            same_bits(y, own));
    }
    std::fclose(f);
    return ok;
}

// The real plans (kinds 2 and 3) on n reals, and on n / 2 + 1 values back, beside FFTW's double
// r2c and c2r plans, against FFTW's long-double r2c and c2r; the c2r input's ignored imaginary
// parts (of value 0 and, for even n, n / 2) are 0. Rows rfft, irfft and rfft_roundtrip.
struct real_plan {
    std::vector<fft_complex> memory, work;
    spectra_plan *plan;
};
real_plan make_real_plan(int n, int kind) {
    real_plan p;
    p.memory.resize(spectra_plan_size(n, kind) / sizeof(fft_complex) + 2);
    // fft_complex vectors are 8-byte aligned: the plan starts at the first 16-byte boundary.
    auto *at = reinterpret_cast<unsigned char *>(p.memory.data());
    at += (16 - reinterpret_cast<std::uintptr_t>(at) % 16) % 16;
    p.plan = spectra_plan_init(at, spectra_plan_size(n, kind), n, kind);
    p.work.resize(p.plan ? spectra_work_size(p.plan) / sizeof(fft_complex) + 2 : 0);
    return p;
}
void *work_of(real_plan &p) {
    auto *at = reinterpret_cast<unsigned char *>(p.work.data());
    return at + (16 - reinterpret_cast<std::uintptr_t>(at) % 16) % 16;
}

// The half transform the reference is built on: the complex plans' step-by-step reference.
void ref_half(const fft_complex *in, fft_complex *out, int n, int inverse, void *) {
    ref_plan_line(in, out, n, inverse);
}

error measure_reals(const std::vector<double> &y, const std::vector<long double> &ref) {
    wide a(y.size()), b(y.size());
    for (std::size_t j = 0; j < y.size(); j++) {
        a[j][0] = y[j];
        a[j][1] = 0.0L;
        b[j][0] = ref[j];
        b[j][1] = 0.0L;
    }
    return measure(a, b);
}

void real_rows(int n) {
    real_plan f = make_real_plan(n, SPECTRA_REAL_FORWARD);
    real_plan b = make_real_plan(n, SPECTRA_REAL_INVERSE);
    if (f.plan == nullptr || b.plan == nullptr) {
        return;
    }
    int h = n / 2 + 1;
    const samples c = random_samples(n);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int j = 0; j < n; j++) {
        x[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j)].re;
    }
    samples X = random_samples(h);
    X[0].im = 0.0;
    if (n % 2 == 0) {
        X[static_cast<std::size_t>(h - 1)].im = 0.0;
    }

    // Forward: long double and double r2c, the real plan.
    const wide ref = fftw_r2c_long_double(x);
    const samples yd = fftw_r2c_double(x);
    samples y(static_cast<std::size_t>(h));
    spectra_execute(f.plan, 1, x.data(), 1, n, y.data(), 1, h, work_of(f));
    samples want(y.size());
    ref_real_forward(x.data(), want.data(), n, ref_half, nullptr);
    int exact = same_bits(y, want);
    row("random", "rfft", n, measure(y, ref), measure(yd, ref), none, exact);

    // Inverse: long double and double c2r divided by n, the real plan.
    const std::vector<long double> refi = fftw_c2r_long_double(X, n);
    const std::vector<double> zd = fftw_c2r_double(X, n);
    std::vector<double> z(static_cast<std::size_t>(n));
    spectra_execute(b.plan, 1, X.data(), 1, h, z.data(), 1, n, work_of(b));
    std::vector<double> back_want(z.size());
    ref_real_inverse(X.data(), back_want.data(), n, ref_half, nullptr);
    exact = std::memcmp(z.data(), back_want.data(), sizeof z[0] * z.size()) == 0;
    row("random", "irfft", n, measure_reals(z, refi), measure_reals(zd, refi), none, exact);

    // The round trip: the inverse of the forward transform against the reals.
    std::vector<double> back(static_cast<std::size_t>(n));
    spectra_execute(b.plan, 1, y.data(), 1, h, back.data(), 1, n, work_of(b));
    const std::vector<double> backd = fftw_c2r_double(yd, n);
    const std::vector<long double> xl(x.begin(), x.end());
    row("random", "rfft_roundtrip", n, measure_reals(back, xl), measure_reals(backd, xl), none, -1);
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3 || !(out_file = std::fopen(argv[1], "w"))) {
        std::fprintf(stderr, "usage: accuracy OUT.dat [DLL_OUTPUTS.bin]\n");
        return 2;
    }
    std::fprintf(out_file, "# input transform n spectra_rms spectra_max fftw_rms fftw_max "
                           "gsl_rms gsl_max bit_exact\n");
    for (int p = 4; p <= 22; p++) {
        radix2_rows("random", random_samples(1 << p));
        radix2_rows("tone", tone(1 << p));
    }
    // O(n^2) each, and each checked against the step-by-step reference: the whole report takes
    // about a minute and a half.
    for (int n :
         {16, 31, 64, 100, 128, 256, 257, 500, 512, 1000, 1024, 2048, 3000, 4096, 8192, 10007}) {
        direct_rows("random", random_samples(n));
        direct_rows("tone", tone(n));
    }
    // Plans of other lengths: smooth ones, primes and prime powers, 2^20 - 1.
    for (int n : {12, 100, 127, 1000, 1009, 1080, 1536, 2187, 3125, 4095, 10007, 44100, 48000,
                  100003, (1 << 20) - 1}) {
        plan_rows("random", random_samples(n));
        plan_rows("tone", tone(n));
    }
    // Where the library's error comes from: its butterflies with one twiddle source changed.
    for (int p = 4; p <= 22; p++) {
        const samples x = random_samples(1 << p);
        const wide fwd = fftw_long_double(x, FFTW_FORWARD);
        const samples own = butterflies(x, twiddle_library);
        row("random", "fft_own_twiddles", 1 << p, measure(own, fwd), none, none,
            same_bits(own, radix2(fft, x)));
        row("random", "fft_exact_cos_sin", 1 << p,
            measure(butterflies(x, twiddle_exact_cos_sin), fwd), none, none, -1);
        row("random", "fft_exact_angle", 1 << p, measure(butterflies(x, twiddle_exact_angle), fwd),
            none, none, -1);
        row("random", "fft_exact_twiddles", 1 << p, measure(butterflies(x, twiddle_exact), fwd),
            none, none, -1);
    }
    for (int n : {64, 256, 1000, 1024, 3000, 4096}) {
        const samples x = random_samples(n);
        row("random", "dft_reduced", n, measure(dft_reduced(x), fftw_long_double(x, FFTW_FORWARD)),
            none, none, -1);
    }
    // The real plans, where the complex plans they build on exist.
    for (int p = 4; p <= 22; p++) {
        real_rows(1 << p);
    }
    for (int n : {1000, 1536, 4095, 44100, 48000, 65537, 1048575}) {
        real_rows(n);
    }
    // The long-double reference against quad precision: its own error, far below the figures.
    for (int n : {1 << 10, 1 << 16, 1 << 20, 3000}) {
        const samples x = random_samples(n);
        row("random", "reference", n, measure(fftw_long_double(x, FFTW_FORWARD), quad_reference(x)),
            none, none, -1);
    }
    if (argc == 3 && !dll_rows(argv[2])) {
        std::fprintf(stderr, "accuracy: %s is not a whole set of spectra.dll's outputs\n", argv[2]);
        return 1;
    }
    std::fclose(out_file);
    return 0;
}
