// What the library's test programs share: the library, loaded by name once per program before
// any test runs (a program that cannot load it fails at the start, with the loader's reason),
// and sample arrays of seeded random values, aligned memory for plans and work areas, and
// threads started together.
#pragma once

#include "spectra_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

inline spectra_api lib;

struct LoadSpectra : ::testing::Environment {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(spectra_load(spectra_library_path(), lib, error)) << error;
    }
};

inline const ::testing::Environment *const load_spectra =
    ::testing::AddGlobalTestEnvironment(new LoadSpectra);

// 16-byte aligned memory, for plans and work areas: the standard allocators promise only 8 bytes
// on some 32-bit targets and the Windows builds' C runtime has no aligned_alloc, so the start is
// found within a few spare bytes.
struct aligned {
    std::vector<unsigned char> raw;
    size_t bytes = 0;
    unsigned char *data() {
        unsigned char *p = raw.data();
        return p + (16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16;
    }
    const unsigned char *data() const {
        const unsigned char *p = raw.data();
        return p + (16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16;
    }
};
inline aligned aligned_bytes(size_t bytes) {
    aligned a;
    a.raw.resize(bytes + 16);
    a.bytes = bytes;
    return a;
}

using Samples = std::vector<fft_complex>;

// A double's bit pattern and back, through memory so no floating-point register touches it.
inline uint64_t bits_of(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double from_bits(uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// n samples with parts uniform in [-1, 1), the same for the same seed.
inline Samples random_samples(int n, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Samples x(n);
    for (fft_complex &v : x) {
        v.re = uniform(rng);
        v.im = uniform(rng);
    }
    return x;
}

// body(t) on threads threads, t = 0 .. threads - 1, started together; returns when all are done.
// They count in and spin rather than wait on a std::latch: mingw-w64's libstdc++ waits on atomics
// through a condition variable that can miss a wake-up, which left threads waiting forever under
// Wine.
inline void run_together(int threads, const std::function<void(int)> &body) {
    std::atomic<int> arrived{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            arrived.fetch_add(1);
            while (arrived.load() < threads) {
                std::this_thread::yield();
            }
            body(t);
        });
    }
    for (std::thread &th : pool) {
        th.join();
    }
}
