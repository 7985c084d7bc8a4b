"""How scriptrun.exe starts under Wine: check_start.py WINE EXE LUA51_DLL

- without lua51.dll beside it the program does not start at all (linked at load time);
- with it, a script named on the command line runs;
- the command line is not wildcard-expanded: "*.lua" names no file, even beside a.lua.
Each case runs in a fresh temporary folder. Exits 1 on any failed check.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def run(wine, folder, *args):
    return subprocess.run([wine, os.path.join(folder, "scriptrun.exe"), *args], cwd=folder,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    wine, exe, dll = argv[1:]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)
            print("FAIL:", what)

    with tempfile.TemporaryDirectory() as folder:
        shutil.copy(exe, folder)
        with open(os.path.join(folder, "a.lua"), "wb") as f:
            f.write(b'return "ran"\n')

        alone = run(wine, folder, "a.lua")
        check(alone.returncode != 0, f"without lua51.dll it fails to start: {alone.returncode}")
        check(alone.stdout == b"", f"without lua51.dll it prints nothing: {alone.stdout!r}")
        check(not os.path.exists(os.path.join(folder, "tmp.lua")),
              "without lua51.dll no tmp.lua is written")

        shutil.copy(dll, folder)
        ran = run(wine, folder, "a.lua")
        check((ran.returncode, ran.stdout) == (0, b"ran"),
              f"with lua51.dll the script runs: {ran.returncode} {ran.stdout!r}")

        tmp = os.path.join(folder, "tmp.lua")
        if os.path.exists(tmp):
            os.remove(tmp)
        star = run(wine, folder, "*.lua")
        check((star.returncode, star.stdout) == (0, b"err file open"),
              f'"*.lua" is not expanded to a.lua: {star.returncode} {star.stdout!r}')
        check(not os.path.exists(tmp), '"*.lua" writes no tmp.lua')

    print("FAILED" if failures else "ok", "scriptrun.exe start")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
