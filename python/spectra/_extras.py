"""The rest of numpy.fft's functions, each built from the library's exact transforms by fixed
steps, so that its bits are fixed as theirs are: the real and Hermitian transforms and the
N-dimensional ones, which are one-dimensional passes in numpy's order of axes."""

from __future__ import annotations

import operator
import warnings
from typing import Any

import numpy as np

from ._transforms import (
    C128,
    KINDS,
    _conjugate_in_place,
    as_samples,
    check_axis,
    check_length,
    check_n,
    check_norm,
    check_out,
    transform,
    workers_count,
)

F64 = np.dtype(np.float64)
_SWAPPED = {None: "forward", "backward": "forward", "forward": "backward", "ortho": "ortho"}


def _along(axis: int, ndim: int, index: Any) -> tuple:
    """An index that takes index along axis and everything along the others."""
    return tuple(index if d == axis else slice(None) for d in range(ndim))


def _swap_norm(norm: Any, name: str) -> Any:
    check_norm(norm, name)
    return _SWAPPED[norm]


def _real(a: Any, name: str) -> np.ndarray:
    """The real input of rfft: complex input loses its imaginary part with numpy's warning."""
    x = as_samples(a, name)
    if x.dtype.kind == "c":
        warnings.warn(
            f"{name}: casting complex values to real discards the imaginary part",
            np.ComplexWarning,
            stacklevel=3,
        )
        x = x.real
    return x


def _deliver(result: np.ndarray, out: Any, name: str, dtype: np.dtype = C128) -> np.ndarray:
    """result (a view of a work array) into out, or as a C-contiguous array of its own."""
    if out is None:
        return np.ascontiguousarray(result)
    check_out(out, result.shape, name, dtype)
    np.copyto(out, result)
    return out


# --- one dimension -------------------------------------------------------------------------


def _rfft(name, a, n, axis, norm, out, workers):
    x = _real(a, name)
    if x.ndim == 0:
        raise ValueError(f"{name}: x is a scalar; the transforms need an array of samples")
    full = transform(KINDS["fft"], x, n, axis, norm, None, workers, name)
    ax = check_axis(axis, x.ndim, name)
    half = full.shape[ax] // 2 + 1
    if half == full.shape[ax]:
        return _deliver(full, out, name) if out is not None else full
    return _deliver(full[_along(ax, full.ndim, slice(0, half))], out, name)


def _irfft(name, x, n, axis, norm, out, workers):
    if x.ndim == 0:
        raise ValueError(f"{name}: x is a scalar; the transforms need an array of samples")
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
    check_length(length, name, given, True)
    check_norm(norm, name)
    workers_count(workers, name)
    shape = list(x.shape)
    shape[ax] = length
    shape = tuple(shape)
    if out is not None:
        check_out(out, shape, name, F64)
    # The Hermitian completion: the first n//2 + 1 samples as given (cropped or padded with
    # zeros), the imaginary parts of the first and, for an even n, the middle one set to +0,
    # and sample n - k the conjugate of sample k for the rest.
    half = length // 2 + 1
    full = np.zeros(shape, C128)
    take = min(half, have)
    np.copyto(full[_along(ax, x.ndim, slice(0, take))], x[_along(ax, x.ndim, slice(0, take))])
    imag = full.imag
    imag[_along(ax, x.ndim, 0)] = 0.0
    if length % 2 == 0:
        imag[_along(ax, x.ndim, length // 2)] = 0.0
    if length > half:
        np.conjugate(
            full[_along(ax, x.ndim, slice(length - half, 0, -1))],
            out=full[_along(ax, x.ndim, slice(half, None))],
        )
    transform(KINDS["ifft"], full, None, ax, norm, full, workers, name)
    return _deliver(full.real, out, name, F64)


def rfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    """Forward transform of real input: the first n//2 + 1 values of fft's.

    Bits: ``fft(a, n, axis, norm)[..., : n//2 + 1]`` along `axis`, the real
    input made complex with imaginary parts +0 (complex input loses its
    imaginary part, with numpy's ComplexWarning). So n along `axis` (after
    cropping or padding to `n`) is a power of two up to 2**30. The result is
    complex128 with n//2 + 1 values along `axis`, as numpy.fft.rfft's;
    `out`, `norm` and `workers` as for fft.
    """
    return _rfft("rfft", a, n, axis, norm, out, workers)


def irfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    """Inverse of rfft: n real values from the first n//2 + 1 of a spectrum.

    n is 2 * (m - 1) for m values along `axis` unless given, and must be a
    power of two up to 2**30 (pass `n` for another). Bits: the Hermitian
    completion of `a` to n values, then ``ifft(..., norm=norm).real``. The
    completion takes the first n//2 + 1 values of `a` along `axis` (cropped,
    or padded with zeros), sets the imaginary parts of the first one and, for
    an even n, of value n//2 to +0 (numpy ignores them too), and fills value
    n - k with the conjugate of value k for 0 < k < n - n//2. The imaginary
    parts of the inverse are dropped. `out` is float64 of the result's
    shape; `norm` and `workers` as for ifft.
    """
    return _irfft("irfft", as_samples(a, "irfft"), n, axis, norm, out, workers)


def hfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    """Forward transform of a signal with Hermitian symmetry, as numpy.fft.hfft.

    Bits: ``irfft(conj(a), n, axis, norm=swapped)``, where the swap makes
    "backward" "forward" and back and leaves "ortho", numpy's own
    composition. The result is n float64 values, n = 2 * (m - 1) unless
    given, a power of two up to 2**30.
    """
    x = as_samples(a, "hfft")
    return _irfft("hfft", np.conjugate(x), n, axis, _swap_norm(norm, "hfft"), out, workers)


def ihfft(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
    """Inverse of hfft, as numpy.fft.ihfft.

    Bits: ``conj(rfft(a, n, axis, norm=swapped))``, the swap as in hfft,
    numpy's own composition. The result is complex128 with n//2 + 1 values
    along `axis`.
    """
    result = _rfft("ihfft", a, n, axis, _swap_norm(norm, "ihfft"), out, workers)
    _conjugate_in_place(result)
    return result


# --- N dimensions --------------------------------------------------------------------------


def _cook(x, s, axes, name, inverse_real=False):
    """numpy.fft's lengths and axes of an N-dimensional call: the last len(s) axes for s
    alone, every axis for neither; with inverse_real the last length from the input's."""
    if x.ndim == 0:
        raise ValueError(f"{name}: x is a scalar; the transforms need an array of samples")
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
            raise ValueError(f"{name}: s has {len(s)} lengths, x only {x.ndim} axes")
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
    # Every argument checked before the first pass writes anything.
    for n, axis in passes:
        check_length(n, name, axis, True)
    check_norm(norm, name)
    workers_count(workers, name)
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


def _fftn(name, kind, a, s, axes, norm, out, workers):
    x = as_samples(a, name)
    s, axes = _cook(x, s, axes, name)
    passes = [(s[i], axes[i]) for i in reversed(range(len(axes)))]
    return _passes(name, KINDS[kind], x, passes, norm, out, workers, False)


def _rfftn(name, a, s, axes, norm, out, workers):
    x = _real(a, name)
    s, axes = _cook(x, s, axes, name)
    if not axes:
        return _passes(name, KINDS["fft"], x, [], norm, out, workers, False)
    rest = [(s[i], axes[i]) for i in range(len(axes) - 1)]
    first = _rfft(name, x, s[-1], axes[-1], norm, None if rest else out, workers)
    return _passes(name, KINDS["fft"], first, rest, norm, out, workers, True)


def _irfftn(name, a, s, axes, norm, out, workers):
    x = as_samples(a, name)
    s, axes = _cook(x, s, axes, name, inverse_real=True)
    if not axes:
        raise ValueError(f"{name}: no axis to transform")
    rest = [(s[i], axes[i]) for i in range(len(axes) - 1)]
    y = _passes(name, KINDS["ifft"], x, rest, norm, None, workers, False) if rest else x
    return _irfft(name, y, s[-1], axes[-1], norm, out, workers)


_ND_DOC = """\
{summary}

Bits: {composition}. Each pass has the bits of the one-dimensional call,
so each length along `axes` (after `s`) is a power of two up to 2**30.

`s` and `axes` as in numpy.fft.{name}: `s` crops or pads each axis, `axes`
{axes_default}. `norm` applies to each pass as in the one-dimensional call;
`out` ({out_dtype}, C-contiguous, of the result's shape) receives the last
passes; `workers` splits every pass's lines over threads, with the bits
unchanged.
"""


def _doc(function, summary, composition, axes_default, out_dtype="complex128"):
    function.__doc__ = _ND_DOC.format(
        summary=summary, composition=composition, name=function.__name__,
        axes_default=axes_default, out_dtype=out_dtype,
    )
    return function


_EVERY = "are the last len(s) axes, or every axis when `s` is None too"
_LAST_TWO = "are the last two by default"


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


_FFTN = ("{0} along each axis of `axes` in turn, the last first, with its length from `s`: "
         "``{0}({0}(a, s[-1], axes[-1]), s[-2], axes[-2])`` and so on, numpy's order")
_RFFTN = ("rfft along the last axis of `axes` (length s[-1]), then fft along the others "
          "from the first on: ``fft(rfft(a, s[-1], axes[-1]), s[0], axes[0])`` and so on, "
          "numpy's order")
_IRFFTN = ("ifft along each axis of `axes` but the last, from the first on, then irfft along "
           "the last with its Hermitian completion: ``irfft(ifft(a, s[0], axes[0]), "
           "s[-1], axes[-1])``, numpy's order; s[-1] is 2 * (m - 1) for m values there "
           "unless `s` is given")
_doc(fftn, "N-dimensional forward transform, as numpy.fft.fftn.", _FFTN.format("fft"), _EVERY)
_doc(ifftn, "N-dimensional inverse transform, as numpy.fft.ifftn.", _FFTN.format("ifft"),
     _EVERY)
_doc(fft2, "Two-dimensional forward transform, as numpy.fft.fft2.", _FFTN.format("fft"),
     _LAST_TWO)
_doc(ifft2, "Two-dimensional inverse transform, as numpy.fft.ifft2.", _FFTN.format("ifft"),
     _LAST_TWO)
_doc(rfftn, "N-dimensional forward transform of real input, as numpy.fft.rfftn.", _RFFTN,
     _EVERY)
_doc(rfft2, "Two-dimensional forward transform of real input, as numpy.fft.rfft2.", _RFFTN,
     _LAST_TWO)
_doc(irfftn, "Inverse of rfftn: a real result, as numpy.fft.irfftn.", _IRFFTN, _EVERY,
     "float64")
_doc(irfft2, "Inverse of rfft2: a real result, as numpy.fft.irfft2.", _IRFFTN, _LAST_TWO,
     "float64")
