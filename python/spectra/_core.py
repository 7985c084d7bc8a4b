"""The one private core under every public function: the lines of an array along one axis
through the library (the planned transforms on plans, the direct ones in batched calls), split
over threads on request, with norm's steps around it."""

from __future__ import annotations

import ctypes
import math
from typing import Any, Callable, NamedTuple, Optional

import numpy as np

from . import _plans
from ._checks import (
    C128, F64, INT32_MAX, NUMERIC_KINDS, RADIX2_MAX, as_samples, check_array, check_axis,
    check_length, check_n, check_norm, check_out, out_fits, workers_count,
)
from ._layout import LINE_GROUP, along, batch_layout, resized, same_layout
from ._library import bare, library
from ._pool import run_parts

_byref = ctypes.byref
_from_buffer = ctypes.c_char.from_buffer
_c_void_p = ctypes.c_void_p


class Kind(NamedTuple):
    """One of the library's transforms as the module calls it."""

    name: str
    planned: bool  # through plans (any length with one); else the direct sums
    inverse: bool
    plan_kind: int
    # The batched export, and the forward one whose conjugated form gives the unscaled
    # inverse ("forward" and "ortho" of the inverse transforms).
    batch: Callable[..., None]
    forward_batch: Callable[..., None]
    bare: Callable[..., None]


KINDS = {
    "fft": Kind("fft", True, False, _plans.FORWARD, library.fft_many, library.fft_many,
                bare["fft_many"]),
    "ifft": Kind("ifft", True, True, _plans.INVERSE, library.ifft_many, library.fft_many,
                 bare["ifft_many"]),
    "dft": Kind("dft", False, False, -1, library.dft_many, library.dft_many, bare["dft_many"]),
    "idft": Kind("idft", False, True, -1, library.idft_many, library.dft_many,
                 bare["idft_many"]),
}
_execute = library.spectra_execute
_bare_execute = bare["spectra_execute"]


def _power_of_two(n: int) -> bool:
    return 0 < n <= RADIX2_MAX and n & (n - 1) == 0


def served(kind: Kind, n: int) -> bool:
    """Whether the transform takes a line of n samples: the direct sums any up to 2**31 - 1,
    the planned ones the lengths the library has plans of (powers of two up to 2**30 always,
    the plan-free radix-2 calls serving those whose plan outgrows the cache)."""
    if not kind.planned:
        return 0 < n <= INT32_MAX
    return _power_of_two(n) or _plans.plan_size(n, kind.plan_kind) > 0


def _planned(kind: Kind, n: int, plan_kind: int) -> Optional[_plans.Plan]:
    """The plan a planned kind runs n on; None for the direct sums, and for a power of two
    whose plan outgrows the cache, which the plan-free radix-2 calls serve with its bits."""
    if not kind.planned or (
        _power_of_two(n) and _plans.plan_size(n, plan_kind) > _plans.CACHE_BYTES
    ):
        return None
    return _plans.plan(n, plan_kind)


def _line_call(kind: Kind, n: int, forward: bool) -> Callable:
    """call_for(in_stride, in_dist, out_stride, out_dist), which gives call(in, out, lines)
    running the kind (its forward transform with forward) on lines so laid out."""
    plan = _planned(kind, n, _plans.FORWARD if forward else kind.plan_kind)
    if plan is not None:
        return _plan_call(plan)
    batch = kind.forward_batch if forward else kind.batch

    def call_for(in_stride, in_dist, out_stride, out_dist):
        assert (in_stride, in_dist) == (out_stride, out_dist)

        def call(i, o, lines):
            batch(i, o, n, lines, in_stride, in_dist)

        return call

    return call_for


def _plan_call(plan: _plans.Plan) -> Callable:
    address, work = plan.address, plan.work
    work_area = _plans.work_area

    def call_for(in_stride, in_dist, out_stride, out_dist):
        def call(i, o, lines):
            _execute(address, lines, i, in_stride, in_dist, o, out_stride, out_dist,
                     work_area(work))

        return call

    call_for.plan = plan  # held for the call's length
    return call_for


def run_lines(call_for: Callable, src: np.ndarray, dst: np.ndarray, axis: int, workers: int
              ) -> None:
    """Every line of src along axis through the library into dst, which has the same shape
    but along axis and, both C-ordered or in every axis of more than one element alike, lines
    in the same order (src may be dst). Each side is counted in its own elements. The lines
    go to the library in as few calls as the layout allows; with workers above 1 the calls
    are cut into about as many parts of equal size, run on that many threads (the library
    runs without the GIL), each line with the bits it has in any other call."""
    src_item, dst_item = src.itemsize, dst.itemsize
    in_stride, in_dist, count, in_offsets = batch_layout(src.shape, src.strides, axis, src_item)
    out_stride, out_dist, _, out_offsets = batch_layout(dst.shape, dst.strides, axis, dst_item)
    if max(in_stride, in_dist, out_stride, out_dist) > INT32_MAX:
        raise ValueError("spectra: the array is too large for the library's 32-bit strides")
    call = call_for(in_stride, in_dist, out_stride, out_dist)
    parts_per_call = 1
    if workers > 1:
        parts_per_call = max(1, -(-workers // len(out_offsets)))
    most = min(INT32_MAX, count)
    if parts_per_call > 1:
        share = -(-count // parts_per_call)
        most = min(most, max(LINE_GROUP, -(-share // LINE_GROUP) * LINE_GROUP))
    first_in = src.ctypes.data
    first_out = dst.ctypes.data
    calls = []
    for in_offset, out_offset in zip(in_offsets, out_offsets):
        for start in range(0, count, most):
            calls.append((first_in + (in_offset + start * in_dist) * src_item,
                          first_out + (out_offset + start * out_dist) * dst_item,
                          min(most, count - start)))

    def work(part):
        for i, o, lines in part:
            call(i, o, lines)

    threads = min(workers, len(calls))
    run_parts(work, [calls[t::threads] for t in range(threads)])


def copy_into(dst: np.ndarray, src: np.ndarray, workers: int) -> None:
    """np.copyto(dst, src), converting, in slabs along the first axis on workers threads
    (numpy lets the GIL go while it copies numbers)."""
    rows = dst.shape[0] if dst.ndim else 1
    parts = min(workers, rows)
    if parts <= 1 or dst.size < 1 << 15 or np.may_share_memory(dst, src):
        np.copyto(dst, src)
        return
    cuts = [rows * t // parts for t in range(parts + 1)]
    run_parts(lambda t: np.copyto(dst[cuts[t] : cuts[t + 1]], src[cuts[t] : cuts[t + 1]]),
              range(parts))


def conjugate_in_place(a: np.ndarray) -> None:
    np.negative(a.imag, out=a.imag)


def divide_in_place(a: np.ndarray, divisor: float) -> None:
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
    """One transform of every line along axis, numpy.fft's arguments checked and applied
    (n's cropping or padding, norm's scaling); name is the function the messages name."""
    name = name or kind.name
    a = as_samples(x, name)
    check_array(a, name)
    given_axis = axis
    axis = check_axis(axis, a.ndim, name)
    length = a.shape[axis] if n is None else check_n(n, name)
    check_length(length, name, given_axis, lambda m: served(kind, m), kind.planned)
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
            not kind.planned
            and np.may_share_memory(original, out)
            and np.shares_memory(original, out)
        ):
            raise ValueError(f"{name}: out shares memory with a (dft and idft need them apart)")
    if not out.size:
        return out

    # The unscaled inverse, for "forward" and "ortho", is the conjugate of the forward
    # transform of the conjugate: exact sign changes around the library's forward sums.
    unscaled_inverse = kind.inverse and norm in ("ortho", "forward")
    usable = (
        not unscaled_inverse
        and a.dtype == C128
        and a.flags.aligned
        and same_layout(a, out)
    )
    if kind.planned:
        # The library runs in place in out, or from a where it lies when that has out's
        # layout and is apart from it; contiguous lines of a power of two are faster copied
        # by numpy and turned in place than gathered by the library's radix-2 walk.
        if usable and (
            a.ctypes.data == out.ctypes.data
            or not (a.strides[axis] == a.itemsize and _power_of_two(length))
            and not np.may_share_memory(a, out)
        ):
            src = a
        else:
            copy_into(out, a, threads)
            src = out
            if unscaled_inverse:
                # Made complex first: the conjugate of a real sample has imaginary part -0.
                conjugate_in_place(out)
    else:
        if usable:
            src = a
        else:
            src = np.empty(shape, C128)
            copy_into(src, a, threads)
            if unscaled_inverse:
                conjugate_in_place(src)
    run_lines(_line_call(kind, length, unscaled_inverse), src, out, axis, threads)

    if unscaled_inverse:
        conjugate_in_place(out)
    if norm == "ortho":
        divide_in_place(out, math.sqrt(length))
    elif norm == "forward" and not kind.inverse:
        divide_in_place(out, float(length))
    return out


def one_line(kind: Kind, x: Any, out: Any) -> Optional[np.ndarray]:
    """The commonest call, one line with numpy's defaults, with nothing beyond transform's
    own checks, the result's allocation and one call of the library without ctypes'
    conversion of its arguments (at 64 samples the general path costs a tenth to a half of
    the transform). None for any call it does not take, which transform then serves or
    refuses."""
    a = x if type(x) is np.ndarray else np.asarray(x)
    if a.ndim != 1 or a.dtype.kind not in NUMERIC_KINDS:
        return None
    n = a.shape[0]
    if not served(kind, n) or out is not None and not (
        type(out) is np.ndarray and out_fits(out, a.shape)
    ):
        return None
    plan = _planned(kind, n, kind.plan_kind)
    flags = a.flags
    read_where_it_lies = a.dtype == C128 and flags.c_contiguous and flags.aligned
    if kind.planned and not (read_where_it_lies and not _power_of_two(n)):
        # Copied or converted into the result by numpy, and turned there in place: for a
        # power of two faster than the library's radix-2 gathering of a contiguous line.
        if out is None:
            out = a.astype(C128)
        else:
            np.copyto(out, a)
        source = target = _byref(_from_buffer(out))
    elif read_where_it_lies:
        # Read where it lies; the library leaves its input alone.
        if out is None:
            out = np.empty(n, C128)
        elif np.may_share_memory(a, out):
            return None
        source = _byref(_from_buffer(a)) if flags.writeable else _c_void_p(a.ctypes.data)
        target = _byref(_from_buffer(out))
    else:
        return None
    if plan is None:
        kind.bare(source, target, n, 1, 1, n)
    else:
        work = plan.work and _c_void_p(_plans.work_area(plan.work))
        _bare_execute(plan.handle, 1, source, 1, n, target, 1, n, work or None)
    return out


def real_line(x: Any, n: Any, out: Any, inverse: bool) -> Optional[np.ndarray]:
    """The commonest call of rfft (one line of float64) or irfft (one line of complex128), n
    the line's own (or None), with numpy's other defaults, as one_line has it; None for any
    other."""
    if type(x) is not np.ndarray or x.ndim != 1 or out is not None:
        return None
    flags = x.flags
    if x.dtype != (C128 if inverse else F64) or not (flags.c_contiguous and flags.aligned):
        return None
    own = 2 * (x.shape[0] - 1) if inverse else x.shape[0]
    if n is None:
        n = own
    elif type(n) is not int or n != own:
        return None
    if n < 1 or not real_served(n):
        return None
    plan = _plans.plan(n, _plans.REAL_INVERSE if inverse else _plans.REAL_FORWARD)
    half = n // 2 + 1
    result = np.empty(n, F64) if inverse else np.empty(half, C128)
    source = _byref(_from_buffer(x)) if flags.writeable else _c_void_p(x.ctypes.data)
    work = plan.work and _c_void_p(_plans.work_area(plan.work))
    _bare_execute(plan.handle, 1, source, 1, half if inverse else n,
                  _byref(_from_buffer(result)), 1, n if inverse else half, work or None)
    return result


def _real_plan(n: int, inverse: bool, name: str, axis: Any) -> _plans.Plan:
    kind = _plans.REAL_INVERSE if inverse else _plans.REAL_FORWARD
    plan = _plans.plan(n, kind)
    if plan is None:
        check_length(n, name, axis, lambda m: False, True)
    return plan


def real_served(n: int) -> bool:
    """Whether the real plans take n (both kinds have plans of the same lengths)."""
    return _plans.plan_size(n, _plans.REAL_FORWARD) > 0


def _fitted(a: np.ndarray, shape: tuple, axis: int, dtype: np.dtype, threads: int
            ) -> np.ndarray:
    """a as a C-ordered array of dtype and shape, cropped or padded with zeros along axis:
    a itself when it is one, else a new one, converted on threads."""
    if a.shape == shape and a.dtype == dtype and a.flags.c_contiguous and a.flags.aligned:
        return a
    have = min(a.shape[axis], shape[axis])
    fitted = np.empty(shape, dtype)
    if have < shape[axis]:
        fitted[along(axis, len(shape), slice(have, None))] = 0
    index = along(axis, len(shape), slice(0, have))
    copy_into(fitted[index], a[index], threads)
    return fitted


def real_transform(inverse: bool, a: np.ndarray, n: int, axis: int, norm: Any, out: Any,
                   threads: int, name: str) -> np.ndarray:
    """The real plans on every line along axis, the arguments checked by the caller (axis an
    index, n served, out None or checked): rfft's n reals to n//2 + 1 values, or irfft's
    n//2 + 1 values to n reals; norm's scaling after it."""
    plan = _real_plan(n, inverse, name, axis)
    half = n // 2 + 1
    in_shape = list(a.shape)
    in_shape[axis] = half if inverse else n
    out_shape = list(a.shape)
    out_shape[axis] = n if inverse else half
    src = _fitted(a, tuple(in_shape), axis, C128 if inverse else F64, threads)
    if out is not None and np.may_share_memory(src, out):
        src = src.copy()  # the real plans run in place in one layout alone
    if out is None:
        out = np.empty(tuple(out_shape), F64 if inverse else C128)
    if out.size:
        run_lines(_plan_call(plan), src, out, axis, threads)
    if inverse and norm == "forward":
        np.multiply(out, float(n), out=out)
    elif inverse and norm == "ortho":
        np.multiply(out, math.sqrt(n), out=out)
    elif not inverse and norm == "forward":
        divide_in_place(out, float(n))
    elif not inverse and norm == "ortho":
        divide_in_place(out, math.sqrt(n))
    return out
