"""Reads the Windows binaries back with pefile, independently of the tools that made them.

  check_pe.py scriptrun EXE SOURCE LZSS   console program, imports, icon, version, WAVE
  check_pe.py spectra DLL BITS            32- or 64-bit DLL, its 17 numbered exports, imports

LZSS is the build's packer; its "unpack" mode decodes the WAVE payload for the comparison
with SOURCE. Prints one line per failed check and exits 1 if there was any.
"""
import struct
import subprocess
import sys
import tempfile

import pefile

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def imported_dlls(pe):
    return {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}


def resources(pe, type_key):
    """Data of every resource of one type, keyed by name (str) or id (int)."""
    found = {}
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        key = str(rtype.name) if rtype.name is not None else rtype.id
        if key != type_key:
            continue
        for res in rtype.directory.entries:
            name = str(res.name) if res.name is not None else res.id
            for lang in res.directory.entries:
                found[name] = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    return found


def check_scriptrun(path, source_path, lzss):
    pe = pefile.PE(path)
    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"],
          "scriptrun.exe is a 64-bit x86 program")
    check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"],
          "scriptrun.exe is a console program")

    # The engine is linked at load time; the compiler's runtime is not a DLL of its own.
    dlls = imported_dlls(pe)
    check("lua51.dll" in dlls, f"scriptrun.exe imports lua51.dll (imports: {sorted(dlls)})")
    check(dlls <= {"kernel32.dll", "msvcrt.dll", "lua51.dll"},
          f"scriptrun.exe imports only the system's DLLs and lua51.dll: {sorted(dlls)}")
    lua_names = set()
    for entry in pe.DIRECTORY_ENTRY_IMPORT:
        if entry.dll.decode().lower() == "lua51.dll":
            lua_names |= {imp.name.decode() for imp in entry.imports if imp.name}
    for fn in ("luaL_newstate", "luaL_openlibs", "lua_checkstack", "lua_pcall",
               "lua_tolstring", "lua_close"):
        check(fn in lua_names, f"scriptrun.exe takes {fn} from lua51.dll")

    # Icon group IDI_ICO: one image, 32 x 32 in its directory entry and in its bitmap.
    groups = resources(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
    check(list(groups) == ["IDI_ICO"], f"one icon group, named IDI_ICO: {list(groups)}")
    if "IDI_ICO" in groups:
        group = groups["IDI_ICO"]
        _, kind, count = struct.unpack_from("<HHH", group)
        check(kind == 1 and count == 1, f"IDI_ICO holds one icon image (type {kind}, {count})")
        width, height, _, _, _, bits, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6)
        check((width, height) == (32, 32), f"IDI_ICO lists a 32 x 32 image: {width} x {height}")
        image = resources(pe, pefile.RESOURCE_TYPE["RT_ICON"]).get(icon_id, b"")
        check(len(image) >= 40, f"icon image {icon_id} is present")
        if len(image) >= 40:
            _, bw, bh, _, bbits = struct.unpack_from("<IiiHH", image)
            check((bw, bh, bbits) == (32, 64, bits),
                  f"icon bitmap is 32 x 32 (with mask) at {bits} bits: {bw} x {bh // 2}")

    # Version record: numbers 1.0.0.1, strings "Ver 0.02".
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    check(fixed is not None, "scriptrun.exe has a version record")
    if fixed is not None:
        for field in ("File", "Product"):
            ms, ls = getattr(fixed, field + "VersionMS"), getattr(fixed, field + "VersionLS")
            got = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
            check(got == (1, 0, 0, 1), f"{field}Version numbers are 1,0,0,1: {got}")
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for block in info:
            for table in getattr(block, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    for key in ("FileVersion", "ProductVersion"):
        check(strings.get(key) == "Ver 0.02", f'{key} string is "Ver 0.02": {strings.get(key)!r}')

    # "WAVE": the source as committed, behind its 32-bit little-endian length.
    waves = resources(pe, "WAVE")
    check(len(waves) == 1, f"one WAVE resource: {list(waves)}")
    with open(source_path, "rb") as f:
        source = f.read()
    for payload in waves.values():
        check(len(payload) >= 4 and struct.unpack_from("<I", payload)[0] == len(source),
              f"WAVE starts with the source's length {len(source)}")
        check(len(payload) < len(source), f"WAVE is packed: {len(payload)} < {len(source)}")
        with tempfile.TemporaryDirectory() as tmp:
            with open(f"{tmp}/wave.bin", "wb") as f:
                f.write(payload)
            run = subprocess.run([lzss, "unpack", f"{tmp}/wave.bin", f"{tmp}/text"],
                                 capture_output=True, text=True)
            check(run.returncode == 0, f"WAVE payload decodes: {run.stderr.strip()}")
            if run.returncode == 0:
                with open(f"{tmp}/text", "rb") as f:
                    check(f.read() == source, "WAVE decodes to do_string.cpp byte for byte")


# Written out, not read from spectra.def: the numbers 1 to 9 stay as the first release had them,
# the batch calls follow, then the plans.
EXPORTS = ["fft_bitr", "fft_swap", "fft", "ifft", "dft", "idft", "test01", "test02", "test03",
           "fft_many", "ifft_many", "dft_many", "idft_many",
           "spectra_plan_size", "spectra_plan_init", "spectra_work_size", "spectra_execute"]


def check_spectra(path, bits):
    pe = pefile.PE(path)
    machine = {"32": "IMAGE_FILE_MACHINE_I386", "64": "IMAGE_FILE_MACHINE_AMD64"}[bits]
    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE[machine], f"spectra.dll is {bits}-bit x86")
    check(pe.is_dll(), "spectra.dll is a DLL")
    symbols = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    got = [] if symbols is None else sorted(
        (s.ordinal, s.name.decode() if s.name else None) for s in symbols.symbols)
    want = list(enumerate(EXPORTS, start=1))
    check(got == want, f"exports are exactly {want}: {got}")
    if symbols is not None:
        check(symbols.struct.Base == 1, f"export ordinals start at 1: {symbols.struct.Base}")
    dlls = imported_dlls(pe)
    check(dlls <= {"kernel32.dll", "msvcrt.dll"},
          f"spectra.dll needs nothing beyond the C runtime: {sorted(dlls)}")
    # The C runtime's cosine and sine, not the compiler library's x87 ones linked in.
    crt = set()
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        if entry.dll.decode().lower() == "msvcrt.dll":
            crt |= {imp.name.decode() for imp in entry.imports if imp.name}
    for fn in ("cos", "sin"):
        check(fn in crt, f"spectra.dll takes {fn} from msvcrt.dll")
    check("sincos" not in crt, "spectra.dll calls no sincos")
    # The library allocates nothing and starts no thread. mingw-w64's start-up code for a DLL
    # keeps its table of exit handlers with calloc, realloc and free, so those three are its
    # own; nothing may import any other allocator or a call that starts a thread.
    imported = set()
    for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
        imported |= {imp.name.decode() for imp in entry.imports if imp.name}
    forbidden = {"malloc", "_aligned_malloc", "_malloca", "HeapAlloc", "HeapCreate",
                 "VirtualAlloc", "LocalAlloc", "GlobalAlloc", "CreateThread", "_beginthread",
                 "_beginthreadex", "CreateRemoteThread", "QueueUserWorkItem"}
    check(not imported & forbidden,
          f"spectra.dll imports no allocator nor thread call: {sorted(imported & forbidden)}")


def main(argv):
    if len(argv) == 5 and argv[1] == "scriptrun":
        check_scriptrun(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "spectra" and argv[3] in ("32", "64"):
        check_spectra(argv[2], argv[3])
    else:
        print(__doc__)
        return 2
    print("FAILED" if failures else "ok", argv[1])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
