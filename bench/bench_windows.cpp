// spectra.dll as Windows programs run it (under Wine here), 32-bit or 64-bit as the program is
// built: fft and ifft at 2^10 .. 2^20 beside their own floor, msvcrt.dll's cos and sin at the n/2
// distinct twiddle angles, and beside the n - 1 of one cosine and sine per block; dft and idft at
// a few lengths beside the n^2 calls at their angles. Google Benchmark is not there for mingw, so
// the program times itself: every figure is the fastest of five repetitions of a mean over calls,
// the rows of one size measured in turn within each repetition. Writes the figures as JSON, in
// the shape of Google Benchmark's, to standard output; --benchmark_filter=REGEX, as there, keeps
// the transforms whose name (BM_fft/1024 and the like) it finds, each with its floors.
#include "inputs.h"
#include "spectra.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

const int repetitions = 5;
const double min_seconds = 0.05; // per repetition of one row

volatile double sink;

// The floor's work on the given angles, its sum kept.
void cos_sin_all(const std::vector<double> &angles) {
    sink = cos_sin_sum(angles);
}

// One row of a size: before() runs ahead of each call, outside the clock.
struct row {
    std::string name;
    std::function<void()> before;
    std::function<void()> call;
    long calls;  // per repetition, set by the first call
    double best; // seconds per call
};

double seconds(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double mean_of(row &r, long calls) {
    double total = 0.0;
    for (long i = 0; i < calls; i++) {
        if (r.before) {
            r.before();
        }
        auto t0 = clock_type::now();
        r.call();
        auto t1 = clock_type::now();
        total += seconds(t0, t1);
    }
    return total / static_cast<double>(calls);
}

std::vector<std::string> results;
std::regex filter(".");

bool wanted(const std::string &base, int n) {
    return std::regex_search(base + "/" + std::to_string(n), filter);
}

void measure(std::vector<row> &rows, int n) {
    for (row &r : rows) {
        const double first = mean_of(r, 1); // also warms the caches
        r.calls = std::max(1L, static_cast<long>(min_seconds / std::max(first, 1e-9)));
        r.best = first;
    }
    for (int rep = 0; rep < repetitions; rep++) {
        for (row &r : rows) {
            r.best = std::min(r.best, mean_of(r, r.calls));
        }
    }
    for (const row &r : rows) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "{\"run_name\": \"%s/%d\", \"run_type\": \"iteration\", "
                      "\"real_time\": %.6g, \"time_unit\": \"ns\", \"iterations\": %ld}",
                      r.name.c_str(), n, r.best * 1e9, r.calls);
        results.push_back(text);
        std::fprintf(stderr, "%-28s %10d %14.1f ns\n", r.name.c_str(), n, r.best * 1e9);
    }
}

void radix2_rows(const char *name, decltype(&::fft) transform, double sign, int n) {
    const std::string base = std::string("BM_") + name;
    if (!wanted(base, n)) {
        return;
    }
    const auto input = random_samples(n);
    std::vector<fft_complex> in(input.size());
    std::vector<fft_complex> out(input.size());
    const std::vector<double> distinct = radix2_angles(n, sign, false);
    const std::vector<double> per_block = radix2_angles(n, sign, true);
    std::vector<row> rows = {
        {base, [&] { std::memcpy(in.data(), input.data(), sizeof input[0] * input.size()); },
         [&] { transform(in.data(), out.data(), n); }, 0, 0.0},
        {base + "_floor", nullptr, [&] { cos_sin_all(distinct); }, 0, 0.0},
        {base + "_floor_per_block", nullptr, [&] { cos_sin_all(per_block); }, 0, 0.0}};
    measure(rows, n);
}

void direct_rows(const char *name, decltype(&::dft) transform, double sign, int n) {
    const std::string base = std::string("BM_") + name;
    if (!wanted(base, n)) {
        return;
    }
    const auto in = random_samples(n);
    std::vector<fft_complex> out(in.size());
    const std::vector<double> angles = direct_angles(n, sign);
    std::vector<row> rows = {{base, nullptr, [&] { transform(in.data(), out.data(), n); }, 0, 0.0},
                             {base + "_floor", nullptr, [&] { cos_sin_all(angles); }, 0, 0.0}};
    measure(rows, n);
}

} // namespace

int main(int argc, char **argv) {
    const std::string option = "--benchmark_filter=";
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]).rfind(option, 0) == 0) {
            filter = std::regex(argv[i] + option.size());
        }
    }
    for (int p = 10; p <= 20; p++) {
        radix2_rows("fft", fft, 1.0, 1 << p);
        radix2_rows("ifft", ifft, -1.0, 1 << p);
    }
    for (int n : {64, 100, 256, 1000}) {
        direct_rows("dft", dft, 1.0, n);
        direct_rows("idft", idft, -1.0, n);
    }
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    std::printf("{\n\"context\": {\"date\": \"%s\", \"executable\": \"bench_windows.exe\", "
                "\"bits\": %d},\n\"benchmarks\": [\n",
                date, static_cast<int>(8 * sizeof(void *)));
    for (std::size_t i = 0; i < results.size(); i++) {
        std::printf("%s%s\n", results[i].c_str(), i + 1 < results.size() ? "," : "");
    }
    std::printf("]\n}\n");
    return 0;
}
