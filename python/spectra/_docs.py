"""The docstrings of the public functions, filled in from templates, so that every function
states its arguments, errors and the composition of its bits in one form."""

PROMISE = """\
The result is fixed to the bit for this platform's cosine and sine (its
libm): the same bits on every run, every thread, every `workers` count and
every machine with that libm, and the same as a C or LuaJIT caller of
libspectra gets. The module makes the library's plans itself and keeps
them for the next call (within a bound on their memory); the GIL is
released while the library runs, so threads transform in parallel."""

TEMPLATE = """\
{summary}

``{formula}``,
numpy.fft.{numpy_name}'s convention, for a length n along `axis` that is
{lengths}.{extra}

{promise}

The bits of each `norm`, with L the library's {library} on every line:

- ``"backward"`` (the default, also None): {backward}.
- ``"forward"``: {forward}.
- ``"ortho"``: {ortho}.

Every line gets exactly the bits of a one-dimensional call on its samples,
whatever the array's layout and the axis.

Parameters
----------
a : array_like
    The samples: anything numpy turns into an array of bool, integers,
    floats or complex numbers. It is converted to complex128 (exactly,
    except integers beyond 2**53) and never modified unless it is also
    `out`.
n : int, optional
    The length to transform: `a` is cropped to it along `axis`, or padded
    with zeros, as in numpy.fft. By default its own length.
axis : int, optional
    The axis whose lines are transformed, the last by default.
norm : {{"backward", "ortho", "forward"}}, optional
    The scaling, as numpy.fft defines it; None is "backward".
out : numpy.ndarray, optional
    The array to write the result into and return: complex128,
    C-contiguous, aligned, writable and of the result's shape. {out_note}
workers : int, optional
    Threads to split the lines over (as scipy.fft counts them: negative
    counts back from the core count, -1 all cores); 1 by default.

Returns
-------
numpy.ndarray
    The transform, complex128 and C-contiguous: `out` itself when it is
    given. An array with no lines gives an empty result.

Raises
------
ValueError
    {length_error}; the length is 0 (numpy's error for empty input); `n`
    is below 1; `norm` is none of the three; `workers` is 0; `out` has
    another dtype or shape, or is not C-contiguous, aligned and
    writable{overlap}. numpy.AxisError, a ValueError, when `axis` is
    out of range. spectra.NoAxisError, both a ValueError and numpy's
    IndexError, when `a` is a scalar.
TypeError
    `a` cannot be made complex (text, dates, objects that are not numbers),
    `out` is not a numpy.ndarray, or `n`, `axis` or `workers` is not an
    integer.

See Also
--------
{see_also}
{examples}"""

PLANNED_LENGTHS_TEXT = ("any length the library has a plan of: every power of two up to "
                        "2**30, and the others of spectra_plan_size")
DIRECT_LENGTHS_TEXT = "any length up to 2**31 - 1"

TRANSFORM_DOCS = {
    "fft": dict(
        summary="Forward fast Fourier transform of each line along `axis`.",
        formula="out[..., m] = sum(a[..., j] * exp(-2j*pi*j*m/n) for j in range(n))",
        numpy_name="fft", lengths=PLANNED_LENGTHS_TEXT, extra="",
        library="forward plan (for a power of two the bits of the export fft)",
        backward="L(a), unscaled", forward="L(a), each double then divided by n",
        ortho="L(a), each double then divided by sqrt(n) (the double nearest)",
        out_note="It may be `a` itself, for a transform in place.",
        length_error="The library has no plan of the length along `axis` (after `n`): pad "
        "it with `n`, or take dft",
        overlap="", see_also="ifft : the inverse. dft : the same sums for any length.",
        examples="""
Examples
--------
>>> spectra.fft([1, 2, 3, 4])
array([10.+0.j, -2.+2.j, -2.+0.j, -2.-2.j])
>>> spectra.fft([1, 2, 3, 4])[3]   # the quarter turn's cosine is not 0
(-1.9999999999999998-2j)
>>> spectra.fft([1, 2, 3], n=4)   # padded with a zero
array([ 6.+0.j, -2.-2.j,  2.+0.j, -2.+2.j])
""",
    ),
    "ifft": dict(
        summary="Inverse fast Fourier transform of each line along `axis`.",
        formula="out[..., j] = sum(a[..., m] * exp(2j*pi*j*m/n) for m in range(n)) / n",
        numpy_name="ifft", lengths=PLANNED_LENGTHS_TEXT,
        extra=" ``ifft(fft(a))`` gives back `a` up to rounding.",
        library="inverse plan (for a power of two the bits of the export ifft)",
        backward="L(a), the library's division by n",
        forward="conj(F(conj(a))), F the forward plan: the unscaled inverse, from exact "
        "sign changes around the forward sums",
        ortho="conj(F(conj(a))) as for \"forward\", each double then divided by sqrt(n)",
        out_note="It may be `a` itself, for a transform in place.",
        length_error="The library has no plan of the length along `axis` (after `n`): pad "
        "it with `n`, or take idft",
        overlap="", see_also="fft : the forward transform. idft : the same sums for any length.",
        examples="",
    ),
    "dft": dict(
        summary="Direct forward Fourier transform of each line along `axis`.",
        formula="out[..., m] = sum(a[..., j] * exp(-2j*pi*j*m/n) for j in range(n))",
        numpy_name="fft", lengths=DIRECT_LENGTHS_TEXT,
        extra=" Each output sample is summed afresh from every input sample: n**2 "
        "cosines and sines per line, so lengths of a few thousand at most are practical. "
        "For a power of two it agrees with fft within rounding, not to the bit.",
        library="dft",
        backward="L(a), unscaled", forward="L(a), each double then divided by n",
        ortho="L(a), each double then divided by sqrt(n) (the double nearest)",
        out_note="It must share no memory with `a`.",
        length_error="The length along `axis` (after `n`) is above 2**31 - 1",
        overlap=", or shares memory with `a`",
        see_also="idft : the inverse. fft : the fast transform.",
        examples="""
Examples
--------
>>> spectra.dft([1, 2, 3])
array([ 6. +0.j       , -1.5+0.8660254j, -1.5-0.8660254j])
""",
    ),
    "idft": dict(
        summary="Direct inverse Fourier transform of each line along `axis`.",
        formula="out[..., j] = sum(a[..., m] * exp(2j*pi*j*m/n) for m in range(n)) / n",
        numpy_name="ifft", lengths=DIRECT_LENGTHS_TEXT,
        extra=" Each output sample is summed afresh from every input sample: n**2 "
        "cosines and sines per line. ``idft(dft(a))`` gives back `a` up to rounding.",
        library="idft",
        backward="L(a), the library's division by n",
        forward="conj(F(conj(a))), F the library's dft: the unscaled inverse, from exact "
        "sign changes around the forward sums",
        ortho="conj(F(conj(a))) as for \"forward\", each double then divided by sqrt(n)",
        out_note="It must share no memory with `a`.",
        length_error="The length along `axis` (after `n`) is above 2**31 - 1",
        overlap=", or shares memory with `a`",
        see_also="dft : the forward transform. ifft : the fast transform.",
        examples="",
    ),
}


# The real and Hermitian transforms, one-dimensional.
REAL_DOCS = {
    "rfft": """\
Forward transform of real input: the n//2 + 1 values of numpy.fft.rfft.

Bits (since 1.2.0.0): the library's real forward plan of n (kind 2) on
each line, the input converted to float64 (complex input loses its
imaginary part, with numpy's ComplexWarning) and cropped or padded with
zeros to `n`; then, for "forward", each double divided by n, for "ortho"
by sqrt(n) (the double nearest). Even n runs the complex plan of n/2 and
one split pass, odd n the complex plan of n (docs/spectra.md gives every
step), so n is a length the library has real plans of: every power of two
up to 2**30. The result is complex128 with n//2 + 1 values along `axis`;
`out`, `norm` and `workers` as for fft (the conversion and any copy are
split over the workers too).
""",
    "irfft": """\
Inverse of rfft: n real values from the first n//2 + 1 of a spectrum.

n is 2 * (m - 1) for m values along `axis` unless given. Bits (since
1.2.0.0): the library's real inverse plan of n (kind 3) on the first
n//2 + 1 values of each line (cropped, or padded with zeros), which
ignores the imaginary parts of value 0 and, for an even n, of value n//2
(as numpy does) and divides by n; then, for "forward", each double
multiplied by n, for "ortho" by sqrt(n) (the double nearest). `out` is
float64 of the result's shape; `workers` as for ifft.
""",
    "hfft": """\
Forward transform of a signal with Hermitian symmetry, as numpy.fft.hfft.

Bits: ``irfft(conj(a), n, axis, norm=swapped)``, where the swap makes
"backward" "forward" and back and leaves "ortho", numpy's own
composition, so the real inverse plan's since 1.2.0.0. The result is n
float64 values, n = 2 * (m - 1) unless given.
""",
    "ihfft": """\
Inverse of hfft, as numpy.fft.ihfft.

Bits: ``conj(rfft(a, n, axis, norm=swapped))``, the swap as in hfft,
numpy's own composition, so the real forward plan's since 1.2.0.0. The
result is complex128 with n//2 + 1 values along `axis`.
""",
}

ND_TEMPLATE = """\
{summary}

Bits: {composition}. Each pass has the bits of the one-dimensional call,
so each length along `axes` (after `s`) is one that call takes.

`s` and `axes` as in numpy.fft.{name}: `s` crops or pads each axis, `axes`
{axes_default}. `norm` applies to each pass as in the one-dimensional call;
`out` ({out_dtype}, C-contiguous, of the result's shape) receives the last
passes; `workers` splits every pass's lines over threads, with the bits
unchanged.
"""

_EVERY = "are the last len(s) axes, or every axis when `s` is None too"
_LAST_TWO = "are the last two by default"
_FFTN = ("{0} along each axis of `axes` in turn, the last first, with its length from `s`: "
         "``{0}({0}(a, s[-1], axes[-1]), s[-2], axes[-2])`` and so on, numpy's order")
_RFFTN = ("rfft along the last axis of `axes` (length s[-1]; the real plans since 1.2.0.0), "
          "then fft along the others "
          "from the first on: ``fft(rfft(a, s[-1], axes[-1]), s[0], axes[0])`` and so on, "
          "numpy's order; empty `axes` raise spectra.NoAxisError, as numpy raises IndexError")
_IRFFTN = ("ifft along each axis of `axes` but the last, from the first on, then irfft along "
           "the last (the real inverse plan since 1.2.0.0): ``irfft(ifft(a, s[0], axes[0]), "
           "s[-1], axes[-1])``, numpy's order; s[-1] is 2 * (m - 1) for m values there "
           "unless `s` is given; empty `axes` raise spectra.NoAxisError")

# name: (summary, composition, the default of axes, the result's dtype)
ND_DOCS = {
    "fftn": ("N-dimensional forward transform, as numpy.fft.fftn.", _FFTN.format("fft"),
             _EVERY, "complex128"),
    "ifftn": ("N-dimensional inverse transform, as numpy.fft.ifftn.", _FFTN.format("ifft"),
              _EVERY, "complex128"),
    "fft2": ("Two-dimensional forward transform, as numpy.fft.fft2.", _FFTN.format("fft"),
             _LAST_TWO, "complex128"),
    "ifft2": ("Two-dimensional inverse transform, as numpy.fft.ifft2.", _FFTN.format("ifft"),
              _LAST_TWO, "complex128"),
    "rfftn": ("N-dimensional forward transform of real input, as numpy.fft.rfftn.", _RFFTN,
              _EVERY, "complex128"),
    "rfft2": ("Two-dimensional forward transform of real input, as numpy.fft.rfft2.", _RFFTN,
              _LAST_TWO, "complex128"),
    "irfftn": ("Inverse of rfftn: a real result, as numpy.fft.irfftn.", _IRFFTN, _EVERY,
               "float64"),
    "irfft2": ("Inverse of rfft2: a real result, as numpy.fft.irfft2.", _IRFFTN, _LAST_TWO,
               "float64"),
}


def nd_doc(name: str) -> str:
    summary, composition, axes_default, out_dtype = ND_DOCS[name]
    return ND_TEMPLATE.format(summary=summary, composition=composition, name=name,
                              axes_default=axes_default, out_dtype=out_dtype)
