"""Exact Fourier transforms from libspectra, with numpy's conventions.

The four transforms take anything numpy turns into an array and return a new
``complex128`` array (or fill the ``out`` array given), transforming every line
along ``axis`` as ``numpy.fft`` does:

>>> import spectra
>>> spectra.fft([1, 2, 3, 4])
array([10.+0.j, -2.+2.j, -2.+0.j, -2.-2.j])

``fft`` and ``ifft`` are the library's radix-2 transforms (a power-of-two
length up to 2**30), ``dft`` and ``idft`` its direct transforms (any length up
to 2**31 - 1, at a cost of n**2 cosines and sines). The forward transforms are
unscaled, the inverse ones divide by n, as in ``numpy.fft``.

What the library promises, and numpy.fft does not: every result is fixed to
the bit by a set order of operations, the same on every run, on every thread
and from every caller (C, LuaJIT, Python) for a given platform's cosine and
sine (libm). There is no plan and no state; the module adds no arithmetic of
its own, so each line of an N-dimensional call has exactly the bits of a
one-dimensional call on that line.

The library is loaded when the module is imported: the file named by the
environment variable SPECTRA_LIBRARY when it is set, else ``libspectra.so.1``
(``spectra.dll`` on Windows) through the system's search path, then the plain
``libspectra.so``. ``library`` is the loaded ``ctypes.CDLL``, its nine
functions declared, for callers who want the C interface itself (``fft_swap``
is there alone: numpy already exchanges samples byte for byte).
"""

from __future__ import annotations

import ctypes
import operator
import os
import sys
from typing import Callable, Optional

import numpy as np
import numpy.typing as npt

__all__ = ["fft", "ifft", "dft", "idft", "fft_bitr", "test01", "test02", "test03", "library"]


# The library: SPECTRA_LIBRARY when set, else the SONAME (the major version this module was
# written for, which needs no development link), then the plain name.
def _load_library() -> ctypes.CDLL:
    path = os.environ.get("SPECTRA_LIBRARY")
    if path:
        names = [path]
    elif sys.platform == "win32":
        names = ["spectra.dll"]
    else:
        names = ["libspectra.so.1", "libspectra.so"]
    reasons = []
    for name in names:
        try:
            return ctypes.CDLL(name)
        except OSError as error:
            reasons.append(str(error))
    raise ImportError("spectra: cannot load the library: " + "; ".join(reasons))


library = _load_library()

# The nine functions as the header declares them. ctypes.CDLL releases the GIL for each call.
_ptr = ctypes.c_void_p
_i32 = ctypes.c_int32
for _name, _args, _result in [
    ("fft_bitr", [_i32, _i32], _i32),
    ("fft_swap", [_ptr, _ptr], None),
    ("fft", [_ptr, _ptr, _i32], None),
    ("ifft", [_ptr, _ptr, _i32], None),
    ("dft", [_ptr, _ptr, _i32], None),
    ("idft", [_ptr, _ptr, _i32], None),
    ("test01", [_i32], _i32),
    ("test02", [_i32], _i32),
    ("test03", [_i32], _i32),
]:
    getattr(library, _name).argtypes = _args
    getattr(library, _name).restype = _result
_lib_fft = library.fft
_lib_ifft = library.ifft
_lib_dft = library.dft
_lib_idft = library.idft
# The radix-2 transforms once more, with no argument types: library["name"] is a fresh object.
_bare_fft = library["fft"]
_bare_ifft = library["ifft"]
_bare_fft.restype = _bare_ifft.restype = None

_C128 = np.dtype(np.complex128)
_SAMPLE_BYTES = 16
_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1
_RADIX2_MAX = 2**30
# Kinds numpy turns into complex128 by value: bool, signed, unsigned, float, complex.
_NUMERIC_KINDS = "biufc"
# fft and ifft of one line, the commonest call, take a path of their own with nothing beyond
# its checks, the copy and the call, written out in each: at 64 samples the general path, or
# one function call more, costs a tenth to a half of the transform. Its call skips ctypes'
# conversion of the arguments (the buffer's address is passed as it is, the count as a C int).
# out= takes it when it is a plain complex128 array of x's shape, C-contiguous, aligned and
# writable; any other goes to the general path, which says what is wrong with it.
_RADIX2_LENGTHS = frozenset(2**k for k in range(31))


# A writable array's address through its buffer costs a fifth of a.ctypes.data, which counts
# at short lengths.
_addressof = ctypes.addressof
_byref = ctypes.byref
_from_buffer = ctypes.c_char.from_buffer


def _address(a: np.ndarray) -> int:
    """The address of the first sample of a C-contiguous, aligned array."""
    if a.flags.writeable:
        return _addressof(_from_buffer(a))
    return a.ctypes.data


def _as_complex(a: np.ndarray, name: str) -> np.ndarray:
    """An array of another kind than numbers as complex128, or TypeError."""
    if a.dtype.kind == "O":
        try:
            return a.astype(_C128)
        except (TypeError, ValueError) as error:
            raise TypeError(f"{name}: x cannot be made complex: {error}") from None
    raise TypeError(f"{name}: x has dtype {a.dtype}, which cannot be made complex")


def _length_error(n: int, name: str, axis: int, radix2: bool) -> ValueError:
    """The error for a length the library does not transform."""
    where = f"{name}: length {n} along axis {axis}"
    if not radix2:
        return ValueError(f"{where} is above 2**31 - 1 = {_INT32_MAX}, the library's largest count")
    if n > _RADIX2_MAX:
        return ValueError(f"{where} is above 2**30 = {_RADIX2_MAX}, the longest radix-2 transform")
    return ValueError(f"{where} is not a power of two (dft and idft take any length)")


def _check_out(out: object, source: np.ndarray, name: str) -> None:
    """TypeError or ValueError saying what is wrong with an out that failed the quick test."""
    if not isinstance(out, np.ndarray):
        raise TypeError(f"{name}: out must be a numpy.ndarray, not {type(out).__name__}")
    if out.dtype != _C128:
        raise ValueError(f"{name}: out has dtype {out.dtype}, not complex128")
    if out.shape != source.shape:
        raise ValueError(f"{name}: out has shape {out.shape}, the result {source.shape}")
    if not out.flags.c_contiguous:
        raise ValueError(f"{name}: out is not C-contiguous")
    if not out.flags.aligned:
        raise ValueError(f"{name}: out is not aligned for complex128")
    if not out.flags.writeable:
        raise ValueError(f"{name}: out is read-only")
    # A subclass of numpy.ndarray (numpy.memmap) with all of the above is welcome.


def _transform(
    call: Callable[[int, int, int], None],
    name: str,
    x: npt.ArrayLike,
    out: Optional[np.ndarray],
    axis: int,
    radix2: bool,
) -> np.ndarray:
    """Every line of x along axis through one library function, into out."""
    source = np.asarray(x)
    if source.dtype.kind not in _NUMERIC_KINDS:
        source = _as_complex(source, name)
    ndim = source.ndim
    if ndim == 0:
        raise ValueError(f"{name}: x is a scalar; the transforms need an array of samples")
    if type(axis) is not int:
        try:
            axis = operator.index(axis)
        except TypeError:
            raise TypeError(f"{name}: axis must be an integer, not {type(axis).__name__}") from None
    if not -ndim <= axis < ndim:
        raise np.AxisError(axis, ndim, name)
    last = axis in (-1, ndim - 1)
    n = source.shape[axis]
    if (n not in _RADIX2_LENGTHS and n != 0) if radix2 else n > _INT32_MAX:
        raise _length_error(n, name, axis, radix2)
    if out is None:
        out = np.empty(source.shape, _C128)
    else:
        if not (
            type(out) is np.ndarray
            and out.dtype == _C128
            and out.shape == source.shape
            and out.flags.carray
        ):
            _check_out(out, source, name)
        # The direct transforms read every input sample for every output sample.
        if not radix2 and np.may_share_memory(source, out) and np.shares_memory(source, out):
            raise ValueError(f"{name}: out shares memory with x (dft and idft need them apart)")
    if not out.size:
        return out

    # The library takes each line as n samples back to back. Along the last axis of a
    # C-contiguous array they are, and out itself is the work area; along another axis the
    # lines are gathered into a work array in that axis's order and scattered back.
    if last:
        lines = out
        source_lines = source
        work = out
    else:
        lines = np.moveaxis(out, axis, -1)
        source_lines = np.moveaxis(source, axis, -1)
        work = lines if lines.flags.c_contiguous else np.empty(lines.shape, _C128)

    if radix2:
        # The radix-2 transforms overwrite their input: they run in place on the result's
        # memory (the library allows in == out), so x is only read, by this one copy.
        work[...] = source_lines
        first_in = first_out = _addressof(_from_buffer(work))
    else:
        # The direct transforms only read their input, which is used where it lies when it
        # already has the library's layout.
        if not (source_lines.dtype == _C128 and source_lines.flags.c_contiguous
                and source_lines.flags.aligned):
            source_lines = np.array(source_lines, dtype=_C128, order="C")
        first_in = _address(source_lines)
        first_out = _addressof(_from_buffer(work))

    # One call per line, n samples apart in both arrays.
    if work.size == n:
        call(first_in, first_out, n)
    else:
        step = n * _SAMPLE_BYTES
        for offset in range(0, work.size * _SAMPLE_BYTES, step):
            call(first_in + offset, first_out + offset, n)

    if work is not lines:
        lines[...] = work
    return out


def fft(
    x: npt.ArrayLike, out: Optional[npt.NDArray[np.complex128]] = None, axis: int = -1
) -> npt.NDArray[np.complex128]:
    """Forward radix-2 Fourier transform of each line along `axis`, unscaled.

    ``out[..., m] = sum(x[..., j] * exp(-2j*pi*j*m/n) for j in range(n))``,
    numpy.fft.fft's convention, for a length n along `axis` that is a power of
    two up to 2**30.

    The result is fixed to the bit for this platform's cosine and sine (its
    libm): the same bits on every run, every thread and every machine with that
    libm, and the same as a C or LuaJIT caller of libspectra gets. There is no
    plan to make and no state kept between calls; the GIL is released while
    the library runs, so threads transform in parallel.

    Parameters
    ----------
    x : array_like
        The samples: anything numpy turns into an array of bool, integers,
        floats or complex numbers. It is read once, converted to complex128 in
        the same pass, and never modified unless it is also `out`.
    out : numpy.ndarray, optional
        The array to write the result into and return: complex128,
        C-contiguous, aligned, writable and of the shape of `x`. It may be `x`
        itself, for a transform in place. Along the last axis the transform
        runs in `out`'s own memory, with no other array made.
    axis : int, optional
        The axis whose lines are transformed, the last by default. Each line
        gets exactly the bits of a one-dimensional call on its samples.

    Returns
    -------
    numpy.ndarray
        The transform, complex128 and C-contiguous, of the shape of `x`:
        `out` itself when it is given. An empty line gives an empty result.

    Raises
    ------
    ValueError
        The length along `axis` is not a power of two or is above 2**30; `x`
        is a scalar; `out` has another dtype or shape, or is not C-contiguous,
        aligned and writable. numpy.AxisError, a ValueError, when `axis` is
        out of range.
    TypeError
        `x` cannot be made complex (text, dates, objects that are not numbers),
        `out` is not a numpy.ndarray, or `axis` is not an integer.

    See Also
    --------
    ifft : the inverse. dft : the same sums for any length.

    Examples
    --------
    >>> spectra.fft([1, 2, 3, 4])
    array([10.+0.j, -2.+2.j, -2.+0.j, -2.-2.j])
    >>> spectra.fft([1, 2, 3, 4])[3]   # the quarter turn's cosine is not 0
    (-1.9999999999999998-2j)
    """
    if type(axis) is int and axis == -1:
        # The commonest calls, inline: see _RADIX2_LENGTHS.
        x = np.asarray(x)
        if x.ndim == 1 and x.shape[0] in _RADIX2_LENGTHS and x.dtype.kind in _NUMERIC_KINDS:
            if out is None:
                out = x.astype(_C128)
            elif (
                type(out) is np.ndarray
                and out.dtype == _C128
                and out.shape == x.shape
                and out.flags.carray
            ):
                out[...] = x
            else:
                return _transform(_lib_fft, "fft", x, out, axis, True)
            first = _byref(_from_buffer(out))
            _bare_fft(first, first, x.shape[0])
            return out
    return _transform(_lib_fft, "fft", x, out, axis, True)


def ifft(
    x: npt.ArrayLike, out: Optional[npt.NDArray[np.complex128]] = None, axis: int = -1
) -> npt.NDArray[np.complex128]:
    """Inverse radix-2 Fourier transform of each line along `axis`, divided by n.

    ``out[..., j] = sum(x[..., m] * exp(2j*pi*j*m/n) for m in range(n)) / n``,
    numpy.fft.ifft's convention, for a length n along `axis` that is a power
    of two up to 2**30. ``ifft(fft(x))`` gives back x up to rounding.

    The result is fixed to the bit for this platform's cosine and sine (its
    libm): the same bits on every run, every thread and every machine with that
    libm, and the same as a C or LuaJIT caller of libspectra gets. There is no
    plan to make and no state kept between calls; the GIL is released while
    the library runs, so threads transform in parallel.

    Parameters
    ----------
    x : array_like
        The samples: anything numpy turns into an array of bool, integers,
        floats or complex numbers. It is read once, converted to complex128 in
        the same pass, and never modified unless it is also `out`.
    out : numpy.ndarray, optional
        The array to write the result into and return: complex128,
        C-contiguous, aligned, writable and of the shape of `x`. It may be `x`
        itself, for a transform in place. Along the last axis the transform
        runs in `out`'s own memory, with no other array made.
    axis : int, optional
        The axis whose lines are transformed, the last by default. Each line
        gets exactly the bits of a one-dimensional call on its samples.

    Returns
    -------
    numpy.ndarray
        The transform, complex128 and C-contiguous, of the shape of `x`:
        `out` itself when it is given. An empty line gives an empty result.

    Raises
    ------
    ValueError
        The length along `axis` is not a power of two or is above 2**30; `x`
        is a scalar; `out` has another dtype or shape, or is not C-contiguous,
        aligned and writable. numpy.AxisError, a ValueError, when `axis` is
        out of range.
    TypeError
        `x` cannot be made complex (text, dates, objects that are not numbers),
        `out` is not a numpy.ndarray, or `axis` is not an integer.

    See Also
    --------
    fft : the forward transform. idft : the same sums for any length.
    """
    if type(axis) is int and axis == -1:
        # The commonest calls, inline: see _RADIX2_LENGTHS.
        x = np.asarray(x)
        if x.ndim == 1 and x.shape[0] in _RADIX2_LENGTHS and x.dtype.kind in _NUMERIC_KINDS:
            if out is None:
                out = x.astype(_C128)
            elif (
                type(out) is np.ndarray
                and out.dtype == _C128
                and out.shape == x.shape
                and out.flags.carray
            ):
                out[...] = x
            else:
                return _transform(_lib_ifft, "ifft", x, out, axis, True)
            first = _byref(_from_buffer(out))
            _bare_ifft(first, first, x.shape[0])
            return out
    return _transform(_lib_ifft, "ifft", x, out, axis, True)


def dft(
    x: npt.ArrayLike, out: Optional[npt.NDArray[np.complex128]] = None, axis: int = -1
) -> npt.NDArray[np.complex128]:
    """Direct forward Fourier transform of each line along `axis`, unscaled.

    The sums of fft for any length n along `axis` up to 2**31 - 1, each output
    sample summed afresh from every input sample: n**2 cosines and sines per
    line, so lengths of a few thousand at most are practical. For a power of
    two it agrees with fft within rounding, not to the bit.

    The result is fixed to the bit for this platform's cosine and sine (its
    libm): the same bits on every run, every thread and every machine with that
    libm, and the same as a C or LuaJIT caller of libspectra gets. There is no
    plan to make and no state kept between calls; the GIL is released while
    the library runs, so threads transform in parallel.

    Parameters
    ----------
    x : array_like
        The samples: anything numpy turns into an array of bool, integers,
        floats or complex numbers. It is never modified: a C-contiguous
        complex128 array is read where it lies, anything else is converted
        into one copy.
    out : numpy.ndarray, optional
        The array to write the result into and return: complex128,
        C-contiguous, aligned, writable, of the shape of `x` and sharing no
        memory with it. Along the last axis the library writes into it
        directly, with no other array made.
    axis : int, optional
        The axis whose lines are transformed, the last by default. Each line
        gets exactly the bits of a one-dimensional call on its samples.

    Returns
    -------
    numpy.ndarray
        The transform, complex128 and C-contiguous, of the shape of `x`:
        `out` itself when it is given. An empty line gives an empty result.

    Raises
    ------
    ValueError
        The length along `axis` is above 2**31 - 1; `x` is a scalar; `out`
        has another dtype or shape, is not C-contiguous, aligned and writable,
        or shares memory with `x`. numpy.AxisError, a ValueError, when `axis`
        is out of range.
    TypeError
        `x` cannot be made complex (text, dates, objects that are not numbers),
        `out` is not a numpy.ndarray, or `axis` is not an integer.

    See Also
    --------
    idft : the inverse. fft : the fast transform for powers of two.

    Examples
    --------
    >>> spectra.dft([1, 2, 3])
    array([ 6. +0.j       , -1.5+0.8660254j, -1.5-0.8660254j])
    """
    return _transform(_lib_dft, "dft", x, out, axis, False)


def idft(
    x: npt.ArrayLike, out: Optional[npt.NDArray[np.complex128]] = None, axis: int = -1
) -> npt.NDArray[np.complex128]:
    """Direct inverse Fourier transform of each line along `axis`, divided by n.

    The sums of ifft for any length n along `axis` up to 2**31 - 1, each
    output sample summed afresh from every input sample and divided by n:
    n**2 cosines and sines per line. ``idft(dft(x))`` gives back x up to
    rounding.

    The result is fixed to the bit for this platform's cosine and sine (its
    libm): the same bits on every run, every thread and every machine with that
    libm, and the same as a C or LuaJIT caller of libspectra gets. There is no
    plan to make and no state kept between calls; the GIL is released while
    the library runs, so threads transform in parallel.

    Parameters
    ----------
    x : array_like
        The samples: anything numpy turns into an array of bool, integers,
        floats or complex numbers. It is never modified: a C-contiguous
        complex128 array is read where it lies, anything else is converted
        into one copy.
    out : numpy.ndarray, optional
        The array to write the result into and return: complex128,
        C-contiguous, aligned, writable, of the shape of `x` and sharing no
        memory with it. Along the last axis the library writes into it
        directly, with no other array made.
    axis : int, optional
        The axis whose lines are transformed, the last by default. Each line
        gets exactly the bits of a one-dimensional call on its samples.

    Returns
    -------
    numpy.ndarray
        The transform, complex128 and C-contiguous, of the shape of `x`:
        `out` itself when it is given. An empty line gives an empty result.

    Raises
    ------
    ValueError
        The length along `axis` is above 2**31 - 1; `x` is a scalar; `out`
        has another dtype or shape, is not C-contiguous, aligned and writable,
        or shares memory with `x`. numpy.AxisError, a ValueError, when `axis`
        is out of range.
    TypeError
        `x` cannot be made complex (text, dates, objects that are not numbers),
        `out` is not a numpy.ndarray, or `axis` is not an integer.

    See Also
    --------
    dft : the forward transform. ifft : the fast transform for powers of two.
    """
    return _transform(_lib_idft, "idft", x, out, axis, False)


def _int32(value: int, name: str, argument: str) -> int:
    """value as a signed 32-bit argument: TypeError or OverflowError otherwise."""
    try:
        v = operator.index(value)
    except TypeError:
        raise TypeError(
            f"{name}: {argument} must be an integer, not {type(value).__name__}"
        ) from None
    if not _INT32_MIN <= v <= _INT32_MAX:
        raise OverflowError(
            f"{name}: {argument} = {v} is outside the signed 32-bit range "
            f"[{_INT32_MIN}, {_INT32_MAX}]"
        )
    return v


def fft_bitr(index: int, nbits: int) -> int:
    """The low `nbits` bits of `index` in reversed order.

    Bit i of `index` becomes bit ``nbits - 1 - i`` of the result. Bits moved
    past bit 31 are lost; above 32 bits the extra steps take copies of the
    sign bit of `index`. `nbits` <= 0 gives 0.

    Parameters
    ----------
    index, nbits : int
        Signed 32-bit integers.

    Returns
    -------
    int
        A signed 32-bit integer.

    Raises
    ------
    TypeError
        An argument is not an integer.
    OverflowError
        An argument is outside the signed 32-bit range [-2**31, 2**31 - 1].
    """
    return library.fft_bitr(_int32(index, "fft_bitr", "index"), _int32(nbits, "fft_bitr", "nbits"))


def test01(n: int) -> int:
    """n + 1, counted in a loop, with 32-bit wrap-around.

    n + 1 for -1 <= n <= 2**31 - 2, else 0 (never -2**31).

    Parameters
    ----------
    n : int
        A signed 32-bit integer; every one is valid.

    Returns
    -------
    int
        A signed 32-bit integer.

    Raises
    ------
    TypeError
        `n` is not an integer.
    OverflowError
        `n` is outside the signed 32-bit range [-2**31, 2**31 - 1].
    """
    return library.test01(_int32(n, "test01", "n"))


def test02(n: int) -> int:
    """2**(n - 1), by doubling in a loop, with 32-bit wrap-around.

    1 for n <= 1, 2**(n - 1) for 2 <= n <= 31, -2**31 for 32, 0 from 33 on.

    Parameters
    ----------
    n : int
        A signed 32-bit integer; every one is valid.

    Returns
    -------
    int
        A signed 32-bit integer.

    Raises
    ------
    TypeError
        `n` is not an integer.
    OverflowError
        `n` is outside the signed 32-bit range [-2**31, 2**31 - 1].
    """
    return library.test02(_int32(n, "test02", "n"))


def test03(n: int) -> int:
    """(n - 1)! modulo 2**32, read as signed, multiplied up in a loop.

    1 for n <= 1; exact up to n = 13 (12!), wrapped from 14 on, -2**31 for 33
    and 34, 0 from 35 on.

    Parameters
    ----------
    n : int
        A signed 32-bit integer; every one is valid.

    Returns
    -------
    int
        A signed 32-bit integer.

    Raises
    ------
    TypeError
        `n` is not an integer.
    OverflowError
        `n` is outside the signed 32-bit range [-2**31, 2**31 - 1].
    """
    return library.test03(_int32(n, "test03", "n"))


del _name, _args, _result
