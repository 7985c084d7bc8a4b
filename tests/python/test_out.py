"""out= is written and returned, and the memory a call takes is what the docs say: nothing
beyond out, the result alone without out, one work array for dft and idft of input to
convert. numpy reports every array it allocates to tracemalloc, so the peak of traced
memory during a call shows any copy the module makes."""

import tracemalloc

import numpy as np
import pytest

import spectra
from conftest import DIRECT, RADIX2, assert_same_bits, c_transform, random_samples


# Along the last axis and along axis 0 (where a module that transformed a work array and
# never wrote it back would leave out as it was), from complex128 and converted input, and
# with norm="ortho" (steps after the library's call), each value held against the C call's:
# for ortho the forward transform divided by sqrt(16) = 4, the inverse the conjugate of the
# forward transform of the conjugate, so divided.
FORWARD = {"fft": "fft", "ifft": "fft", "dft": "dft", "idft": "dft"}


@pytest.mark.parametrize("norm", [None, "ortho"])
@pytest.mark.parametrize("dtype", [np.complex128, np.float64])
@pytest.mark.parametrize("axis", [-1, 0])
@pytest.mark.parametrize("name", RADIX2 + DIRECT)
def test_out_is_written_and_returned(name, axis, dtype, norm):
    x = random_samples(64, seed=1).reshape((4, 16) if axis == -1 else (16, 4))
    x = x.real.copy() if dtype == np.float64 else x
    lines = np.moveaxis(x, axis, -1).astype(np.complex128)
    if norm is None:
        want = np.stack(c_transform([(name, line) for line in lines]))
    else:
        inverse = name != FORWARD[name]
        lines = np.conjugate(lines) if inverse else lines
        want = np.stack(c_transform([(FORWARD[name], line) for line in lines]))
        want = np.conjugate(want) if inverse else want
        want = (want.view(np.float64) / 4.0).view(np.complex128)
    want = np.ascontiguousarray(np.moveaxis(want, -1, axis))
    out = np.full(x.shape, np.nan, np.complex128)
    got = getattr(spectra, name)(x, out=out, axis=axis, norm=norm)
    assert got is out
    assert_same_bits(out, want, f"{name} along {axis} into out, norm {norm}")


class Subclass(np.ndarray):
    pass


@pytest.mark.parametrize("name", RADIX2 + DIRECT)
def test_out_may_be_a_subclass(name):
    x = random_samples(16, seed=2)
    out = np.empty(16, np.complex128).view(Subclass)
    assert getattr(spectra, name)(x, out=out) is out
    assert_same_bits(np.asarray(out), getattr(spectra, name)(x), f"{name} into a subclass")


def peak_during(call):
    """The traced memory a call takes at its peak beyond what was live before it, in bytes,
    and its result."""
    tracemalloc.start()
    try:
        before = tracemalloc.get_traced_memory()[0]
        tracemalloc.reset_peak()
        result = call()
        peak = tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()
    return peak - before, result


# name, the input's shape and dtype, whether out is given, the axis, and how many arrays of
# the result's size the call allocates: no more and no fewer, within a quarter of an array
# for Python's own small objects, far below the size of any copy.
ALLOCATIONS = [
    ("fft", (2**16,), np.complex128, True, -1, 0),
    ("fft", (2**16,), np.float64, True, -1, 0),
    ("ifft", (64, 1024), np.complex128, True, -1, 0),
    ("dft", (512, 64), np.complex128, True, -1, 0),
    ("idft", (512, 64), np.complex128, True, 1, 0),
    ("fft", (2**16,), np.complex128, False, -1, 1),
    ("ifft", (2**16,), np.float64, False, -1, 1),
    ("dft", (512, 64), np.complex128, False, -1, 1),
    # Along another axis the library reads and writes the lines where they lie: no copy.
    ("fft", (1024, 64), np.complex128, True, 0, 0),
    ("dft", (64, 512), np.complex128, True, 0, 0),
    # Input to convert: fft converts it into out, dft into a work array of its own.
    ("ifft", (1024, 64), np.float64, True, 0, 0),
    ("dft", (64, 512), np.float64, True, 0, 1),
    ("fft", (64, 512), np.float64, False, 0, 1),
    # Lengths that are no power of two, read where they lie or converted into the result.
    ("fft", (48, 1000), np.complex128, True, -1, 0),
    ("ifft", (1000, 48), np.float64, False, 0, 1),
]


@pytest.mark.parametrize("name,shape,dtype,with_out,axis,arrays", ALLOCATIONS)
def test_memory_taken(name, shape, dtype, with_out, axis, arrays):
    x = random_samples(int(np.prod(shape)), seed=4).reshape(shape)
    x = x.real.astype(dtype) if dtype != np.complex128 else x
    out = np.empty(shape, np.complex128) if with_out else None
    result_bytes = int(np.prod(shape)) * 16
    # The first call of a length makes its plan, kept for the calls after it: not a copy.
    getattr(spectra, name)(x, axis=axis)
    taken, result = peak_during(lambda: getattr(spectra, name)(x, out=out, axis=axis))
    assert abs(taken - arrays * result_bytes) <= 0.25 * result_bytes, (
        f"{name} {shape} {np.dtype(dtype)} axis {axis}: took {taken} bytes, "
        f"{taken / result_bytes:.2f} results"
    )
    if with_out:
        assert result is out


def test_plans_kept_within_their_bound():
    # The plans of 2**20, 2**21 and 2**22, forward and inverse (8, 16 and 32 MiB each), outgrow
    # the 64 MiB kept: the oldest go, and the lengths still transform with the bits they had.
    from spectra import _plans

    x = random_samples(2**22, seed=6)
    want = spectra.fft(x[: 2**20])
    for n in (2**20, 2**21, 2**22):
        for name in ("fft", "ifft"):
            getattr(spectra, name)(x[:n])
            assert _plans._cached_bytes <= _plans.CACHE_BYTES, f"{_plans._cached_bytes} kept"
    assert sum(plan.memory.nbytes for plan in _plans._cache.values()) == _plans._cached_bytes
    assert (2**20, _plans.FORWARD) not in _plans._cache
    assert (2**22, _plans.INVERSE) in _plans._cache
    assert_same_bits(spectra.fft(x[: 2**20]), want, "fft of 2**20 after its plan was dropped")
