"""dask.array.fft.fft_wrap over spectra's functions, computed in this process: every block
gets the bits of the call on the whole array, with the n and axis (or s and axes) that dask
passes positionally. test_dask_cluster.py runs the same on worker processes."""

import numpy as np
import pytest

import spectra
from conftest import assert_same_bits, random_samples

da = pytest.importorskip("dask.array")
dask = pytest.importorskip("dask")

# function, dask's kind, the arguments given to the wrapped function, the shape and chunks
CASES = [
    ("fft", None, (), (32, 64), (8, 64)),
    ("fft", None, (128,), (32, 64), (8, 64)),
    ("fft", None, (16, 0), (64, 12), (64, 3)),
    ("ifft", None, (None, 1), (6, 32, 4), (2, 32, 2)),
    ("dft", "fft", (12,), (9, 10), (3, 10)),
    ("fft2", None, (), (4, 16, 32), (1, 16, 32)),
    ("fft2", None, ((8, 64), (0, 2)), (16, 3, 32), (16, 1, 32)),
    ("fftn", None, (None, (1, 2)), (4, 16, 8), (2, 16, 8)),
    ("ifftn", None, ((4, 8),), (6, 4, 8), (6, 4, 4)),
    ("rfft", None, (), (16, 64), (4, 64)),
    ("rfft", None, (32, 0), (64, 10), (64, 5)),
    ("rfftn", None, (None, (0, 1)), (16, 32, 6), (16, 32, 2)),
]


def direct_call(name, kind, args, x):
    """The call dask makes on each block, made on the whole array."""
    kind = kind or name
    first = args[0] if args else None
    second = args[1] if len(args) > 1 else None
    if kind.endswith("fft"):
        return getattr(spectra, name)(x, first, -1 if second is None else second)
    if second is None:
        second = (-2, -1) if kind.endswith("2") else tuple(
            range(x.ndim if first is None else len(first)))
    return getattr(spectra, name)(x, first, second)


@pytest.mark.parametrize("name,kind,args,shape,chunks", CASES,
                         ids=[f"{c[0]}{c[2]}" for c in CASES])
def test_fft_wrap_gives_the_bits_of_the_whole_call(name, kind, args, shape, chunks):
    z = random_samples(int(np.prod(shape)), seed=41).reshape(shape)
    x = z.real.copy() if name.startswith("rfft") else z
    wrapped = da.fft.fft_wrap(getattr(spectra, name), kind=kind)
    y = wrapped(da.from_array(x, chunks=chunks), *args)
    assert y.npartitions > 1
    with dask.config.set(scheduler="threads"):
        got = y.compute()
    assert_same_bits(got, direct_call(name, kind, args, x), f"fft_wrap({name}){args}")


def test_irfft_wrapped_with_its_dtype():
    # dask tries irfft on 8 values first to learn the result's type, which makes n = 14, no
    # power of two; given the dtype it tries nothing.
    z = random_samples(32 * 33, seed=42).reshape(32, 33)
    wrapped = da.fft.fft_wrap(spectra.irfft, dtype=np.float64)
    got = wrapped(da.from_array(z, chunks=(8, 33))).compute(scheduler="sync")
    want = spectra.irfft(z)
    assert (got.view(np.uint64) == want.view(np.uint64)).all()
