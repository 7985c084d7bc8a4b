// fft and ifft (out apart from in, and in place: out equal to in) beside FFTW (a measured plan's
// execute, and a one-shot estimate plan + execute + destroy), beside GSL's plan-free radix-2
// transform, beside the straightforward per-butterfly form, and beside their floor: one cosine
// and sine for each of the n/2 distinct twiddle angles, timed alone; the n - 1 of one cosine and
// sine per block are timed too, for reference. dft and idft beside theirs: n^2 cosines and sines
// at the same angles.
#include "inputs.h"
#include "reference.h"
#include "spectra.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <gsl/gsl_fft_complex.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// The transform overwrites its input, so every call starts from a fresh copy, outside the clock.
// With same_array the result goes to the input array itself (out equal to in).
template <typename Fn>
void timed_in_place(benchmark::State &state, Fn transform, bool same_array = false) {
    int n = static_cast<int>(state.range(0));
    const auto input = random_samples(n);
    std::vector<fft_complex> in(input.size()), separate(input.size());
    fft_complex *out = same_array ? in.data() : separate.data();
    for (auto _ : state) {
        std::memcpy(in.data(), input.data(), sizeof input[0] * input.size());
        auto t0 = clock_type::now();
        transform(in.data(), out, n);
        auto t1 = clock_type::now();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

void BM_fft(benchmark::State &state) {
    timed_in_place(state, fft);
}
void BM_ifft(benchmark::State &state) {
    timed_in_place(state, ifft);
}
void BM_fft_inplace(benchmark::State &state) {
    timed_in_place(state, fft, true);
}
void BM_ifft_inplace(benchmark::State &state) {
    timed_in_place(state, ifft, true);
}

// GSL works in place on interleaved doubles, the layout of fft_complex; its backward transform
// is unscaled.
void BM_fft_gsl(benchmark::State &state) {
    timed_in_place(state, [](fft_complex *in, fft_complex *, int n) {
        gsl_fft_complex_radix2_forward(reinterpret_cast<double *>(in), 1, static_cast<size_t>(n));
    });
}
void BM_ifft_gsl(benchmark::State &state) {
    timed_in_place(state, [](fft_complex *in, fft_complex *, int n) {
        gsl_fft_complex_radix2_backward(reinterpret_cast<double *>(in), 1, static_cast<size_t>(n));
    });
}

void BM_fft_straightforward(benchmark::State &state) {
    timed_in_place(state, ref_fft);
}
void BM_ifft_straightforward(benchmark::State &state) {
    timed_in_place(state, ref_ifft);
}

// FFTW on the same input: with a plan made once (FFTW_MEASURE) and only its execution timed, or
// one-shot, planned (FFTW_ESTIMATE), executed and destroyed in every iteration, which is what
// a call that takes no plan competes with.
void fftw_run(benchmark::State &state, int sign, bool one_shot) {
    int n = static_cast<int>(state.range(0));
    auto *in = fftw_alloc_complex(static_cast<std::size_t>(n));
    auto *out = fftw_alloc_complex(static_cast<std::size_t>(n));
    fftw_plan plan = one_shot ? nullptr : fftw_plan_dft_1d(n, in, out, sign, FFTW_MEASURE);
    // Planning with FFTW_MEASURE scribbles on the arrays; the input is set afterwards.
    const auto input = random_samples(n);
    std::memcpy(in, input.data(), sizeof input[0] * input.size());
    for (auto _ : state) {
        if (one_shot) {
            plan = fftw_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE);
        }
        fftw_execute(plan);
        if (one_shot) {
            fftw_destroy_plan(plan);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    if (!one_shot) {
        fftw_destroy_plan(plan);
    }
    fftw_free(in);
    fftw_free(out);
}
void BM_fft_fftw_measure(benchmark::State &state) {
    fftw_run(state, FFTW_FORWARD, false);
}
void BM_ifft_fftw_measure(benchmark::State &state) {
    fftw_run(state, FFTW_BACKWARD, false);
}

void BM_fft_fftw_oneshot(benchmark::State &state) {
    fftw_run(state, FFTW_FORWARD, true);
}
void BM_ifft_fftw_oneshot(benchmark::State &state) {
    fftw_run(state, FFTW_BACKWARD, true);
}

// Times the floor's work on the given angles, and nothing else.
void time_cos_sin(benchmark::State &state, const std::vector<double> &angles) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(cos_sin_sum(angles));
    }
    state.counters["calls"] = static_cast<double>(angles.size());
}

// The transforms' floor: one cosine and sine for each distinct twiddle angle, nothing else; and
// for reference the floor of one cosine and sine per block, n - 1 calls.
void BM_fft_floor(benchmark::State &state) {
    time_cos_sin(state, radix2_angles(static_cast<int>(state.range(0)), 1.0, false));
}
void BM_ifft_floor(benchmark::State &state) {
    time_cos_sin(state, radix2_angles(static_cast<int>(state.range(0)), -1.0, false));
}
void BM_fft_floor_per_block(benchmark::State &state) {
    time_cos_sin(state, radix2_angles(static_cast<int>(state.range(0)), 1.0, true));
}
void BM_ifft_floor_per_block(benchmark::State &state) {
    time_cos_sin(state, radix2_angles(static_cast<int>(state.range(0)), -1.0, true));
}

void direct(benchmark::State &state, void (*transform)(const fft_complex *, fft_complex *, int)) {
    int n = static_cast<int>(state.range(0));
    const auto in = random_samples(n);
    std::vector<fft_complex> out(in.size());
    for (auto _ : state) {
        transform(in.data(), out.data(), n);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
void BM_dft(benchmark::State &state) {
    direct(state, dft);
}
void BM_idft(benchmark::State &state) {
    direct(state, idft);
}

// n^2 cosines and sines at the direct transforms' angles, worked out beforehand.
void BM_dft_floor(benchmark::State &state) {
    time_cos_sin(state, direct_angles(static_cast<int>(state.range(0)), 1.0));
}
void BM_idft_floor(benchmark::State &state) {
    time_cos_sin(state, direct_angles(static_cast<int>(state.range(0)), -1.0));
}

} // namespace

// Each size runs its whole row (the transform apart and in place, its floors, FFTW, GSL, the
// straightforward form) side by side, so that the ratios compare figures taken moments apart on a
// machine whose load may change; all but the slow straightforward form are repeated, and the report
// keeps the fastest.
int main(int argc, char **argv) {
    const int repeat = 3;
    struct entry {
        const char *name;
        void (*fn)(benchmark::State &);
        bool manual;
        bool repeated;
    };
    const entry radix2[2][8] = {
        {{"BM_fft", BM_fft, true, true},
         {"BM_fft_inplace", BM_fft_inplace, true, true},
         {"BM_fft_floor", BM_fft_floor, false, true},
         {"BM_fft_floor_per_block", BM_fft_floor_per_block, false, true},
         {"BM_fft_fftw_measure", BM_fft_fftw_measure, false, true},
         {"BM_fft_fftw_oneshot", BM_fft_fftw_oneshot, false, true},
         {"BM_fft_gsl", BM_fft_gsl, true, true},
         {"BM_fft_straightforward", BM_fft_straightforward, true, false}},
        {{"BM_ifft", BM_ifft, true, true},
         {"BM_ifft_inplace", BM_ifft_inplace, true, true},
         {"BM_ifft_floor", BM_ifft_floor, false, true},
         {"BM_ifft_floor_per_block", BM_ifft_floor_per_block, false, true},
         {"BM_ifft_fftw_measure", BM_ifft_fftw_measure, false, true},
         {"BM_ifft_fftw_oneshot", BM_ifft_fftw_oneshot, false, true},
         {"BM_ifft_gsl", BM_ifft_gsl, true, true},
         {"BM_ifft_straightforward", BM_ifft_straightforward, true, false}}};
    for (const auto &family : radix2) {
        for (int p = 4; p <= 22; p++) {
            for (const auto &e : family) {
                auto *b = benchmark::RegisterBenchmark(e.name, e.fn)->Arg(1 << p)->MinTime(0.1);
                if (e.manual) {
                    b->UseManualTime();
                }
                if (e.repeated) {
                    b->Repetitions(repeat)->ReportAggregatesOnly(false);
                }
            }
        }
    }
    const entry direct_rows[4] = {{"BM_dft", BM_dft, false, true},
                                  {"BM_dft_floor", BM_dft_floor, false, true},
                                  {"BM_idft", BM_idft, false, true},
                                  {"BM_idft_floor", BM_idft_floor, false, true}};
    for (int n : {16, 31, 64, 100, 128, 256, 257, 500, 512, 1000, 1024, 2048, 3000, 4096}) {
        for (const auto &e : direct_rows) {
            benchmark::RegisterBenchmark(e.name, e.fn)
                ->Arg(n)
                ->MinTime(n > 1024 ? 0.2 : 0.1)
                ->Repetitions(repeat);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
