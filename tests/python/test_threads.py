"""Threads of one process: four at once give the bits of one, and the library runs without the
GIL, shown by the order of events rather than by any timing."""

import sys
import threading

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
