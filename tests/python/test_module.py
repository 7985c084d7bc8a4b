"""The module's other faces: the integer probes on Python integers, how it finds the library,
and what help() and its examples say."""

import contextlib
import doctest
import io
import os
import pydoc
import re
import subprocess
import sys

import pytest

import spectra

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

# (function, arguments, result): the probes' defined values at their edges.
PROBES = [
    (spectra.fft_bitr, (1, 3), 4),
    (spectra.fft_bitr, (6, 3), 3),
    (spectra.fft_bitr, (0b1011, 4), 0b1101),
    (spectra.fft_bitr, (0xFF, 4), 0xF),
    (spectra.fft_bitr, (1, 32), INT32_MIN),
    (spectra.fft_bitr, (-1, 33), -1),
    (spectra.fft_bitr, (5, 0), 0),
    (spectra.fft_bitr, (5, INT32_MIN), 0),
    (spectra.test01, (0,), 1),
    (spectra.test01, (41,), 42),
    (spectra.test01, (-1,), 0),
    (spectra.test01, (-5,), 0),
    (spectra.test01, (INT32_MIN,), 0),
    (spectra.test02, (0,), 1),
    (spectra.test02, (2,), 2),
    (spectra.test02, (31,), 2**30),
    (spectra.test02, (32,), INT32_MIN),
    (spectra.test02, (33,), 0),
    (spectra.test03, (1,), 1),
    (spectra.test03, (5,), 24),
    (spectra.test03, (13,), 479001600),
    (spectra.test03, (14,), 6227020800 % 2**32),
    (spectra.test03, (18,), (355687428096000 % 2**32) - 2**32),
    (spectra.test03, (33,), INT32_MIN),
    (spectra.test03, (35,), 0),
    (spectra.test03, (INT32_MIN,), 1),
]


@pytest.mark.parametrize("function,arguments,result", PROBES)
def test_probe(function, arguments, result):
    got = function(*arguments)
    assert type(got) is int and got == result, f"{function.__name__}{arguments} = {got}"


# Python integers of any size, and numpy's, are taken within the signed 32-bit range alone.
RANGE_ERRORS = [
    (spectra.test01, (2**31,), "2147483648"),
    (spectra.test02, (INT32_MIN - 1,), "-2147483649"),
    (spectra.test03, (2**64,), "18446744073709551616"),
    (spectra.fft_bitr, (1, 2**40), "nbits = 1099511627776"),
    (spectra.fft_bitr, (-(2**31) - 1, 3), "index = -2147483649"),
]


@pytest.mark.parametrize("function,arguments,value", RANGE_ERRORS)
def test_probe_outside_int32(function, arguments, value):
    with pytest.raises(OverflowError, match=f"{function.__name__}: .*{value}.*32-bit"):
        function(*arguments)


def test_probe_arguments():
    import numpy as np

    assert spectra.test01(np.int64(41)) == 42 and spectra.fft_bitr(True, 1) == 1
    for bad in (1.0, "1", None):
        with pytest.raises(TypeError, match="test02: n must be an integer"):
            spectra.test02(bad)


def python(code, **env):
    """Runs code in a fresh /usr/bin/python3 with the module of this tree and the environment
    changed as given (None removes a variable)."""
    environment = dict(os.environ)
    for key, value in env.items():
        if value is None:
            environment.pop(key, None)
        else:
            environment[key] = value
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True,
                          text=True, check=False)


def test_library_found_by_its_soname():
    # No SPECTRA_LIBRARY: the SONAME through the loader's search path.
    folder = os.path.dirname(os.environ["SPECTRA_LIBRARY"])
    run = python(
        "import spectra; print(spectra.library._name, spectra.test01(1))",
        SPECTRA_LIBRARY=None,
        LD_LIBRARY_PATH=folder,
    )
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["libspectra.so.1", "2"]


def test_a_missing_library_fails_the_import_with_its_path():
    run = python("import spectra", SPECTRA_LIBRARY="/nonexistent/libspectra.so.1")
    assert run.returncode != 0
    want = "ImportError: spectra: cannot load the library: /nonexistent/libspectra.so.1"
    assert want in run.stderr, run.stderr


@pytest.mark.parametrize("name", ["fft", "ifft", "dft", "idft"])
def test_help_states_the_promise(name):
    text = " ".join(pydoc.render_doc(getattr(spectra, name), renderer=pydoc.plaintext).split())
    for words in ["fixed to the bit", "libm", "plans", "GIL is released", "Parameters",
                  "Returns", "Raises", "ValueError", "TypeError", "NoAxisError"]:
        assert words in text, f"help(spectra.{name}) does not say {words!r}"
    if name in ("dft", "idft"):
        assert "any length" in text


def test_examples_in_the_docstrings():
    result = doctest.testmod(spectra, extraglobs={"spectra": spectra})
    assert result.attempted >= 4 and result.failed == 0


def test_package_is_typed():
    assert os.path.isfile(os.path.join(os.path.dirname(spectra.__file__), "py.typed"))


def test_the_examples_of_the_docs_page():
    # docs/python.md: its session at the top runs as shown, and its example program prints the
    # lines the page shows after it.
    root = os.path.dirname(os.path.abspath(os.environ["SPECTRA_MODULE_DIR"]))
    with open(os.path.join(root, "docs", "python.md"), encoding="utf-8") as f:
        page = f.read()
    blocks = re.findall(r"```(\w*)\n(.*?)```", page, re.S)
    session = [text for kind, text in blocks if kind == "python" and text.startswith(">>>")]
    programs = [(i, text) for i, (kind, text) in enumerate(blocks)
                if kind == "python" and not text.startswith(">>>")]
    assert len(session) == 1 and len(programs) == 1
    test = doctest.DocTestParser().get_doctest(session[0], {}, "docs/python.md", None, 0)
    runner = doctest.DocTestRunner()
    runner.run(test)
    assert runner.summarize(verbose=False).failed == 0
    index, program = programs[0]
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(program, "docs/python.md", "exec"), {})
    assert printed.getvalue() == blocks[index + 1][1]


def installed_copy(root, libdir):
    """The module of this tree laid out as an install into the prefix root puts it, with the
    library of this build copied into root/libdir when libdir is given; root/lib/python3.X/
    dist-packages, the folder to put on PYTHONPATH."""
    import shutil

    packages = root / "lib" / f"python{sys.version_info[0]}.{sys.version_info[1]}" / "dist-packages"
    shutil.copytree(os.path.dirname(spectra.__file__), packages / "spectra",
                    ignore=shutil.ignore_patterns("__pycache__"))
    if libdir:
        (root / libdir).mkdir(parents=True, exist_ok=True)
        shutil.copy(os.environ["SPECTRA_LIBRARY"], root / libdir / "libspectra.so.1")
    return packages


@pytest.mark.parametrize("libdir", ["lib", "lib/MULTIARCH", None])
def test_library_of_the_module_prefix(tmp_path, libdir):
    # The module under PREFIX/lib/python3.X/dist-packages takes PREFIX/lib/libspectra.so.1
    # (or the multiarch folder's) over another one on the search path; with none in its
    # prefix it takes the SONAME through the search path.
    import sysconfig

    multiarch = sysconfig.get_config_var("MULTIARCH") or ""
    if libdir and "MULTIARCH" in libdir:
        if not multiarch:
            pytest.skip("this Python names no multiarch folder")
        libdir = libdir.replace("MULTIARCH", multiarch)
    packages = installed_copy(tmp_path, libdir)
    elsewhere = os.path.dirname(os.environ["SPECTRA_LIBRARY"])
    run = python(
        "import spectra; print(spectra.library._name, spectra.__file__, spectra.test01(1))",
        SPECTRA_LIBRARY=None, SPECTRA_MODULE_DIR=None, PYTHONPATH=str(packages),
        LD_LIBRARY_PATH=elsewhere,
    )
    assert run.returncode == 0, run.stderr
    name, module, probe = run.stdout.split()
    assert module == str(packages / "spectra" / "__init__.py") and probe == "2"
    assert name == (str(tmp_path / libdir / "libspectra.so.1") if libdir else "libspectra.so.1")


def test_spectra_library_still_wins_over_the_prefix(tmp_path):
    packages = installed_copy(tmp_path, "lib")
    run = python("import spectra; print(spectra.library._name)",
                 SPECTRA_LIBRARY=os.environ["SPECTRA_LIBRARY"], PYTHONPATH=str(packages))
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == [os.environ["SPECTRA_LIBRARY"]]
