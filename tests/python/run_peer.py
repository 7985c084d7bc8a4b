"""numpy's and scipy's own fft tests, as Debian installs them, run on spectra: copied into a
folder of their own at test time (never kept in the tree) beside a conftest.py that puts
spectra in numpy.fft's place, or sets it as scipy.fft's backend. Tests judged a documented
difference are left out by name, each with the reason, and must exist.

    run_peer.py numpy|scipy [pytest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile

import numpy
import scipy

HERE = os.path.dirname(os.path.abspath(__file__))
NUMPY = os.path.dirname(numpy.__file__)
SCIPY = os.path.dirname(scipy.__file__)

SUITES = {
    "numpy": (
        "numpy_conftest.py",
        [os.path.join(NUMPY, "fft", "tests", name)
         for name in ("test_pocketfft.py", "test_helper.py")],
    ),
    "scipy": (
        "scipy_conftest.py",
        [os.path.join(SCIPY, "fft", "tests", "test_numpy.py"),
         os.path.join(SCIPY, "fft", "tests", "test_helper.py"),
         os.path.join(SCIPY, "fft", "_pocketfft", "tests", "test_basic.py")],
    ),
}

# (suite, test id in the copy, why it is not spectra's to pass)
_OWN_WORDS = ("spectra raises scipy's ValueError with a message of its own,"
              " naming the function and the bad value; the test matches scipy's words")
_SINGLE = ("the test holds scipy's float32 result to its float64 one within 1 ULP, a property "
           "of pocketfft's two precisions; spectra serves the float64 one, scipy the other")
_NOISE = ("values that are exactly 0 in pocketfft's radix-3 butterflies come out as rounding "
          "noise of 1e-16 in spectra's (as in the direct sums), and a ULP comparison of noise "
          "near 0 fails at any accuracy")
DIFFERENCES = [
    ("scipy", "test_basic.py::TestFftnSingle::test_definition", _SINGLE),
    ("scipy", "test_basic.py::TestFftnSingle::test_definition_float16", _SINGLE),
    ("scipy", "test_basic.py::TestIfftn::test_definition[float64-complex128-2000]", _NOISE),
    ("scipy", "test_basic.py::TestFftn::test_shape_argument_more", _OWN_WORDS),
    ("scipy", "test_basic.py::TestFftn::test_invalid_sizes", _OWN_WORDS),
    ("scipy", "test_basic.py::TestIfftn::test_invalid_sizes", _OWN_WORDS),
    ("scipy", "test_basic.py::TestRfftn::test_invalid_sizes[rfftn]", _OWN_WORDS),
    ("scipy", "test_basic.py::TestRfftn::test_invalid_sizes[irfftn]", _OWN_WORDS),
    ("scipy", "test_basic.py::TestRfftn::test_no_axes[rfftn]", _OWN_WORDS),
    ("scipy", "test_basic.py::TestRfftn::test_no_axes[irfftn]", _OWN_WORDS),
]

# The pocketfft tests import scipy's private functions; the public ones of the same names,
# which dispatch to the backend, take their place.
PUBLIC = {
    "from scipy.fft._pocketfft import (ifft, fft, fftn, ifftn,\n"
    "                                  rfft, irfft, rfftn, irfftn, fft2,\n"
    "                                  hfft, ihfft, hfftn, ihfftn)":
    "from scipy.fft import (ifft, fft, fftn, ifftn,\n"
    "                                  rfft, irfft, rfftn, irfftn, fft2,\n"
    "                                  hfft, ihfft, hfftn, ihfftn)",
}


def main():
    suite, extra = sys.argv[1], sys.argv[2:]
    conftest, files = SUITES[suite]
    with tempfile.TemporaryDirectory(prefix=f"spectra-peer-{suite}-") as folder:
        shutil.copy(os.path.join(HERE, "peer", conftest), os.path.join(folder, "conftest.py"))
        for path in files:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            if path.endswith(os.path.join("_pocketfft", "tests", "test_basic.py")):
                for private, public in PUBLIC.items():
                    assert private in text, f"{path} no longer imports as expected"
                    text = text.replace(private, public)
            with open(os.path.join(folder, os.path.basename(path)), "w", encoding="utf-8") as f:
                f.write(text)
        pytest = [sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider",
                  "--rootdir", folder]
        collected = subprocess.run(pytest + ["--collect-only", folder], cwd=folder,
                                   capture_output=True, text=True, check=False).stdout.split()
        left_out = []
        for name, test, why in DIFFERENCES:
            if name == suite:
                if test not in collected:
                    print(f"{test} is listed as a difference but is no test of the suite")
                    return 1
                print(f"left out: {test}: {why}")
                left_out += ["--deselect", test]
        return subprocess.call(pytest + left_out + extra + [folder], cwd=folder)


if __name__ == "__main__":
    sys.exit(main())
