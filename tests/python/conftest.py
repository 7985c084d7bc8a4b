"""What the Python module's tests share: the module under test, the library called from C, and
sample arrays.

CTest runs them with the module from python/ in the source tree (PYTHONPATH), the library of
the build (SPECTRA_LIBRARY) and tests/python/spectra_bits.c built there (SPECTRA_BITS), which
answers each transform request with the bytes the library wrote.
"""

import os
import struct
import subprocess

import numpy as np
import pytest

import spectra

TRANSFORMS = {"fft": 0, "ifft": 1, "dft": 2, "idft": 3}
RADIX2 = ("fft", "ifft")
# The unit roundoff of doubles.
U = 2.0**-53
DIRECT = ("dft", "idft")


def c_transform(requests):
    """The library's outputs, called from C, for a list of (name, samples) requests: one run
    of spectra_bits for the whole list, so a table of cases costs one process."""
    data = bytearray()
    sizes = []
    for name, samples in requests:
        samples = np.ascontiguousarray(samples, dtype=np.complex128)
        assert samples.ndim == 1
        data += struct.pack("=ii", TRANSFORMS[name], samples.shape[0]) + samples.tobytes()
        sizes.append(samples.shape[0])
    run = subprocess.run(
        [os.environ["SPECTRA_BITS"]], input=bytes(data), capture_output=True, check=False
    )
    assert run.returncode == 0, run.stderr.decode()
    answers = np.frombuffer(run.stdout, dtype=np.complex128)
    assert answers.shape[0] == sum(sizes), "spectra_bits answered with another count"
    out = []
    start = 0
    for n in sizes:
        out.append(answers[start : start + n])
        start += n
    return out


REAL_PLANS = {"real_forward": 4, "real_inverse": 5}


def c_real(name, n, lines):
    """The library's real plan of n (name "real_forward", kind 2, or "real_inverse", kind 3),
    called from C on each of lines (n doubles, or n//2 + 1 samples): one run of spectra_bits
    for all of them, each line a plan call of its own."""
    forward = name == "real_forward"
    take, give = (np.float64, np.complex128) if forward else (np.complex128, np.float64)
    lines = np.ascontiguousarray(lines, dtype=take)
    data = bytearray()
    for line in lines.reshape(-1, lines.shape[-1]):
        data += struct.pack("=ii", REAL_PLANS[name], n) + line.tobytes()
    run = subprocess.run(
        [os.environ["SPECTRA_BITS"]], input=bytes(data), capture_output=True, check=False
    )
    assert run.returncode == 0, run.stderr.decode()
    width = n // 2 + 1 if forward else n
    return np.frombuffer(run.stdout, dtype=give).reshape(lines.shape[:-1] + (width,))


def bits(a):
    """The bit patterns of a complex128 array, for exact comparison (NaN payloads included)."""
    return np.ascontiguousarray(a, dtype=np.complex128).view(np.uint64)


def assert_same_bits(got, want, what):
    """Every finite and infinite double bit for bit, and a NaN wherever want has one: which NaN
    comes out where two meet in a sum follows the order the compiler gave the operands (the
    batched exports' and the single calls' differ), which IEEE 754 leaves open."""
    assert got.dtype == np.complex128, f"{what}: dtype {got.dtype}"
    assert got.shape == want.shape, f"{what}: shape {got.shape}, want {want.shape}"
    g, w = bits(got).ravel(), bits(want).ravel()
    both_nan = np.isnan(g.view(np.float64)) & np.isnan(w.view(np.float64))
    diff = np.flatnonzero((g != w) & ~both_nan)
    if diff.size:
        first = diff[0]
        have, should = g.view(np.float64)[first], w.view(np.float64)[first]
        raise AssertionError(
            f"{what}: {diff.size} of {got.size * 2} doubles differ, first at double {first}: "
            f"{have!r} against {should!r}"
        )


def random_samples(n, seed=0, scale=1.0):
    """n complex samples with parts uniform in [-scale, scale), the same for a given seed."""
    rng = np.random.default_rng(seed)
    return scale * (rng.uniform(-1, 1, n) + 1j * rng.uniform(-1, 1, n))


@pytest.fixture(scope="session", autouse=True)
def module_from_this_tree():
    """The tests run the module and the library CTest names, not an installed copy."""
    source = os.environ.get("SPECTRA_MODULE_DIR")
    if source:
        assert os.path.dirname(os.path.abspath(spectra.__file__)) == os.path.join(
            os.path.abspath(source), "spectra"
        ), f"spectra comes from {spectra.__file__}"
    assert spectra.library._name == os.environ["SPECTRA_LIBRARY"]


def c_along(name, x, axis=-1):
    """The library's transform, called from C, of every line of x along axis: one process
    for all of them."""
    x = np.asarray(x, dtype=np.complex128)
    moved = np.moveaxis(x, axis, -1)
    lines = moved.reshape(-1, moved.shape[-1])
    answers = c_transform([(name, line) for line in lines])
    result = np.stack(answers).reshape(moved.shape) if answers else np.empty(moved.shape, complex)
    return np.moveaxis(result, -1, axis)
