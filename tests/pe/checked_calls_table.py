#!/usr/bin/python3
"""The call judge (checked_calls.py) against its table of cases:

    checked_calls_table.py TABLE LLVM-MC LLVM-OBJCOPY FOLDER

Each case of the table, assembled by llvm-mc into a section of its own and
read back by llvm-objcopy, is judged alone at the address its layout names,
and every call or jmp through memory or a register in it must get the verdict
its header names (a ret judged as a jmp where it returns to what the code
pushed), or be a call of the check pointer; each of them must be judged, so
that a case the decoder reads otherwise than it is written fails.
"""
import re
import subprocess
import sys
from pathlib import Path

from checked_calls import Judge, Kind, Layout, Program, decode

# Where each case's code lies.
ORIGIN = 0x10001000
VERDICTS = {kind.value: kind for kind in Kind if kind is not Kind.CONSTANT}
# A call or jmp through memory or a register, as the table writes it.
TRANSFER = re.compile(r"(^|\s)l?(call|jmp)[lw]?\s+\*")


def ranges(text):
    parts = [part.split() for part in text.split(";") if part.strip()]
    return tuple(tuple(int(x, 16) for x in part) for part in parts)


def read(path):
    """The layout, and each case as (header, assembly lines, entry labels,
    words)."""
    layout, cases = {}, []
    for number, line in enumerate(Path(path).read_text().splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        if line.startswith("== "):
            case = {"header": line[3:], "lines": [], "entries": [], "words": {}, "transfers": 0}
            cases.append(case)
        elif not cases and line.startswith("@"):
            key, _, value = line[1:].partition(" ")
            layout[key] = value
        elif line.startswith("@word "):
            at, value = line.split()[1:]
            cases[-1]["words"][int(at, 16)] = int(value, 16)
        elif line == "@entry":
            # The next instruction is one a pointer names.
            label = f".Lentry{len(cases)}_{len(cases[-1]['entries'])}"
            cases[-1]["entries"].append(label)
            cases[-1]["lines"].append(f"{label}:")
        else:
            cases[-1]["lines"].append(f"{line}  # line {number}")
            cases[-1]["transfers"] += bool(TRANSFER.search(line))
    return (
        Layout(
            check=int(layout["check"], 16),
            iat=ranges(layout["iat"])[0],
            read_only=ranges(layout["readonly"]),
            image=ranges(layout["image"])[0],
        ),
        cases,
    )


def assemble(cases, mc, objcopy, folder):
    """Each case's bytes, and the offsets of its entries."""
    source = []
    for n, case in enumerate(cases):
        source += [f'.section .case{n},"ax",@progbits', f".Lcase{n}:", *case["lines"]]
        if case["entries"]:
            source.append(f'.section .entries{n},"a",@progbits')
            source += [f".long {label} - .Lcase{n}" for label in case["entries"]]
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "cases.s").write_text("\n".join(source) + "\n")
    # Files named from inside the folder: LLVM loses a '%' in an output's path.
    subprocess.run([mc, "-triple=i686", "-filetype=obj", "-o", "cases.o", "cases.s"], cwd=folder, check=True)
    dumps = []
    for n, case in enumerate(cases):
        dumps.append(f"--dump-section=.case{n}=case{n}.bin")
        if case["entries"]:
            dumps.append(f"--dump-section=.entries{n}=entries{n}.bin")
    subprocess.run([objcopy, *dumps, "cases.o", "dumped.o"], cwd=folder, check=True)
    for n, case in enumerate(cases):
        code = (folder / f"case{n}.bin").read_bytes()
        entries = set()
        if case["entries"]:
            raw = (folder / f"entries{n}.bin").read_bytes()
            offsets = (int.from_bytes(raw[i : i + 4], "little") for i in range(0, len(raw), 4))
            entries = {ORIGIN + offset for offset in offsets}
        yield code, entries


def main(argv):
    if len(argv) != 5:
        raise SystemExit("usage: checked_calls_table.py TABLE LLVM-MC LLVM-OBJCOPY FOLDER")
    layout, cases = read(argv[1])
    judge = Judge(layout)
    failed = 0
    for case, (code, entries) in zip(cases, assemble(cases, argv[2], argv[3], Path(argv[4]))):
        name = case["header"]
        want = VERDICTS.get(name.split(":")[0])
        verdicts, checks = judge.judge(Program(((ORIGIN, code),), frozenset(entries), case["words"]))
        wrong = [f"0x{v.instruction.address:x} is {v.kind.value}" for v in verdicts if v.kind != want]
        transfers = checks + sum(v.instruction.through for v in verdicts)
        if want is None:
            problem = "no verdict named"
        elif not verdicts:
            problem = "nothing judged"
        elif wrong:
            problem = ", ".join(wrong)
        elif transfers != case["transfers"]:
            decoded = len(decode(code, ORIGIN))
            problem = f"{transfers} of {case['transfers']} calls and jmps judged ({decoded} instructions read)"
        else:
            print(f"ok    {name}")
            continue
        print(f"FAIL  {name}: {problem}")
        failed += 1
    print(f"{len(cases)} cases, {failed} failed")
    return failed > 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
