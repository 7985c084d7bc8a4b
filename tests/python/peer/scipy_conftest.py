"""Every test of scipy's fft suites under scipy.fft.set_backend(spectra): what spectra serves is
spectra's, what it declines scipy's own code serves."""

import pytest
import scipy.fft

import spectra


@pytest.fixture(autouse=True)
def spectra_backend():
    with scipy.fft.set_backend(spectra):
        yield
