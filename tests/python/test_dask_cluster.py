"""spectra's transforms wrapped by dask.array.fft.fft_wrap and computed by a
dask.distributed.LocalCluster of two worker processes, on loopback only: each worker gives
exactly the bits of the same call made in this process on the whole array.

Every case runs the whole graph once on each worker (pinned there), so both processes, each
with its own import of the module and its own load of the library, compute every block. The
cluster's start and every result are bounded in time; the test is skipped only where this
machine cannot start a process at all.
"""

import faulthandler
import multiprocessing
import os
import pickle

import dask.array as da
import distributed
import numpy as np
import pytest

import spectra

# A stuck cluster fails the test after this long, with every thread's stack, rather than
# leaving CTest to wait.
DEADLINE_SECONDS = 240
RESULT_SECONDS = 60


def _samples(shape, real=False, seed=0):
    rng = np.random.default_rng(seed)
    x = rng.uniform(-1, 1, shape)
    return x if real else x + 1j * rng.uniform(-1, 1, shape)


# name, dask's kind, the arguments dask passes on (n, axis) or (s, axes), the input's shape and
# chunks (the transformed axes in one chunk each, as fft_wrap requires), real input or not.
CASES = [
    ("fft", "fft", (None, None), (64, 256), (16, 256), False),
    ("fft", "fft", (128, -1), (64, 256), (8, 256), False),  # n crops
    ("fft", "fft", (512, 0), (256, 48), (256, 12), False),  # n pads, along axis 0
    ("ifft", "ifft", (None, 1), (12, 64, 3), (4, 64, 1), False),
    ("dft", "fft", (None, -1), (40, 100), (10, 100), False),  # any length, as dask's fft
    ("idft", "ifft", (60, -1), (9, 45), (3, 45), False),
    ("fft2", "fft2", (None, None), (6, 32, 64), (2, 32, 64), False),
    ("ifft2", "ifft2", (None, (0, 2)), (16, 5, 8), (16, 1, 8), False),
    ("fftn", "fftn", ((16, 32), (1, 2)), (4, 16, 32), (1, 16, 32), False),
    ("ifftn", "ifftn", (None, (0, 1, 2)), (8, 4, 16, 3), (8, 4, 16, 1), False),
    ("rfft", "rfft", (None, None), (64, 128), (16, 128), True),
    ("rfft", "rfft", (64, 0), (128, 20), (128, 5), True),
    ("irfft", "irfft", (128, -1), (32, 65), (8, 65), False),
    ("rfft2", "rfft2", (None, None), (4, 16, 32), (1, 16, 32), True),
    ("rfftn", "rfftn", (None, (1, 2)), (4, 16, 32), (2, 16, 32), True),
]


def _assert_same_bits(got, want, what):
    """The same type, shape and bit patterns (irfft's results are real, the others complex)."""
    assert got.dtype == want.dtype, f"{what}: dtype {got.dtype}, want {want.dtype}"
    assert got.shape == want.shape, f"{what}: shape {got.shape}, want {want.shape}"
    have = np.ascontiguousarray(got).view(np.uint64).ravel()
    should = np.ascontiguousarray(want).view(np.uint64).ravel()
    diff = np.flatnonzero(have != should)
    if diff.size:
        first = diff[0]
        raise AssertionError(
            f"{what}: {diff.size} of {have.size} doubles differ, first at double {first}: "
            f"{have[first:first + 1].view(np.float64)[0]!r} against "
            f"{should[first:first + 1].view(np.float64)[0]!r}"
        )


def _as_dask_passes(kind, args, ndim):
    """The positional arguments fft_wrap hands each block: its defaults filled in."""
    first, second = args
    if kind.endswith("fft"):
        return first, -1 if second is None else second
    if second is None:
        if kind.endswith("2"):
            second = (-2, -1)
        else:
            second = tuple(range(ndim if first is None else len(first)))
    return first, second


def _processes_start():
    """None where a child process starts and exits here, else why not."""
    try:
        child = multiprocessing.get_context("spawn").Process(target=os.getpid)
        child.start()
        child.join(60)
    except OSError as error:
        return f"no child process can start here: {error}"
    if child.exitcode != 0:
        return f"a child process exited with {child.exitcode}"
    return None


def _worker_facts():
    """Run in a worker: its process, its module's file and the libspectra file in its memory."""
    import spectra as module  # the worker's own import, as a task's would be

    with open("/proc/self/maps") as maps:
        files = {line.split()[-1] for line in maps if "libspectra" in line}
    return os.getpid(), module.__file__, sorted(files)


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    reason = _processes_start()
    if reason:
        pytest.skip(reason)
    faulthandler.dump_traceback_later(DEADLINE_SECONDS, exit=True)
    try:
        with distributed.LocalCluster(
            n_workers=2,
            processes=True,
            threads_per_worker=1,
            host="127.0.0.1",
            dashboard_address=None,
            local_directory=str(tmp_path_factory.mktemp("dask")),
            silence_logs=50,
        ) as cluster, distributed.Client(cluster, timeout="60s") as client:
            client.wait_for_workers(2, timeout=60)
            yield client
    finally:
        faulthandler.cancel_dump_traceback_later()


def test_workers_are_processes_of_their_own_on_loopback(client):
    here = _worker_facts()
    facts = client.run(_worker_facts)
    assert len(facts) == 2
    for address, (pid, module, files) in facts.items():
        assert address.startswith("tcp://127.0.0.1:"), address
        assert pid != here[0], "a worker runs in this process"
        assert module == here[1], f"worker {address} imported {module}, this process {here[1]}"
        assert files == here[2], f"worker {address} loaded {files}, this process {here[2]}"
    assert len({pid for pid, _, _ in facts.values()}) == 2
    assert client.scheduler.address.startswith("tcp://127.0.0.1:")


@pytest.mark.parametrize("name", sorted({case[0] for case in CASES}))
def test_transform_pickles_by_reference(name):
    # The workers import spectra and find the function by its name: no closure over the
    # library's ctypes functions travels in the graph.
    function = getattr(spectra, name)
    assert pickle.loads(pickle.dumps(function)) is function


@pytest.mark.parametrize(
    "name, kind, args, shape, chunks, real",
    CASES,
    ids=[f"{c[0]}-{c[2]}-{'x'.join(map(str, c[3]))}" for c in CASES],
)
def test_cluster_gives_the_bits_of_the_call_here(client, name, kind, args, shape, chunks, real):
    function = getattr(spectra, name)
    x = _samples(shape, real=real, seed=len(shape) * 1000 + shape[0])
    want = function(x, *_as_dask_passes(kind, args, x.ndim))
    # Unless told the result's type, fft_wrap finds it by a call on 8 samples a side, for
    # which irfft's output length, 14, is no power of two.
    dtype = np.float64 if kind.startswith("irfft") else None
    wrapped = da.fft.fft_wrap(function, kind=kind, dtype=dtype)
    for worker in client.scheduler_info()["workers"]:
        # A graph of its own each time (the input under a name of its own), so that no
        # result held by the cluster from another computation is taken up again.
        y = wrapped(da.from_array(x, chunks=chunks, name=False), *args)
        assert y.npartitions > 1, "one block: nothing to split over the workers"
        future = client.compute(y, workers=[worker], allow_other_workers=False)
        got = future.result(timeout=RESULT_SECONDS)
        holders = {w for ws in client.who_has(future).values() for w in ws}
        assert holders == {worker}, f"computed on {holders}, not {worker}"
        _assert_same_bits(got, want, f"{name}{args} on {worker}")
        del future
