#!/usr/bin/python3
"""What a Python caller of libspectra pays and gets: spectra.fft beside the library's fft
called directly through ctypes on a prepared array, and beside numpy.fft.fft, at n = 64, 2^10,
2^14, 2^16 and 2^20, in one run on one core. Writes a Markdown report and prints it.

    /usr/bin/python3 bench/bench_python.py [--library PATH] [--report PATH] [--cpu N]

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
    loops = {name: loops_for(statement, names) for name, statement in variants.items()}
    rounds = {name: [] for name in variants}
    for _ in range(ROUNDS):
        for name, statement in variants.items():
            took = timeit.Timer(statement, globals=names).timeit(loops[name]) / loops[name]
            rounds[name].append(took)
    return rounds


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

    import spectra

    # One core: the library and numpy.fft each run one thread, and the scheduler moves none.
    allowed = sorted(os.sched_getaffinity(0))
    cpu = allowed[-1] if args.cpu is None else args.cpu
    os.sched_setaffinity(0, {cpu})

    rows = []
    for n in SIZES:
        r = measure(n, np, spectra)
        rows.append((n, r))
        print(
            f"n = {n}: module {ratio(r, 'module', 'direct'):.2f}x the direct call, "
            f"numpy.fft {ratio(r, 'numpy', 'module'):.2f}x the module",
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
        "| module / direct | out= / direct | numpy.fft / module |",
        "|---|---|---|---|---|---|---|---|---|---|",
    ]
    for n, r in rows:
        times = " | ".join(
            show_time(best(r, name))
            for name in ["direct", "direct, address each call", "copy+direct", "module",
                         "module out=", "numpy"]
        )
        lines.append(
            f"| {n} | {times} | {ratio(r, 'module', 'direct'):.2f} "
            f"| {ratio(r, 'module out=', 'direct'):.2f} | {ratio(r, 'numpy', 'module'):.2f} |"
        )
    lines += [
        "",
        "Targets: module / direct at most 2.0 at n = 64 and 1.25 from 2^10 on; numpy.fft / "
        "module above 1 from 2^14 on.",
        "",
    ]
    report = "\n".join(lines)
    os.makedirs(os.path.dirname(os.path.abspath(args.report)), exist_ok=True)
    with open(args.report, "w", encoding="utf-8") as f:
        f.write(report)
    print(report)
    print(f"wrote {args.report}", file=sys.stderr)


if __name__ == "__main__":
    main()
