"""spectra as a scipy.fft backend: ``with scipy.fft.set_backend(spectra): ...``.

scipy.fft hands each call to __ua_function__ with the arguments as its caller wrote them. The
backend serves it with spectra's bits where it can do so exactly, and returns NotImplemented
otherwise, so that scipy's own code serves the call (or, under only=True, scipy raises):

- functions it does not have: the transforms with no numpy.fft name (dct, dst, fht and the
  like) and hfft2, hfftn, ihfft2, ihfftn;
- a plan (spectra has none);
- complex input to rfft, ihfft, rfft2 and rfftn, which scipy refuses with TypeError where
  numpy and spectra drop the imaginary part;
- input that is not of bool, integers, float64 or complex128 (nor an object array of
  numbers): scipy keeps single and extended precision as they are, the library computes in
  double precision only;
- a length along a transformed axis that this libspectra has no plan of (spectra_plan_size
  gives 0 for it; every power of two has one).

Whatever it serves runs with scipy.fft.get_workers() threads when the call gives no workers,
so that ``with scipy.fft.set_workers(4):`` reaches it. An argument given both by position and
by name raises TypeError, as scipy's own functions do. Whatever it serves has the bits of the
spectra function of the same name.
"""

from __future__ import annotations

import operator
from typing import Any

import numpy as np

from . import _extras, _transforms
from ._core import KINDS, real_served, served

__ua_domain__ = "numpy.scipy.fft"

# scipy's functions that spectra has, by name: the one-dimensional ones, and the others with
# scipy's default axes.
_ONE = {
    "fft": _transforms.fft,
    "ifft": _transforms.ifft,
    "rfft": _extras.rfft,
    "irfft": _extras.irfft,
    "hfft": _extras.hfft,
    "ihfft": _extras.ihfft,
}
_MANY = {
    "fft2": (_extras.fft2, (-2, -1)),
    "ifft2": (_extras.ifft2, (-2, -1)),
    "fftn": (_extras.fftn, None),
    "ifftn": (_extras.ifftn, None),
    "rfft2": (_extras.rfft2, (-2, -1)),
    "irfft2": (_extras.irfft2, (-2, -1)),
    "rfftn": (_extras.rfftn, None),
    "irfftn": (_extras.irfftn, None),
}
# The inputs computed exactly as given: float32 and complex64 would come back in double
# precision, where scipy keeps them single.
_EXACT_KINDS = frozenset("biu")
_EXACT_TYPES = (np.dtype(np.float64), np.dtype(np.complex128))
# scipy's transforms of real input, which refuse complex input where numpy's drop its
# imaginary part.
_REAL_INPUT = frozenset({"rfft", "ihfft", "rfft2", "rfftn"})
_NAMES_1D = ("x", "n", "axis", "norm", "overwrite_x", "workers")
_NAMES_ND = ("x", "s", "axes", "norm", "overwrite_x", "workers")


def _bind(method, names, defaults, args, kwargs):
    """scipy's positional and keyword arguments by name; TypeError for one given twice or
    one scipy's function does not have, as Python raises it for scipy's own."""
    if len(args) > len(names):
        raise TypeError(f"{method}() takes at most {len(names)} positional arguments "
                        f"({len(args)} given)")
    bound = dict(defaults)
    bound.update(zip(names, args))
    for key, value in kwargs.items():
        if key in names[: len(args)]:
            raise TypeError(f"{method}() got multiple values for argument '{key}'")
        if key not in names and key != "plan":
            raise TypeError(f"{method}() got an unexpected keyword argument '{key}'")
        bound[key] = value
    return bound


def _workers(workers):
    """workers as given, or scipy.fft's own count (set_workers) when the call gives none."""
    if workers is not None:
        return workers
    from scipy.fft import get_workers

    return get_workers()


def _exact_input(x: Any) -> Any:
    """x as an array the library transforms exactly, or None."""
    try:
        a = np.asarray(x)
    except Exception:  # scipy's own code reports what is wrong with it
        return None
    if a.dtype.kind in _EXACT_KINDS or a.dtype in _EXACT_TYPES:
        return a
    if a.dtype.kind == "O":
        try:
            converted = a.astype(np.complex128)
        except (TypeError, ValueError):
            return None
        return converted
    return None


def _served(length: Any, real: bool = False) -> bool:
    """Whether spectra has plans of the length (its real plans with real)."""
    try:
        n = operator.index(length)
    except TypeError:
        return True  # spectra raises numpy's error, as scipy would
    return n < 1 or (real_served(n) if real else served(KINDS["fft"], n))


def _lengths_served(name, a, s, axes, inverse_real):
    """Whether every length the call transforms, after s, is one spectra has a plan of."""
    try:
        s, axes = _extras._cook(a, s, axes, "scipy.fft", inverse_real)
    except (TypeError, ValueError, IndexError):
        return True  # spectra raises numpy's errors, as scipy would
    real = inverse_real or name.startswith("rfft")
    return all(_served(n, real and i == len(s) - 1) for i, n in enumerate(s))


def __ua_function__(method, args, kwargs):
    name = getattr(method, "__name__", None)
    if name in _ONE:
        call = _ONE[name]
        bound = _bind(name, _NAMES_1D, {"n": None, "axis": -1, "norm": None, "overwrite_x": False,
                                  "workers": None, "plan": None}, args, kwargs)
        if bound.pop("plan") is not None or "x" not in bound:
            return NotImplemented
        a = _exact_input(bound.pop("x"))
        if a is None or a.ndim == 0 or name in _REAL_INPUT and a.dtype.kind == "c":
            return NotImplemented  # scipy raises TypeError for complex input there
        n = bound.pop("n")
        axis = bound.pop("axis")
        try:
            have = a.shape[axis]
        except (IndexError, TypeError):
            have = None  # spectra raises the error
        if n is not None:
            length = n
        elif name in ("irfft", "hfft"):
            length = None if have is None else 2 * (have - 1)
        else:
            length = have
        if length is not None and not _served(length, name not in ("fft", "ifft")):
            return NotImplemented
        overwrite = bound.pop("overwrite_x")
        out = None
        if (
            overwrite
            and name in ("fft", "ifft")
            and type(a) is np.ndarray
            and a.dtype == np.complex128
            and a.flags.carray
            and (n is None or n == have)
        ):
            out = a  # x may be destroyed: the transform runs in its memory
        return call(a, n, axis, bound.pop("norm"), out, workers=_workers(bound.pop("workers")))
    if name in _MANY:
        call, default_axes = _MANY[name]
        bound = _bind(name, _NAMES_ND, {"s": None, "axes": default_axes, "norm": None,
                                  "overwrite_x": False, "workers": None, "plan": None},
                      args, kwargs)
        if bound.pop("plan") is not None or "x" not in bound:
            return NotImplemented
        a = _exact_input(bound.pop("x"))
        if a is None or a.ndim == 0 or name in _REAL_INPUT and a.dtype.kind == "c":
            return NotImplemented
        s, axes = bound.pop("s"), bound.pop("axes")
        if not _lengths_served(name, a, s, axes, name.startswith("irfft")):
            return NotImplemented
        overwrite = bound.pop("overwrite_x")
        out = None
        if (
            overwrite
            and name in ("fft2", "ifft2", "fftn", "ifftn")
            and type(a) is np.ndarray
            and a.dtype == np.complex128
            and a.flags.carray
            and s is None
        ):
            out = a
        return call(a, s, axes, bound.pop("norm"), out, workers=_workers(bound.pop("workers")))
    return NotImplemented


__ua_function__.__doc__ = __doc__
