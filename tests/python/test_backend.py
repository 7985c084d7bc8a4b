"""spectra as a scipy.fft backend: what it serves has the bits of spectra's function of the
same name, with overwrite_x and workers honoured; what it cannot do exactly it returns
NotImplemented for, so that scipy's own code serves it, or scipy raises under only=True."""

import numpy as np
import pytest

import spectra
from conftest import assert_same_bits, random_samples

scipy_fft = pytest.importorskip("scipy.fft")

Z = random_samples(512, seed=31).reshape(8, 64)
R = Z.real.copy()

# (scipy's function, its arguments, keyword arguments): each served by spectra.
SERVED = [
    ("fft", (Z,), {}),
    ("fft", (Z, 32, 0), {"norm": "ortho"}),
    ("ifft", (Z,), {"norm": "forward", "workers": 2}),
    ("rfft", (R, 128), {}),
    ("irfft", (Z[:, :33],), {}),
    ("hfft", (Z[:, :17], 32), {}),
    ("ihfft", (R,), {"norm": "ortho"}),
    ("fft2", (Z,), {}),
    ("ifft2", (Z, (4, 16)), {}),
    ("fftn", (Z,), {"axes": (0,)}),
    ("ifftn", (Z.reshape(2, 4, 64),), {"norm": "forward"}),
    ("rfft2", (R,), {}),
    ("irfft2", (Z[:, :33],), {}),
    ("rfftn", (R.reshape(2, 4, 64),), {"s": (2, 4, 32)}),
    ("irfftn", (), {"x": Z[:, :33], "workers": -1}),  # x by keyword
]


@pytest.mark.parametrize("name,args,kwargs", SERVED, ids=[c[0] for c in SERVED])
def test_served_with_spectra_bits(name, args, kwargs):
    want_args = dict(kwargs)
    want_args.pop("workers", None)
    x = want_args.pop("x", None)
    want = getattr(spectra, name)(*((x,) if x is not None else ()), *args, **want_args)
    with scipy_fft.set_backend(spectra, only=True):
        got = getattr(scipy_fft, name)(*args, **kwargs)
    assert_same_bits(got.astype(np.complex128), want.astype(np.complex128), f"scipy.fft.{name}")


# (what, scipy's function, its arguments, keyword arguments): not exactly spectra's.
DECLINED = [
    ("a length not a power of two", "fft", (Z[:, :48],), {}),
    ("n not a power of two", "ifft", (Z, 100), {}),
    ("irfft's default n of 2 * (m - 1)", "irfft", (Z,), {}),
    ("s not powers of two", "fft2", (Z, (8, 48)), {}),
    ("complex64", "fft", (Z.astype(np.complex64),), {}),
    ("float32", "rfft", (R.astype(np.float32),), {}),
    ("long double", "fft", (R.astype(np.longdouble),), {}),
    ("a plan", "fft", (Z,), {"plan": object()}),
    ("dct", "dct", (R,), {}),
    ("hfft2", "hfft2", (Z[:, :33],), {}),
]


@pytest.mark.parametrize("what,name,args,kwargs", DECLINED, ids=[c[0] for c in DECLINED])
def test_declined_to_scipy(what, name, args, kwargs):
    method = getattr(scipy_fft, name)
    assert spectra.__ua_function__(method, args, kwargs) is NotImplemented, what
    with scipy_fft.set_backend(spectra, only=True), pytest.raises(Exception) as raised:
        method(*args, **kwargs)
    assert "BackendNotImplemented" in type(raised.value).__name__, raised.value
    if name != "fft" or "plan" not in kwargs:
        # Without only=True, scipy's own code serves it as if no backend were set.
        with scipy_fft.set_backend(spectra):
            got = method(*args, **kwargs)
        want = method(*args, **kwargs)
        assert got.dtype == want.dtype and (got == want).all(), what


def test_overwrite_x_runs_in_the_input():
    x = random_samples(256, seed=32).reshape(4, 64)
    want = spectra.fft(x)
    with scipy_fft.set_backend(spectra, only=True):
        got = scipy_fft.fft(x, overwrite_x=True)
    assert got is x
    assert_same_bits(x, want, "fft with overwrite_x")
    y = random_samples(256, seed=33).reshape(4, 64)
    kept = y.copy()
    with scipy_fft.set_backend(spectra, only=True):
        scipy_fft.fft2(y)
    assert_same_bits(y, kept, "fft2 without overwrite_x")


def test_integers_are_served():
    # Integers and bool are taken exactly, as spectra takes them.
    ints = np.arange(64).reshape(2, 32)
    with scipy_fft.set_backend(spectra, only=True):
        got = scipy_fft.fft(ints)
    assert_same_bits(got, spectra.fft(ints), "scipy.fft.fft of integers")
