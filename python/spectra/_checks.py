"""The checks of every argument the transforms take, each written once: what the library would
take silently (or crash on) is refused here, with a message that names the function and the
bad value, before anything is written."""

from __future__ import annotations

import operator
import os
from typing import Any, Callable

import numpy as np

C128 = np.dtype(np.complex128)
F64 = np.dtype(np.float64)
INT32_MAX = 2**31 - 1
RADIX2_MAX = 2**30
# Kinds numpy turns into complex128 by value: bool, signed, unsigned, float, complex.
NUMERIC_KINDS = "biufc"
NORMS = (None, "backward", "ortho", "forward")


class NoAxisError(ValueError, IndexError):
    """A transform with no axis to run along: a scalar (a 0-d array), or the real N-dimensional
    transforms with no axes. numpy.fft raises IndexError there, earlier versions of this
    module ValueError: an except clause of either catches it."""


def as_samples(x: Any, name: str) -> np.ndarray:
    """x as an array of numbers (bool, integers, floats, complex), or TypeError."""
    a = x if type(x) is np.ndarray else np.asarray(x)
    if a.dtype.kind in NUMERIC_KINDS:
        return a
    if a.dtype.kind == "O":
        try:
            return a.astype(C128)
        except (TypeError, ValueError) as error:
            raise TypeError(f"{name}: a cannot be made complex: {error}") from None
    raise TypeError(f"{name}: a has dtype {a.dtype}, which cannot be made complex")


def check_array(a: np.ndarray, name: str) -> None:
    """NoAxisError for a scalar: the transforms need at least one axis."""
    if a.ndim == 0:
        raise NoAxisError(f"{name}: a is a scalar; the transforms need an array of samples")


def check_axis(axis: Any, ndim: int, name: str) -> int:
    """axis as an index in [0, ndim), or TypeError or numpy.AxisError."""
    if type(axis) is not int:
        try:
            axis = operator.index(axis)
        except TypeError:
            raise TypeError(f"{name}: axis must be an integer, not {type(axis).__name__}") from None
    if not -ndim <= axis < ndim:
        raise np.AxisError(axis, ndim, name)
    return axis % ndim


def check_n(n: Any, name: str, what: str = "n") -> int:
    """A count of samples given by the caller: an integer of 1 or more."""
    try:
        value = operator.index(n)
    except TypeError:
        raise TypeError(f"{name}: {what} must be an integer, not {type(n).__name__}") from None
    if value < 1:
        raise ValueError(f"{name}: {what} = {value}: a transform needs 1 sample or more")
    return value


def check_norm(norm: Any, name: str) -> None:
    if norm not in NORMS:
        raise ValueError(
            f'{name}: Invalid norm value {norm!r}, should be "backward", "ortho" or "forward" '
            f'(None is "backward")'
        )


def check_length(n: int, name: str, axis: Any, served: Callable[[int], bool], planned: bool
                 ) -> None:
    """ValueError for a length along axis the transform does not take: 0 (numpy's error for
    empty input), above the library's 32-bit counts, or one served(n) refuses. planned is
    whether the transform runs on the library's plans (else the direct sums)."""
    where = f"{name}: length {n} along axis {axis}"
    if n == 0:
        raise ValueError(f"{name}: Invalid number of FFT data points (0) along axis {axis}: "
                         f"a has no samples to transform (pass n to pad)")
    if served(n):
        return
    if not planned or n > INT32_MAX and n & (n - 1) != 0:
        raise ValueError(f"{where} is above 2**31 - 1 = {INT32_MAX}, the library's largest count")
    if n > RADIX2_MAX:
        raise ValueError(f"{where} is above 2**30 = {RADIX2_MAX}, and the library has no plan "
                         f"of it")
    padded = 1 << (n - 1).bit_length()
    raise ValueError(
        f"{where}: this libspectra has no plan of that length (a power of two always has "
        f"one): pad it with n={padded}, or take dft and idft, which take any length"
    )


def workers_count(workers: Any, name: str) -> int:
    """The threads a call uses: 1 by default, a negative count from the core count back
    (-1 all of them), as scipy.fft counts them."""
    if workers is None:
        return 1
    try:
        count = operator.index(workers)
    except TypeError:
        raise TypeError(
            f"{name}: workers must be an integer, not {type(workers).__name__}"
        ) from None
    if count < 0:
        cores = os.cpu_count() or 1
        count += cores + 1
        if count < 1:
            raise ValueError(
                f"{name}: workers = {workers} asks for fewer than one of {cores} cores"
            )
    elif count == 0:
        raise ValueError(f"{name}: workers must not be 0")
    return count


def out_fits(out: Any, shape: tuple, dtype: np.dtype = C128) -> bool:
    """Whether out can take a result of this shape and dtype as it is; check_out says why
    not."""
    return (
        isinstance(out, np.ndarray)
        and out.dtype == dtype
        and out.shape == shape
        and out.flags.carray
        and out.flags.writeable
    )


def check_out(out: Any, shape: tuple, name: str, dtype: np.dtype = C128) -> np.ndarray:
    """out as the array to write, or TypeError or ValueError saying what is wrong with it."""
    if out_fits(out, shape, dtype):
        # A subclass of numpy.ndarray (numpy.memmap) that fits is welcome.
        return out
    if not isinstance(out, np.ndarray):
        raise TypeError(f"{name}: out must be a numpy.ndarray, not {type(out).__name__}")
    if out.dtype != dtype:
        raise ValueError(f"{name}: out has dtype {out.dtype}, not {dtype}")
    if out.shape != shape:
        raise ValueError(f"{name}: out has shape {out.shape}, the result {shape}")
    if not out.flags.c_contiguous:
        raise ValueError(f"{name}: out is not C-contiguous")
    if not out.flags.aligned:
        raise ValueError(f"{name}: out is not aligned for {dtype}")
    raise ValueError(f"{name}: out is read-only")
