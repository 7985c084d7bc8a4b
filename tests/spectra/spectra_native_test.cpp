// Native-only tests of libspectra: its transforms held against FFTW in long double as an
// independent oracle, and its dynamic symbol table read with the toolchain's nm.
#include "error_bounds.h"
#include "spectra_env.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Exact = std::vector<long double>; // re, im interleaved

// The transform of x by FFTW in long double; the inverse one divided by n like the library's.
Exact oracle(const Samples &x, bool inverse) {
    // Assumes x is not empty. Samples widen from double to long double without rounding, so the
    // oracle starts from the same input as the library.
    const int n = static_cast<int>(x.size());
    fftwl_complex *in = fftwl_alloc_complex(n);
    fftwl_complex *out = fftwl_alloc_complex(n);
    fftwl_plan plan =
        fftwl_plan_dft_1d(n, in, out, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
    // The input is filled only after the plan exists, because FFTW planning may overwrite its
    // arrays under flags other than FFTW_ESTIMATE.
    for (int k = 0; k < n; ++k) {
        in[k][0] = x[k].re;
        in[k][1] = x[k].im;
    }
    fftwl_execute(plan);
    Exact y(2 * n);
    for (int k = 0; k < n; ++k) {
        // FFTW leaves its backward transform unnormalized, so the division by n, done in long
        // double, matches the scaling of ifft and idft.
        y[2 * k] = inverse ? out[k][0] / n : out[k][0];
        y[2 * k + 1] = inverse ? out[k][1] / n : out[k][1];
    }
    fftwl_destroy_plan(plan);
    fftwl_free(in);
    fftwl_free(out);
    return y;
}

long double sq(long double v) {
    return v * v;
}

// ||got - exact||_2 / ||exact||_2
double relative_l2(const Samples &got, const Exact &exact) {
    // exact must hold two entries per sample of got. The differences are taken in long double, and
    // only the final quotient is narrowed to double. An all-zero exact would give 0/0, which the
    // random inputs avoid.
    long double diff = 0, ref = 0;
    for (size_t k = 0; k < got.size(); ++k) {
        diff += sq(got[k].re - exact[2 * k]) + sq(got[k].im - exact[2 * k + 1]);
        ref += sq(exact[2 * k]) + sq(exact[2 * k + 1]);
    }
    return static_cast<double>(std::sqrt(diff / ref));
}

// max_k |got_k - exact_k|
double max_error(const Samples &got, const Exact &exact) {
    long double worst = 0;
    for (size_t k = 0; k < got.size(); ++k) {
        worst = std::max(
            worst, std::sqrt(sq(got[k].re - exact[2 * k]) + sq(got[k].im - exact[2 * k + 1])));
    }
    return static_cast<double>(worst);
}

double norm1(const Samples &x) {
    double sum = 0;
    for (const fft_complex &v : x) {
        sum += std::hypot(v.re, v.im);
    }
    return sum;
}

TEST(Oracle, RadixTwoTransformsWithinALogBound) {
    double worst_ratio = 0;
    for (int bits = 0; bits <= 18; ++bits) {
        const int n = 1 << bits;
        // For n = 1 the bound is 18 * log2(1) * u = 0, so the one-point transform must match the
        // oracle exactly.
        const double bound = radix2_bound(n);
        for (bool inverse : {false, true}) {
            // Each length and direction gets its own repeatable seed: bits = 3 uses 1006 forward
            // and 1007 inverse.
            const Samples x = random_samples(n, 1000 + 2 * bits + inverse);
            // The fast transforms use their input as a work area, so they get a copy and x stays
            // intact for the oracle.
            Samples in = x, out(n);
            (inverse ? lib.ifft : lib.fft)(in.data(), out.data(), n);
            const double err = relative_l2(out, oracle(x, inverse));
            EXPECT_LE(err, bound) << (inverse ? "ifft" : "fft") << " n=" << n;
            // The zero bound at n = 1 cannot serve as a divisor.
            if (n > 1) {
                worst_ratio = std::max(worst_ratio, err / bound);
            }
        }
    }
    std::printf("largest fft/ifft error: %.3g of the bound\n", worst_ratio);
}

TEST(Oracle, DirectTransformsWithinALinearBound) {
    // Primes, powers of two and composite lengths up to about a thousand.
    const int lengths[] = {1,  2,   3,   4,   5,   7,   12,  16,  17,  31,   60,  64,
                           97, 100, 127, 128, 251, 256, 257, 509, 727, 1000, 1009};
    double worst_ratio = 0;
    for (int n : lengths) {
        for (bool inverse : {false, true}) {
            const Samples x = random_samples(n, 5000 + 2 * n + inverse);
            Samples out(n);
            (inverse ? lib.idft : lib.dft)(x.data(), out.data(), n);
            // The bound scales with sum_j |x_j|, and for idft with that sum over n.
            const double bound = direct_bound(n) * norm1(x) / (inverse ? n : 1);
            const double err = max_error(out, oracle(x, inverse));
            EXPECT_LE(err, bound) << (inverse ? "idft" : "dft") << " n=" << n;
            // No guard is needed for n = 1 here: direct_bound(1) is 59u, not zero.
            worst_ratio = std::max(worst_ratio, err / bound);
        }
    }
    std::printf("largest dft/idft error: %.3g of the bound\n", worst_ratio);
}

// The lines nm prints of the library's dynamic symbol table with these options (command, the
// call); false where nm cannot be started or fails.
bool nm_lines(const char *options, std::string &command, std::vector<std::string> &lines) {
    command =
        std::string("\"") + SPECTRA_NM + "\" -D " + options + " \"" + spectra_library_path() + "\"";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        lines.push_back(line);
    }
    return pclose(pipe) == 0;
}

TEST(Exports, DynamicSymbolTableHoldsExactlyTheExportList) {
    std::string command;
    std::vector<std::string> lines;
    ASSERT_TRUE(nm_lines("--defined-only", command, lines)) << command;
    std::set<std::string> found;
    for (const std::string &line : lines) {
        // "<address> <type> <name>[@version]"
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) {
            found.insert(name.substr(0, name.find('@')));
            EXPECT_EQ(type, "T") << name << " is not a global function";
        }
    }
    const std::set<std::string> expected(std::begin(spectra_export_names),
                                         std::end(spectra_export_names));
    EXPECT_EQ(found, expected);
}

// The library allocates nothing and starts no thread: it imports no allocator and no thread
// call. What it imports at all, read from its dynamic symbol table, against those names.
TEST(Exports, ImportsNoAllocatorAndNoThreadCall) {
    std::string command;
    std::vector<std::string> lines;
    ASSERT_TRUE(nm_lines("--undefined-only", command, lines)) << command;
    std::set<std::string> imports;
    for (const std::string &line : lines) {
        // "<type> <name>[@version]"
        std::istringstream fields(line);
        std::string type, name;
        if (fields >> type >> name) {
            imports.insert(name.substr(0, name.find('@')));
        }
    }
    ASSERT_TRUE(imports.count("sincos") || imports.count("cos")) << "no import read";
    const std::string forbidden[] = {
        "malloc",   "calloc", "realloc", "free", "aligned_alloc", "posix_memalign",
        "memalign", "valloc", "pvalloc", "mmap", "mmap64",        "munmap",
        "brk",      "sbrk",   "clone",   "fork", "thrd_create"};
    for (const std::string &name : imports) {
        for (const std::string &bad : forbidden) {
            EXPECT_NE(name, bad) << "the library imports " << name;
        }
        // operator new and delete (_Znw*, _Zna*, _Zdl*, _Zda*), every pthread_ call.
        for (const char *prefix : {"_Znw", "_Zna", "_Zdl", "_Zda", "pthread_"}) {
            EXPECT_NE(name.rfind(prefix, 0), 0u) << "the library imports " << name;
        }
    }
}

} // namespace
