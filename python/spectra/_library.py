"""Finding libspectra, loading it and declaring its functions."""

from __future__ import annotations

import ctypes
import os
import sys
import sysconfig

SONAME = "libspectra.so.1"


def _prefix_candidates(package_dir: str) -> list[str]:
    """The library files of the prefix the package is installed in, when it lies where an
    install puts it (PREFIX/lib/python3.X/dist-packages/spectra, or site-packages): PREFIX/lib
    first, then the multiarch folder below it. A module imported from elsewhere (the source
    tree) names none."""
    packages = os.path.dirname(package_dir)
    python = os.path.dirname(packages)
    lib = os.path.dirname(python)
    if not (
        os.path.basename(packages) in ("dist-packages", "site-packages")
        and os.path.basename(python).startswith("python3")
        and os.path.basename(lib) == "lib"
    ):
        return []
    folders = [lib]
    multiarch = sysconfig.get_config_var("MULTIARCH")
    if multiarch:
        folders.append(os.path.join(lib, multiarch))
    return [os.path.join(folder, SONAME) for folder in folders]


def candidates() -> list[str]:
    """What the import tries, in order: SPECTRA_LIBRARY alone when it is set; else the library
    of the module's own prefix when it has one there, so that a module under $HOME/.local
    takes $HOME/.local/lib/libspectra.so.1 over /usr/local's; then the SONAME (the major
    version this module was written for, which needs no development link) through the dynamic
    linker's search, then the plain name."""
    path = os.environ.get("SPECTRA_LIBRARY")
    if path:
        return [path]
    if sys.platform == "win32":
        return ["spectra.dll"]
    here = os.path.dirname(os.path.abspath(__file__))
    own = [name for name in _prefix_candidates(here) if os.path.isfile(name)]
    return own + [SONAME, "libspectra.so"]


def load() -> ctypes.CDLL:
    reasons = []
    for name in candidates():
        try:
            return ctypes.CDLL(name)
        except OSError as error:
            reasons.append(str(error))
    raise ImportError("spectra: cannot load the library: " + "; ".join(reasons))


library = load()

# The functions as the header declares them. ctypes.CDLL releases the GIL for each call.
_ptr = ctypes.c_void_p
_i32 = ctypes.c_int32
_size = ctypes.c_size_t
_BATCH = [_ptr, _ptr, _i32, _i32, _i32, _i32]
_EXECUTE = [_ptr, _i32, _ptr, _i32, _i32, _ptr, _i32, _i32, _ptr]
for _name, _args, _result in [
    ("fft_bitr", [_i32, _i32], _i32),
    ("fft_swap", [_ptr, _ptr], None),
    ("fft", [_ptr, _ptr, _i32], None),
    ("ifft", [_ptr, _ptr, _i32], None),
    ("dft", [_ptr, _ptr, _i32], None),
    ("idft", [_ptr, _ptr, _i32], None),
    ("fft_many", _BATCH, None),
    ("ifft_many", _BATCH, None),
    ("dft_many", _BATCH, None),
    ("idft_many", _BATCH, None),
    ("spectra_plan_size", [_i32, _i32], _size),
    ("spectra_plan_init", [_ptr, _size, _i32, _i32], _ptr),
    ("spectra_work_size", [_ptr], _size),
    ("spectra_execute", _EXECUTE, None),
    ("test01", [_i32], _i32),
    ("test02", [_i32], _i32),
    ("test03", [_i32], _i32),
]:
    getattr(library, _name).argtypes = _args
    getattr(library, _name).restype = _result
del _name, _args, _result

# The batched transforms once more, with no argument types, for the one-line path:
# library["name"] is a fresh object, and a call with the address in a ctypes object and the
# counts as Python ints skips ctypes' conversion of each argument.
bare = {}
for _name in ("fft_many", "ifft_many", "dft_many", "idft_many", "spectra_execute"):
    bare[_name] = library[_name]
    bare[_name].restype = None
del _name
