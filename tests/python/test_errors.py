"""Each misuse the library would take silently (or crash on) raises a clear error instead, whose
text names the function and the bad value, and nothing is written."""

import numpy as np
import pytest

import spectra
from conftest import assert_same_bits

# Arrays of 2**30 + 1 and 2**31 samples that take no memory: every sample is the same one.
HUGE_ODD = np.broadcast_to(np.complex128(0), (2**30 + 1,))
HUGE_POWER = np.broadcast_to(np.complex128(0), (2**31,))
SAMPLES = np.arange(8, dtype=np.complex128)

# (what, call, exception, words the message holds)
ERRORS = [
    ("fft of 2**30 + 1", lambda: spectra.fft(HUGE_ODD), ValueError, ["1073741825", "2**30"]),
    ("ifft of 2**31", lambda: spectra.ifft(HUGE_POWER), ValueError, ["2147483648", "2**30"]),
    ("dft of 2**31", lambda: spectra.dft(HUGE_POWER), ValueError,
     ["dft", "2147483648", "2**31 - 1"]),
    ("idft of 2**31", lambda: spectra.idft(HUGE_POWER), ValueError, ["idft", "2147483648"]),
    ("fft of a scalar", lambda: spectra.fft(3.0), spectra.NoAxisError, ["fft", "a is a scalar"]),
    ("ifft of a 0-d array", lambda: spectra.ifft(np.array(1j)), IndexError, ["ifft", "scalar"]),
    ("rfftn with no axes", lambda: spectra.rfftn(np.zeros((4, 4)), axes=[]), IndexError,
     ["rfftn", "axes is empty"]),
    ("irfftn with no axes", lambda: spectra.irfftn(np.zeros((4, 4)), axes=()), ValueError,
     ["irfftn", "axes is empty"]),
    ("fft of no samples", lambda: spectra.fft([]), ValueError,
     ["fft", "Invalid number of FFT data points (0)"]),
    ("axis out of range", lambda: spectra.dft(SAMPLES, axis=1), np.AxisError, ["dft", "axis 1"]),
    ("axis not an integer", lambda: spectra.fft(SAMPLES, axis=0.0), TypeError, ["axis", "float"]),
    ("text", lambda: spectra.fft(["a", "b"]), TypeError, ["fft: a has dtype <U1", "complex"]),
    ("dates", lambda: spectra.dft(np.array(["2026-12-24"], "datetime64[D]")), TypeError,
     ["dft", "datetime64", "complex"]),
    ("objects", lambda: spectra.idft([object(), 1]), TypeError, ["idft: a cannot", "complex"]),
    ("out of float64", lambda: spectra.fft(SAMPLES, out=np.zeros(8)), ValueError,
     ["fft", "dtype float64", "complex128"]),
    ("out of complex64", lambda: spectra.dft(SAMPLES, out=np.zeros(8, np.complex64)), ValueError,
     ["complex64"]),
    ("out big-endian", lambda: spectra.fft(SAMPLES, out=np.zeros(8, ">c16")), ValueError,
     ["dtype >c16"]),
    ("out of another shape", lambda: spectra.fft(SAMPLES, out=np.zeros(4, np.complex128)),
     ValueError, ["shape (4,)", "(8,)"]),
    ("out a row vector", lambda: spectra.ifft(SAMPLES, out=np.zeros((1, 8), np.complex128)),
     ValueError, ["shape (1, 8)"]),
    ("out strided", lambda: spectra.fft(SAMPLES, out=np.zeros(16, np.complex128)[::2]),
     ValueError, ["C-contiguous"]),
    ("out Fortran-ordered",
     lambda: spectra.dft(np.zeros((4, 8)), out=np.zeros((4, 8), np.complex128, order="F")),
     ValueError, ["C-contiguous"]),
    ("out unaligned",
     lambda: spectra.fft(SAMPLES, out=np.frombuffer(bytearray(129), np.complex128, 8, 1)),
     ValueError, ["aligned"]),
    ("out read-only", lambda: spectra.ifft(SAMPLES, out=np.frombuffer(bytes(128), np.complex128)),
     ValueError, ["read-only"]),
    ("out a list", lambda: spectra.fft(SAMPLES, out=[0j] * 8), TypeError,
     ["numpy.ndarray", "list"]),
    ("positional out, now n", lambda: spectra.fft(SAMPLES, np.zeros(8, np.complex128)),
     TypeError, ["fft", "n must be an integer", "ndarray"]),
    ("n of 0", lambda: spectra.dft(SAMPLES, 0), ValueError, ["dft", "n = 0"]),
    ("n of -4", lambda: spectra.fft(SAMPLES, n=-4), ValueError, ["fft", "n = -4"]),
    ("n past 2**30", lambda: spectra.ifft(SAMPLES, n=2**31), ValueError, ["2**30"]),
    ("norm unknown", lambda: spectra.ifft(SAMPLES, norm="unitary"), ValueError,
     ["ifft", "'unitary'", "ortho"]),
    ("workers of 0", lambda: spectra.fft(SAMPLES, workers=0), ValueError, ["fft", "workers"]),
    ("workers past the cores", lambda: spectra.fft(SAMPLES, workers=-10**6), ValueError,
     ["workers = -1000000"]),
    ("workers not an integer", lambda: spectra.idft(SAMPLES, workers=2.0), TypeError,
     ["idft", "workers", "float"]),
    ("irfft of one value", lambda: spectra.irfft(np.zeros(1)), ValueError,
     ["irfft", "n = 0", "pass n"]),
    ("irfft into complex out", lambda: spectra.irfft(np.zeros(5), out=np.zeros(8, complex)),
     ValueError, ["irfft", "complex128", "float64"]),
    ("hfft of a scalar", lambda: spectra.hfft(2.0), IndexError, ["hfft", "scalar"]),
    ("rfft of text", lambda: spectra.rfft(["a"]), TypeError, ["rfft", "<U1"]),
    ("fft2 of one axis", lambda: spectra.fft2(SAMPLES), np.AxisError, ["fft2", "axis -2"]),
    ("fftn with s and axes apart", lambda: spectra.fftn(np.zeros((4, 4)), s=(4,), axes=(0, 1)),
     ValueError, ["fftn", "1 lengths", "2 axes"]),
    ("fftn with s too long", lambda: spectra.fftn(SAMPLES, s=(8, 8)), ValueError,
     ["fftn", "2 lengths", "a only 1 axes"]),
    ("fftn with s of 0", lambda: spectra.fftn(np.zeros((4, 4)), s=(4, 0)), ValueError,
     ["fftn", "s = 0"]),
    ("rfftn with axes of floats", lambda: spectra.rfftn(np.zeros((4, 4)), axes=(0.0,)),
     TypeError, ["rfftn", "axes"]),
    ("irfftn of a scalar", lambda: spectra.irfftn(1.0), ValueError, ["irfftn", "scalar"]),
    ("fft2 into out of another shape",
     lambda: spectra.fft2(np.zeros((4, 4)), s=(8, 8), out=np.zeros((4, 4), complex)),
     ValueError, ["fft2", "shape (4, 4)", "(8, 8)"]),
]


# Lengths the library may have no plan of: while spectra_plan_size gives 0 for one, each call
# is refused with a message that says how to pad; once it has a plan, the call is served.
UNPLANNED = [
    ("fft of 6", lambda: spectra.fft(np.zeros(6)), 6, ["fft", "length 6", "n=8", "dft"]),
    ("ifft of 12 along 0", lambda: spectra.ifft(np.zeros((12, 4)), axis=0), 12,
     ["ifft", "length 12 along axis 0", "n=16"]),
    ("n of 12", lambda: spectra.fft(SAMPLES, n=12), 12, ["fft", "length 12", "n=16"]),
    ("rfft of 12", lambda: spectra.rfft(np.zeros(12)), 12, ["rfft", "length 12"]),
    ("irfft's default n of 14", lambda: spectra.irfft(np.zeros(8)), 14,
     ["irfft", "length 14", "n=16"]),
    ("ifftn with s of 6", lambda: spectra.ifftn(np.zeros((4, 4)), s=(4, 6)), 6,
     ["ifftn", "length 6", "axis -1"]),
]


@pytest.mark.parametrize("what,call,n,words", UNPLANNED, ids=[e[0] for e in UNPLANNED])
def test_a_length_without_a_plan(what, call, n, words):
    if spectra.library.spectra_plan_size(n, 0) and spectra.library.spectra_plan_size(n, 1):
        assert call().size > 0, what
        return
    with pytest.raises(ValueError) as raised:
        call()
    for word in words + ["no plan"]:
        assert word in str(raised.value), f"{what}: '{raised.value}' does not say '{word}'"


@pytest.mark.parametrize("what,call,exception,words", ERRORS, ids=[e[0] for e in ERRORS])
def test_error(what, call, exception, words):
    with pytest.raises(exception) as raised:
        call()
    for word in words:
        assert word in str(raised.value), f"{what}: '{raised.value}' does not say '{word}'"


# out sharing memory with x: the direct transforms refuse it, and leave both as they were.
def overlapping(kind):
    memory = np.arange(24, dtype=np.complex128)
    if kind == "the same array":
        return memory[:16], memory[:16]
    if kind == "shifted":
        return memory[:16], memory[8:24]
    if kind == "a view of another dtype":
        return memory[:16].view(np.float64)[::2], memory[:16]
    return memory[0:16:2], memory[16:24]  # "interleaved apart": no sample shared


@pytest.mark.parametrize("name", ["dft", "idft"])
@pytest.mark.parametrize("kind", ["the same array", "shifted", "a view of another dtype"])
def test_direct_refuses_overlap(name, kind):
    x, out = overlapping(kind)
    before = x.tobytes(), out.tobytes()
    with pytest.raises(ValueError, match=f"{name}: out shares memory with a"):
        getattr(spectra, name)(x, out=out)
    assert (x.tobytes(), out.tobytes()) == before


@pytest.mark.parametrize("name", ["dft", "idft"])
def test_direct_takes_an_out_beside_x(name):
    x, out = overlapping("interleaved apart")
    assert getattr(spectra, name)(x, out=out) is out


@pytest.mark.parametrize("name", ["fft", "ifft"])
def test_radix2_takes_an_overlapping_out(name):
    # The input is copied into out before the library runs there: any overlap is safe.
    memory = np.arange(24, dtype=np.complex128)
    want = getattr(spectra, name)(memory[:16].copy())
    got = getattr(spectra, name)(memory[:16], out=memory[8:24])
    assert_same_bits(got, want, f"{name} into an out that overlaps x")
