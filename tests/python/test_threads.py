"""Threads of one process: four at once give the bits of one, and the library runs without the
GIL, shown by the order of events rather than by any timing."""

import math
import sys
import threading

import numpy as np
import pytest

import spectra
from conftest import assert_same_bits, random_samples

THREADS = 4


@pytest.mark.parametrize(
    "name,n,rounds", [("fft", 2**16, 8), ("ifft", 2**16, 8), ("dft", 384, 4), ("idft", 384, 4)]
)
def test_four_threads_give_the_bits_of_one(name, n, rounds):
    # One input shared by all threads (only read), one result of their own per call.
    x = random_samples(n, seed=9)
    want = getattr(spectra, name)(x)
    barrier = threading.Barrier(THREADS)
    results = [[] for _ in range(THREADS)]

    def work(k):
        barrier.wait()
        for _ in range(rounds):
            results[k].append(getattr(spectra, name)(x))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k, got in enumerate(results):
        assert len(got) == rounds
        for r, result in enumerate(got):
            assert_same_bits(result, want, f"{name}, thread {k}, round {r}")


def watched_call(x):
    """What a second thread reads of a mark set around one library call, the switch interval
    far longer than the test: a thread holding the GIL then keeps it until it blocks or lets
    it go. The main thread marks the call, wakes the watcher and calls dft on an input that it
    uses where it lies (nothing else in the call lets the GIL go); the watcher can run, and
    read the mark, only while the GIL is free. Were it held through the call, the watcher
    would first run when the main thread waits for it in join(), after the call."""
    wake = threading.Event()
    seen = []
    mark = ["before"]

    def watcher():
        wake.wait()
        seen.append(mark[0])

    t = threading.Thread(target=watcher)
    t.start()
    mark[0] = "in the call"
    wake.set()
    spectra.dft(x)
    mark[0] = "after the call"
    t.join()
    return seen[0]


def test_the_gil_is_released_while_the_library_runs():
    # A loaded machine may wake the watcher only after a call of some 50 ms has ended, so a
    # few tries are allowed; a call that kept the GIL would show "after the call" in each.
    x = random_samples(2048, seed=8)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    seen = []
    try:
        while len(seen) < 5 and "in the call" not in seen:
            seen.append(watched_call(x))
    finally:
        sys.setswitchinterval(interval)
    assert "in the call" in seen, f"the watcher read {seen}"


# workers= splits the lines of one call over threads: the bits of workers=1 for every layout
# the library is called in (end to end, interleaved, one call per plane), and the threads are
# the module's own pool, which the call leaves running for the next.
WORKER_CASES = [
    ("fft", (64, 256), -1),
    ("fft", (256, 64), 0),
    ("ifft", (6, 32, 40), 1),
    ("dft", (40, 24), -1),
    ("idft", (12, 50), 0),
    ("fft", (3, 1024), -1),
]


@pytest.mark.parametrize("workers", [2, 3, 4, -1])
@pytest.mark.parametrize("name,shape,axis", WORKER_CASES)
def test_workers_give_the_bits_of_one(name, shape, axis, workers):
    x = random_samples(math.prod(shape), seed=12).reshape(shape)
    want = getattr(spectra, name)(x, axis=axis)
    before = {t.name for t in threading.enumerate()}
    got = getattr(spectra, name)(x, axis=axis, workers=workers)
    assert_same_bits(got, want, f"{name} {shape} axis {axis} workers={workers}")
    pool = {t.name for t in threading.enumerate()} - before
    assert all(n.startswith("spectra") for n in pool), pool
    assert any(t.name.startswith("spectra") for t in threading.enumerate()), (
        "workers ran no thread of their own")


def test_workers_for_every_function_of_numpy_names():
    z = random_samples(8 * 16 * 32, seed=13).reshape(8, 16, 32)
    for name in ["rfftn", "irfftn", "fftn", "ifft2", "rfft", "irfft", "hfft", "ihfft"]:
        x = z.real.copy() if name in ("rfftn", "rfft", "ihfft") else z
        x = x[..., :17] if name in ("irfftn", "irfft", "hfft") else x
        want = getattr(spectra, name)(x)
        got = getattr(spectra, name)(x, workers=4)
        assert (np.ascontiguousarray(got).view(np.uint64) == want.view(np.uint64)).all(), name


def _fft_rows_in_child(x):
    return spectra.fft(x, workers=2)


def test_a_forked_child_after_workers():
    # The parent's pool is running when the children fork: they inherit its objects without
    # its threads, and must make a pool of their own rather than wait on the parent's.
    import multiprocessing

    x = random_samples(512 * 128, seed=14).reshape(512, 128)
    want = spectra.fft(x, workers=2)
    pool = multiprocessing.get_context("fork").Pool(2)
    try:
        results = [pool.apply_async(_fft_rows_in_child, (x,)) for _ in range(4)]
        got = [result.get(timeout=30) for result in results]
    finally:
        pool.terminate()
        pool.join()
    for k, result in enumerate(got):
        assert_same_bits(result, want, f"fft with workers=2 in forked child {k}")


def test_threads_asking_for_different_workers_at_once():
    # While three threads run workers=4, a fourth asks for ever more threads (up to the 256
    # calls the array's lines make), so that the pool is replaced under them again and again,
    # while they submit: no call may find its pool shut down.
    x = random_samples(4096 * 16, seed=15).reshape(4096, 16)
    want = spectra.fft(x)
    errors = []
    done = threading.Event()

    def steady():
        try:
            while not done.is_set():
                assert_same_bits(spectra.fft(x, workers=4), want, "workers=4")
        except BaseException as error:  # noqa: B902 (reported by the main thread)
            errors.append(error)

    def growing():
        try:
            for workers in range(3, 257):
                assert_same_bits(spectra.fft(x, workers=workers), want,
                                 f"workers={workers}")
        except BaseException as error:  # noqa: B902
            errors.append(error)
        finally:
            done.set()

    threads = [threading.Thread(target=steady) for _ in range(3)] + [
        threading.Thread(target=growing)]
    # The GIL changes hands as often as it can, to open every window between two threads.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    try:
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        sys.setswitchinterval(interval)
    assert not errors, errors[0]
