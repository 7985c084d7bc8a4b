"""Reads the disassembly of a Windows DLL for accesses to the stack that fault when it is not
aligned as the instruction needs.

  check_stack_moves.py OBJDUMP CC BITS DLL

OBJDUMP and CC are the target's objdump and C compiler (CC assembles the cases below, which
first show that the rule still reads this objdump's output), BITS is 32 or 64.

The rule. An instruction that needs its memory operand aligned to the operand's width is:
  - an aligned or non-temporal vector move, legacy or VEX/EVEX: movaps, movapd, movdqa,
    movntps, movntpd, movntdq, movntdqa, vmovaps, vmovapd, vmovdqa, vmovdqa32, vmovdqa64,
    vmovntps, vmovntpd, vmovntdq, vmovntdqa (width 16, 32 or 64 by the vector register);
  - a legacy (non-VEX) SSE instruction on an xmm register with a 16-byte memory operand: any
    of them but the unaligned moves (movups, movupd, movdqu, lddqu) and those whose memory
    operand is 8 bytes or less (scalar *ss/*sd, movlp*, movhp*, movq, movd, movddup,
    cvtps2pd, cvtdq2pd, insert/extract, pmovsx/pmovzx, ...).
Such an access to a stack slot, a memory operand based on esp/ebp (32-bit) or rsp/rbp
(64-bit), fails the check unless the slot is known to be aligned to that width:
  - 64-bit: the Windows x64 convention keeps rsp aligned to 16 in a function's body, and GCC
    sets rbp a multiple of 16 from it, so 16-byte accesses at multiples of 16 pass; a 32-byte
    (ymm) one does not;
  - a function that realigns its stack pointer (and $-N,%esp or %rsp) may access slots of
    that register at multiples of the width, for widths up to N;
  - nothing else: a 32-bit caller may leave esp aligned to 4 only.
Another register that points into the stack is not followed. Prints one line per finding
and exits 1 if there was any.
"""
import os
import re
import subprocess
import sys
import tempfile

ALIGNED_MOVES = re.compile(r"v?mov(ap[sd]|dqa(32|64)?|nt(p[sd]|dqa?))$")
# Legacy SSE forms that take an unaligned or at most 8-byte memory operand.
LEGACY_EXEMPT = re.compile(
    r"(movup[sd]|movdqu|lddqu|maskmovdqu|movs[sd]|mov[lh]p[sd]|movhlps|movlhps|movq|movd"
    r"|movddup|cvtt?s[sd]2\w+|cvtsi2s[sd][lq]?|cvt(ps2pd|dq2pd|pi2p[sd])|pinsr[bwdq]"
    r"|pextr[bwdq]|insertps|extractps|pmov[sz]x\w+|\w*s[sd])$")
INSTRUCTION = re.compile(r"^\s*[0-9a-f]+:\s+(?:\{\w+\}\s+)?([a-z][a-z0-9]*)\s*(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.+)>:$")
MEMORY = re.compile(r"(-?0x[0-9a-f]+|-?[0-9]+)?\((%[a-z0-9]+)?(?:,%[a-z0-9]+)?(?:,[0-9])?\)")
REALIGN = re.compile(r"^and[lq]?$")
WIDTHS = {"xmm": 16, "ymm": 32, "zmm": 64}


def needed_alignment(mnemonic, operands):
    """The alignment the instruction needs of its memory operand, or 0 for none."""
    registers = re.findall(r"%([xyz]mm)[0-9]+", operands)
    if not registers:
        return 0
    width = max(WIDTHS[r] for r in registers)
    if ALIGNED_MOVES.match(mnemonic):
        return width
    if not mnemonic.startswith("v") and not LEGACY_EXEMPT.match(mnemonic):
        return 16
    return 0


def findings(disassembly, bits):
    """(function, instruction) for every access that breaks the rule."""
    stack = {"esp", "ebp"} if bits == 32 else {"rsp", "rbp"}
    pointer = "esp" if bits == 32 else "rsp"
    found = []
    function, realigned = "?", 0
    for line in disassembly.splitlines():
        m = FUNCTION.match(line)
        if m:
            function, realigned = m.group(1), 0
            continue
        m = INSTRUCTION.match(line)
        if not m:
            continue
        mnemonic, operands = m.group(1), m.group(2).split("#")[0].strip()
        if REALIGN.match(mnemonic):
            r = re.fullmatch(r"\$0x(f+[0-9a-f]*),%" + pointer, operands)
            if r:
                mask = int(r.group(1), 16)
                realigned = max(realigned, mask & -mask)  # its lowest set bit
            continue
        need = needed_alignment(mnemonic, operands)
        if need == 0:
            continue
        mem = MEMORY.search(operands)
        if not mem or not mem.group(2) or mem.group(2)[1:] not in stack:
            continue
        base = mem.group(2)[1:]
        disp = int(mem.group(1) or "0", 0)
        known = 16 if bits == 64 else 0
        if base == pointer and realigned:
            known = max(known, realigned)
        if need <= known and disp % need == 0:
            continue
        found.append((function, f"{mnemonic} {operands}"))
    return found


def disassemble(objdump, path):
    run = subprocess.run([objdump, "-d", "--no-show-raw-insn", path], capture_output=True,
                         text=True)
    if run.returncode != 0:
        sys.exit(f"{objdump} failed on {path}: {run.stderr.strip()}")
    return run.stdout


# The rule's cases, assembled for the target: each function's name says whether the rule
# must find it. Registers are written for 64-bit and renamed for 32-bit.
CASES = [
    ("bad_ymm_spill", "vmovapd %ymm0,0x20(%rsp)"),
    ("bad_ymm_reload_frame", "vmovaps -0x40(%rbp),%ymm1"),
    ("bad_streaming_store", "vmovntpd %ymm2,(%rsp)"),
    ("bad_integer_move", "vmovdqa %ymm3,0x40(%rsp)"),
    ("bad_realigned_too_little", "and $-16,%rsp\n vmovapd %ymm0,0x20(%rsp)"),
    ("bad_realigned_odd_slot", "and $-32,%rsp\n vmovapd %ymm0,0x30(%rsp)"),
    ("bad_xmm_odd_slot", "movaps %xmm6,0x18(%rsp)"),
    ("ok_realigned", "and $-32,%rsp\n vmovapd %ymm0,0x40(%rsp)"),
    ("ok_unaligned_spill", "vmovupd %ymm0,0x20(%rsp)\n vmovdqu 0x20(%rsp),%ymm1"),
    ("ok_vex_arithmetic", "vmulpd 0x28(%rsp),%ymm1,%ymm1"),
    ("ok_scalar", "mulsd 0x8(%rsp),%xmm0\n movsd %xmm0,0x8(%rsp)"),
    ("ok_not_the_stack", "vmovapd %ymm0,(%rax)\n mulpd (%rcx),%xmm0"),
    ("ok_realigned_legacy", "and $-16,%rsp\n mulpd 0x10(%rsp),%xmm0"),
]
# Known in 64-bit code alone: 16-byte accesses to rsp and rbp, aligned by the convention.
CASES_64 = [
    ("ok_xmm_save", "movaps %xmm6,0x10(%rsp)\n movdqa -0x20(%rbp),%xmm7"),
    ("ok_legacy_arithmetic", "mulpd 0x20(%rsp),%xmm0"),
]
CASES_32 = [
    ("bad_xmm_save", "movaps %xmm6,0x10(%rsp)"),
    ("bad_legacy_arithmetic", "mulpd 0x20(%rsp),%xmm0"),
]


def check_cases(objdump, cc, bits):
    cases = CASES + (CASES_64 if bits == 64 else CASES_32)
    source = ".text\n"
    for name, body in cases:
        if bits == 32:
            body = re.sub(r"%r(sp|bp|ax|cx)", r"%e\1", body)
        source += f".globl {name}\n{name}:\n {body}\n ret\n"
    with tempfile.TemporaryDirectory() as tmp:
        asm, obj = os.path.join(tmp, "cases.s"), os.path.join(tmp, "cases.o")
        with open(asm, "w") as f:
            f.write(source)
        run = subprocess.run([cc, "-c", asm, "-o", obj], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"cannot assemble the cases: {run.stderr.strip()}")
        found = {function for function, _ in findings(disassemble(objdump, obj), bits)}
    want = {name for name, _ in cases if name.startswith("bad_")}
    failures = [f"the rule {'misses' if n in want else 'wrongly finds'} case {n}"
                for n, _ in cases if (n in found) != (n in want)]
    return failures


def main(argv):
    if len(argv) != 5 or argv[3] not in ("32", "64"):
        print(__doc__)
        return 2
    objdump, cc, bits, dll = argv[1], argv[2], int(argv[3]), argv[4]
    problems = check_cases(objdump, cc, bits)
    text = disassemble(objdump, dll)
    # The functions must be told apart for the realignment rule: the DLL keeps its symbols.
    functions = {m.group(1).lstrip("_") for m in map(FUNCTION.match, text.splitlines()) if m}
    missing = {"fft", "ifft", "dft", "idft"} - functions
    if missing:
        problems.append(f"{dll} has no symbols for {sorted(missing)}: built stripped?")
    count = sum(1 for line in text.splitlines() if INSTRUCTION.match(line))
    for function, instruction in findings(text, bits):
        problems.append(f"{function}: {instruction}")
    for p in problems:
        print("FAIL:", p)
    print(f"{'FAILED' if problems else 'ok'}: {count} instructions of {os.path.basename(dll)} "
          f"({bits}-bit) read")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
