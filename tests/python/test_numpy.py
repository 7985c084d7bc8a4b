"""numpy.fft's functions by its names and with its arguments: each gives the bits of the
composition its docstring states, built here from the library called from C, line by line,
and agrees with numpy.fft's function of the same name within the bound of the library's
arithmetic."""

import math
import warnings

import numpy as np
import pytest

import spectra
from conftest import U, assert_same_bits, c_along, c_real, random_samples

FORWARD_OF = {"ifft": "fft", "idft": "dft"}
SWAPPED = {None: "forward", "backward": "forward", "forward": "backward", "ortho": "ortho"}


def divided(a, divisor):
    """Each double of a divided by divisor, as a real division."""
    doubles = np.array(a, dtype=np.complex128, order="C").view(np.float64)
    doubles /= divisor
    return doubles.view(np.complex128)


def resized(x, n, axis):
    """numpy's crop or pad with zeros to n along axis."""
    x = np.moveaxis(np.asarray(x, dtype=np.complex128), axis, -1)
    have = x.shape[-1]
    y = np.zeros(x.shape[:-1] + (n,), np.complex128)
    y[..., : min(n, have)] = x[..., : min(n, have)]
    return np.moveaxis(y, -1, axis)


def one_dimensional(name, x, n=None, axis=-1, norm=None):
    """The bits of fft, ifft, dft and idft with n and norm: the library's transform of each
    line, its unscaled inverse the conjugate of the forward transform of the conjugate, and
    the scaling a division of each double."""
    x = np.asarray(x, dtype=np.complex128)
    n = x.shape[axis] if n is None else n
    x = resized(x, n, axis)
    if name in FORWARD_OF and norm in ("forward", "ortho"):
        y = np.conjugate(c_along(FORWARD_OF[name], np.conjugate(x), axis))
    else:
        y = c_along(name, x, axis)
    if norm == "ortho":
        return divided(y, math.sqrt(n))
    if norm == "forward" and name not in FORWARD_OF:
        return divided(y, n)
    return y


def real_resized(x, n, axis, dtype):
    """numpy's crop or pad with zeros to n along axis, moved to the last axis."""
    x = np.moveaxis(np.asarray(x, dtype=dtype), axis, -1)
    y = np.zeros(x.shape[:-1] + (n,), dtype)
    y[..., : min(n, x.shape[-1])] = x[..., : min(n, x.shape[-1])]
    return y


def rfft_bits(x, n=None, axis=-1, norm=None):
    """The library's real forward plan of n on each line, cropped or padded; then each
    double divided by n ("forward") or sqrt(n) ("ortho")."""
    n = np.shape(x)[axis] if n is None else n
    y = c_real("real_forward", n, real_resized(x, n, axis, np.float64))
    if norm in ("forward", "ortho"):
        y = divided(y, n if norm == "forward" else math.sqrt(n))
    return np.moveaxis(y, -1, axis)


def irfft_bits(a, n=None, axis=-1, norm=None):
    """The library's real inverse plan of n on the first n//2 + 1 values of each line
    (cropped or padded), which divides by n; then each double multiplied by n ("forward")
    or sqrt(n) ("ortho")."""
    n = 2 * (np.shape(a)[axis] - 1) if n is None else n
    y = c_real("real_inverse", n, real_resized(a, n // 2 + 1, axis, np.complex128))
    if norm == "forward":
        y = y * float(n)
    elif norm == "ortho":
        y = y * math.sqrt(n)
    return np.moveaxis(y, -1, axis)


def cooked(x, s, axes, inverse_real=False):
    shapeless = s is None
    if s is None:
        s = list(x.shape) if axes is None else [x.shape[a] for a in axes]
    axes = list(range(-len(s), 0)) if axes is None else list(axes)
    s = list(s)
    if inverse_real and shapeless:
        s[-1] = 2 * (x.shape[axes[-1]] - 1)
    return s, axes


def fftn_bits(name):
    def bits(x, s=None, axes=None, norm=None):
        s, axes = cooked(np.asarray(x), s, axes)
        y = np.asarray(x)
        for n, axis in reversed(list(zip(s, axes))):  # the last axis first
            y = one_dimensional(name, y, n, axis, norm)
        return y
    return bits


def rfftn_bits(x, s=None, axes=None, norm=None):
    s, axes = cooked(np.asarray(x), s, axes)
    y = rfft_bits(x, s[-1], axes[-1], norm)
    for n, axis in zip(s[:-1], axes[:-1]):  # then the others, the first first
        y = one_dimensional("fft", y, n, axis, norm)
    return y


def irfftn_bits(x, s=None, axes=None, norm=None):
    s, axes = cooked(np.asarray(x), s, axes, inverse_real=True)
    y = np.asarray(x)
    for n, axis in zip(s[:-1], axes[:-1]):
        y = one_dimensional("ifft", y, n, axis, norm)
    return irfft_bits(y, s[-1], axes[-1], norm)


def two(bits):
    def with_axes(x, s=None, axes=(-2, -1), norm=None):
        return bits(x, s, axes, norm)
    return with_axes


BITS = {
    "fft": lambda x, n=None, axis=-1, norm=None: one_dimensional("fft", x, n, axis, norm),
    "ifft": lambda x, n=None, axis=-1, norm=None: one_dimensional("ifft", x, n, axis, norm),
    "dft": lambda x, n=None, axis=-1, norm=None: one_dimensional("dft", x, n, axis, norm),
    "idft": lambda x, n=None, axis=-1, norm=None: one_dimensional("idft", x, n, axis, norm),
    "rfft": rfft_bits,
    "irfft": irfft_bits,
    "hfft": lambda a, n=None, axis=-1, norm=None: irfft_bits(np.conjugate(a), n, axis,
                                                             SWAPPED[norm]),
    "ihfft": lambda x, n=None, axis=-1, norm=None: np.conjugate(
        rfft_bits(x, n, axis, SWAPPED[norm])),
    "fftn": fftn_bits("fft"),
    "ifftn": fftn_bits("ifft"),
    "fft2": two(fftn_bits("fft")),
    "ifft2": two(fftn_bits("ifft")),
    "rfftn": rfftn_bits,
    "rfft2": two(rfftn_bits),
    "irfftn": irfftn_bits,
    "irfft2": two(irfftn_bits),
}
NUMPY = {"dft": np.fft.fft, "idft": np.fft.ifft}
REAL_INPUT = {"rfft", "ihfft", "rfftn", "rfft2"}
REAL_OUTPUT = {"irfft", "hfft", "irfftn", "irfft2"}

# (function, the input's shape, keyword arguments): n crops and pads, every norm, axes and s.
CASES = [
    ("fft", (64,), {}),
    ("fft", (48,), {"n": 64}),
    ("fft", (100,), {"n": 64}),
    ("fft", (6, 32), {"axis": 0, "n": 8}),
    ("ifft", (5, 16), {"norm": "forward"}),
    ("ifft", (16, 3), {"axis": 0, "norm": "ortho", "n": 32}),
    ("fft", (4, 8, 32), {"axis": 1, "norm": "ortho"}),
    ("fft", (32,), {"norm": "forward"}),
    ("fft", (32,), {"norm": "backward"}),
    ("dft", (7, 12), {"axis": -2, "n": 9}),
    ("idft", (30,), {"norm": "forward"}),
    ("idft", (3, 10), {"norm": "ortho", "n": 13}),
    ("dft", (11,), {"norm": "ortho"}),
    ("rfft", (64,), {}),
    ("rfft", (6, 40), {"n": 32, "norm": "ortho"}),
    ("rfft", (16, 5), {"axis": 0, "n": 64, "norm": "forward"}),
    ("rfft", (1,), {}),
    ("irfft", (33,), {}),
    ("irfft", (33,), {"n": 64}),  # n the default, given
    ("irfft", (50,), {}),  # n = 98, the complex plan of 49 below the real one
    ("rfft", (45,), {"n": 45}),  # odd n, the complex plan of 45
    ("irfft", (4, 17), {"n": 64, "norm": "forward"}),
    ("irfft", (40, 3), {"axis": 0, "n": 16, "norm": "ortho"}),
    ("irfft", (3,), {"n": 1}),
    ("irfft", (3,), {"n": 2}),
    ("hfft", (17,), {}),
    ("hfft", (9, 2), {"axis": 0, "n": 8, "norm": "ortho"}),
    ("hfft", (5,), {"norm": "forward"}),
    ("ihfft", (32,), {}),
    ("ihfft", (2, 16), {"norm": "forward"}),
    ("ihfft", (2, 20), {"n": 16, "norm": "ortho"}),
    ("fft2", (8, 16), {}),
    ("fft2", (3, 8, 4), {"s": (16, 2), "norm": "ortho"}),
    ("ifft2", (4, 8, 16), {"axes": (0, 2), "norm": "forward"}),
    ("fftn", (4, 8, 16), {}),
    ("fftn", (4, 8, 16), {"s": (8, 4), "axes": (2, 0)}),
    ("fftn", (2, 4, 8), {"s": (4, 8)}),
    ("ifftn", (4, 8, 2), {"axes": (1, 0, 1), "norm": "ortho"}),
    ("ifftn", (8, 4), {"s": (16, 2), "norm": "forward"}),
    ("rfft2", (8, 16), {}),
    ("rfft2", (3, 8, 4), {"s": (4, 16), "norm": "ortho"}),
    ("rfftn", (4, 8, 16), {"axes": (2, 0)}),
    ("rfftn", (4, 6, 8), {"s": (2, 8, 16), "norm": "forward"}),
    ("irfft2", (8, 9), {}),
    ("irfft2", (3, 4, 5), {"s": (8, 8), "axes": (0, 1), "norm": "ortho"}),
    ("irfftn", (4, 8, 9), {}),
    ("irfftn", (4, 8, 5), {"s": (4, 16), "axes": (0, 2), "norm": "forward"}),
]


def input_for(name, shape, seed):
    z = random_samples(math.prod(shape), seed=seed).reshape(shape)
    return z.real.copy() if name in REAL_INPUT else z


def case_id(case):
    name, shape, kwargs = case
    return f"{name}-{'x'.join(map(str, shape))}-" + ",".join(f"{k}={v}" for k, v in kwargs.items())


@pytest.mark.parametrize("name,shape,kwargs", CASES, ids=[case_id(c) for c in CASES])
def test_bits_of_the_composition(name, shape, kwargs):
    x = input_for(name, shape, seed=len(CASES[0]) + math.prod(shape))
    got = getattr(spectra, name)(x, **kwargs)
    want = BITS[name](x, **kwargs)
    want = np.ascontiguousarray(want, dtype=np.float64 if name in REAL_OUTPUT else np.complex128)
    assert got.flags.c_contiguous, f"{name}: the result is not C-contiguous"
    if name in REAL_OUTPUT:
        assert got.dtype == np.float64 and got.shape == want.shape
        assert (got.view(np.uint64) == want.view(np.uint64)).all(), f"{name} {kwargs}"
    else:
        assert_same_bits(got, want, f"{name} {kwargs}")


@pytest.mark.parametrize("name,shape,kwargs", CASES, ids=[case_id(c) for c in CASES])
def test_within_bound_of_numpy(name, shape, kwargs):
    # The library's error for fft and ifft, 18 log2(n) u relative in the 2-norm, adds up over
    # the passes; numpy's share is well under 2 log2(n) u (dft: see test_transforms.py).
    x = input_for(name, shape, seed=7 + math.prod(shape))
    got = getattr(spectra, name)(x, **kwargs)
    want = (NUMPY.get(name) or getattr(np.fft, name))(x, **kwargs)
    assert got.shape == want.shape and got.dtype == want.dtype
    if name in ("dft", "idft"):
        n = kwargs.get("n", shape[kwargs.get("axis", -1)])
        bound = (52 * n + 9) * U * np.abs(x).sum() / (1 if name == "dft" else n)
        assert np.abs(got - want).max() <= max(bound, 4 * U), f"{name} {kwargs}"
        return
    points = max(2, want.size)
    error = np.linalg.norm(got - want) / max(np.linalg.norm(want), 1e-300)
    assert error <= 20 * math.log2(points) * U, f"{name} {kwargs}: relative error {error:.3g}"


def test_positional_arguments_in_numpy_order():
    # numpy's order: a, n, axis, norm (and out after it); dask passes n and axis so.
    x = random_samples(48, seed=21).reshape(3, 16)
    assert_same_bits(spectra.fft(x, 32, 0, "ortho"), spectra.fft(x, n=32, axis=0, norm="ortho"),
                     "fft positional")
    out = np.empty((3, 8), np.complex128)
    assert spectra.ifft(x, 8, -1, None, out) is out
    assert_same_bits(out, BITS["ifft"](x, 8), "ifft with out positional")
    assert_same_bits(spectra.fft2(x, (4, 8), (1, 0)), BITS["fft2"](x, (4, 8), (1, 0)),
                     "fft2 positional")


def test_rfft_of_complex_input_warns_and_takes_the_real_part():
    z = random_samples(16, seed=22)
    with pytest.warns(np.ComplexWarning):
        got = spectra.rfft(z)
    assert_same_bits(got, rfft_bits(z.real), "rfft of complex input")


@pytest.mark.parametrize("name", ["fftfreq", "rfftfreq", "fftshift", "ifftshift"])
def test_numpy_helpers_are_numpy_own(name):
    assert getattr(spectra, name) is getattr(np.fft, name)


def test_public_names_only():
    public = {"fft", "ifft", "dft", "idft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2",
              "fftn", "ifftn", "rfft2", "irfft2", "rfftn", "irfftn", "fftfreq", "rfftfreq",
              "fftshift", "ifftshift", "fft_bitr", "test01", "test02", "test03", "library",
              "NoAxisError"}
    assert set(spectra.__all__) == public
    assert set(dir(spectra)) == public | {"__version__", "__ua_domain__", "__ua_function__"}
    assert spectra.__version__ == "1.2.0.0"


@pytest.mark.parametrize("name", sorted(BITS))
def test_docstring_states_the_bits(name):
    doc = getattr(spectra, name).__doc__
    assert "Bits" in doc or "bits of each `norm`" in doc, f"{name} states no composition"
    assert getattr(spectra, name).__module__ == "spectra"


def test_norm_results_scale_as_numpy_says():
    # A wrong scale is far outside the bound: each norm against numpy's, at once.
    x = random_samples(64, seed=23)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for norm in (None, "backward", "ortho", "forward"):
            for name in ("fft", "ifft"):
                got = getattr(spectra, name)(x, norm=norm)
                want = getattr(np.fft, name)(x, norm=norm)
                assert np.allclose(got, want, rtol=1e-13, atol=0), (name, norm)


@pytest.mark.parametrize("n", [8, 16])
def test_irfft_ignores_the_imaginary_parts_of_the_first_and_middle_values(n):
    # They cannot change a finite result's real part in exact arithmetic; as infinities and
    # NaNs they would, so the completion sets them to +0, as numpy's pocketfft ignores them.
    a = random_samples(n // 2 + 1, seed=24)
    a[0] = complex(a[0].real, np.inf)
    a[n // 2] = complex(a[n // 2].real, np.nan)
    got = spectra.irfft(a, n)
    assert np.isfinite(got).all()
    assert (got.view(np.uint64) == irfft_bits(a, n).view(np.uint64)).all()
    assert np.allclose(got, np.fft.irfft(a, n), rtol=0, atol=1e-15)
    hermitian = spectra.hfft(a, n)
    assert np.isfinite(hermitian).all() and np.allclose(hermitian, np.fft.hfft(a, n), atol=1e-14)
