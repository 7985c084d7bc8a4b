"""The library's bit reversal and integer probes on Python integers."""

from __future__ import annotations

import operator

from ._library import library

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1


def _int32(value: int, name: str, argument: str) -> int:
    """value as a signed 32-bit argument: TypeError or OverflowError otherwise."""
    try:
        v = operator.index(value)
    except TypeError:
        raise TypeError(
            f"{name}: {argument} must be an integer, not {type(value).__name__}"
        ) from None
    if not _INT32_MIN <= v <= _INT32_MAX:
        raise OverflowError(
            f"{name}: {argument} = {v} is outside the signed 32-bit range "
            f"[{_INT32_MIN}, {_INT32_MAX}]"
        )
    return v


def fft_bitr(index: int, nbits: int) -> int:
    """The low `nbits` bits of `index` in reversed order.

    Bit i of `index` becomes bit ``nbits - 1 - i`` of the result. Bits moved
    past bit 31 are lost; above 32 bits the extra steps take copies of the
    sign bit of `index`. `nbits` <= 0 gives 0.

    Parameters
    ----------
    index, nbits : int
        Signed 32-bit integers.

    Returns
    -------
    int
        A signed 32-bit integer.

    Raises
    ------
    TypeError
        An argument is not an integer.
    OverflowError
        An argument is outside the signed 32-bit range [-2**31, 2**31 - 1].
    """
    return library.fft_bitr(_int32(index, "fft_bitr", "index"), _int32(nbits, "fft_bitr", "nbits"))


_PROBE_DOC = """{summary}

{values}

Parameters
----------
n : int
    A signed 32-bit integer; every one is valid.

Returns
-------
int
    A signed 32-bit integer.

Raises
------
TypeError
    `n` is not an integer.
OverflowError
    `n` is outside the signed 32-bit range [-2**31, 2**31 - 1].
"""


def _probe(name: str, summary: str, values: str):
    """The probe `name` of the library on a Python integer, with its docstring."""

    def probe(n: int) -> int:
        return getattr(library, name)(_int32(n, name, "n"))

    probe.__name__ = probe.__qualname__ = name
    probe.__doc__ = _PROBE_DOC.format(summary=summary, values=values)
    return probe


test01 = _probe(
    "test01",
    "n + 1, counted in a loop, with 32-bit wrap-around.",
    "n + 1 for -1 <= n <= 2**31 - 2, else 0 (never -2**31).",
)
test02 = _probe(
    "test02",
    "2**(n - 1), by doubling in a loop, with 32-bit wrap-around.",
    "1 for n <= 1, 2**(n - 1) for 2 <= n <= 31, -2**31 for 32, 0 from 33 on.",
)
test03 = _probe(
    "test03",
    "(n - 1)! modulo 2**32, read as signed, multiplied up in a loop.",
    "1 for n <= 1; exact up to n = 13 (12!), wrapped from 14 on, -2**31 for 33\n"
    "and 34, 0 from 35 on.",
)
