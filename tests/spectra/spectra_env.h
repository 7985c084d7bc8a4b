// The library, loaded by name once per test program before any test runs: a program that
// cannot load it fails at the start, with the loader's reason.
#pragma once

#include "spectra_loader.h"

#include <gtest/gtest.h>

#include <string>

inline spectra_api lib;

struct LoadSpectra : ::testing::Environment {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(spectra_load(spectra_library_path(), lib, error)) << error;
    }
};

inline const ::testing::Environment *const load_spectra =
    ::testing::AddGlobalTestEnvironment(new LoadSpectra);
