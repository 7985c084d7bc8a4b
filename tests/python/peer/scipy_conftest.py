"""Every test of scipy's fft suites under scipy.fft.set_backend(spectra): what spectra serves is
spectra's, what it declines scipy's own code serves. set_backend holds for the thread that sets
it; the threads the suites start find spectra as the global backend, with scipy's own
registered beside it, to the same effect."""

import pytest
import scipy.fft

import spectra

scipy.fft.set_global_backend(spectra)
scipy.fft.register_backend("scipy")


@pytest.fixture(autouse=True)
def spectra_backend():
    with scipy.fft.set_backend(spectra):
        yield
