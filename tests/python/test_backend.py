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
    # Lengths that are no power of two: the library's plans of them.
    ("fft", (Z[:, :48],), {}),
    ("ifft", (Z, 100), {}),
    ("irfft", (Z,), {}),  # the default n, 2 * (64 - 1)
    ("rfft", (R[:, :45],), {"norm": "ortho"}),
    ("fft2", (Z, (8, 48)), {}),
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
    ("complex input to rfft", "rfft", (Z,), {}),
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
    if "plan" not in kwargs and "complex" not in what:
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


def test_an_argument_given_twice_is_a_type_error():
    # As Python raises it for scipy's own functions: fft(x, 4, n=8) names n twice.
    x = random_samples(16, seed=34)
    for name, args, kwargs in [("fft", (x, 4), {"n": 8}), ("rfft", (x.real, 4), {"n": 8}),
                               ("fft2", (Z, (4, 4)), {"s": (8, 8)}),
                               ("ifftn", (Z,), {"x": Z})]:
        with scipy_fft.set_backend(spectra, only=True), pytest.raises(TypeError) as raised:
            getattr(scipy_fft, name)(*args, **kwargs)
        assert "multiple values" in str(raised.value), (name, raised.value)


def run_python(program):
    """program's output, run by this interpreter with the tests' environment: for what
    changes the process's global state (scipy's global backend, its pool of threads)."""
    import subprocess
    import sys

    run = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                         check=False)
    return run.returncode, run.stdout, run.stderr


def test_set_workers_reaches_the_backend():
    # scipy hands the backend workers=None under set_workers: the backend asks scipy.
    program = """if True:
        import threading, numpy as np, scipy.fft, spectra
        x = np.zeros((1024, 1024), complex)
        with scipy.fft.set_backend(spectra, only=True), scipy.fft.set_workers(4):
            scipy.fft.fft(x)
        print(sum(t.name.startswith("spectra") for t in threading.enumerate()))
    """
    status, out, err = run_python(program)
    assert status == 0, err
    assert out.split() == ["3"], "four workers are the calling thread and three of the pool"


def test_the_docs_global_backend_lines_as_written():
    # docs/python.md's lines for the global backend: with scipy registered beside spectra,
    # what spectra declines is scipy's; without that line, scipy raises.
    import os
    import re

    root = os.path.dirname(os.path.abspath(os.environ["SPECTRA_MODULE_DIR"]))
    with open(os.path.join(root, "docs", "python.md"), encoding="utf-8") as f:
        page = f.read()
    blocks = re.findall(r"```(\w*)\n(.*?)```", page, re.S)
    found = [i for i, (kind, text) in enumerate(blocks)
             if kind == "sh" and "set_global_backend" in text]
    assert len(found) == 1, "docs/python.md shows the global backend once"
    shell = blocks[found[0]][1]
    program = re.fullmatch(r"/usr/bin/python3 -c '\n(.*)'\n", shell, re.S).group(1)
    status, out, err = run_python(program)
    assert status == 0, err
    assert out == blocks[found[0] + 1][1], "the output the page shows"
    alone = "\n".join(line for line in program.splitlines() if "register_backend" not in line)
    status, out, err = run_python(alone)
    assert status != 0 and "BackendNotImplementedError" in err, err
