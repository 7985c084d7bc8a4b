"""The threads workers= runs on: one pool, kept from call to call, grown on demand, never shut
down while a call may still submit to it, and made anew in a forked child, which inherits the
pool's objects without its threads."""

from __future__ import annotations

import os
import threading
from concurrent.futures import ThreadPoolExecutor
from typing import Callable, Optional, Sequence

_lock = threading.Lock()
_pool: Optional[ThreadPoolExecutor] = None
_size = 0
# Calls running on each pool; a pool replaced by a bigger one is shut down by its last user.
_users: dict = {}


def _acquire(threads: int) -> ThreadPoolExecutor:
    global _pool, _size
    with _lock:
        if _pool is None or _size < threads:
            old = _pool
            _pool = ThreadPoolExecutor(threads, thread_name_prefix="spectra")
            _size = threads
            _users[_pool] = 0
            if old is not None and _users[old] == 0:
                del _users[old]
                old.shutdown(wait=False)
        _users[_pool] += 1
        return _pool


def _release(pool: ThreadPoolExecutor) -> None:
    with _lock:
        _users[pool] -= 1
        if pool is not _pool and _users[pool] == 0:
            del _users[pool]
            pool.shutdown(wait=False)


def run_parts(work: Callable, parts: Sequence) -> None:
    """work(part) for every part, the first on the calling thread and the others on the
    pool's; the first error any of them raises is raised once all have ended."""
    if len(parts) == 1:
        work(parts[0])
        return
    pool = _acquire(len(parts) - 1)
    try:
        futures = [pool.submit(work, part) for part in parts[1:]]
        try:
            work(parts[0])
        finally:
            for future in futures:
                future.exception()
        for future in futures:
            future.result()
    finally:
        _release(pool)


def _forget_in_child() -> None:
    # The parent's pool object and lock came over with the fork, its threads did not.
    global _lock, _pool, _size, _users
    _lock = threading.Lock()
    _pool = None
    _size = 0
    _users = {}


if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_forget_in_child)
