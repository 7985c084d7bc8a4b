"""fft, ifft, dft and idft: thin public functions over the module's core, made by one factory
with their docstrings from one template."""

from __future__ import annotations

from typing import Callable

import numpy as np
import numpy.typing as npt  # noqa: F401 (the transforms' annotations name it)

from ._core import KINDS, one_line, transform
from ._docs import PROMISE, TEMPLATE, TRANSFORM_DOCS


def make_transform(name: str) -> Callable[..., np.ndarray]:
    """One of the four transforms, its docstring filled in from TEMPLATE."""
    kind = KINDS[name]

    def function(a, n=None, axis=-1, norm=None, out=None, *, workers=None):
        if n is None and norm is None and workers is None and type(axis) is int and axis == -1:
            result = one_line(kind, a, out)
            if result is not None:
                return result
        return transform(kind, a, n, axis, norm, out, workers)

    function.__name__ = function.__qualname__ = name
    function.__module__ = "spectra"
    function.__doc__ = TEMPLATE.format(promise=PROMISE, **TRANSFORM_DOCS[name])
    function.__annotations__ = {
        "a": "npt.ArrayLike", "n": "Optional[int]", "axis": "int", "norm": "Optional[str]",
        "out": "Optional[npt.NDArray[np.complex128]]", "workers": "Optional[int]",
        "return": "npt.NDArray[np.complex128]",
    }
    return function


fft = make_transform("fft")
ifft = make_transform("ifft")
dft = make_transform("dft")
idft = make_transform("idft")
