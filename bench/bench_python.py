#!/usr/bin/python3
"""What a Python caller of libspectra pays and gets: spectra.fft beside the library's fft
called directly through ctypes on a prepared array, and beside numpy.fft.fft, at n = 64, 2^10,
2^14, 2^16 and 2^20, in one run on one core; batches of many lines along the last axis and
along axis 0 beside numpy.fft.fft and scipy.fft.fft on that core; and workers=4 against
workers=1, for spectra and scipy.fft, on four cores; and the speed goals: fftn of 128³ and each
axis of it, smooth and prime lengths, a 256 × 1000 batch, fft2 of 480 × 640, rfft and irfft
from 2^8 to 2^20 and at 1000 and 48000, rfft and irfft batches, rfft2 and rfftn, each against
numpy.fft and scipy.fft, and rfft with workers=4 against 1. Writes a Markdown report and
prints it; --goals measures the goals alone.

    /usr/bin/python3 bench/bench_python.py [--library PATH] [--report PATH] [--cpu N] [--goals]

The module comes from python/ in this tree, the library from --library (by default
SPECTRA_LIBRARY, else build/spectra/libspectra.so.1); the report goes to build/bench-python.md
unless --report names another file.
"""

import argparse
import ctypes
import os
import platform
import statistics
import sys
import timeit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = [64, 2**10, 2**14, 2**16, 2**20]
# (shape, axis) of the batches.
BATCHES = [((4096, 1024), -1), ((1024, 4096), 0), ((65536, 16), -1)]
WORKERS_SHAPE = (4096, 1024)
WORKERS = 4
# The speed goals, each (what, the input, spectra's call, numpy's and scipy's, the goal: the
# largest ratio of spectra's time to numpy's and scipy's). x is the input the setup makes.
SMOOTH = [1000, 1080, 1536, 4095, 44100, 48000]
PRIMES = [1009, 10007]
REAL_SIZES = [2**8, 2**12, 2**16, 2**20, 1000, 48000]
CUBE = "z(128, 128, 128)"
GOALS = (
    [(f"fftn {128}³", CUBE, "fftn(x)", 0.6)]
    + [(f"fft of {128}³ along axis {axis}", CUBE, f"fft(x, axis={axis})", 0.6)
       for axis in (0, 1, 2)]
    + [(f"fft, n = {n} (smooth)", f"z({n})", "fft(x)", 1.0) for n in SMOOTH]
    + [(f"fft, n = {n} (prime)", f"z({n})", "fft(x)", 1.25) for n in PRIMES]
    + [("fft of 256 × 1000", "z(256, 1000)", "fft(x)", 1.0),
       ("fft2 of 480 × 640", "z(480, 640)", "fft2(x)", 1.0)]
    + [(f"rfft, n = {n}", f"r({n})", "rfft(x)", 1.0) for n in REAL_SIZES]
    + [(f"irfft, n = {n}", f"z({n // 2 + 1})", f"irfft(x, {n})", 1.0) for n in REAL_SIZES]
    + [("rfft of 4096 × 1024", "r(4096, 1024)", "rfft(x)", 1.0),
       ("irfft of 4096 × 513", "z(4096, 513)", "irfft(x)", 1.0),
       ("rfft2 of 2048²", "r(2048, 2048)", "rfft2(x)", 1.0),
       ("rfftn of 128³", "r(128, 128, 128)", "rfftn(x)", 1.0)]
)
REAL_WORKERS_SHAPE = (4096, 1024)
# Each timing runs its statement for at least this long; the best of the rounds is kept.
SAMPLE_SECONDS = 0.03
ROUNDS = 15


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument(
        "--library",
        default=os.environ.get("SPECTRA_LIBRARY")
        or os.path.join(ROOT, "build", "spectra", "libspectra.so.1"),
        help="the libspectra file to load",
    )
    parser.add_argument(
        "--report", default=os.path.join(ROOT, "build", "bench-python.md"), help="Markdown report"
    )
    parser.add_argument(
        "--cpu", type=int, default=None, help="the core to run on (default: the last allowed)"
    )
    parser.add_argument("--goals", action="store_true",
                        help="only the speed goals' rows (and their workers row)")
    return parser.parse_args()


def loops_for(statement, names):
    """How many runs of the statement take SAMPLE_SECONDS or more."""
    timer = timeit.Timer(statement, globals=names)
    loops, took = timer.autorange()
    return max(1, int(loops * SAMPLE_SECONDS / took) if took < SAMPLE_SECONDS else loops)


def measure(n, np, spectra):
    """Seconds per call of each variant at length n: the best of ROUNDS interleaved rounds."""
    rng = np.random.default_rng(n)
    x = rng.standard_normal(n) + 1j * rng.standard_normal(n)
    prepared = x.copy()
    address = prepared.ctypes.data
    out = np.empty_like(x)
    names = {
        "np": np,
        "spectra": spectra,
        "call": spectra.library.fft,
        "x": x,
        "out": out,
        "prepared": prepared,
        "address": address,
        "n": n,
        "addressof": ctypes.addressof,
        "c_char": ctypes.c_char,
    }
    # The direct call transforms the prepared array in place again and again: its values grow
    # to infinities and NaNs, on which the transform takes the time it takes on finite samples
    # (measured within 2% at each n here, call by call on fresh copies).
    variants = {
        "direct": "call(address, address, n)",
        "direct, address each call": "call(prepared.ctypes.data, prepared.ctypes.data, n)",
        "copy+direct": "b = x.copy(); a = addressof(c_char.from_buffer(b)); call(a, a, n)",
        "module": "spectra.fft(x)",
        "module out=": "spectra.fft(x, out=out)",
        "numpy": "np.fft.fft(x)",
    }
    return measure_variants(variants, names)


def measure_variants(variants, names):
    """Seconds per call of each statement: ROUNDS interleaved rounds."""
    loops = {name: loops_for(statement, names) for name, statement in variants.items()}
    rounds = {name: [] for name in variants}
    for _ in range(ROUNDS):
        for name, statement in variants.items():
            took = timeit.Timer(statement, globals=names).timeit(loops[name]) / loops[name]
            rounds[name].append(took)
    return rounds


def measure_batch(shape, axis, np, spectra, scipy_fft):
    """spectra.fft, numpy.fft.fft and scipy.fft.fft of one batch, each into a fresh result."""
    rng = np.random.default_rng(shape[0])
    x = rng.standard_normal(shape) + 1j * rng.standard_normal(shape)
    names = {"np": np, "spectra": spectra, "scipy_fft": scipy_fft, "x": x, "axis": axis}
    variants = {
        "spectra": "spectra.fft(x, axis=axis)",
        "numpy": "np.fft.fft(x, axis=axis)",
        "scipy": "scipy_fft.fft(x, axis=axis)",
    }
    return measure_variants(variants, names)


def measure_workers(np, spectra, scipy_fft):
    rng = np.random.default_rng(1)
    x = rng.standard_normal(WORKERS_SHAPE) + 1j * rng.standard_normal(WORKERS_SHAPE)
    names = {"np": np, "spectra": spectra, "scipy_fft": scipy_fft, "x": x}
    variants = {
        "spectra 1": "spectra.fft(x, workers=1)",
        f"spectra {WORKERS}": f"spectra.fft(x, workers={WORKERS})",
        "scipy 1": "scipy_fft.fft(x, workers=1)",
        f"scipy {WORKERS}": f"scipy_fft.fft(x, workers={WORKERS})",
    }
    return measure_variants(variants, names)


def measure_goal(setup, call, np, spectra, scipy_fft):
    """spectra's, numpy.fft's and scipy.fft's time for one goal's call, or None when spectra
    does not take it (a length this libspectra has no plan of)."""
    rng = np.random.default_rng(7)

    def r(*shape):
        return rng.standard_normal(shape)

    def z(*shape):
        return rng.standard_normal(shape) + 1j * rng.standard_normal(shape)

    x = eval(setup, {"r": r, "z": z})
    names = {"np": np, "spectra": spectra, "scipy_fft": scipy_fft, "x": x}
    try:
        eval(f"spectra.{call}", names)
    except ValueError as error:
        return None, str(error)
    variants = {"spectra": f"spectra.{call}", "numpy": f"np.fft.{call}",
                "scipy": f"scipy_fft.{call}"}
    return measure_variants(variants, names), ""


def measure_real_workers(np, spectra, scipy_fft):
    x = np.random.default_rng(2).standard_normal(REAL_WORKERS_SHAPE)
    names = {"spectra": spectra, "scipy_fft": scipy_fft, "x": x}
    variants = {
        "spectra 1": "spectra.rfft(x, workers=1)",
        f"spectra {WORKERS}": f"spectra.rfft(x, workers={WORKERS})",
        "scipy 1": "scipy_fft.rfft(x, workers=1)",
        f"scipy {WORKERS}": f"scipy_fft.rfft(x, workers={WORKERS})",
    }
    return measure_variants(variants, names)


def goal_lines(goals, cpu, real_threads, cores):
    """The goals' section of the report."""
    lines = [
        "## Goals",
        "",
        f"Each call with numpy's defaults on a fresh input, spectra's against numpy.fft's and "
        f"scipy.fft's of the same name, on CPU {cpu} alone, in {ROUNDS} rounds: times the best "
        f"of the rounds, ratios (spectra's time over the other's) the median of each round's. "
        f"A goal is met when both ratios are at most it (for fftn of 128³ and its axes, the "
        f"ratio to numpy's).",
        "",
        "| case | spectra | numpy.fft | scipy.fft | spectra / numpy | spectra / scipy | goal "
        "| met |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for what, goal, r, why in goals:
        if r is None:
            lines.append(f"| {what} | not taken: {why} | | | | | ≤ {goal} | no |")
            continue
        to_numpy, to_scipy = ratio(r, "spectra", "numpy"), ratio(r, "spectra", "scipy")
        # The goals of 128³ are numpy's alone; the others hold against both.
        held = to_numpy if "128³" in what and what.startswith("fft") else max(to_numpy, to_scipy)
        met = "yes" if held <= goal else "no"
        lines.append(
            f"| {what} | {show_time(best(r, 'spectra'))} | {show_time(best(r, 'numpy'))} "
            f"| {show_time(best(r, 'scipy'))} | {to_numpy:.2f} | {to_scipy:.2f} | ≤ {goal} "
            f"| {met} |"
        )
    one, many = "spectra 1", f"spectra {WORKERS}"
    lines += [
        "",
        f"rfft of {REAL_WORKERS_SHAPE[0]} × {REAL_WORKERS_SHAPE[1]} with `workers=1` and "
        f"`workers={WORKERS}`, on CPUs {', '.join(map(str, sorted(cores)))} (goal: spectra's "
        f"speed-up at least 2.5):",
        "",
        f"| | workers=1 | workers={WORKERS} | speed-up |",
        "|---|---|---|---|",
        f"| spectra.rfft | {show_time(best(real_threads, one))} "
        f"| {show_time(best(real_threads, many))} | {ratio(real_threads, one, many):.2f} |",
        f"| scipy.fft.rfft | {show_time(best(real_threads, 'scipy 1'))} "
        f"| {show_time(best(real_threads, f'scipy {WORKERS}'))} "
        f"| {ratio(real_threads, 'scipy 1', f'scipy {WORKERS}'):.2f} |",
        "",
    ]
    return lines


def best(rounds, name):
    return min(rounds[name])


def ratio(rounds, name, base):
    """The median over the rounds of name's time over base's in the same round: the load of a
    shared machine changes from second to second, alike for the variants of one round."""
    return statistics.median(a / b for a, b in zip(rounds[name], rounds[base]))


def show_time(seconds):
    if seconds < 1e-3:
        return f"{seconds * 1e6:.2f} µs"
    return f"{seconds * 1e3:.2f} ms"


def main():
    args = parse_arguments()
    os.environ["SPECTRA_LIBRARY"] = args.library
    sys.path.insert(0, os.path.join(ROOT, "python"))
    import numpy as np
    import scipy
    import scipy.fft as scipy_fft

    import spectra

    # One core: the library and numpy.fft each run one thread, and the scheduler moves none.
    allowed = sorted(os.sched_getaffinity(0))
    cpu = allowed[-1] if args.cpu is None else args.cpu
    cores = [c for c in allowed if c != cpu][-(WORKERS - 1):] + [cpu]
    os.sched_setaffinity(0, {cpu})

    goals = []
    for what, setup, call, goal in GOALS:
        r, why = measure_goal(setup, call, np, spectra, scipy_fft)
        goals.append((what, goal, r, why))
        shown = (f"{ratio(r, 'spectra', 'numpy'):.2f}x numpy.fft's time, "
                 f"{ratio(r, 'spectra', 'scipy'):.2f}x scipy.fft's" if r else why)
        print(f"{what}: {shown} (goal {goal})", file=sys.stderr)
    os.sched_setaffinity(0, set(cores))
    real_threads = measure_real_workers(np, spectra, scipy_fft)
    os.sched_setaffinity(0, {cpu})
    print(f"rfft workers={WORKERS}: spectra "
          f"{ratio(real_threads, 'spectra 1', f'spectra {WORKERS}'):.2f}x faster than workers=1",
          file=sys.stderr)
    if args.goals:
        write_report(args.report, ["# spectra from Python: the speed goals", ""]
                     + goal_lines(goals, cpu, real_threads, cores))
        return

    rows = []
    for n in SIZES:
        r = measure(n, np, spectra)
        rows.append((n, r))
        print(
            f"n = {n}: module {ratio(r, 'module', 'direct'):.2f}x the direct call, "
            f"numpy.fft {ratio(r, 'numpy', 'module'):.2f}x the module",
            file=sys.stderr,
        )

    batches = []
    for shape, axis in BATCHES:
        r = measure_batch(shape, axis, np, spectra, scipy_fft)
        batches.append((shape, axis, r))
        print(
            f"{shape[0]} x {shape[1]} along {axis}: spectra {ratio(r, 'spectra', 'numpy'):.2f}x "
            f"numpy.fft's time, {ratio(r, 'spectra', 'scipy'):.2f}x scipy.fft's",
            file=sys.stderr,
        )
    # workers on four cores, the one above and three more.
    os.sched_setaffinity(0, set(cores))
    threads = measure_workers(np, spectra, scipy_fft)
    os.sched_setaffinity(0, {cpu})
    print(
        f"workers={WORKERS}: spectra {ratio(threads, 'spectra 1', f'spectra {WORKERS}'):.2f}x "
        f"faster than workers=1, scipy.fft {ratio(threads, 'scipy 1', f'scipy {WORKERS}'):.2f}x",
        file=sys.stderr,
    )

    lines = [
        "# spectra from Python",
        "",
        f"`spectra.fft` of a fresh `complex128` array (and into an `out=` array) against the "
        f"library's `fft` called through ctypes (`spectra.library.fft`, its argument types "
        f"declared) on a prepared array, in place as the module calls it, its address taken "
        f"once (`direct`) or on each call with `a.ctypes.data` as ctypes code often does; "
        f"against a copy of the input into a fresh array and the direct call (`copy+direct`), "
        f"the least a transform that leaves its input alone can take; and against "
        f"`numpy.fft.fft` (numpy {np.__version__}). Python {platform.python_version()}, "
        f"{platform.machine()}, on CPU {cpu} alone, in {ROUNDS} rounds of at least "
        f"{SAMPLE_SECONDS * 1e3:.0f} ms per variant, the variants in turn: the times are the "
        f"best of the rounds, the ratios the median of each round's ratio.",
        "",
        "| n | direct | address each call | copy+direct | module | module, out= | numpy.fft "
        "| module / direct | out= / direct | module / copy+direct | numpy.fft / module |",
        "|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for n, r in rows:
        times = " | ".join(
            show_time(best(r, name))
            for name in ["direct", "direct, address each call", "copy+direct", "module",
                         "module out=", "numpy"]
        )
        lines.append(
            f"| {n} | {times} | {ratio(r, 'module', 'direct'):.2f} "
            f"| {ratio(r, 'module out=', 'direct'):.2f} | {ratio(r, 'module', 'copy+direct'):.2f} "
            f"| {ratio(r, 'numpy', 'module'):.2f} |"
        )
    lines += [
        "",
        "Targets: module / copy+direct (and module / direct) at most 2.0 at n = 64 and 1.25 "
        "from 2^10 on; numpy.fft / module above 1 from 2^14 on.",
        "",
        "## Batches",
        "",
        f"`spectra.fft(x, axis=axis)` of a `complex128` batch against `numpy.fft.fft` and "
        f"`scipy.fft.fft` (scipy {scipy.__version__}) with the same arguments, each into a "
        f"fresh result, on CPU {cpu} alone, in {ROUNDS} rounds: times the best of the rounds, "
        f"ratios (spectra's time over the other's) the median of each round's.",
        "",
        "| batch | axis | spectra | numpy.fft | scipy.fft | spectra / numpy.fft "
        "| spectra / scipy.fft |",
        "|---|---|---|---|---|---|---|",
    ]
    for shape, axis, r in batches:
        lines.append(
            f"| {shape[0]} × {shape[1]} | {axis} | {show_time(best(r, 'spectra'))} "
            f"| {show_time(best(r, 'numpy'))} | {show_time(best(r, 'scipy'))} "
            f"| {ratio(r, 'spectra', 'numpy'):.2f} | {ratio(r, 'spectra', 'scipy'):.2f} |"
        )
    one, many = "spectra 1", f"spectra {WORKERS}"
    lines += [
        "",
        "Targets: spectra / numpy.fft and spectra / scipy.fft at most 0.8 for the first two, "
        "spectra / numpy.fft at most 1 for the third.",
        "",
        "## workers",
        "",
        f"{WORKERS_SHAPE[0]} × {WORKERS_SHAPE[1]} along the last axis with `workers=1` and "
        f"`workers={WORKERS}`, on CPUs {', '.join(map(str, sorted(cores)))}:",
        "",
        f"| | workers=1 | workers={WORKERS} | speed-up |",
        "|---|---|---|---|",
        f"| spectra.fft | {show_time(best(threads, one))} | {show_time(best(threads, many))} "
        f"| {ratio(threads, one, many):.2f} |",
        f"| scipy.fft.fft | {show_time(best(threads, 'scipy 1'))} "
        f"| {show_time(best(threads, f'scipy {WORKERS}'))} "
        f"| {ratio(threads, 'scipy 1', f'scipy {WORKERS}'):.2f} |",
        "",
        "Target: spectra's speed-up at least 2.5 on four free cores.",
        "",
    ] + goal_lines(goals, cpu, real_threads, cores)
    write_report(args.report, lines)


def write_report(path, lines):
    report = "\n".join(lines)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(report)
    print(report)
    print(f"wrote {path}", file=sys.stderr)


if __name__ == "__main__":
    main()
