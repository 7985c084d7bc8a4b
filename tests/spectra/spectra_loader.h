// Loads libspectra at run time and resolves its exports by their plain names, as any
// caller of the shipped library does. The platform's loader is used only in the three
// functions at the top, so another platform needs only its own versions of those.
#pragma once

#include "spectra.h"
#include "spectra_exports.h"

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

// The library's exports as resolved from one loaded copy, and their names in the order of their
// numbers: the export list of spectra.def (spectra_exports.h is made from it).
struct spectra_api {
    void *library;
#define SPECTRA_FIELD(name) decltype(&::name) name;
    SPECTRA_EXPORT_LIST(SPECTRA_FIELD)
#undef SPECTRA_FIELD
};

#define SPECTRA_NAME(name) #name,
inline constexpr const char *spectra_export_names[] = {SPECTRA_EXPORT_LIST(SPECTRA_NAME)};
#undef SPECTRA_NAME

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
    bool all = true;
#define SPECTRA_RESOLVE(name) all = all && loader_resolve(api.library, #name, api.name);
    SPECTRA_EXPORT_LIST(SPECTRA_RESOLVE)
#undef SPECTRA_RESOLVE
    if (!all) {
        error = path + " lacks an export: " + loader_error();
    }
    return all;
}
