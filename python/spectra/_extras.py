"""The rest of numpy.fft's functions, each built from the core's transforms by fixed steps, so
that its bits are fixed as theirs are: the real and Hermitian transforms and the N-dimensional
ones, which are one-dimensional passes in numpy's order of axes."""

from __future__ import annotations

import operator
import warnings
from typing import Any

import numpy as np

from ._checks import (
    C128, F64, NoAxisError, as_samples, check_array, check_axis, check_length, check_n,
    check_norm, check_out, workers_count,
)
from ._core import (
    KINDS, conjugate_in_place, real_line, real_served, real_transform, served, transform,
)
from ._docs import REAL_DOCS, nd_doc

_SWAPPED = {None: "forward", "backward": "forward", "forward": "backward", "ortho": "ortho"}


def _start(name: str, a: Any, norm: Any, workers: Any, real: bool = False) -> np.ndarray:
    """The checks every function here makes first, once: a as an array of samples (for real
    input, its real part, with numpy's warning for complex), not a scalar, norm and workers."""
    x = as_samples(a, name)
    if real and x.dtype.kind == "c":
        warnings.warn(
            f"{name}: casting complex values to real discards the imaginary part",
            np.ComplexWarning,
            stacklevel=4,
        )
        x = x.real
    check_array(x, name)
    check_norm(norm, name)
    workers_count(workers, name)
    return x


def _deliver(result: np.ndarray, out: Any, name: str, dtype: np.dtype = C128) -> np.ndarray:
    """result (a view of a work array) into out, or as a C-contiguous array of its own."""
    if out is None:
        return np.ascontiguousarray(result)
    check_out(out, result.shape, name, dtype)
    np.copyto(out, result)
    return out


# --- one dimension -------------------------------------------------------------------------


def _rfft(name, x, n, axis, norm, out, workers):
    ax = check_axis(axis, x.ndim, name)
    length = x.shape[ax] if n is None else check_n(n, name)
    check_length(length, name, axis, real_served, True)
    shape = x.shape[:ax] + (length // 2 + 1,) + x.shape[ax + 1 :]
    if out is not None:
        check_out(out, shape, name)
    return real_transform(False, x, length, ax, norm, out, workers_count(workers, name), name)


def _irfft(name, x, n, axis, norm, out, workers):
    given = axis
    ax = check_axis(axis, x.ndim, name)
    have = x.shape[ax]
    if n is None:
        length = 2 * (have - 1)
        if length < 1:
            raise ValueError(
                f"{name}: {have} sample along axis {given} gives n = {length}; pass n"
            )
    else:
        length = check_n(n, name)
    check_length(length, name, given, real_served, True)
    shape = x.shape[:ax] + (length,) + x.shape[ax + 1 :]
    if out is not None:
        check_out(out, shape, name, F64)
    return real_transform(True, x, length, ax, norm, out, workers_count(workers, name), name)


def rfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    if norm is None and workers is None and type(axis) is int and axis == -1:
        result = real_line(a, n, out, False)
        if result is not None:
            return result
    x = _start("rfft", a, norm, workers, real=True)
    return _rfft("rfft", x, n, axis, norm, out, workers)


def irfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    if norm is None and workers is None and type(axis) is int and axis == -1:
        result = real_line(a, n, out, True)
        if result is not None:
            return result
    x = _start("irfft", a, norm, workers)
    return _irfft("irfft", x, n, axis, norm, out, workers)


def hfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    x = _start("hfft", a, norm, workers)
    return _irfft("hfft", np.conjugate(x), n, axis, _SWAPPED[norm], out, workers)


def ihfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    x = _start("ihfft", a, norm, workers, real=True)
    result = _rfft("ihfft", x, n, axis, _SWAPPED[norm], out, workers)
    conjugate_in_place(result)
    return result


# --- N dimensions --------------------------------------------------------------------------


def _cook(x, s, axes, name, inverse_real=False):
    """numpy.fft's lengths and axes of an N-dimensional call: the last len(s) axes for s
    alone, every axis for neither; with inverse_real the last length from the input's."""
    check_array(x, name)
    if axes is not None:
        try:
            axes = [operator.index(axis) for axis in axes]
        except TypeError:
            raise TypeError(f"{name}: axes must be a sequence of integers, not {axes!r}") from None
        for axis in axes:
            check_axis(axis, x.ndim, name)
    shapeless = s is None
    if s is None:
        s = list(x.shape) if axes is None else [x.shape[axis] for axis in axes]
    else:
        try:
            s = [check_n(n, name, "s") for n in s]
        except TypeError:
            raise TypeError(f"{name}: s must be a sequence of integers, not {s!r}") from None
    if axes is None:
        axes = list(range(-len(s), 0))
        if len(s) > x.ndim:
            raise ValueError(f"{name}: s has {len(s)} lengths, a only {x.ndim} axes")
    if len(s) != len(axes):
        raise ValueError(f"{name}: s has {len(s)} lengths and axes {len(axes)} axes")
    if inverse_real and shapeless and axes:
        s[-1] = 2 * (x.shape[axes[-1]] - 1)
    return s, axes


def _passes(name, kind, y, passes, norm, out, workers, owned):
    """One-dimensional passes of one transform over y, in the order given: each after the
    first runs in place in the previous one's result where the shape stays, and the passes
    from the last change of shape on run in out."""
    shapes = []
    shape = list(y.shape)
    for n, axis in passes:
        shape[axis] = n
        shapes.append(tuple(shape))
    # Every length and out checked before the first pass writes anything.
    for n, axis in passes:
        check_length(n, name, axis, lambda m: served(kind, m), True)
    if out is not None:
        check_out(out, shapes[-1] if shapes else y.shape, name)
    if not passes:
        return _deliver(np.asarray(y, dtype=C128), out, name)
    for i, (n, axis) in enumerate(passes):
        if out is not None and all(shape == shapes[-1] for shape in shapes[i:]):
            target = out
        elif owned and i > 0 and shapes[i] == shapes[i - 1]:
            target = y
        elif owned and i == 0 and shapes[0] == y.shape:
            target = y
        else:
            target = None
        y = transform(kind, y, n, axis, norm, target, workers, name)
        owned = True
    return y


def _no_axes(name):
    return NoAxisError(f"{name}: axes is empty; the real transforms need an axis to run along")


def _fftn(name, kind, a, s, axes, norm, out, workers):
    x = _start(name, a, norm, workers)
    s, axes = _cook(x, s, axes, name)
    passes = [(s[i], axes[i]) for i in reversed(range(len(axes)))]
    return _passes(name, KINDS[kind], x, passes, norm, out, workers, False)


def _rfftn(name, a, s, axes, norm, out, workers):
    x = _start(name, a, norm, workers, real=True)
    s, axes = _cook(x, s, axes, name)
    if not axes:
        raise _no_axes(name)
    rest = [(s[i], axes[i]) for i in range(len(axes) - 1)]
    first = _rfft(name, x, s[-1], axes[-1], norm, None if rest else out, workers)
    return _passes(name, KINDS["fft"], first, rest, norm, out, workers, True)


def _irfftn(name, a, s, axes, norm, out, workers):
    x = _start(name, a, norm, workers)
    s, axes = _cook(x, s, axes, name, inverse_real=True)
    if not axes:
        raise _no_axes(name)
    rest = [(s[i], axes[i]) for i in range(len(axes) - 1)]
    y = _passes(name, KINDS["ifft"], x, rest, norm, None, workers, False) if rest else x
    return _irfft(name, y, s[-1], axes[-1], norm, out, workers)


def fftn(a, s=None, axes=None, norm=None, out=None, *, workers=None):
    return _fftn("fftn", "fft", a, s, axes, norm, out, workers)


def ifftn(a, s=None, axes=None, norm=None, out=None, *, workers=None):
    return _fftn("ifftn", "ifft", a, s, axes, norm, out, workers)


def fft2(a, s=None, axes=(-2, -1), norm=None, out=None, *, workers=None):
    return _fftn("fft2", "fft", a, s, axes, norm, out, workers)


def ifft2(a, s=None, axes=(-2, -1), norm=None, out=None, *, workers=None):
    return _fftn("ifft2", "ifft", a, s, axes, norm, out, workers)


def rfftn(a, s=None, axes=None, norm=None, out=None, *, workers=None):
    return _rfftn("rfftn", a, s, axes, norm, out, workers)


def rfft2(a, s=None, axes=(-2, -1), norm=None, out=None, *, workers=None):
    return _rfftn("rfft2", a, s, axes, norm, out, workers)


def irfftn(a, s=None, axes=None, norm=None, out=None, *, workers=None):
    return _irfftn("irfftn", a, s, axes, norm, out, workers)


def irfft2(a, s=None, axes=(-2, -1), norm=None, out=None, *, workers=None):
    return _irfftn("irfft2", a, s, axes, norm, out, workers)


for _function in (rfft, irfft, hfft, ihfft):
    _function.__doc__ = REAL_DOCS[_function.__name__]
for _function in (fftn, ifftn, fft2, ifft2, rfftn, rfft2, irfftn, irfft2):
    _function.__doc__ = nd_doc(_function.__name__)
del _function
