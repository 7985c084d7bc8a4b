"""Turns the benchmarks' JSON output into docs/benchmarks.md and the data files of the plot.

Usage: report.py SPECTRA_JSON SCRIPTRUN_JSON MARKDOWN_OUT DATA_DIR [WINDOWS_JSON...]

Each WINDOWS_JSON, from tools/bench-windows.sh, adds the rows of one spectra.dll (32-bit or
64-bit, as its context says) under Wine.
"""
import json
import os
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
        # The arguments: one number (BM_fft/1024), or several as a tuple (BM_fft_many/64/65536/0).
        args = []
        for part in parts[1:]:
            if not part.isdigit():
                break
            args.append(int(part))
        arg = None if not args else args[0] if len(args) == 1 else tuple(args)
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


def verdict(ok):
    return "met" if ok else "missed"


class Bound:
    """The worst ratio a / b over the sizes of a target, and whether it stays within limit."""

    def __init__(self, limit):
        self.limit, self.worst, self.at, self.missing = limit, None, None, False

    def add(self, n, a, b):
        if not (a and b):
            self.missing = True
            return
        if self.worst is None or a / b > self.worst:
            self.worst, self.at = a / b, n

    def row(self, label, name=pow2):
        if self.worst is None:
            return f"| {label} | not measured | – |"
        ok = self.worst <= self.limit and not self.missing
        return f"| {label} | worst {self.worst:.2f}× at {name(self.at)} | {verdict(ok)} |"


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return "unknown"


def radix2_section(out, summary, sp, data_dir, t):
    g = lambda name, n: sp.get((name, n))
    out.append(f"## `{t}`\n")
    out.append(f"Times per call; each × column is `{t}` divided by the figure to its left.\n")
    out.append(f"| n | {t} | floor (n/2) | × | per-block floor (n − 1) | × | FFTW measure | × | "
               "FFTW one-shot | × | GSL radix-2 | × | straightforward | × |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    ns = sorted(n for (name, n) in sp if name == "BM_" + t and n)
    small, large = Bound(1.5), Bound(2.0)
    peers = {"oneshot": (1 << 10, Bound(1.0)), "gsl": (1 << 8, Bound(1.0)),
             "measure": (1 << 19, Bound(1.0))}
    with open(os.path.join(data_dir, t + ".dat"), "w") as dat:
        dat.write("# n transform floor floor_per_block fftw_measure fftw_oneshot gsl "
                  "straightforward (ns)\n")
        for n in ns:
            v = [g("BM_" + t + s, n) for s in ("", "_floor", "_floor_per_block", "_fftw_measure",
                                               "_fftw_oneshot", "_gsl", "_straightforward")]
            dat.write(" ".join([str(n)] + [f"{x:.6g}" if x else "NaN" for x in v]) + "\n")
            cells = [pow2(n), fmt(v[0])]
            for x in v[1:]:
                cells += [fmt(x), ratio(v[0], x)]
            out.append("| " + " | ".join(cells) + " |")
            if 1 << 10 <= n <= 1 << 17:
                small.add(n, v[0], v[1])
            elif 1 << 18 <= n <= 1 << 22:
                large.add(n, v[0], v[1])
            for key, x in (("measure", v[3]), ("oneshot", v[4]), ("gsl", v[5])):
                if n >= peers[key][0]:
                    peers[key][1].add(n, v[0], x)
    out.append("")
    summary.append(small.row(f"`{t}` at most 1.5× the distinct-angle floor, 2^10 ≤ n ≤ 2^17"))
    summary.append(large.row(f"`{t}` at most 2.0× the distinct-angle floor, 2^18 ≤ n ≤ 2^22"))
    for key, label in (("oneshot", "FFTW one-shot, every n ≥ 2^10"),
                       ("gsl", "GSL radix-2, every n ≥ 2^8"),
                       ("measure", "FFTW measure (execute only), every n ≥ 2^19")):
        bound = peers[key][1]
        # Faster means a ratio below 1; the worst ratio is the closest call.
        if bound.worst is None:
            summary.append(f"| `{t}` faster than {label} | not measured | – |")
        else:
            ok = bound.worst < 1.0 and not bound.missing
            summary.append(f"| `{t}` faster than {label} | `{t}` / peer at most "
                           f"{bound.worst:.2f}× (at {pow2(bound.at)}) | {verdict(ok)} |")


def inplace_section(out, sp, t):
    """The transform with out equal to in beside the same call with out apart, side by side."""
    ns = sorted(n for (name, n) in sp if name == "BM_" + t + "_inplace" and n)
    if not ns:
        return
    out.append(f"### `{t}` in place (`out` equal to `in`)\n")
    out.append("Both timed per call, each on a fresh copy of the input made outside the clock; "
               "the in-place call delivers its result into the input array itself.\n")
    out.append(f"| n | `{t}`, `out` apart from `in` | in place | in place / apart |")
    out.append("|---|---|---|---|")
    for n in ns:
        a, b = sp.get(("BM_" + t, n)), sp.get(("BM_" + t + "_inplace", n))
        out.append(f"| {pow2(n)} | {fmt(a)} | {fmt(b)} | {ratio(b, a)} |")
    out.append("")


def hugepage_section(out, sp):
    """fft on buffers advised onto transparent huge pages, beside the same call on ordinary
    pages and beside FFTW's measured plan, where the pages tell (from 2^18)."""
    ns = sorted(n for (name, n) in sp if name == "BM_fft_hugepages" and n)
    if not ns:
        return
    out.append("### `fft` on huge pages\n")
    out.append("Both arrays 2 MiB aligned and advised with `madvise(MADV_HUGEPAGE)`, as numpy's "
               "allocator does for large arrays, and otherwise timed as `fft` above (out apart "
               "from in, a fresh copy outside the clock); FFTW's measured plan on its own "
               "allocator's arrays.\n")
    out.append("| n | `fft` | on huge pages | huge / ordinary | FFTW measure | huge / FFTW |")
    out.append("|---|---|---|---|---|---|")
    for n in ns:
        a, h, f = (sp.get((name, n)) for name in ("BM_fft", "BM_fft_hugepages",
                                                  "BM_fft_fftw_measure"))
        out.append(f"| {pow2(n)} | {fmt(a)} | {fmt(h)} | {ratio(h, a)} | {fmt(f)} | "
                   f"{ratio(h, f)} |")
    out.append("")


LAYOUTS = ((0, "end to end", "stride 1, dist n"), (1, "interleaved", "stride count, dist 1"))


def shape(key):
    return f"{key[0]} × {key[1]}"


def batch_section(out, summary, sp, data_dir):
    """fft_many beside FFTW's batch plan and a loop of fft, per row and layout; dft_many beside
    a loop of dft. Writes batch.dat for the plot."""
    shapes = sorted({(k[0], k[1]) for (name, k) in sp if name == "BM_fft_many" and k})
    if not shapes:
        return
    out.append("## Batches: `fft_many` and `dft_many`\n")
    out.append("`count` lines of `n` samples in one call, beside FFTW's batch plan for the same "
               "lines and layout (`fftw_plan_many_dft`, `FFTW_MEASURE`, planned beforehand, "
               "execute timed) and beside a loop of single calls: `fft` on each line where the "
               "lines lie end to end (stride 1, dist n), and where they are interleaved (stride "
               "count, dist 1) each line gathered into an array of its own, transformed in place "
               "there and scattered into `out`. Every figure includes a fresh copy of the whole "
               "input into the array the call reads, inside the clock (the loop needs it, since "
               "`fft` overwrites its input; the others pay it alike); `out` is apart from `in`, "
               "all arrays from FFTW's allocator. The copies alone are the traffic that none of "
               "them escapes: the fresh copy, then the whole input read and `out` written once "
               "(one `memcpy` each). Times per call of the whole batch, the fastest of three "
               "repetitions; each × column is `fft_many` divided by the figure to its left.\n")
    out.append("| lines (n × count) | layout | `fft_many` | FFTW batch plan | × | loop of `fft` "
               "| × | copies alone | × |")
    out.append("|---|---|---|---|---|---|---|---|---|")
    bounds = {"fftw0": Bound(1.1), "fftw1": Bound(0.75), "loop0": Bound(0.45),
              "loop1": Bound(0.45)}
    rows = {}
    for layout, label, _ in LAYOUTS:
        for n, count in shapes:
            key = (n, count, layout)
            v = [sp.get((name, key)) for name in ("BM_fft_many", "BM_fft_many_fftw",
                                                  "BM_fft_many_loop", "BM_fft_many_copies")]
            rows.setdefault((n, count), {})[layout] = v[:3]
            out.append(f"| {n} × {count} | {label} | {fmt(v[0])} | {fmt(v[1])} | "
                       f"{ratio(v[0], v[1])} | {fmt(v[2])} | {ratio(v[0], v[2])} | "
                       f"{fmt(v[3])} | {ratio(v[0], v[3])} |")
            bounds[f"fftw{layout}"].add((n, count), v[0], v[1])
            if n <= 4096:
                bounds[f"loop{layout}"].add((n, count), v[0], v[2])
    out.append("")
    with open(os.path.join(data_dir, "batch.dat"), "w") as dat:
        dat.write("# n count, then for lines end to end and for interleaved lines: fft_many "
                  "fftw_many loop (ns)\n")
        for n, count in shapes:
            v = rows[(n, count)].get(0, [None] * 3) + rows[(n, count)].get(1, [None] * 3)
            dat.write(" ".join([str(n), str(count)] + [f"{x:.6g}" if x else "NaN" for x in v])
                      + "\n")
    summary.append(bounds["fftw0"].row("`fft_many`, lines end to end: at most 1.1× FFTW's "
                                       "batch plan on every row", shape))
    summary.append(bounds["fftw1"].row("`fft_many`, lines interleaved: at most 0.75× FFTW's "
                                       "batch plan on every row", shape))
    for layout, label, _ in LAYOUTS:
        summary.append(bounds[f"loop{layout}"].row(f"`fft_many`, lines {label}: at most 0.45× "
                                                   "the loop of `fft`, n ≤ 4096", shape))

    direct = sorted(k for (name, k) in sp if name == "BM_dft_many" and k)
    if direct:
        out.append("### `dft_many` beside a loop of `dft`\n")
        out.append("Lines end to end, each figure with a fresh copy of the input as above.\n")
        out.append("| lines (n × count) | `dft_many` | loop of `dft` | × |")
        out.append("|---|---|---|---|")
        bound = Bound(0.25)
        for key in direct:
            a, b = sp.get(("BM_dft_many", key)), sp.get(("BM_dft_many_loop", key))
            out.append(f"| {key[0]} × {key[1]} | {fmt(a)} | {fmt(b)} | {ratio(a, b)} |")
            bound.add(key, a, b)
        out.append("")
        summary.append(bound.row("`dft_many`: at most 0.25× the loop of `dft`", shape))


def direct_section(out, summary, sp, title, dll=False):
    g = lambda name, n: sp.get((name, n))
    out.append(title)
    out.append("| n | dft | floor | × | idft | floor | × |")
    out.append("|---|---|---|---|---|---|---|")
    bounds = {"dft": Bound(1.1), "idft": Bound(1.1)}
    for n in sorted(n for (name, n) in sp if name == "BM_dft" and n):
        row = [str(n)]
        for t in ("dft", "idft"):
            a, f = g("BM_" + t, n), g("BM_" + t + "_floor", n)
            row += [fmt(a), fmt(f), ratio(a, f)]
            bounds[t].add(n, a, f)
        out.append("| " + " | ".join(row) + " |")
    out.append("")
    if not dll:
        for t in ("dft", "idft"):
            summary.append(bounds[t].row(f"`{t}` at most 1.1× its floor at every length"))


# The targets of each DLL's rows: fft and ifft at 2^16 against the distinct-angle floor, by
# bitness; dft and idft at most 1.05x their floor at every length for both.
WINDOWS_RADIX2_LIMIT = {32: 1.4, 64: 1.5}
WINDOWS_DIRECT_LIMIT = 1.05


def windows_section(out, summary, win, ctx, data_dir):
    g = lambda name, n: win.get((name, n))
    bits = ctx.get("bits", 32)
    date = ctx.get("date", "an unknown date")
    dll = f"spectra.dll ({bits}-bit)"
    out.append(f"## {dll} under Wine\n")
    out.append(f"The Windows build of the library ({'i686' if bits == 32 else 'x86_64'} cross "
               f"toolchain, Release), run under Wine on the same machine by a self-timed program "
               f"of the same bitness (fastest of five repetitions of a mean over calls), against "
               f"its own floors: {bits}-bit msvcrt.dll's `cos` and `sin` at the n/2 distinct "
               f"angles, and at the n − 1 blocks' angles. Written by "
               f"`bash tools/bench.sh --windows`; run on {date}.\n")
    out.append("| n | fft | floor (n/2) | × | per-block floor | × | ifft | floor (n/2) | × | "
               "per-block floor | × |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|")
    at_16 = {}
    # The plot reads windows.dat (32-bit) and windows64.dat.
    dat_name = "windows.dat" if bits == 32 else f"windows{bits}.dat"
    with open(os.path.join(data_dir, dat_name), "w") as dat:
        dat.write("# n fft floor floor_per_block ifft floor floor_per_block (ns)\n")
        for n in sorted(n for (name, n) in win if name == "BM_fft" and n):
            cells, values = [pow2(n)], []
            for t in ("fft", "ifft"):
                v = [g("BM_" + t + s, n) for s in ("", "_floor", "_floor_per_block")]
                values += v
                cells += [fmt(v[0]), fmt(v[1]), ratio(v[0], v[1]), fmt(v[2]),
                          ratio(v[0], v[2])]
                if n == 1 << 16:
                    at_16[t] = (v[0], v[1])
            dat.write(" ".join([str(n)] + [f"{x:.6g}" if x else "NaN" for x in values]) + "\n")
            out.append("| " + " | ".join(cells) + " |")
    out.append("")
    if any(name == "BM_dft" for (name, _) in win):
        direct_section(out, summary, win, f"### `dft` and `idft` of {dll} under Wine\n", True)
    limit = WINDOWS_RADIX2_LIMIT.get(bits, 1.5)
    for t in ("fft", "ifft"):
        a, f = at_16.get(t, (None, None))
        if a and f:
            summary.append(f"| {dll} under Wine: `{t}` at most {limit}× its distinct-angle "
                           f"floor at 2^16 | {a / f:.2f}× | {verdict(a / f <= limit)} |")
    for t in ("dft", "idft"):
        bound = Bound(WINDOWS_DIRECT_LIMIT)
        for n in sorted(n for (name, n) in win if name == "BM_" + t and n):
            bound.add(n, g("BM_" + t, n), g("BM_" + t + "_floor", n))
        if bound.worst is not None:
            summary.append(bound.row(f"{dll} under Wine: `{t}` at most {WINDOWS_DIRECT_LIMIT}× "
                                     f"its floor at every length"))


def plan_section(out, summary, sp):
    """Plans of powers of two, made beforehand, beside a fresh copy plus the plan-free call."""
    for t in ("fft", "ifft"):
        ns = sorted(n for (name, n) in sp if name == f"BM_{t}_plan" and n)
        if not ns:
            continue
        if t == "fft":
            out.append("## Plans of powers of two\n")
            out.append("`spectra_execute` of a plan made beforehand (one line, `out` apart from "
                       "`in`, which it leaves as it was) beside what a caller without plans pays "
                       "for the same result with `in` kept: a fresh copy of `in` and the "
                       "plan-free call on it, both inside the clock. The bits are the same "
                       "(tests/spectra/plan_test.cpp).\n")
        out.append(f"| n | plan of `{t}` | copy + `{t}` | plan / copy + call |")
        out.append("|---|---|---|---|")
        bound = Bound(0.6)
        for n in ns:
            a, b = sp.get((f"BM_{t}_plan", n)), sp.get((f"BM_{t}_copy_and_call", n))
            out.append(f"| {pow2(n)} | {fmt(a)} | {fmt(b)} | {ratio(a, b)} |")
            if 1 << 6 <= n <= 1 << 14:
                bound.add(n, a, b)
        out.append("")
        summary.append(bound.row(f"plan of `{t}` at most 0.6× a fresh copy plus `{t}`, "
                                 "2^6 ≤ n ≤ 2^14"))


def real_section(out, summary, sp):
    """The real plans beside the complex plan of the same n and FFTW's measured r2c and c2r."""
    ns = sorted(k[0] for (name, k) in sp if name == "BM_rfft_plan" and k and k[1] == 0)
    if not ns:
        return
    out.append("## Real plans\n")
    out.append("`spectra_execute` of a real plan made beforehand (kinds `SPECTRA_REAL_FORWARD` and "
               "`SPECTRA_REAL_INVERSE`), out of place, the input kept, beside the complex plan of "
               "the same n on the same reals as complex samples and beside FFTW's measured r2c and "
               "c2r plans (`FFTW_MEASURE`; c2r with `FFTW_PRESERVE_INPUT`, as the real plan keeps "
               "its input); every array from FFTW's allocator. Then batches of lines end to end "
               "beside FFTW's batch plan (`fftw_plan_many_dft_r2c`, `_c2r`). The fastest of three "
               "repetitions; each × column is the real plan divided by the figure to its left.\n")
    out.append("| n | lines | `rfft` plan | complex plan | × | FFTW r2c | × | `irfft` plan | "
               "complex plan | × | FFTW c2r | × |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|---|")
    bounds = {"complex": Bound(0.6), "fftw": Bound(1.5)}
    keys = [(n, 0) for n in ns] + sorted(k for (name, k) in sp
                                          if name == "BM_rfft_plan" and k and k[1] > 0)
    for key in keys:
        cells = [pow2(key[0]), str(max(key[1], 1))]
        for t in ("rfft", "irfft"):
            a = sp.get((f"BM_{t}_plan", key))
            c = sp.get((f"BM_{t}_plan_complex", key))
            f = sp.get((f"BM_{t}_fftw_measure", key))
            cells += [fmt(a), fmt(c), ratio(a, c), fmt(f), ratio(a, f)]
            if key[1] == 0 and key[0] & (key[0] - 1) == 0:
                bounds["complex"].add(key[0], a, c)
                bounds["fftw"].add(key[0], a, f)
        out.append("| " + " | ".join(cells) + " |")
    out.append("")
    summary.append(bounds["complex"].row("real plans (r2c and c2r): at most 0.6× the complex plan "
                                         "of the same n, 2^8 to 2^20"))
    summary.append(bounds["fftw"].row("real plans (r2c and c2r): at most 1.5× FFTW's measured "
                                      "plan, 2^8 to 2^20"))


def other_plan_section(out, summary, sp):
    """Complex plans of lengths that are not powers of two beside FFTW's measured plan."""
    smooth = (1000, 1080, 1536, 4095, 44100, 48000)
    primes = (1009, 10007)
    ns = [n for n in smooth + primes if sp.get(("BM_plan_forward", n))]
    if not ns:
        return
    out.append("## Plans of other lengths\n")
    out.append("`spectra_execute` of a plan made beforehand (one line, `out` apart from `in`) beside "
               "FFTW's measured plan of the same line (`FFTW_MEASURE`, out of place, execute "
               "only), side by side in one run: smooth lengths by mixed radix, the primes by the "
               "chirp-z over power-of-two plans. The inverse divides every value by n, which FFTW's "
               "unscaled backward transform does not.\n")
    out.append("| n | forward | FFTW | × | inverse | FFTW backward | × |")
    out.append("|---|---|---|---|---|---|---|")
    bounds = {(t, kind): Bound(2.0 if kind == "smooth" else 3.0)
              for t in ("forward", "inverse") for kind in ("smooth", "primes")}
    for n in ns:
        kind = "smooth" if n in smooth else "primes"
        a, b = sp.get(("BM_plan_forward", n)), sp.get(("BM_fft_fftw_measure", n))
        c, d = sp.get(("BM_plan_inverse", n)), sp.get(("BM_ifft_fftw_measure", n))
        out.append(f"| {n} | {fmt(a)} | {fmt(b)} | {ratio(a, b)} | {fmt(c)} | {fmt(d)} | "
                   f"{ratio(c, d)} |")
        bounds[("forward", kind)].add(n, a, b)
        bounds[("inverse", kind)].add(n, c, d)
    out.append("")
    for t in ("forward", "inverse"):
        summary.append(bounds[(t, "smooth")].row(
            f"plan {t}, smooth lengths, at most 2× FFTW's measured plan", str))
        summary.append(bounds[(t, "primes")].row(
            f"plan {t}, primes 1009 and 10007, at most 3× FFTW's measured plan", str))


def main():
    spectra_json, scriptrun_json, md_out, data_dir = sys.argv[1:5]
    windows_jsons = [p for p in sys.argv[5:] if os.path.exists(p)]
    sp, ctx = load(spectra_json)
    # A filtered run may leave the second program's output empty.
    has_sr = os.path.exists(scriptrun_json) and os.path.getsize(scriptrun_json) > 0
    sr, _ = load(scriptrun_json) if has_sr else ({}, None)
    wins = [load(p) for p in windows_jsons]
    win = any(w for w, _ in wins)
    os.makedirs(data_dir, exist_ok=True)
    # The plot reads windows*.dat and batch.dat when they are there; each run writes those of
    # its own rows.
    for stale in ("windows.dat", "windows64.dat", "batch.dat"):
        if os.path.exists(os.path.join(data_dir, stale)):
            os.remove(os.path.join(data_dir, stale))

    out = []
    out.append("# Benchmark results\n")
    # Debian builds Google Benchmark's own library without NDEBUG, so it calls itself a debug
    # build; the timed loops are in the programs, built in Release.
    debug_note = ""
    if ctx.get("library_build_type") == "debug":
        debug_note = (" (Google Benchmark's own library reports a debug build: Debian compiles it "
                      "at -O2 without NDEBUG, which keeps its internal checks, outside the timed "
                      "loops; these are compiled into the benchmark programs, in Release)")
    out.append(f"Machine: {cpu_model()}, {ctx['num_cpus']} cores (all figures single-threaded), "
               f"run on {ctx['date']}; library built in Release{debug_note}. Written by "
               "`bash tools/bench.sh" + (" --windows" if win else "") + " --docs`.\n")
    out.append("The floor of `fft`/`ifft` is one cosine-and-sine call for each of the n/2 distinct "
               "twiddle angles (block b, b = 0 … n/2 − 1, has the angle fft_bitr(2b, B) × step in "
               "every stage it is in), timed alone; the per-block floor, for reference, is the "
               "n − 1 calls of one per block. The floor of `dft`/`idft` is the n² calls at their "
               "angles. A × column is the transform's time divided by the figure to its left "
               "(lower is better; 1.00× against a floor would be all time spent in cos/sin). "
               "`fft`, GSL's radix-2 transform (`gsl_fft_complex_radix2_forward`/`_backward`, in "
               "place, plan-free; its backward transform is unscaled) and the straightforward "
               "form are timed per call, each call on a fresh copy of the input made just before "
               "it; FFTW's measured plan is timed on execute only, its one-shot as estimate plan "
               "+ execute + destroy. Each size's row is measured side by side; every figure but "
               "the straightforward form's is the fastest of three repetitions.\n")

    summary = []
    for t in ("fft", "ifft"):
        radix2_section(out, summary, sp, data_dir, t)
        inplace_section(out, sp, t)
        if t == "fft":
            hugepage_section(out, sp)
    direct_section(out, summary, sp, "## `dft` and `idft`\n")
    batch_section(out, summary, sp, data_dir)
    plan_section(out, summary, sp)
    other_plan_section(out, summary, sp)
    real_section(out, summary, sp)
    for w, wctx in wins:
        if w:
            windows_section(out, summary, w, wctx, data_dir)

    if sr:
        g = lambda name: sr.get((name, None))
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
                               f"{verdict(a / b <= 1.2)} |")
        out.append("")

    out.append(f"## Targets ({ctx['num_cpus']} cores, {cpu_model()}; single-threaded)\n")
    out.append("| target | measured | |")
    out.append("|---|---|---|")
    out.extend(summary)
    out.append("")
    out.append("![fft timings, and the batches beside FFTW's batch plan and the loop of single "
               "calls](benchmarks.png)\n")
    with open(md_out, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
