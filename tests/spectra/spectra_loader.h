// Loads libspectra at run time and resolves its nine exports by their plain names, as any
// caller of the shipped library does. The platform's loader is used only in the three
// functions at the top, so another platform needs only its own versions of those.
#pragma once

#include "spectra.h"

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>

inline void *loader_open(const char *path) {
    return reinterpret_cast<void *>(LoadLibraryA(path));
}

inline void *loader_symbol(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

inline std::string loader_error() {
    DWORD code = GetLastError();
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    return "error " + std::to_string(code) + (*text ? std::string(": ") + text : "");
}
#else
#include <dlfcn.h>

inline void *loader_open(const char *path) {
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

inline void *loader_symbol(void *library, const char *name) {
    return dlsym(library, name);
}

inline std::string loader_error() {
    const char *text = dlerror();
    return text ? text : "unknown loader error";
}
#endif

// The library's exports as resolved from one loaded copy.
struct spectra_api {
    void *library;
    decltype(&::fft_bitr) fft_bitr;
    decltype(&::fft_swap) fft_swap;
    decltype(&::fft) fft;
    decltype(&::ifft) ifft;
    decltype(&::dft) dft;
    decltype(&::idft) idft;
    decltype(&::test01) test01;
    decltype(&::test02) test02;
    decltype(&::test03) test03;
};

inline constexpr const char *spectra_export_names[] = {
    "fft_bitr", "fft_swap", "fft", "ifft", "dft", "idft", "test01", "test02", "test03"};

// The library to load: SPECTRA_LIBRARY from the environment when set (a test run elsewhere
// than in the build tree), else the path that the build compiled in.
inline std::string spectra_library_path() {
    const char *path = std::getenv("SPECTRA_LIBRARY");
    return path && *path ? path : SPECTRA_LIBRARY_PATH;
}

template <typename F> bool loader_resolve(void *library, const char *name, F &fn) {
    void *address = loader_symbol(library, name);
    fn = reinterpret_cast<F>(address);
    return address != nullptr;
}

// Fills api from the library at path; on failure returns false with the reason in error.
inline bool spectra_load(const std::string &path, spectra_api &api, std::string &error) {
    api = {};
    api.library = loader_open(path.c_str());
    if (!api.library) {
        error = "cannot load " + path + ": " + loader_error();
        return false;
    }
    const bool all = loader_resolve(api.library, "fft_bitr", api.fft_bitr) &&
                     loader_resolve(api.library, "fft_swap", api.fft_swap) &&
                     loader_resolve(api.library, "fft", api.fft) &&
                     loader_resolve(api.library, "ifft", api.ifft) &&
                     loader_resolve(api.library, "dft", api.dft) &&
                     loader_resolve(api.library, "idft", api.idft) &&
                     loader_resolve(api.library, "test01", api.test01) &&
                     loader_resolve(api.library, "test02", api.test02) &&
                     loader_resolve(api.library, "test03", api.test03);
    if (!all) {
        error = path + " lacks an export: " + loader_error();
    }
    return all;
}
