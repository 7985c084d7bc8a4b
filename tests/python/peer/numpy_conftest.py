"""Put in numpy.fft's place the spectra functions of numpy.fft's names, before numpy's own fft
tests import anything, so that np.fft.fft and the like in them are spectra's."""

import numpy.fft

import spectra

NAMES = ("fft", "ifft", "rfft", "irfft", "hfft", "ihfft", "fft2", "ifft2", "fftn", "ifftn",
         "rfft2", "irfft2", "rfftn", "irfftn")
for name in NAMES:
    setattr(numpy.fft, name, getattr(spectra, name))
    assert numpy.fft.__dict__[name] is getattr(spectra, name)
