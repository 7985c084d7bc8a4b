"""Turns the accuracy program's output into docs/accuracy.md and the data files of its plot.

Usage: accuracy.py ACCURACY_DAT MARKDOWN_OUT DATA_DIR SECONDS
"""
import datetime
import math
import os
import sys

# The benchmark report's helpers: pow2 (2^p for powers of two) and cpu_model.
from report import cpu_model, pow2

COLUMNS = ("spectra_rms", "spectra_max", "fftw_rms", "fftw_max", "gsl_rms", "gsl_max")


def load(path):
    """{(input, transform, n): {column: value, "bit_exact": -1, 0 or 1}}."""
    rows = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            values = {c: float(v) for c, v in zip(COLUMNS, fields[3:9])}
            values["bit_exact"] = int(fields[9])
            rows[(fields[0], fields[1], int(fields[2]))] = values
    return rows


def e(x):
    return "–" if x is None or math.isnan(x) else f"{x:.2e}"


def lengths(rows, inp, t):
    return sorted(n for (i, tt, n) in rows if i == inp and tt == t)


def bit_exact_note(rows, transforms):
    flags = [v["bit_exact"] for (i, t, n), v in rows.items() if t in transforms]
    if flags and all(f == 1 for f in flags):
        return "equal bit for bit to the step-by-step reference at every length measured"
    bad = sorted({(t, n) for (i, t, n), v in rows.items() if t in transforms
                  and v["bit_exact"] == 0})
    return "NOT equal to the step-by-step reference at " + ", ".join(
        f"`{t}` {pow2(n)}" for t, n in bad)


def radix2_table(out, rows, inp, kind):
    out.append(f"| n | `fft` | FFTW | GSL | `ifft` | FFTW | GSL | round trip | FFTW | GSL |")
    out.append("|---|---|---|---|---|---|---|---|---|---|")
    for n in lengths(rows, inp, "fft"):
        cells = [pow2(n)]
        for t in ("fft", "ifft", "roundtrip"):
            v = rows[(inp, t, n)]
            cells += [e(v[f"{lib}_{kind}"]) for lib in ("spectra", "fftw", "gsl")]
        out.append("| " + " | ".join(cells) + " |")
    out.append("")


def dll_section(out, rows):
    """spectra.dll (32-bit, msvcrt.dll's cos and sin) under Wine, on the random input."""
    if not lengths(rows, "random", "dll_fft"):
        return
    r = lambda t, n, c="spectra_rms": rows.get(("random", t, n), {}).get(c, math.nan)
    same = lambda t, n: {1: "yes", 0: "no"}.get(rows.get(("random", t, n), {}).get("bit_exact"),
                                                "–")
    out.append("## spectra.dll (32-bit) under Wine\n")
    out.append("The Windows build of the library (i686 cross toolchain, Release, SSE2 arithmetic, "
               "`cos` and `sin` from msvcrt.dll as Wine provides it) on the random input, run "
               "under Wine by `bench/accuracy_windows.cpp`, which writes the outputs; they are "
               "measured here against the same reference. *Same bits* says whether the DLL's "
               "output equals the native library's bit for bit. Both do the same IEEE double "
               "arithmetic (SSE2, no fused multiply-add) in the same order, so where they differ "
               "it is because the two C libraries' `cos` and `sin` differ in a last bit at some "
               "angle; the errors stay the same size.\n")
    out.append("| n | `fft` rms | max | same bits | `ifft` rms | max | same bits | native `fft` rms |")
    out.append("|---|---|---|---|---|---|---|---|")
    for n in lengths(rows, "random", "dll_fft"):
        out.append(f"| {pow2(n)} | {e(r('dll_fft', n))} | {e(r('dll_fft', n, 'spectra_max'))} | "
                   f"{same('dll_fft', n)} | {e(r('dll_ifft', n))} | "
                   f"{e(r('dll_ifft', n, 'spectra_max'))} | {same('dll_ifft', n)} | "
                   f"{e(r('fft', n))} |")
    out.append("")
    out.append("| n | `dft` rms | max | same bits | `idft` rms | max | same bits | native `dft` rms |")
    out.append("|---|---|---|---|---|---|---|---|")
    for n in lengths(rows, "random", "dll_dft"):
        out.append(f"| {n} | {e(r('dll_dft', n))} | {e(r('dll_dft', n, 'spectra_max'))} | "
                   f"{same('dll_dft', n)} | {e(r('dll_idft', n))} | "
                   f"{e(r('dll_idft', n, 'spectra_max'))} | {same('dll_idft', n)} | "
                   f"{e(r('dft', n))} |")
    out.append("")


def real_section(out, rows):
    """The real plans beside FFTW's double r2c and c2r, against its long-double ones."""
    ns = lengths(rows, "random", "rfft")
    if not ns:
        return
    r = lambda t, n, c="spectra_rms": rows[("random", t, n)][c]
    out.append("## Real plans\n")
    out.append("The plans of kinds `SPECTRA_REAL_FORWARD` and `SPECTRA_REAL_INVERSE` on n reals "
               "from the random input (the real parts of the benchmarks' samples), and on "
               "n/2 + 1 random values back (the imaginary parts the inverse ignores set to 0), "
               "against FFTW's long-double `fftwl_plan_dft_r2c_1d` and `_c2r_1d` (the latter "
               "divided by n), beside FFTW's double r2c and c2r plans (`FFTW_ESTIMATE`); the "
               "round trip is the inverse plan of the forward plan's output against the reals. "
               "The outputs are "
               + bit_exact_note(rows, ("rfft", "irfft"))
               + " (`ref_real_forward` and `ref_real_inverse` over the complex transforms' "
               "references). "
               "Even n runs the complex plan of n/2, whose error the pass after it barely adds "
               "to; worst ratio to FFTW: "
               + (lambda worst: f"{worst[0]:.2f}× (`{worst[1]}` at {pow2(worst[2])})")(
                   max((r(t, n) / r(t, n, "fftw_rms"), t, n) for n in ns
                       for t in ("rfft", "irfft")))
               + ".\n")
    out.append("| n | `rfft` rms | max | FFTW r2c rms | ratio | `irfft` rms | max | FFTW c2r rms "
               "| ratio | round trip | FFTW |")
    out.append("|---|---|---|---|---|---|---|---|---|---|---|")
    for n in ns:
        out.append(f"| {pow2(n)} | {e(r('rfft', n))} | {e(r('rfft', n, 'spectra_max'))} | "
                   f"{e(r('rfft', n, 'fftw_rms'))} | "
                   f"{r('rfft', n) / r('rfft', n, 'fftw_rms'):.2f}× | {e(r('irfft', n))} | "
                   f"{e(r('irfft', n, 'spectra_max'))} | {e(r('irfft', n, 'fftw_rms'))} | "
                   f"{r('irfft', n) / r('irfft', n, 'fftw_rms'):.2f}× | "
                   f"{e(r('rfft_roundtrip', n))} | {e(r('rfft_roundtrip', n, 'fftw_rms'))} |")
    out.append("")
def plans_section(out, rows):
    """The complex plans of lengths that are not powers of two (rows plan and iplan)."""
    ns = lengths(rows, "random", "plan")
    if not ns:
        return
    out.append("## Plans of lengths that are not powers of two: relative rms error\n")
    out.append("Mixed radix for lengths whose prime factors are at most 61, the chirp-z over "
               "`fft`'s transforms for the others (127, 1009, 10007, 100003); every twiddle "
               "from an angle of at most π/4 (docs/spectra.md). Against FFTW's double plan on "
               "the same input; the ratio is the library's error over FFTW's.\n")
    out.append("| n | forward | FFTW | ratio | inverse | FFTW | ratio | tone, forward | FFTW "
               "| ratio |")
    out.append("|---|---|---|---|---|---|---|---|---|---|")
    for n in ns:
        cells = []
        for inp, t in (("random", "plan"), ("random", "iplan"), ("tone", "plan")):
            v = rows[(inp, t, n)]
            cells += [e(v["spectra_rms"]), e(v["fftw_rms"]),
                      f"{v['spectra_rms'] / v['fftw_rms']:.2f}×"]
        out.append(f"| {n} | " + " | ".join(cells) + " |")
    out.append("")
    out.append("Every result " + bit_exact_note(rows, ("plan", "iplan")) + ".\n")


def write_dat(rows, data_dir):
    """random.dat and tone.dat: n, then for fft, ifft and the round trip the rms of spectra,
    FFTW and GSL; diagnosis.dat: n and the rms of the four twiddle variants; direct.dat: n, the
    rms of dft on random input and on the tone, FFTW's, and the reduced-angle sums'; plan.dat: n,
    the rms of the plans of other lengths and FFTW's; dll.dat,
    when the DLL's rows are there: n and the rms of its fft."""
    for inp in ("random", "tone"):
        with open(os.path.join(data_dir, inp + ".dat"), "w") as f:
            for n in lengths(rows, inp, "fft"):
                v = [rows[(inp, t, n)][f"{lib}_rms"] for t in ("fft", "ifft", "roundtrip")
                     for lib in ("spectra", "fftw", "gsl")]
                f.write(" ".join([str(n)] + [f"{x:.6g}" for x in v]) + "\n")
    with open(os.path.join(data_dir, "diagnosis.dat"), "w") as f:
        for n in lengths(rows, "random", "fft_own_twiddles"):
            v = [rows[("random", "fft_" + t, n)]["spectra_rms"]
                 for t in ("own_twiddles", "exact_cos_sin", "exact_angle", "exact_twiddles")]
            f.write(" ".join([str(n)] + [f"{x:.6g}" for x in v]) + "\n")
    # The plot reads dll.dat when it is there; a run without the DLL's rows drops it.
    dll = os.path.join(data_dir, "dll.dat")
    if os.path.exists(dll):
        os.remove(dll)
    if lengths(rows, "random", "dll_fft"):
        with open(dll, "w") as f:
            for n in lengths(rows, "random", "dll_fft"):
                f.write(f"{n} {rows[('random', 'dll_fft', n)]['spectra_rms']:.6g}\n")
    # plan.dat: n and the rms of the plans of other lengths and FFTW's, random input, forward.
    with open(os.path.join(data_dir, "plan.dat"), "w") as f:
        for n in lengths(rows, "random", "plan"):
            v = rows[("random", "plan", n)]
            f.write(f"{n} {v['spectra_rms']:.6g} {v['fftw_rms']:.6g}\n")
    with open(os.path.join(data_dir, "direct.dat"), "w") as f:
        for n in lengths(rows, "random", "dft"):
            reduced = rows.get(("random", "dft_reduced", n), {}).get("spectra_rms", math.nan)
            v = [rows[("random", "dft", n)]["spectra_rms"], rows[("tone", "dft", n)]["spectra_rms"],
                 rows[("random", "dft", n)]["fftw_rms"], reduced]
            f.write(" ".join([str(n)] + [f"{x:.6g}" if not math.isnan(x) else "NaN" for x in v])
                    + "\n")


def main():
    dat, md_out, data_dir, seconds = sys.argv[1:5]
    rows = load(dat)
    os.makedirs(data_dir, exist_ok=True)
    write_dat(rows, data_dir)
    r = lambda t, n, c="spectra_rms", inp="random": rows.get((inp, t, n), {}).get(c, math.nan)
    worst_ref = max(v["spectra_rms"] for k, v in rows.items() if k[1] == "reference")
    floor = min(v[c] for k, v in rows.items() if k[1] in ("fft", "ifft", "roundtrip", "dft", "idft")
                for c in COLUMNS if not math.isnan(v[c]))
    date = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")

    out = ["# Accuracy\n"]
    command = "--windows --accuracy" if lengths(rows, "random", "dll_fft") else "--accuracy"
    out.append(f"Written by `bash tools/bench.sh {command} --docs` (a Release build in build-bench/, "
               f"{float(seconds):.0f} s of measurement) on {date}; machine: {cpu_model()}. "
               f"The figures do not depend on the machine's load; they change only with the "
               f"C library's `cos` and `sin` and with FFTW's and GSL's builds.\n")

    out.append("## At a glance (uniform random input, relative rms error)\n")
    out.append("| n | `fft` | FFTW (double) | GSL radix-2 | `fft` / FFTW | `ifft(fft(x))` "
               "against x |")
    out.append("|---|---|---|---|---|---|")
    for n in (1 << 10, 1 << 16, 1 << 20, 1 << 22):
        out.append(f"| {pow2(n)} | {e(r('fft', n))} | {e(r('fft', n, 'fftw_rms'))} | "
                   f"{e(r('fft', n, 'gsl_rms'))} | {r('fft', n) / r('fft', n, 'fftw_rms'):.2f}× | "
                   f"{e(r('roundtrip', n))} |")
    out.append("")
    out.append("| n | `dft` | FFTW (double) | `dft` / FFTW |")
    out.append("|---|---|---|---|")
    for n in (64, 1000, 4096, 10007):
        out.append(f"| {n} | {e(r('dft', n))} | {e(r('dft', n, 'fftw_rms'))} | "
                   f"{r('dft', n) / r('dft', n, 'fftw_rms'):.0f}× |")
    out.append("")

    out.append("## What is measured\n")
    out.append(
        "- **Errors**, for an output y of n complex values against the reference y_ref: the "
        "relative root-mean-square error rms = ‖y − y_ref‖₂ / ‖y_ref‖₂ (the square root of the "
        "summed squared moduli of the differences over that of the reference's values), and the "
        "largest relative error max = max_k |y_k − y_ref,k| / max_k |y_ref,k|, with |·| the "
        "complex modulus; both summed in long double. These are normwise errors, the usual "
        "measure for Fourier transforms: a component-by-component relative error is not defined "
        "where the exact value is 0, as it is in all bins but one of a tone's transform.\n"
        "- **Reference**: FFTW's long-double transform (`fftwl_plan_dft_1d`, `FFTW_ESTIMATE`) of "
        "the same double inputs, widened exactly; for the inverse transforms divided by n in "
        "long double. Its own error, measured against FFTW's quad-precision transform "
        "(`fftwq_`): "
        + ", ".join(f"{e(r('reference', n))} at {pow2(n)}"
                    for n in lengths(rows, "random", "reference"))
        + f" (rms), {floor / worst_ref:.0f} times below the smallest figure in the tables.\n"
        "- **Inputs**: *random*, the benchmarks' samples: real and imaginary parts uniform in "
        "[−1, 1), from a fixed-seed xorshift generator (`bench/inputs.h`); *tone*, the pure tone "
        "x_j = exp(2πi·f·j/n) at the bin f = ⌊n/3⌋ made odd, worked out in long double from the "
        "exact residue f·j mod n and rounded to double.\n"
        "- **Peers**, on the same inputs: FFTW's double-precision plan (`fftw_plan_dft_1d`, "
        "`FFTW_ESTIMATE`, so that the plan and the figures are the same in every run; the "
        "benchmarks' measured plan may pick other codelets, of the same accuracy class), its "
        "backward transform divided by n; GSL's `gsl_fft_complex_radix2_forward` and "
        "`_inverse` (scaled by 1/n).\n"
        "- **Round trip**: `ifft(fft(x))` against x (and FFTW's backward transform of its "
        "forward transform divided by n, GSL's `_inverse` of its `_forward`).\n"
        "- **Bit for bit**: the library's `fft`, `ifft`, `dft` and `idft` outputs are "
        f"{bit_exact_note(rows, ('fft', 'ifft', 'dft', 'idft'))} "
        "(`tests/spectra/reference.cpp`, the yardstick of the differential test).\n")

    out.append("## What sets the library's error\n")
    out.append(
        "The library carries out the transforms' steps to the bit (the bit-for-bit line above), "
        "so its error is the error of those steps, not of an implementation choice:\n\n"
        "- **`fft` and `ifft`**: the radix-2 butterflies, log2 n stages of them, each twiddle's "
        "cosine and sine taken from the platform's `cos` and `sin` at the angle θ = r × step, "
        "step = (2 × π) / n, with π the double nearest π, every value rounded to a double where "
        "the steps say, and no recurrences. Every twiddle is thus computed afresh and carries an "
        "error of a few units in the last place whatever n is; there is no drift from one "
        "twiddle to the next, unlike GSL's radix-2 transform, whose twiddles come from a "
        "recurrence (each the one before turned by the stage's angle) and whose error grows "
        f"with n, to {e(r('fft', 1 << 20, 'gsl_rms'))} at 2^20 and "
        f"{e(r('fft', 1 << 22, 'gsl_rms'))} at 2^22. The library's error grows only with the "
        "number of stages, log2 n, as FFTW's does.\n"
        "- What the twiddles cost is measured in the first table below, where the same "
        "butterflies run with one source of twiddle error taken away at a time. With the "
        "library's own double angle but correctly rounded cosines and sines the error does not "
        "change: the platform's `cos` and `sin` (glibc's, within an ulp) add nothing "
        "measurable. With the double nearest the true angle 2πr/n it falls by "
        f"{1 - r('fft_exact_angle', 1 << 20) / r('fft_own_twiddles', 1 << 20):.0%} at 2^20, and "
        "with correctly rounded true twiddles the butterflies are as accurate as FFTW's plan "
        f"({e(r('fft_exact_twiddles', 1 << 20))} against {e(r('fft', 1 << 20, 'fftw_rms'))} "
        "there). The library's excess over FFTW, "
        f"{r('fft', 1 << 10) / r('fft', 1 << 10, 'fftw_rms'):.1f}× at 2^10 and "
        f"{r('fft', 1 << 20) / r('fft', 1 << 20, 'fftw_rms'):.1f}× at 2^20, is thus the error "
        "of the angle θ = r × step itself: the double nearest π is 1.2e-16 below π, which makes "
        "every angle 3.9e-17 of itself too small, in the same direction in every stage, so "
        "that the stages' errors do not average out; and the product r × step is rounded once "
        "more, by up to 1.1e-16 of the angle.\n"
        "- **`dft` and `idft`**: each angle is formed as ((2 × π) × k) × j / n, unreduced, so "
        "it grows to nearly 2π·n radians. The error of the double nearest π (3.9e-17 of the "
        "angle) and the rounding of each product to a double (up to 1.1e-16 of it each) are "
        "proportional to the angle, so the largest angles are off by up to about "
        "2π·n × 2e-16 radians, and their cosines and sines by as much: the error grows in "
        "proportion to n, where FFTW's stays near 1e-16. The same sums with the index product "
        "reduced first, ((2 × π) × (k·j mod n)) / n, are in the second table below for "
        "comparison (they are not what `dft` computes): what is left is the error of summing "
        "n terms one after another.\n")
    out.append("| n | `fft` (its own twiddles) | the same angle, cos and sin correctly rounded | "
               "the double nearest the true angle, platform cos and sin | correctly rounded true "
               "twiddles | FFTW (double) |")
    out.append("|---|---|---|---|---|---|")
    for n in lengths(rows, "random", "fft_own_twiddles"):
        if n not in (1 << 4, 1 << 7, 1 << 10, 1 << 13, 1 << 16, 1 << 19, 1 << 20, 1 << 22):
            continue
        out.append(f"| {pow2(n)} | " + " | ".join(
            e(r("fft_" + t, n)) for t in ("own_twiddles", "exact_cos_sin", "exact_angle",
                                         "exact_twiddles"))
            + f" | {e(r('fft', n, 'fftw_rms'))} |")
    out.append("")
    own = [rows[k]["bit_exact"] for k in rows if k[1] == "fft_own_twiddles"]
    out.append("(Relative rms errors on the random input. The butterflies of this table are the "
               "accuracy program's own, one twiddle per block; with the library's twiddle they "
               + ("reproduce `fft` bit for bit at every n" if own and all(own)
                  else "DO NOT reproduce `fft` bit for bit")
               + ".)\n")
    out.append("| n | `dft` | reduced angles | FFTW (double) |")
    out.append("|---|---|---|---|")
    for n in lengths(rows, "random", "dft_reduced"):
        out.append(f"| {n} | {e(r('dft', n))} | {e(r('dft_reduced', n))} | "
                   f"{e(r('dft', n, 'fftw_rms'))} |")
    out.append("")

    plans_section(out, rows)

    for inp, label in (("random", "uniform random input"), ("tone", "pure tone")):
        for kind, what in (("rms", "relative rms error"), ("max", "largest relative error")):
            out.append(f"## `fft`, `ifft` and the round trip: {label}, {what}\n")
            radix2_table(out, rows, inp, kind)

    out.append("## `dft` and `idft`\n")
    out.append("| n | input | `dft` rms | max | `idft` rms | max | FFTW forward rms | max |")
    out.append("|---|---|---|---|---|---|---|---|")
    for n in lengths(rows, "random", "dft"):
        for inp in ("random", "tone"):
            f, i = rows[(inp, "dft", n)], rows[(inp, "idft", n)]
            out.append(f"| {n} | {inp} | {e(f['spectra_rms'])} | {e(f['spectra_max'])} | "
                       f"{e(i['spectra_rms'])} | {e(i['spectra_max'])} | {e(f['fftw_rms'])} | "
                       f"{e(f['fftw_max'])} |")
    out.append("")
    real_section(out, rows)
    dll_section(out, rows)
    out.append("![accuracy](accuracy.png)\n")
    with open(md_out, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
