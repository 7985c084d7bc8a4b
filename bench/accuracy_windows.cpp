// The outputs of spectra.dll for the accuracy report, on the benchmarks' random samples: fft and
// ifft at 2^4 .. 2^20, dft and idft at a few lengths up to 4096. FFTW is not there for mingw, so
// the outputs go raw to the file named on the command line and bench/accuracy.cpp measures them
// natively, on the same samples. One record per call: the transform (0 fft, 1 ifft, 2 dft,
// 3 idft) and n, as 32-bit little-endian integers, then the n output samples.
#include "inputs.h"
#include "spectra.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

FILE *out_file;

void record(std::int32_t transform, const std::vector<fft_complex> &y) {
    std::int32_t head[2] = {transform, static_cast<std::int32_t>(y.size())};
    std::fwrite(head, sizeof head, 1, out_file);
    std::fwrite(y.data(), sizeof y[0], y.size(), out_file);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 || !(out_file = std::fopen(argv[1], "wb"))) {
        std::fprintf(stderr, "usage: accuracy_windows OUT.bin\n");
        return 2;
    }
    for (int p = 4; p <= 20; p++) {
        const auto x = random_samples(1 << p);
        for (std::int32_t t = 0; t < 2; t++) {
            std::vector<fft_complex> in = x, y(x.size());
            (t == 0 ? fft : ifft)(in.data(), y.data(), 1 << p);
            record(t, y);
        }
    }
    for (int n : {16, 31, 64, 100, 128, 256, 257, 500, 512, 1000, 1024, 2048, 3000, 4096}) {
        const auto x = random_samples(n);
        for (std::int32_t t = 2; t < 4; t++) {
            std::vector<fft_complex> y(x.size());
            (t == 2 ? dft : idft)(x.data(), y.data(), n);
            record(t, y);
        }
    }
    return std::fclose(out_file) == 0 ? 0 : 1;
}
