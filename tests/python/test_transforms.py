"""The four transforms give the library's own bits, called from C, for every length, input,
layout and axis; they leave the input alone; they agree with numpy.fft within the error
bound of the library's arithmetic."""

import math

import numpy as np
import pytest

import spectra
from conftest import DIRECT, RADIX2, assert_same_bits, c_transform, random_samples

LENGTHS = {
    "fft": [1, 2, 4, 8, 16, 64, 256, 1024, 4096, 65536],
    "ifft": [1, 2, 4, 8, 16, 64, 256, 1024, 4096, 65536],
    "dft": [1, 2, 3, 5, 7, 12, 16, 100, 127, 256, 1000],
    "idft": [1, 2, 3, 5, 7, 12, 16, 100, 127, 256, 1000],
}

# Doubles that a transform must carry through as the library does: signed zeros, infinities,
# a NaN with a payload of its own, the smallest subnormal, the largest magnitudes.
SPECIALS = np.array(
    [0.0, -0.0, np.inf, -np.inf, np.frombuffer(b"\x01\x00\x00\x00\x00\x00\xf8\x7f")[0],
     5e-324, 1.7e308, -1e-300]
)


def make_input(kind, n):
    """(what the module is given, the same samples as complex128 for the C program)."""
    if kind == "random":
        x = random_samples(n, seed=n)
    elif kind == "impulse":
        x = np.zeros(n, np.complex128)
        x[min(1, n - 1)] = 1
    elif kind == "integers":
        # An int64 array: the module converts it on its way in, the C program gets doubles.
        x = np.arange(n) - n // 2
        return x, x.astype(np.complex128)
    elif kind == "specials":
        re = np.resize(SPECIALS, n)
        im = np.roll(np.resize(SPECIALS, n), 3)
        x = np.empty(n, np.complex128)
        x.real, x.imag = re, im
    return x, x


KINDS = ["random", "impulse", "integers", "specials"]
CASES = [(name, n, kind) for name in LENGTHS for n in LENGTHS[name] for kind in KINDS]


@pytest.fixture(scope="module")
def c_answers():
    """The library's output, called from C, for every case of the table, from one process."""
    requests = [(name, make_input(kind, n)[1]) for name, n, kind in CASES]
    return dict(zip(CASES, c_transform(requests)))


@pytest.mark.parametrize("name,n,kind", CASES)
def test_bits_equal_the_library_called_from_c(name, n, kind, c_answers):
    x, _ = make_input(kind, n)
    got = getattr(spectra, name)(x)
    assert_same_bits(got, c_answers[(name, n, kind)], f"{name} of {n} {kind} samples")


# Other forms of the same samples: each is converted to complex128 on the way in, and the
# result has the bits of the C call on the converted samples.
FORMS = {
    "float64": lambda z: z.real.copy(),
    "float32": lambda z: z.astype(np.complex64).real,
    "complex64": lambda z: z.astype(np.complex64),
    "bool": lambda z: z.real > 0,
    "list of complex": lambda z: [complex(v) for v in z],
    "object array": lambda z: np.array([complex(v) for v in z], dtype=object),
    "strided view": lambda z: np.repeat(z, 3)[::3],
    "big-endian": lambda z: z.astype(">c16"),
    "unaligned": lambda z: np.frombuffer(b"\0" + z.tobytes(), np.complex128, z.size, 1),
    "read-only": lambda z: np.frombuffer(z.tobytes(), np.complex128),
}


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("name", RADIX2 + DIRECT)
def test_input_forms(name, form):
    z = random_samples(32, seed=7)
    x = FORMS[form](z)
    samples = np.array(x, dtype=np.complex128)
    [want] = c_transform([(name, samples)])
    assert_same_bits(getattr(spectra, name)(x), want, f"{name} of a {form} input")


# N-dimensional input: every line along the axis has the bits of the C call on that line,
# for C-ordered and Fortran-ordered input alike.
SHAPES = {"fft": (4, 8, 16), "ifft": (4, 8, 16), "dft": (3, 5, 6), "idft": (3, 5, 6)}


@pytest.mark.parametrize("order", ["C", "F"])
@pytest.mark.parametrize("axis", [0, 1, 2, -1, -2])
@pytest.mark.parametrize("name", RADIX2 + DIRECT)
def test_every_line_along_every_axis(name, axis, order):
    shape = SHAPES[name]
    x = np.asarray(random_samples(math.prod(shape), seed=3).reshape(shape), order=order)
    got = getattr(spectra, name)(x, axis=axis)
    assert got.flags.c_contiguous and got.shape == shape
    n = shape[axis]
    lines = np.moveaxis(x, axis, -1).reshape(-1, n)
    want = np.stack(c_transform([(name, line) for line in lines]))
    assert_same_bits(np.moveaxis(got, axis, -1).reshape(-1, n), want, f"{name} along axis {axis}")


# The one-dimensional fast path (one line, numpy's defaults) among them: the batched exports
# run from x where it lies, so a wrong argument there would write into it.
@pytest.mark.parametrize("with_out", [False, True])
@pytest.mark.parametrize("shape,axis", [((8, 8), 0), ((8, 8), -1), ((64,), -1), ((64,), 0)])
@pytest.mark.parametrize("name", RADIX2 + DIRECT)
def test_input_is_left_alone(name, shape, axis, with_out):
    x = random_samples(64, seed=5).reshape(shape)
    before = x.tobytes()
    out = np.empty_like(x) if with_out else None
    getattr(spectra, name)(x, out=out, axis=axis)
    assert x.tobytes() == before, f"{name} changed its input"


# numpy's rule: no samples along the axis is a ValueError, no lines an empty result.
@pytest.mark.parametrize("name", RADIX2 + DIRECT)
@pytest.mark.parametrize("shape,empty_lines", [((0,), True), ((3, 0), True), ((0, 4), False),
                                               ((2, 0, 8), False)])
def test_empty_input(name, shape, empty_lines):
    call = getattr(spectra, name)
    if empty_lines:
        with pytest.raises(ValueError, match=f"{name}: Invalid number of FFT data points \\(0\\) "
                                             "along axis -1"):
            call(np.zeros(shape))
        assert call(np.zeros(shape), 4).shape == shape[:-1] + (4,)
    else:
        got = call(np.zeros(shape), axis=-1)
        assert got.shape == shape and got.dtype == np.complex128


def test_fft_in_place_with_out_as_x():
    x = random_samples(256, seed=11)
    want = spectra.fft(x)
    got = spectra.fft(x, out=x)
    assert got is x
    assert_same_bits(x, want, "fft with out=x")


# numpy.fft as an independent check. The library's error against the exact transform is at
# most 18 log2(n) u relative in the 2-norm for fft and ifft, and (52 n + 7) u times the sum of
# |x| per sample for dft (that over n for idft), u = 2**-53, for its own schedule and unreduced
# angles; numpy's pocketfft adds well under 2 log2(n) u and 2 u per sample. The bounds below
# are the sums. A transform with a wrong sign, scale, ordering or a swapped line misses them
# by many orders of magnitude.
U = 2.0**-53
ORACLE = {"fft": np.fft.fft, "ifft": np.fft.ifft, "dft": np.fft.fft, "idft": np.fft.ifft}


@pytest.mark.parametrize("n", [2, 8, 64, 1024, 2**14, 2**16])
@pytest.mark.parametrize("name", RADIX2)
def test_radix2_within_bound_of_numpy(name, n):
    x = random_samples(n, seed=n + 1)
    got, want = getattr(spectra, name)(x), ORACLE[name](x)
    error = np.linalg.norm(got - want) / np.linalg.norm(want)
    assert error <= 20 * math.log2(n) * U, f"{name} n={n}: relative error {error:.3g}"


@pytest.mark.parametrize("n", [1, 3, 10, 64, 97, 500])
@pytest.mark.parametrize("name", DIRECT)
def test_direct_within_bound_of_numpy(name, n):
    x = random_samples(n, seed=n + 2)
    got, want = getattr(spectra, name)(x), ORACLE[name](x)
    bound = (52 * n + 9) * U * np.abs(x).sum() / (n if name == "idft" else 1)
    error = np.abs(got - want).max()
    assert error <= bound, f"{name} n={n}: error {error:.3g} above {bound:.3g}"


# How the lines along an axis of a C-ordered complex array go to the library: (shape, axis,
# stride, dist, count, calls). Of the runs of 16 lines or more (the library's group), the
# nearest lines are the batch, whose groups read neighbouring samples; with none, the longest.
LAYOUTS = [
    ((128, 128, 128), 1, 128, 1, 128, 128),   # the middle axis: the planes' columns
    ((32, 4, 32), 1, 32, 1, 32, 32),
    ((128, 128, 128), 0, 16384, 1, 16384, 1),  # the other axes chain into one run
    ((128, 128, 128), 2, 1, 128, 16384, 1),
    ((4, 8, 64), 1, 64, 1, 64, 4),
    ((64, 8, 4), 1, 4, 32, 64, 4),            # runs of 4 fill no group
    ((8, 8, 8), 1, 8, 64, 8, 8),              # no run of 16: the first of the longest
    ((64,), 0, 1, 0, 1, 1),
]


@pytest.mark.parametrize("shape,axis,stride,dist,count,calls", LAYOUTS)
def test_batch_layout(shape, axis, stride, dist, count, calls):
    from spectra._layout import batch_layout

    strides = np.empty(shape, np.complex128).strides
    got = batch_layout(shape, strides, axis)
    assert got[:3] == (stride, dist, count) and len(got[3]) == calls, got[:3]
