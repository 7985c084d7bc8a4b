"""Turns the benchmarks' JSON output into docs/benchmarks.md and the data files of the plot.

Usage: report.py SPECTRA_JSON SCRIPTRUN_JSON MARKDOWN_OUT DATA_DIR
"""
import json
import os
import re
import sys


def load(path):
    """Real time per iteration in nanoseconds by (benchmark, argument), the fastest of the
    repetitions, plus the run's context."""
    with open(path) as f:
        doc = json.load(f)
    times = {}
    for b in doc["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration":
            continue
        parts = b["run_name"].split("/")
        arg = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else None
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        t = b["real_time"] * scale
        key = (parts[0], arg)
        times[key] = min(t, times.get(key, t))
    return times, doc["context"]


def fmt(ns):
    if ns is None:
        return "–"
    for unit, div in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= div:
            return f"{ns / div:.3g} {unit}"
    return f"{ns:.3g} ns"


def ratio(a, b):
    return f"{a / b:.2f}×" if a is not None and b else "–"


def pow2(n):
    p = n.bit_length() - 1
    return f"2^{p}" if n == 1 << p else str(n)


def main():
    spectra_json, scriptrun_json, md_out, data_dir = sys.argv[1:5]
    sp, ctx = load(spectra_json)
    # A filtered run may leave the second program's output empty.
    has_sr = os.path.exists(scriptrun_json) and os.path.getsize(scriptrun_json) > 0
    sr, _ = load(scriptrun_json) if has_sr else ({}, None)
    os.makedirs(data_dir, exist_ok=True)
    g = lambda name, n=None: sp.get((name, n)) if (name, n) in sp else sr.get((name, n))

    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    out = []
    out.append("# Benchmark results\n")
    out.append(f"Machine: {cpu}, {ctx['num_cpus']} cores (all figures single-threaded), "
               f"run on {ctx['date']}; library built in Release. Written by `bash tools/bench.sh`.\n")
    out.append("The floor of `fft`/`ifft` is the n − 1 cosine-and-sine calls at the blocks' angles, "
               "timed alone; the floor of `dft`/`idft` the n² calls at their angles. Ratios are "
               "against the floor (lower is better; 1.00× would be all time spent in cos/sin). "
               "`fft` and the straightforward form are timed per call on a fresh copy of the input; "
               "FFTW's measured plan is timed on execute only, its one-shot as estimate plan + "
               "execute + destroy. Each size's row is measured side by side; every figure but the "
               "straightforward form's is the fastest of three repetitions.\n")

    summary = []
    for t in ("fft", "ifft"):
        out.append(f"## `{t}`\n")
        out.append("| n | " + t + " | floor | ratio | FFTW measure | ratio | FFTW one-shot | "
                   f"{t} / one-shot | straightforward | ratio |")
        out.append("|---|---|---|---|---|---|---|---|---|---|")
        ns = sorted(n for (name, n) in sp if name == "BM_" + t and n)
        worst, worst_n, oneshot_ok = 0.0, None, True
        with open(os.path.join(data_dir, t + ".dat"), "w") as dat:
            dat.write("# n fft floor fftw_measure fftw_oneshot straightforward (ns)\n")
            for n in ns:
                v = [g("BM_" + t + s, n) for s in
                     ("", "_floor", "_fftw_measure", "_fftw_oneshot", "_straightforward")]
                dat.write(" ".join([str(n)] + [f"{x:.6g}" if x else "NaN" for x in v]) + "\n")
                out.append(f"| {pow2(n)} | {fmt(v[0])} | {fmt(v[1])} | {ratio(v[0], v[1])} | "
                           f"{fmt(v[2])} | {ratio(v[2], v[1])} | {fmt(v[3])} | "
                           f"{ratio(v[0], v[3])} | {fmt(v[4])} | {ratio(v[4], v[1])} |")
                if 1 << 10 <= n <= 1 << 20 and v[0] and v[1] and v[0] / v[1] > worst:
                    worst, worst_n = v[0] / v[1], n
                if n >= 1 << 18 and v[0] and v[3] and v[0] >= v[3]:
                    oneshot_ok = False
        out.append("")
        if worst_n:
            summary.append(f"| `{t}` at most 1.3× its floor for 2^10 ≤ n ≤ 2^20 | worst "
                           f"{worst:.2f}× at {pow2(worst_n)} | {'met' if worst <= 1.3 else 'missed'} |")
            summary.append(f"| `{t}` ahead of FFTW one-shot for n ≥ 2^18 | see `{t} / one-shot` "
                           f"| {'met' if oneshot_ok else 'missed'} |")

    out.append("## `dft` and `idft`\n")
    out.append("| n | dft | floor | ratio | idft | floor | ratio |")
    out.append("|---|---|---|---|---|---|---|")
    worst = {"dft": (0.0, None), "idft": (0.0, None)}
    for n in sorted(n for (name, n) in sp if name == "BM_dft" and n):
        row = [str(n)]
        for t in ("dft", "idft"):
            a, f = g("BM_" + t, n), g("BM_" + t + "_floor", n)
            row += [fmt(a), fmt(f), ratio(a, f)]
            if a and f and a / f > worst[t][0]:
                worst[t] = (a / f, n)
        out.append("| " + " | ".join(row) + " |")
    out.append("")
    for t in ("dft", "idft"):
        w, n = worst[t]
        if n:
            summary.append(f"| `{t}` at most 1.1× its floor | worst {w:.2f}× at n = {n} | "
                           f"{'met' if w <= 1.1 else 'missed'} |")

    if sr:
        out.append("## `scriptrun` beside `luajit` (whole processes, wall time)\n")
        out.append("| script | scriptrun | luajit | ratio |")
        out.append("|---|---|---|---|")
        for key, label in (("large", "400,000 lines, about 18 MB, named on the command line"),
                           ("console_line", "one 5 MB line typed at the console"),
                           ("startup", "empty script")):
            a, b = g("BM_scriptrun_" + key), g("BM_luajit_" + key)
            out.append(f"| {label} | {fmt(a)} | {fmt(b)} | {ratio(a, b)} |")
            if a and b:
                summary.append(f"| `scriptrun` within 1.2× of `luajit`: {label} | {a / b:.2f}× | "
                               f"{'met' if a / b <= 1.2 else 'missed'} |")
        out.append("")

    out.append("## Targets\n")
    out.append("| target | measured | |")
    out.append("|---|---|---|")
    out.extend(summary)
    out.append("")
    out.append("![fft timings](benchmarks.png)\n")
    with open(md_out, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
