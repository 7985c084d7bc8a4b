"""The library's four transforms on numpy arrays: every line along an axis in batched calls of
the library, split over threads on request, and fft, ifft, dft and idft made by one factory
from one docstring template."""

from __future__ import annotations

import ctypes
import math
import operator
import os
import threading
from concurrent.futures import ThreadPoolExecutor
from typing import Any, Callable, NamedTuple, Optional

import numpy as np
import numpy.typing as npt  # noqa: F401 (the transforms' annotations name it)

from ._library import bare, library

C128 = np.dtype(np.complex128)
SAMPLE_BYTES = 16
INT32_MAX = 2**31 - 1
RADIX2_MAX = 2**30
RADIX2_LENGTHS = frozenset(2**k for k in range(31))
# Kinds numpy turns into complex128 by value: bool, signed, unsigned, float, complex.
NUMERIC_KINDS = "biufc"
NORMS = (None, "backward", "ortho", "forward")
# The library turns this many lines at once with one angle's cosine and sine: a batch split
# over threads is cut at multiples of it.
LINE_GROUP = 16

_addressof = ctypes.addressof
_byref = ctypes.byref
_from_buffer = ctypes.c_char.from_buffer
_c_void_p = ctypes.c_void_p


class Kind(NamedTuple):
    """One of the library's transforms as the module calls it."""

    name: str
    radix2: bool
    inverse: bool
    # The batched export, and the forward one whose conjugated form gives the unscaled
    # inverse ("forward" and "ortho" of the inverse transforms).
    batch: Callable[..., None]
    forward_batch: Callable[..., None]
    bare: Callable[..., None]


KINDS = {
    "fft": Kind("fft", True, False, library.fft_many, library.fft_many, bare["fft_many"]),
    "ifft": Kind("ifft", True, True, library.ifft_many, library.fft_many, bare["ifft_many"]),
    "dft": Kind("dft", False, False, library.dft_many, library.dft_many, bare["dft_many"]),
    "idft": Kind("idft", False, True, library.idft_many, library.dft_many, bare["idft_many"]),
}


# --- the arguments -----------------------------------------------------------------------


def as_samples(x: Any, name: str) -> np.ndarray:
    """x as an array of numbers (bool, integers, floats, complex), or TypeError."""
    a = x if type(x) is np.ndarray else np.asarray(x)
    if a.dtype.kind in NUMERIC_KINDS:
        return a
    if a.dtype.kind == "O":
        try:
            return a.astype(C128)
        except (TypeError, ValueError) as error:
            raise TypeError(f"{name}: x cannot be made complex: {error}") from None
    raise TypeError(f"{name}: x has dtype {a.dtype}, which cannot be made complex")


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
            f'{name}: norm = {norm!r}; it is "backward" (or None), "ortho" or "forward"'
        )


def check_length(n: int, name: str, axis: Any, radix2: bool) -> None:
    """ValueError for a length the library does not transform."""
    # An empty line (of an empty array; n= is never 0) gives an empty result.
    if n == 0 or radix2 and n in RADIX2_LENGTHS or not radix2 and n <= INT32_MAX:
        return
    where = f"{name}: length {n} along axis {axis}"
    if not radix2:
        raise ValueError(f"{where} is above 2**31 - 1 = {INT32_MAX}, the library's largest count")
    if n > RADIX2_MAX:
        raise ValueError(f"{where} is above 2**30 = {RADIX2_MAX}, the longest radix-2 transform")
    padded = 1 << (n - 1).bit_length()
    raise ValueError(
        f"{where} is not a power of two: pad it with n={padded}, or take dft and idft, "
        f"which take any length"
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


def check_out(out: Any, shape: tuple, name: str, dtype: np.dtype = C128) -> np.ndarray:
    """out as the array to write, or TypeError or ValueError saying what is wrong with it."""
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
    if not out.flags.writeable:
        raise ValueError(f"{name}: out is read-only")
    # A subclass of numpy.ndarray (numpy.memmap) with all of the above is welcome.
    return out


def resized(a: np.ndarray, n: int, axis: int) -> np.ndarray:
    """a cropped (a view) or padded with zeros (a new complex128 array) to n along axis, as
    numpy.fft's n does."""
    have = a.shape[axis]
    if n == have:
        return a
    index = [slice(None)] * a.ndim
    if n < have:
        index[axis] = slice(0, n)
        return a[tuple(index)]
    shape = list(a.shape)
    shape[axis] = n
    padded = np.zeros(shape, C128)
    index[axis] = slice(0, have)
    padded[tuple(index)] = a
    return padded


# --- the batched calls -------------------------------------------------------------------


def batch_layout(shape: tuple, strides: tuple, axis: int) -> tuple[int, int, int, list[int]]:
    """The lines along axis of an array of this shape and these strides (in bytes) as the
    batched exports take them: (stride, dist, count, offsets), in samples. Each offset starts
    one call of count lines, line i's sample k at offset + i * dist + k * stride. The other
    axes are merged where their strides chain (the rows of a C-ordered block are one run of
    lines), and the one with the most lines is the batch; any left over are one call each."""
    stride = strides[axis] // SAMPLE_BYTES
    others = sorted(
        ((strides[d] // SAMPLE_BYTES, shape[d]) for d in range(len(shape))
         if d != axis and shape[d] > 1),
        reverse=True,
    )
    merged: list[tuple[int, int]] = []
    for step, size in others:
        if merged and merged[-1][0] == step * size:
            merged[-1] = (step, merged[-1][1] * size)
        else:
            merged.append((step, size))
    if not merged:
        return stride, 0, 1, [0]
    batch = max(range(len(merged)), key=lambda i: merged[i][1])
    dist, count = merged.pop(batch)
    offsets = [0]
    for step, size in merged:
        offsets = [offset + k * step for offset in offsets for k in range(size)]
    return stride, dist, count, offsets


_pool_lock = threading.Lock()
_pool: Optional[ThreadPoolExecutor] = None
_pool_size = 0


def _thread_pool(threads: int) -> ThreadPoolExecutor:
    """A pool of at least threads threads, kept for the next call."""
    global _pool, _pool_size
    with _pool_lock:
        if _pool is None or _pool_size < threads:
            old = _pool
            _pool = ThreadPoolExecutor(threads, thread_name_prefix="spectra")
            _pool_size = threads
            if old is not None:
                old.shutdown(wait=False)
        return _pool


def run_lines(
    call: Callable[..., None], src: np.ndarray, dst: np.ndarray, axis: int, workers: int
) -> None:
    """Every line of src along axis through one batched export into dst, which has the same
    shape and, in every axis of more than one sample, the same strides (src may be dst). The
    lines go to the library in as few calls as the layout allows; with workers above 1 the
    calls are cut into about as many parts of equal size, run on that many threads (the
    library runs without the GIL), each line with the bits it has in any other call."""
    n = dst.shape[axis]
    stride, dist, count, offsets = batch_layout(dst.shape, dst.strides, axis)
    if stride > INT32_MAX or dist > INT32_MAX:
        raise ValueError("spectra: the array is too large for the library's 32-bit strides")
    parts_per_call = 1
    if workers > 1:
        parts_per_call = max(1, -(-workers // len(offsets)))
    most = min(INT32_MAX, count)
    if parts_per_call > 1:
        share = -(-count // parts_per_call)
        most = min(most, max(LINE_GROUP, -(-share // LINE_GROUP) * LINE_GROUP))
    first_in = src.ctypes.data
    first_out = dst.ctypes.data
    calls = []
    for offset in offsets:
        for start in range(0, count, most):
            at = (offset + start * dist) * SAMPLE_BYTES
            calls.append((first_in + at, first_out + at, min(most, count - start)))
    if workers == 1 or len(calls) == 1:
        for i, o, lines in calls:
            call(i, o, n, lines, stride, dist)
        return

    def work(part):
        for i, o, lines in part:
            call(i, o, n, lines, stride, dist)

    threads = min(workers, len(calls))
    parts = [calls[t::threads] for t in range(threads)]
    pool = _thread_pool(threads - 1)
    futures = [pool.submit(work, part) for part in parts[1:]]
    work(parts[0])
    for future in futures:
        future.result()


def _same_layout(a: np.ndarray, b: np.ndarray) -> bool:
    """Whether a and b index their samples alike (strides equal where a length is above 1)."""
    return all(s == t or m <= 1 for s, t, m in zip(a.strides, b.strides, a.shape))


def _conjugate_in_place(a: np.ndarray) -> None:
    np.negative(a.imag, out=a.imag)


def _divide_in_place(a: np.ndarray, divisor: float) -> None:
    # Each double on its own, as a real division: complex division by a complex divisor
    # would round otherwise.
    doubles = a.view(np.float64)
    np.divide(doubles, divisor, out=doubles)


def transform(
    kind: Kind,
    x: Any,
    n: Any = None,
    axis: Any = -1,
    norm: Any = None,
    out: Any = None,
    workers: Any = None,
    name: Optional[str] = None,
) -> np.ndarray:
    """The general path of the four transforms (see TEMPLATE), and the passes of the others;
    name is the function the messages name."""
    name = name or kind.name
    a = as_samples(x, name)
    if a.ndim == 0:
        raise ValueError(f"{name}: x is a scalar; the transforms need an array of samples")
    given_axis = axis
    axis = check_axis(axis, a.ndim, name)
    length = a.shape[axis] if n is None else check_n(n, name)
    check_length(length, name, given_axis, kind.radix2)
    check_norm(norm, name)
    threads = workers_count(workers, name)
    original = a
    a = resized(a, length, axis)
    shape = a.shape
    if out is None:
        out = np.empty(shape, C128)
    else:
        check_out(out, shape, name)
        # The direct transforms read every input sample for every output sample.
        if (
            not kind.radix2
            and np.may_share_memory(original, out)
            and np.shares_memory(original, out)
        ):
            raise ValueError(f"{name}: out shares memory with x (dft and idft need them apart)")
    if not out.size:
        return out

    # The unscaled inverse, for "forward" and "ortho", is the conjugate of the forward
    # transform of the conjugate: exact sign changes around the library's forward sums.
    unscaled_inverse = kind.inverse and norm in ("ortho", "forward")
    call = kind.forward_batch if unscaled_inverse else kind.batch
    usable = (
        not unscaled_inverse
        and a.dtype == C128
        and a.flags.aligned
        and _same_layout(a, out)
    )
    if kind.radix2:
        # The library runs in place in out, or from a where it lies when that has out's
        # layout and is out itself or apart from it.
        if usable and (
            a.ctypes.data == out.ctypes.data or not np.may_share_memory(a, out)
        ):
            src = a
        else:
            np.copyto(out, a)
            src = out
            if unscaled_inverse:
                # Made complex first: the conjugate of a real sample has imaginary part -0.
                _conjugate_in_place(out)
    else:
        if usable:
            src = a
        else:
            src = np.empty(shape, C128)
            np.copyto(src, a)
            if unscaled_inverse:
                _conjugate_in_place(src)
    run_lines(call, src, out, axis, threads)

    if unscaled_inverse:
        _conjugate_in_place(out)
    if norm == "ortho":
        _divide_in_place(out, math.sqrt(length))
    elif norm == "forward" and not kind.inverse:
        _divide_in_place(out, float(length))
    return out


def one_line(kind: Kind, x: Any, out: Any) -> Optional[np.ndarray]:
    """The commonest call, one line with numpy's defaults, with nothing beyond its checks,
    the result's allocation and one call of the library without ctypes' conversion of its
    arguments (at 64 samples the general path costs a tenth to a half of the transform).
    None for any call it does not take, which the general path then serves or refuses."""
    a = x if type(x) is np.ndarray else np.asarray(x)
    if a.ndim != 1:
        return None
    n = a.shape[0]
    if not (n in RADIX2_LENGTHS if kind.radix2 else 0 < n <= INT32_MAX):
        return None
    if out is not None and not (
        type(out) is np.ndarray and out.dtype == C128 and out.shape == a.shape
        and out.flags.carray
    ):
        return None
    flags = a.flags
    if a.dtype == C128 and flags.carray:
        # Read where it lies; the batched export leaves its input alone.
        if out is None:
            out = np.empty(n, C128)
        elif np.may_share_memory(a, out):
            return None
        kind.bare(_byref(_from_buffer(a)), _byref(_from_buffer(out)), n, 1, 1, n)
        return out
    if a.dtype == C128 and flags.c_contiguous and flags.aligned:
        if out is None:
            out = np.empty(n, C128)
        elif np.may_share_memory(a, out):
            return None
        kind.bare(_c_void_p(a.ctypes.data), _byref(_from_buffer(out)), n, 1, 1, n)
        return out
    if kind.radix2 and a.dtype.kind in NUMERIC_KINDS:
        # Converted into the result on the way in; the library runs there in place.
        if out is None:
            out = a.astype(C128)
        else:
            np.copyto(out, a)
        first = _byref(_from_buffer(out))
        kind.bare(first, first, n, 1, 1, n)
        return out
    return None


# --- the four transforms -------------------------------------------------------------------

PROMISE = """\
The result is fixed to the bit for this platform's cosine and sine (its
libm): the same bits on every run, every thread, every `workers` count and
every machine with that libm, and the same as a C or LuaJIT caller of
libspectra gets. There is no plan to make and no state kept between calls;
the GIL is released while the library runs, so threads transform in
parallel."""

TEMPLATE = """\
{summary}

``{formula}``,
numpy.fft.{numpy_name}'s convention, for a length n along `axis` that is
{lengths}.{extra}

{promise}

The bits of each `norm`, with L the library's {library} on every line:

- ``"backward"`` (the default, also None): {backward}.
- ``"forward"``: {forward}.
- ``"ortho"``: {ortho}.

Every line gets exactly the bits of a one-dimensional call on its samples,
whatever the array's layout and the axis.

Parameters
----------
a : array_like
    The samples: anything numpy turns into an array of bool, integers,
    floats or complex numbers. It is converted to complex128 (exactly,
    except integers beyond 2**53) and never modified unless it is also
    `out`.
n : int, optional
    The length to transform: `a` is cropped to it along `axis`, or padded
    with zeros, as in numpy.fft. By default its own length.
axis : int, optional
    The axis whose lines are transformed, the last by default.
norm : {{"backward", "ortho", "forward"}}, optional
    The scaling, as numpy.fft defines it; None is "backward".
out : numpy.ndarray, optional
    The array to write the result into and return: complex128,
    C-contiguous, aligned, writable and of the result's shape. {out_note}
workers : int, optional
    Threads to split the lines over (as scipy.fft counts them: negative
    counts back from the core count, -1 all cores); 1 by default.

Returns
-------
numpy.ndarray
    The transform, complex128 and C-contiguous: `out` itself when it is
    given. An empty array gives an empty result.

Raises
------
ValueError
    {length_error}; `n` is below 1; `a` is a scalar; `norm` is none of the
    three; `workers` is 0; `out` has another dtype or shape, or is not
    C-contiguous, aligned and writable{overlap}. numpy.AxisError, a
    ValueError, when `axis` is out of range.
TypeError
    `a` cannot be made complex (text, dates, objects that are not numbers),
    `out` is not a numpy.ndarray, or `n`, `axis` or `workers` is not an
    integer.

See Also
--------
{see_also}
{examples}"""

RADIX2_LENGTHS_TEXT = "a power of two up to 2**30"
DIRECT_LENGTHS_TEXT = "any length up to 2**31 - 1"

_DOCS = {
    "fft": dict(
        summary="Forward radix-2 Fourier transform of each line along `axis`.",
        formula="out[..., m] = sum(a[..., j] * exp(-2j*pi*j*m/n) for j in range(n))",
        numpy_name="fft", lengths=RADIX2_LENGTHS_TEXT, extra="", library="fft",
        backward="L(a), unscaled", forward="L(a), each double then divided by n",
        ortho="L(a), each double then divided by sqrt(n) (the double nearest)",
        out_note="It may be `a` itself, for a transform in place.",
        length_error="The length along `axis` (after `n`) is not a power of two or is above "
        "2**30 (pad it with `n`, or take dft)",
        overlap="", see_also="ifft : the inverse. dft : the same sums for any length.",
        examples="""
Examples
--------
>>> spectra.fft([1, 2, 3, 4])
array([10.+0.j, -2.+2.j, -2.+0.j, -2.-2.j])
>>> spectra.fft([1, 2, 3, 4])[3]   # the quarter turn's cosine is not 0
(-1.9999999999999998-2j)
>>> spectra.fft([1, 2, 3], n=4)   # padded with a zero
array([ 6.+0.j, -2.-2.j,  2.+0.j, -2.+2.j])
""",
    ),
    "ifft": dict(
        summary="Inverse radix-2 Fourier transform of each line along `axis`.",
        formula="out[..., j] = sum(a[..., m] * exp(2j*pi*j*m/n) for m in range(n)) / n",
        numpy_name="ifft", lengths=RADIX2_LENGTHS_TEXT,
        extra=" ``ifft(fft(a))`` gives back `a` up to rounding.", library="ifft",
        backward="L(a), the library's division by n",
        forward="conj(F(conj(a))), F the library's fft: the unscaled inverse, from exact "
        "sign changes around the forward sums",
        ortho="conj(F(conj(a))) as for \"forward\", each double then divided by sqrt(n)",
        out_note="It may be `a` itself, for a transform in place.",
        length_error="The length along `axis` (after `n`) is not a power of two or is above "
        "2**30 (pad it with `n`, or take idft)",
        overlap="", see_also="fft : the forward transform. idft : the same sums for any length.",
        examples="",
    ),
    "dft": dict(
        summary="Direct forward Fourier transform of each line along `axis`.",
        formula="out[..., m] = sum(a[..., j] * exp(-2j*pi*j*m/n) for j in range(n))",
        numpy_name="fft", lengths=DIRECT_LENGTHS_TEXT,
        extra=" Each output sample is summed afresh from every input sample: n**2 "
        "cosines and sines per line, so lengths of a few thousand at most are practical. "
        "For a power of two it agrees with fft within rounding, not to the bit.",
        library="dft",
        backward="L(a), unscaled", forward="L(a), each double then divided by n",
        ortho="L(a), each double then divided by sqrt(n) (the double nearest)",
        out_note="It must share no memory with `a`.",
        length_error="The length along `axis` (after `n`) is above 2**31 - 1",
        overlap=", or shares memory with `a`",
        see_also="idft : the inverse. fft : the fast transform for powers of two.",
        examples="""
Examples
--------
>>> spectra.dft([1, 2, 3])
array([ 6. +0.j       , -1.5+0.8660254j, -1.5-0.8660254j])
""",
    ),
    "idft": dict(
        summary="Direct inverse Fourier transform of each line along `axis`.",
        formula="out[..., j] = sum(a[..., m] * exp(2j*pi*j*m/n) for m in range(n)) / n",
        numpy_name="ifft", lengths=DIRECT_LENGTHS_TEXT,
        extra=" Each output sample is summed afresh from every input sample: n**2 "
        "cosines and sines per line. ``idft(dft(a))`` gives back `a` up to rounding.",
        library="idft",
        backward="L(a), the library's division by n",
        forward="conj(F(conj(a))), F the library's dft: the unscaled inverse, from exact "
        "sign changes around the forward sums",
        ortho="conj(F(conj(a))) as for \"forward\", each double then divided by sqrt(n)",
        out_note="It must share no memory with `a`.",
        length_error="The length along `axis` (after `n`) is above 2**31 - 1",
        overlap=", or shares memory with `a`",
        see_also="dft : the forward transform. ifft : the fast transform for powers of two.",
        examples="",
    ),
}


def make_transform(name: str) -> Callable[..., np.ndarray]:
    """One of the four transforms, its docstring filled in from TEMPLATE."""
    kind = KINDS[name]

    def function(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
        if n is None and norm is None and workers is None and type(axis) is int and axis == -1:
            result = one_line(kind, a, out)
            if result is not None:
                return result
        return transform(kind, a, n, axis, norm, out, workers)

    function.__name__ = function.__qualname__ = name
    function.__module__ = "spectra"
    function.__doc__ = TEMPLATE.format(promise=PROMISE, **_DOCS[name])
    function.__annotations__ = {
        "a": "npt.ArrayLike", "n": "Optional[int]", "axis": "int", "norm": "Optional[str]",
        "out": "Optional[npt.NDArray[np.complex128]]", "workers": "Optional[int]",
        "return": "npt.NDArray[np.complex128]",
    }
    return function


fft = make_transform("fft")
ifft = make_transform("ifft")
dft = make_transform("dft")
idft = make_transform("idft")
