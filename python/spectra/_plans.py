"""The library's plans as the module keeps them: each made once per (length, kind) in memory
of a numpy array, cached within a bound on their bytes as scipy.fft caches its own, and a work
area of each thread's own."""

from __future__ import annotations

import collections
import ctypes
import functools
import os
import threading
from typing import NamedTuple, Optional

import numpy as np

from ._checks import INT32_MAX
from ._library import library

FORWARD, INVERSE, REAL_FORWARD, REAL_INVERSE = 0, 1, 2, 3
# The most bytes of plans kept between calls; a larger plan is made for its call alone.
CACHE_BYTES = 64 << 20
ALIGNMENT = 16


class Plan(NamedTuple):
    n: int
    kind: int
    address: int  # what spectra_execute takes
    work: int  # bytes of work area one execute needs
    memory: np.ndarray  # holds the plan's bytes while anyone holds the plan
    handle: ctypes.c_void_p  # address as ctypes passes it without argument types


def aligned_bytes(size: int) -> np.ndarray:
    """A writable array of size bytes at a 16-byte aligned address."""
    raw = np.empty(size + ALIGNMENT, np.uint8)
    skip = -raw.ctypes.data % ALIGNMENT
    return raw[skip : skip + size]


@functools.lru_cache(maxsize=4096)
def plan_size(n: int, kind: int) -> int:
    """Bytes of a plan of n and kind; 0 for a length this library build has no plan of."""
    if not 1 <= n <= INT32_MAX:
        return 0
    return library.spectra_plan_size(n, kind)


_lock = threading.Lock()
_cache: "collections.OrderedDict[tuple[int, int], Plan]" = collections.OrderedDict()
_cached_bytes = 0


def plan(n: int, kind: int) -> Optional[Plan]:
    """The plan of n and kind, from the cache or made now; None when the library has none."""
    global _cached_bytes
    key = (n, kind)
    # Read without the lock (a dict lookup is atomic); the oldest plans go first.
    found = _cache.get(key)
    if found is not None:
        return found
    size = plan_size(n, kind)
    if size == 0:
        return None
    memory = aligned_bytes(size)
    address = library.spectra_plan_init(memory.ctypes.data, size, n, kind)
    if not address:
        return None
    made = Plan(n, kind, address, library.spectra_work_size(address), memory,
                ctypes.c_void_p(address))
    if size > CACHE_BYTES:
        return made
    with _lock:
        if key not in _cache:
            _cache[key] = made
            _cached_bytes += size
            while _cached_bytes > CACHE_BYTES:
                _, dropped = _cache.popitem(last=False)
                _cached_bytes -= dropped.memory.nbytes
        return _cache[key]


_local = threading.local()


def work_area(size: int) -> int:
    """The address of a work area of at least size bytes of the calling thread's own, kept
    for its next call; 0 for none."""
    if size == 0:
        return 0
    have = getattr(_local, "work", None)
    if have is None or have.nbytes < size:
        have = _local.work = aligned_bytes(size)
    return have.ctypes.data


def _forget_in_child() -> None:
    global _lock
    _lock = threading.Lock()


if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_forget_in_child)
