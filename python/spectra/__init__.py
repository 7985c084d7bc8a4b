"""Exact Fourier transforms from libspectra, with numpy.fft's functions and signatures.

>>> import spectra
>>> spectra.fft([1, 2, 3, 4])
array([10.+0.j, -2.+2.j, -2.+0.j, -2.-2.j])

numpy.fft's functions by its names (``fft``, ``ifft``, ``rfft``, ``irfft``,
``hfft``, ``ihfft``, ``fft2``, ``ifft2``, ``fftn``, ``ifftn``, ``rfft2``,
``irfft2``, ``rfftn``, ``irfftn``) take its arguments (`n` or `s`, `axis` or
`axes`, `norm`, `out`) and, like scipy.fft, `workers`; they are built on the
library's plans, which the module makes and keeps: every length the library
has a plan of (every power of two up to 2**30, with the bits of its radix-2
exports). ``dft`` and ``idft`` are the library's direct transforms, for any
length up to 2**31 - 1 at a cost of n**2 cosines and sines. ``fftfreq``,
``rfftfreq``, ``fftshift`` and ``ifftshift`` are numpy's own.

What the library promises, and numpy.fft does not: every result is fixed to
the bit by a set order of operations, the same on every run, on every thread
and from every caller (C, LuaJIT, Python) for a given platform's cosine and
sine (libm). Each function's docstring states how its bits are composed from
the library's transforms; each line of an N-dimensional call has exactly the
bits of a one-dimensional call on that line.

The module is also a scipy.fft backend: ``scipy.fft.set_backend(spectra)``
(see ``help(spectra.__ua_function__)`` for what it leaves to scipy).

The library is loaded when the module is imported: the file named by the
environment variable SPECTRA_LIBRARY when it is set; else, for a module
installed under PREFIX/lib/python3.X/dist-packages, PREFIX/lib/libspectra.so.1
(or the multiarch folder below PREFIX/lib) when it is there; else
``libspectra.so.1`` (``spectra.dll`` on Windows) through the system's search
path, then the plain ``libspectra.so``. ``library`` is the loaded
``ctypes.CDLL``, its functions declared, for callers who want the C interface
itself.
"""

from numpy.fft import fftfreq, fftshift, ifftshift, rfftfreq

from ._extras import (
    fft2,
    fftn,
    hfft,
    ifft2,
    ifftn,
    ihfft,
    irfft,
    irfft2,
    irfftn,
    rfft,
    rfft2,
    rfftn,
)
from ._checks import NoAxisError
from ._library import library
from ._probes import fft_bitr, test01, test02, test03
from ._scipy import __ua_domain__, __ua_function__  # noqa: F401 (the backend's two names)
from ._transforms import dft, fft, idft, ifft

__version__ = "1.2.0.0"

__all__ = [
    "fft", "ifft", "dft", "idft",
    "rfft", "irfft", "hfft", "ihfft",
    "fft2", "ifft2", "fftn", "ifftn", "rfft2", "irfft2", "rfftn", "irfftn",
    "fftfreq", "rfftfreq", "fftshift", "ifftshift",
    "fft_bitr", "test01", "test02", "test03", "library", "NoAxisError",
]

# help(spectra) and pickle find every function of the module as spectra.<name>.
for _function in (rfft, irfft, hfft, ihfft, fft2, ifft2, fftn, ifftn, rfft2, irfft2, rfftn,
                  irfftn, fft_bitr, test01, test02, test03, __ua_function__, NoAxisError):
    _function.__module__ = __name__
del _function


def __dir__():
    return sorted(__all__ + ["__version__", "__ua_domain__", "__ua_function__"])
