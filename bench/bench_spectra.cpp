// fft and ifft (out apart from in, and in place: out equal to in) beside FFTW (a measured plan's
// execute, and a one-shot estimate plan + execute + destroy), beside GSL's plan-free radix-2
// transform, beside the straightforward per-butterfly form, and beside their floor: one cosine
// and sine for each of the n/2 distinct twiddle angles, timed alone; the n - 1 of one cosine and
// sine per block are timed too, for reference. dft and idft beside theirs: n^2 cosines and sines
// at the same angles. From 2^18 on, fft once more on buffers the kernel is asked to back with
// transparent huge pages. Batches: fft_many beside FFTW's batch plan for the same lines and
// layout and beside a loop of single fft calls, both layouts; dft_many beside a loop of dft.
// Real plans: the forward and inverse real plan beside the complex plan of the same n and beside
// FFTW's measured r2c and c2r plans, single lines and batches.
#include "inputs.h"
#include "reference.h"
#include "spectra.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <gsl/gsl_fft_complex.h>

#include <sys/mman.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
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
// An array of samples on transparent huge pages where the kernel grants them: 2 MiB aligned
// and advised, as numpy's allocator does for large arrays.
struct free_deleter {
    void operator()(void *p) const {
        std::free(p);
    }
};
using huge_array = std::unique_ptr<fft_complex[], free_deleter>;
huge_array huge_samples(std::size_t count) {
    const std::size_t huge_page = std::size_t(2) << 20;
    std::size_t bytes = (count * sizeof(fft_complex) + huge_page - 1) / huge_page * huge_page;
    auto *p = static_cast<fft_complex *>(std::aligned_alloc(huge_page, bytes));
    if (p != nullptr) {
        madvise(p, bytes, MADV_HUGEPAGE);
        std::memset(static_cast<void *>(p), 0, bytes);
    }
    return huge_array(p);
}

// fft as BM_fft times it, out apart from in, with both arrays on huge pages.
void BM_fft_hugepages(benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    const auto input = random_samples(n);
    auto in = huge_samples(input.size());
    auto out = huge_samples(input.size());
    if (!in || !out) {
        state.SkipWithError("no 2 MiB aligned memory");
        return;
    }
    for (auto _ : state) {
        std::memcpy(in.get(), input.data(), sizeof input[0] * input.size());
        auto t0 = clock_type::now();
        fft(in.get(), out.get(), n);
        auto t1 = clock_type::now();
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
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
    timed_in_place(state, ref_fft_per_butterfly);
}
void BM_ifft_straightforward(benchmark::State &state) {
    timed_in_place(state, ref_ifft_per_butterfly);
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

// Batches. A row is (n, count, layout): layout 0 puts the lines end to end (stride 1, dist n),
// layout 1 interleaves them (stride count, dist 1). Every contender reads its input from an
// array that it first refreshes from the pristine copy, inside the clock: the loop of single
// calls needs that, since fft overwrites its input, and the batch call and FFTW pay it too, so
// that each figure is what a caller pays for a transform that leaves its data as it was.
struct batch_layout {
    int n, count, stride, dist;
    std::size_t size;
};
batch_layout layout_of(const benchmark::State &state) {
    int n = static_cast<int>(state.range(0));
    int count = static_cast<int>(state.range(1));
    bool interleaved = state.range(2) != 0;
    return {n, count, interleaved ? count : 1, interleaved ? 1 : n,
            static_cast<std::size_t>(n) * static_cast<std::size_t>(count)};
}

// Arrays from FFTW's allocator for every contender, so that all see the same alignment.
struct fftw_deleter {
    void operator()(fftw_complex *p) const {
        fftw_free(p);
    }
};
using fftw_array = std::unique_ptr<fftw_complex[], fftw_deleter>;
fftw_array fftw_samples(std::size_t count) {
    auto *p = fftw_alloc_complex(count);
    std::memset(static_cast<void *>(p), 0, count * sizeof(fftw_complex));
    return fftw_array(p);
}

// Times body(in, out) after a fresh copy of the input into in, both inside the clock.
template <typename Body>
void timed_batch(benchmark::State &state, const batch_layout &l, fftw_complex *in,
                 fftw_complex *out, Body body) {
    const auto input = random_samples(static_cast<int>(l.size));
    for (auto _ : state) {
        std::memcpy(static_cast<void *>(in), input.data(), sizeof input[0] * l.size);
        body(reinterpret_cast<fft_complex *>(in), reinterpret_cast<fft_complex *>(out));
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = l.count;
}

void BM_fft_many(benchmark::State &state) {
    const auto l = layout_of(state);
    auto in = fftw_samples(l.size), out = fftw_samples(l.size);
    timed_batch(state, l, in.get(), out.get(), [&](const fft_complex *a, fft_complex *b) {
        fft_many(a, b, l.n, l.count, l.stride, l.dist);
    });
}

// FFTW's advanced interface on the same lines: one plan for the batch, measured beforehand.
void BM_fft_many_fftw(benchmark::State &state) {
    const auto l = layout_of(state);
    auto in = fftw_samples(l.size), out = fftw_samples(l.size);
    int n = l.n;
    fftw_plan plan =
        fftw_plan_many_dft(1, &n, l.count, in.get(), nullptr, l.stride, l.dist, out.get(), nullptr,
                           l.stride, l.dist, FFTW_FORWARD, FFTW_MEASURE);
    timed_batch(state, l, in.get(), out.get(),
                [&](const fft_complex *, fft_complex *) { fftw_execute(plan); });
    fftw_destroy_plan(plan);
}

// What a caller without the batch call writes: fft on each line, in place where the lines lie
// end to end; interleaved lines gathered into a line of their own, transformed there and
// scattered into out.
void BM_fft_many_loop(benchmark::State &state) {
    const auto l = layout_of(state);
    auto in = fftw_samples(l.size), out = fftw_samples(l.size);
    std::vector<fft_complex> line(static_cast<std::size_t>(l.n));
    timed_batch(state, l, in.get(), out.get(), [&](fft_complex *a, fft_complex *b) {
        for (int i = 0; i < l.count; i++) {
            if (l.stride == 1) {
                std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(l.dist);
                fft(a + at, b + at, l.n);
                continue;
            }
            for (int k = 0; k < l.n; k++) {
                line[static_cast<std::size_t>(k)] =
                    a[static_cast<std::size_t>(k) * static_cast<std::size_t>(l.stride) +
                      static_cast<std::size_t>(i)];
            }
            fft(line.data(), line.data(), l.n);
            for (int k = 0; k < l.n; k++) {
                b[static_cast<std::size_t>(k) * static_cast<std::size_t>(l.stride) +
                  static_cast<std::size_t>(i)] = line[static_cast<std::size_t>(k)];
            }
        }
    });
}

// The memory traffic that no transform of a batch that keeps its input escapes: the fresh copy,
// then in read and out written once, as one copy of the whole batch.
void BM_fft_many_copies(benchmark::State &state) {
    const auto l = layout_of(state);
    auto in = fftw_samples(l.size), out = fftw_samples(l.size);
    timed_batch(state, l, in.get(), out.get(), [&](const fft_complex *a, fft_complex *b) {
        std::memcpy(static_cast<void *>(b), a, sizeof *a * l.size);
    });
}

void BM_dft_many(benchmark::State &state) {
    const auto l = layout_of(state);
    auto in = fftw_samples(l.size), out = fftw_samples(l.size);
    timed_batch(state, l, in.get(), out.get(), [&](const fft_complex *a, fft_complex *b) {
        dft_many(a, b, l.n, l.count, l.stride, l.dist);
    });
}

// dft on each line of lines end to end.
void BM_dft_many_loop(benchmark::State &state) {
    const auto l = layout_of(state);
    auto in = fftw_samples(l.size), out = fftw_samples(l.size);
    timed_batch(state, l, in.get(), out.get(), [&](const fft_complex *a, fft_complex *b) {
        for (int i = 0; i < l.count; i++) {
            std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(l.dist);
            dft(a + at, b + at, l.n);
        }
    });
}

// Plans of powers of two: execute of a plan made beforehand (in is left alone, so no copy is
// needed) beside what a caller without plans pays for the same result with in kept: a fresh copy
// of in and the plan-free call on it, both inside the clock.
void timed_plan(benchmark::State &state, int32_t kind) {
    const int n = static_cast<int>(state.range(0));
    const auto input = random_samples(n);
    std::vector<fft_complex> out(input.size());
    const std::size_t bytes = spectra_plan_size(n, kind);
    std::vector<unsigned char> memory(bytes + 16);
    void *at = memory.data() + (16 - reinterpret_cast<std::uintptr_t>(memory.data()) % 16) % 16;
    const spectra_plan *plan = spectra_plan_init(at, bytes, n, kind);
    if (plan == nullptr) {
        state.SkipWithError("no plan");
        return;
    }
    for (auto _ : state) {
        auto t0 = clock_type::now();
        spectra_execute(plan, 1, input.data(), 1, n, out.data(), 1, n, nullptr);
        auto t1 = clock_type::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

void timed_copy_and_call(benchmark::State &state,
                         void (*transform)(fft_complex *, fft_complex *, int32_t)) {
    const int n = static_cast<int>(state.range(0));
    const auto input = random_samples(n);
    std::vector<fft_complex> copy(input.size()), out(input.size());
    for (auto _ : state) {
        auto t0 = clock_type::now();
        std::memcpy(copy.data(), input.data(), sizeof input[0] * input.size());
        transform(copy.data(), out.data(), n);
        auto t1 = clock_type::now();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

void BM_fft_plan(benchmark::State &state) {
    timed_plan(state, SPECTRA_FORWARD);
}
void BM_ifft_plan(benchmark::State &state) {
    timed_plan(state, SPECTRA_INVERSE);
}
void BM_fft_copy_and_call(benchmark::State &state) {
    timed_copy_and_call(state, fft);
}
void BM_ifft_copy_and_call(benchmark::State &state) {
    timed_copy_and_call(state, ifft);
}

// Real plans, made beforehand, out of place, the input kept: the real plan of n beside the
// complex plan of the same n on the same reals (imaginary parts 0) and beside FFTW's measured
// r2c and c2r plans (c2r told to preserve its input, as the real plan does).
// Plans, work areas and samples all from FFTW's allocator, as the batch rows have them, so that
// every contender sees the same alignment (the kernels' time depends on it).
struct spectra_plan_memory {
    fftw_array memory, work;
    spectra_plan *plan = nullptr;
};
spectra_plan_memory plan_of(int n, int kind) {
    spectra_plan_memory p;
    const std::size_t bytes = spectra_plan_size(n, kind);
    p.memory = fftw_samples(bytes / sizeof(fftw_complex) + 1);
    p.plan = spectra_plan_init(p.memory.get(), bytes, n, kind);
    p.work = fftw_samples(spectra_work_size(p.plan) / sizeof(fftw_complex) + 1);
    return p;
}

// count lines of n reals end to end, from the benchmarks' samples, in an array of FFTW's.
fftw_array real_samples(int n, int count = 1) {
    const auto c = random_samples(n * count);
    fftw_array a = fftw_samples(c.size() / 2 + 1);
    double *x = reinterpret_cast<double *>(a.get());
    for (std::size_t j = 0; j < c.size(); j++) {
        x[j] = c[j].re;
    }
    return a;
}

// Times the plan on count lines end to end: reals to n / 2 + 1 values (forward) or back.
void real_plan_run(benchmark::State &state, int kind) {
    int n = static_cast<int>(state.range(0));
    int count = state.range(1) > 0 ? static_cast<int>(state.range(1)) : 1;
    int h = n / 2 + 1;
    auto p = plan_of(n, kind);
    if (p.plan == nullptr) {
        state.SkipWithError("no real plan of this length");
        return;
    }
    fftw_array reals = real_samples(n, count);
    const auto values = random_samples(h * count);
    fftw_array spectrum = fftw_samples(values.size());
    std::memcpy(static_cast<void *>(spectrum.get()), values.data(),
                sizeof values[0] * values.size());
    double *x = reinterpret_cast<double *>(reals.get());
    auto *X = reinterpret_cast<fft_complex *>(spectrum.get());
    for (auto _ : state) {
        if (kind == SPECTRA_REAL_FORWARD) {
            spectra_execute(p.plan, count, x, 1, n, X, 1, h, p.work.get());
        } else {
            spectra_execute(p.plan, count, X, 1, h, x, 1, n, p.work.get());
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(X);
        benchmark::ClobberMemory();
    }
}
void BM_rfft_plan(benchmark::State &state) {
    real_plan_run(state, SPECTRA_REAL_FORWARD);
}
void BM_irfft_plan(benchmark::State &state) {
    real_plan_run(state, SPECTRA_REAL_INVERSE);
}

// The complex plan of the same n on the reals as complex samples, imaginary parts 0.
void real_as_complex_run(benchmark::State &state, int kind) {
    int n = static_cast<int>(state.range(0));
    auto p = plan_of(n, kind);
    if (p.plan == nullptr) {
        state.SkipWithError("no complex plan of this length");
        return;
    }
    fftw_array reals = real_samples(n);
    fftw_array in = fftw_samples(static_cast<std::size_t>(n));
    fftw_array out = fftw_samples(static_cast<std::size_t>(n));
    for (int j = 0; j < n; j++) {
        in[static_cast<std::size_t>(j)][0] = reinterpret_cast<double *>(reals.get())[j];
    }
    auto *a = reinterpret_cast<fft_complex *>(in.get());
    auto *b = reinterpret_cast<fft_complex *>(out.get());
    for (auto _ : state) {
        spectra_execute(p.plan, 1, a, 1, n, b, 1, n, p.work.get());
        benchmark::DoNotOptimize(b);
        benchmark::ClobberMemory();
    }
}
void BM_rfft_plan_complex(benchmark::State &state) {
    real_as_complex_run(state, SPECTRA_FORWARD);
}
void BM_irfft_plan_complex(benchmark::State &state) {
    real_as_complex_run(state, SPECTRA_INVERSE);
}

// FFTW's measured r2c or c2r plan on count lines end to end.
void real_fftw_run(benchmark::State &state, bool inverse) {
    int n = static_cast<int>(state.range(0));
    int count = state.range(1) > 0 ? static_cast<int>(state.range(1)) : 1;
    int h = n / 2 + 1;
    std::size_t reals = static_cast<std::size_t>(n) * static_cast<std::size_t>(count);
    std::size_t values = static_cast<std::size_t>(h) * static_cast<std::size_t>(count);
    double *x = fftw_alloc_real(reals);
    fftw_complex *X = fftw_alloc_complex(values);
    fftw_plan plan = inverse ? fftw_plan_many_dft_c2r(1, &n, count, X, nullptr, 1, h, x, nullptr, 1,
                                                      n, FFTW_MEASURE | FFTW_PRESERVE_INPUT)
                             : fftw_plan_many_dft_r2c(1, &n, count, x, nullptr, 1, n, X, nullptr, 1,
                                                      h, FFTW_MEASURE);
    const fftw_array r = real_samples(n, count);
    const auto v = random_samples(static_cast<int>(values));
    std::memcpy(x, r.get(), sizeof(double) * reals);
    std::memcpy(static_cast<void *>(X), v.data(), sizeof(fftw_complex) * values);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(X);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(x);
    fftw_free(X);
}
void BM_rfft_fftw_measure(benchmark::State &state) {
    real_fftw_run(state, false);
}
void BM_irfft_fftw_measure(benchmark::State &state) {
    real_fftw_run(state, true);
}

// Complex plans of lengths that are not powers of two: spectra_execute on one line out of place,
// the plan and its work area made beforehand, beside FFTW's measured plan of the same line
// (BM_fft_fftw_measure, registered beside it).
void plan_run(benchmark::State &state, int kind) {
    const int n = static_cast<int>(state.range(0));
    const std::size_t size = spectra_plan_size(n, kind);
    std::unique_ptr<void, free_deleter> memory(std::aligned_alloc(16, (size + 15) / 16 * 16));
    const spectra_plan *plan = spectra_plan_init(memory.get(), size, n, kind);
    if (plan == nullptr) {
        state.SkipWithError("no plan");
        return;
    }
    const std::size_t work_size = spectra_work_size(plan);
    std::unique_ptr<void, free_deleter> work(std::aligned_alloc(16, (work_size + 31) / 16 * 16));
    const auto in = random_samples(n);
    std::vector<fft_complex> out(in.size());
    for (auto _ : state) {
        spectra_execute(plan, 1, in.data(), 1, n, out.data(), 1, n, work.get());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
void BM_plan_forward(benchmark::State &state) {
    plan_run(state, SPECTRA_FORWARD);
}
void BM_plan_inverse(benchmark::State &state) {
    plan_run(state, SPECTRA_INVERSE);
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
    const entry hugepages = {"BM_fft_hugepages", BM_fft_hugepages, true, true};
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
            // Beside fft and FFTW's measured plan at the sizes where the pages tell.
            if (&family == &radix2[0] && p >= 18) {
                benchmark::RegisterBenchmark(hugepages.name, hugepages.fn)
                    ->Arg(1 << p)
                    ->MinTime(0.1)
                    ->UseManualTime()
                    ->Repetitions(repeat);
            }
        }
    }
    // Plans beside the copy and the plan-free call, side by side at each size.
    const entry plan_rows[4] = {{"BM_fft_plan", BM_fft_plan, true, true},
                                {"BM_fft_copy_and_call", BM_fft_copy_and_call, true, true},
                                {"BM_ifft_plan", BM_ifft_plan, true, true},
                                {"BM_ifft_copy_and_call", BM_ifft_copy_and_call, true, true}};
    for (int p = 6; p <= 16; p++) {
        for (const auto &e : plan_rows) {
            benchmark::RegisterBenchmark(e.name, e.fn)
                ->Arg(1 << p)
                ->MinTime(0.1)
                ->UseManualTime()
                ->Repetitions(repeat);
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
    // Each batch row side by side: n, count and the layout (0 end to end, 1 interleaved).
    const std::pair<int, int> batch_shapes[] = {
        {64, 65536}, {1024, 4096}, {4096, 1024}, {65536, 64}};
    const entry batch_rows[4] = {{"BM_fft_many", BM_fft_many, false, true},
                                 {"BM_fft_many_fftw", BM_fft_many_fftw, false, true},
                                 {"BM_fft_many_loop", BM_fft_many_loop, false, true},
                                 {"BM_fft_many_copies", BM_fft_many_copies, false, true}};
    for (int layout = 0; layout < 2; layout++) {
        for (const auto &[n, count] : batch_shapes) {
            for (const auto &e : batch_rows) {
                benchmark::RegisterBenchmark(e.name, e.fn)
                    ->Args({n, count, layout})
                    ->MinTime(0.3)
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(repeat);
            }
        }
    }
    for (const auto &e : {entry{"BM_dft_many", BM_dft_many, false, true},
                          entry{"BM_dft_many_loop", BM_dft_many_loop, false, true}}) {
        benchmark::RegisterBenchmark(e.name, e.fn)
            ->Args({1000, 64, 0})
            ->MinTime(0.5)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(repeat);
    }
    // The real plans, each size's row side by side: the real plan, the complex plan of the same
    // n, FFTW's measured plan; then batches of lines end to end beside FFTW's batch plan.
    const entry real_rows[2][3] = {{{"BM_rfft_plan", BM_rfft_plan, false, true},
                                    {"BM_rfft_plan_complex", BM_rfft_plan_complex, false, true},
                                    {"BM_rfft_fftw_measure", BM_rfft_fftw_measure, false, true}},
                                   {{"BM_irfft_plan", BM_irfft_plan, false, true},
                                    {"BM_irfft_plan_complex", BM_irfft_plan_complex, false, true},
                                    {"BM_irfft_fftw_measure", BM_irfft_fftw_measure, false, true}}};
    for (const auto &family : real_rows) {
        for (int n : {1 << 8, 1 << 10, 1 << 12, 1 << 14, 1 << 16, 1 << 18, 1 << 20, 1000, 48000}) {
            for (const auto &e : family) {
                benchmark::RegisterBenchmark(e.name, e.fn)
                    ->Args({n, 0})
                    ->MinTime(0.1)
                    ->Repetitions(repeat);
            }
        }
        for (const auto &[n, count] : {std::pair<int, int>{1024, 4096}, {65536, 64}}) {
            for (int i : {0, 2}) {
                benchmark::RegisterBenchmark(family[i].name, family[i].fn)
                    ->Args({n, count})
                    ->MinTime(0.3)
                    ->Unit(benchmark::kMillisecond)
                    ->Repetitions(repeat);
            }
        }
    }
    // Plans of smooth lengths and of primes, each beside FFTW's measured plan.
    for (int n : {1000, 1080, 1536, 4095, 44100, 48000, 1009, 10007}) {
        for (const auto &e : {entry{"BM_plan_forward", BM_plan_forward, false, true},
                              entry{"BM_plan_inverse", BM_plan_inverse, false, true},
                              entry{"BM_fft_fftw_measure", BM_fft_fftw_measure, false, true},
                              entry{"BM_ifft_fftw_measure", BM_ifft_fftw_measure, false, true}}) {
            benchmark::RegisterBenchmark(e.name, e.fn)->Arg(n)->MinTime(0.2)->Repetitions(repeat);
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
