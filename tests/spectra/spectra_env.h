// What the library's test programs share: the library, loaded by name once per program before
// any test runs (a program that cannot load it fails at the start, with the loader's reason),
// and sample arrays of seeded random values and aligned memory for plans and work areas.
#pragma once

#include "spectra_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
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
// on some 32-bit targets, so the start is found within a few spare bytes.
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
