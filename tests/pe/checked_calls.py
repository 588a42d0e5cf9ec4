#!/usr/bin/python3
"""Every call and jmp through memory or a register in a built DLL's whole
image, Tervik's code and the start-up code alike, and every ret to an address
the code pushed, judged from the instructions Capstone decodes:

    checked_calls.py [--list] DLL

The forms allowed, each for its reason:
  import slot      through a slot of the import address table, or a register
                   loaded from one: the loader fills it before any code runs
  checked          through a register that holds a value the check pointer
                   was called with in ECX: the check keeps every register
  read-only table  through a slot or table in a read-only section, or a
                   register loaded from one: the loader relocates it, then
                   nothing can write it
and refused:
  writable slot    through a slot or table in writable memory, or the
                   thread's own block (FS, GS), or a register loaded from one
                   on some path to it
  unchecked        through a register, or memory a register points to, that
                   holds no such value on every path to it; a 16-bit target
                   or a far one, whatever it is read from
A segment of the flat model (CS, DS, ES, SS) changes no address; a 16-bit
address (addr16) holds no 32-bit register's value; no prefix but the operand
size changes a target.

A DLL with Control Flow Guard (GUARD_CF) may hold no refused form at all, its
import table must lie in a read-only section, and the check its pointer holds
must be a bare return. One without it (the g++ DLL: GCC has no CFG) has
nothing that could check a register, so its calls through registers are
counted, not refused; no call or jmp of it may go through a slot in writable
memory, the form in which a library binds a function late. --list prints each
verdict, "ADDRESS<tab>VERDICT<tab>INSTRUCTION".
"""
import enum
import sys
from dataclasses import dataclass, replace
from typing import NamedTuple, Optional

import capstone
import pefile
from capstone import x86


class Kind(enum.Enum):
    """What a register or a push holds, and the verdict of a transfer to it."""

    CHECKED = "checked"
    IMPORT = "import slot"
    READ_ONLY = "read-only table"
    WRITABLE = "writable slot"
    UNKNOWN = "unchecked"
    # An immediate pushed: a return to it is a direct jump, and nothing else
    # about it is known.
    CONSTANT = "constant"

    @property
    def verdict(self):
        return Kind.UNKNOWN if self is Kind.CONSTANT else self

    def meet(self, other):
        """The kind where two paths meet: the same on each, or writable on
        one (the worst there is), or unknown."""
        if self is other:
            return self
        return Kind.WRITABLE if Kind.WRITABLE in (self, other) else Kind.UNKNOWN


@dataclass(frozen=True)
class Value:
    """A value in a register or pushed: named where it was made, so that a copy
    is known for the same value; its kind; and the address it is, where the
    code put a known one there."""

    origin: tuple
    kind: Kind
    address: Optional[int] = None


def made(origin, kind=Kind.UNKNOWN):
    return Value(origin, kind)


def constant(address, kind=Kind.UNKNOWN):
    return Value(("address", address), kind, address)


REGISTERS = ("eax", "ecx", "edx", "ebx", "esi", "edi", "ebp")
EAX, ECX, EDX = 0, 1, 2
# The registers each one's parts (and Capstone's 64-bit names) write.
PARTS = {
    "eax": ("ax", "al", "ah", "rax"),
    "ecx": ("cx", "cl", "ch", "rcx"),
    "edx": ("dx", "dl", "dh", "rdx"),
    "ebx": ("bx", "bl", "bh", "rbx"),
    "esi": ("si", "rsi"),
    "edi": ("di", "rdi"),
    "ebp": ("bp", "rbp"),
}


def reg(name):
    return getattr(x86, "X86_REG_" + name.upper())


WIDE = {reg(name): i for i, name in enumerate(REGISTERS)}
WHOLE = dict(WIDE)
for i, name in enumerate(REGISTERS):
    for part in PARTS[name]:
        WHOLE[reg(part)] = i
STACK_POINTER = {reg(name) for name in ("esp", "sp", "rsp")}
THREAD_BLOCK = {x86.X86_REG_FS, x86.X86_REG_GS}
NO_REGISTER = {x86.X86_REG_INVALID, getattr(x86, "X86_REG_EIZ", x86.X86_REG_INVALID)}
# Deeper than any code pushes and then returns through.
DEPTH = 16


@dataclass(frozen=True)
class State:
    """What each register holds, and what the code pushed and has not popped,
    the last on top."""

    registers: tuple
    pushes: tuple = ()

    @staticmethod
    def fresh(origin):
        return State(tuple(made((origin, name)) for name in REGISTERS))

    def put(self, i, value):
        registers = list(self.registers)
        registers[i] = value
        return replace(self, registers=tuple(registers))

    def unknown(self, k, i):
        return self.put(i, made((k, REGISTERS[i])))

    def push(self, value):
        return replace(self, pushes=(self.pushes + (value,))[-DEPTH:])

    def pop(self):
        """The state with its top push popped, and that push (None for none)."""
        if not self.pushes:
            return self, None
        return replace(self, pushes=self.pushes[:-1]), self.pushes[-1]

    def forget_pushes(self):
        return replace(self, pushes=())

    def called(self, k):
        """After a call: EAX, ECX and EDX are the callee's, and the pushes
        forgotten, as the callee may pop them."""
        state = self.forget_pushes()
        for i in (EAX, ECX, EDX):
            state = state.unknown(k, i)
        return state

    def checked(self):
        """The check saw ECX's value: so did every register holding it."""
        seen = self.registers[ECX].origin
        return replace(
            self,
            registers=tuple(
                replace(v, kind=Kind.CHECKED) if v.origin == seen else v for v in self.registers
            ),
        )


def meet_value(x, y, origin):
    if x.origin == y.origin:
        return replace(x, kind=x.kind.meet(y.kind))
    return made(origin, x.kind.meet(y.kind))


def meet(a, b, k):
    """Where paths meet: a value only where it is on each."""
    if a is None or a == b:
        return b
    if b is None:
        return a
    registers = tuple(
        meet_value(x, y, ("meet", k, name))
        for x, y, name in zip(a.registers, b.registers, REGISTERS)
    )
    if a.pushes == b.pushes:
        return State(registers, a.pushes)
    if len(a.pushes) == len(b.pushes):
        pushes = tuple(
            meet_value(x, y, ("meet", k, depth))
            for depth, (x, y) in enumerate(zip(a.pushes, b.pushes))
        )
        return State(registers, pushes)
    # Pushes of different depths: each entry, counted from the top, unknown,
    # or writable where either path's was.
    depth = max(len(a.pushes), len(b.pushes))

    def kind(j):
        writable = any(j < len(p) and p[-1 - j].kind is Kind.WRITABLE for p in (a.pushes, b.pushes))
        return Kind.WRITABLE if writable else Kind.UNKNOWN

    pushes = tuple(made(("meet", k, j), kind(j)) for j in reversed(range(depth)))
    return State(registers, pushes)


class Operand(NamedTuple):
    type: int
    size: int
    reg: int = x86.X86_REG_INVALID
    imm: int = 0
    segment: int = x86.X86_REG_INVALID
    base: int = x86.X86_REG_INVALID
    index: int = x86.X86_REG_INVALID
    disp: int = 0


def ids(*names):
    return {getattr(x86, "X86_INS_" + name) for name in names}


JUMPS = ids("JMP", "LJMP")
LOOPS = ids("LOOP", "LOOPE", "LOOPNE", "JCXZ", "JECXZ")
# No path goes on past these to the next instruction.
ENDS = JUMPS | ids("RET", "RETF", "IRET", "IRETD", "UD2", "INT3")
PUSHES = ids("PUSHAL", "PUSHAW", "PUSHF", "PUSHFD")
EXCHANGES = ids("XCHG", "XADD", "CMPXCHG")
RET, PUSH, POP, MOV, LEA = x86.X86_INS_RET, x86.X86_INS_PUSH, x86.X86_INS_POP, x86.X86_INS_MOV, x86.X86_INS_LEA
XCHG, CMPXCHG = x86.X86_INS_XCHG, x86.X86_INS_CMPXCHG
# Registers these write without naming them, which Capstone 4.0.2's tables
# leave out; an interrupt or a system call may change any.
UNLISTED = {
    **{i: ("eax",) for i in ids("CMPXCHG", "XLATB", "AAA", "AAS", "DAA", "DAS", "AAM", "AAD")},
    x86.X86_INS_ENTER: ("ebp", "esp"),
    **{i: REGISTERS for i in ids("INT", "INTO", "INT1", "SYSENTER", "SYSCALL")},
}


@dataclass
class Instruction:
    address: int
    bytes: bytes
    id: int
    operands: tuple
    call: bool
    through: bool  # a call or jmp through memory or a register
    far: bool  # through a pointer with a segment (FF /3, FF /5)
    target: Optional[int]  # a direct call's or jump's
    writes: frozenset  # the indices in REGISTERS of those it writes
    writes_stack: bool  # ESP
    falls: bool
    padding: bool
    cmov: bool


def operand(op):
    if op.type == x86.X86_OP_REG:
        return Operand(op.type, op.size, reg=op.reg)
    if op.type == x86.X86_OP_IMM:
        return Operand(op.type, op.size, imm=op.imm & 0xFFFFFFFF)
    m = op.mem
    index = x86.X86_REG_INVALID if m.index in NO_REGISTER else m.index
    return Operand(op.type, op.size, segment=m.segment, base=m.base, index=index, disp=m.disp)


def changes_nothing(insn, operands):
    """The fillers compilers and linkers put between functions and before
    loops: int3, a nop, or an exchange or lea of a register with itself."""
    if insn.id in ids("INT3", "NOP"):
        return True
    if insn.id not in (LEA, XCHG) or len(operands) != 2 or operands[0].type != x86.X86_OP_REG:
        return False
    to, source = operands
    if source.type == x86.X86_OP_REG:
        return source.reg == to.reg
    return (
        insn.id == LEA
        and to.reg in WHOLE
        and WHOLE.get(source.base) == WHOLE[to.reg]
        and source.index == x86.X86_REG_INVALID
        and source.disp == 0
    )


def record(insn):
    operands = tuple(operand(op) for op in insn.operands)
    call = bool(insn.group(capstone.CS_GRP_CALL))
    direct = bool(operands) and operands[0].type == x86.X86_OP_IMM
    branch = call or insn.group(capstone.CS_GRP_JUMP) or insn.id in LOOPS
    written = set(insn.regs_access()[1])
    unlisted = UNLISTED.get(insn.id, ())
    writes = {WHOLE[r] for r in written if r in WHOLE} | {REGISTERS.index(r) for r in unlisted if r != "esp"}
    return Instruction(
        address=insn.address,
        bytes=bytes(insn.bytes),
        id=insn.id,
        operands=operands,
        call=call,
        through=(call or insn.id in JUMPS) and bool(operands) and not direct,
        # Capstone 4 names these lcall and ljmp, 5 call and jmp: the opcode
        # tells them apart.
        far=insn.opcode[0] == 0xFF and (insn.modrm >> 3) & 7 in (3, 5),
        target=operands[0].imm if branch and len(operands) == 1 and direct else None,
        writes=frozenset(writes),
        writes_stack=bool(written & STACK_POINTER) or "esp" in unlisted,
        falls=insn.id not in ENDS,
        padding=changes_nothing(insn, operands),
        cmov=bool(insn.group(x86.X86_GRP_CMOV)),
    )


def decoder(syntax=None):
    cs = capstone.Cs(capstone.CS_ARCH_X86, capstone.CS_MODE_32)
    cs.detail = syntax is None
    if syntax is not None:
        cs.syntax = syntax
    return cs


def decode(code, address):
    """Every instruction from the first byte on, one after the other; a byte no
    instruction starts with is passed over."""
    cs = decoder()
    instructions = []
    offset = 0
    while offset < len(code):
        for insn in cs.disasm(code[offset:], address + offset):
            instructions.append(record(insn))
            offset += insn.size
        if offset < len(code):
            offset += 1
    return instructions


def text(instruction):
    """An instruction in AT&T syntax, as llvm-objdump writes it."""
    att = decoder(capstone.CS_OPT_SYNTAX_ATT)
    insn = next(att.disasm(instruction.bytes, instruction.address))
    return (insn.mnemonic + " " + insn.op_str).strip()


@dataclass
class Layout:
    """The image's ranges: the check pointer's address (0 for none), the import
    table, the read-only sections; the rest of the image is writable."""

    check: int
    iat: tuple
    read_only: tuple
    image: tuple


@dataclass
class Program:
    """Code to judge: its pieces (an address and the bytes there, one for each
    executable section), the addresses code reaches from anywhere (those a
    base relocation names: a function's pointer, a jump table's entry), and
    the pointers read-only data holds, by address."""

    pieces: tuple
    entries: frozenset = frozenset()
    words: dict = None


class Verdict(NamedTuple):
    instruction: Instruction
    kind: Kind


class Judge:
    def __init__(self, layout):
        self.layout = layout

    def place(self, address):
        """Where a slot lies: the import table first, as it may lie in any
        section."""
        start, end = self.layout.iat
        if start <= address < end:
            return Kind.IMPORT
        if any(start <= address < end for start, end in self.layout.read_only):
            return Kind.READ_ONLY
        return Kind.WRITABLE

    def read(self, op, state):
        """What memory at an operand holds: the one address read, where it is
        one, and its kind. A base register that holds an address the code put
        there reads the slot at that address."""
        if op.segment in THREAD_BLOCK:
            return None, Kind.WRITABLE
        indexed = op.index != x86.X86_REG_INVALID
        disp = op.disp
        # An offset back from what a register holds is not followed.
        if (indexed or op.base != x86.X86_REG_INVALID) and disp < 0:
            return None, Kind.UNKNOWN
        if op.base != x86.X86_REG_INVALID:
            held = state.registers[WIDE[op.base]] if op.base in WIDE else None
            if held is not None and held.address is not None and not indexed:
                disp += held.address
            else:
                indexed = True
        address = disp & 0xFFFFFFFF
        if not indexed:
            return address, self.place(address)
        start, end = self.layout.image
        if start <= address < end:
            return None, self.place(address)
        return None, Kind.UNKNOWN

    def is_check(self, ins, state):
        op = ins.operands[0]
        return (
            self.layout.check != 0
            and not ins.far
            and op.type == x86.X86_OP_MEM
            and self.read(op, state)[0] == self.layout.check
        )

    def transfer(self, ins, state):
        """The verdict of a call or jmp through memory or a register."""
        op = ins.operands[0]
        if ins.far:
            kind = self.read(op, state)[1] if op.type == x86.X86_OP_MEM else Kind.UNKNOWN
            return Kind.WRITABLE if kind is Kind.WRITABLE else Kind.UNKNOWN
        if op.size != 4:
            return Kind.UNKNOWN
        if op.type == x86.X86_OP_REG:
            return state.registers[WIDE[op.reg]].kind.verdict if op.reg in WIDE else Kind.UNKNOWN
        return self.read(op, state)[1]

    def load(self, program, k, i, op, state):
        """What a register takes from memory: a pointer read from read-only data
        is known by the address it holds."""
        address, kind = self.read(op, state)
        if kind is Kind.READ_ONLY and address in program.words and address != self.layout.check:
            return constant(program.words[address], Kind.READ_ONLY)
        return made((k, REGISTERS[i]), kind)

    def pushed(self, k, op, state):
        if op.type == x86.X86_OP_REG and op.reg in WIDE:
            return state.registers[WIDE[op.reg]]
        if op.type == x86.X86_OP_IMM:
            return made((k, "push"), Kind.CONSTANT)
        if op.type == x86.X86_OP_MEM:
            return made((k, "push"), self.read(op, state)[1])
        return made((k, "push"))

    def step(self, program, k, ins, state):
        """The state after instruction k."""
        ops = ins.operands
        if ins.through:
            if self.is_check(ins, state):
                return state.checked()
            return state.called(k) if ins.call else state
        if ins.call:
            return state.called(k)
        if ins.id == PUSH:
            return state.push(self.pushed(k, ops[0], state))
        if ins.id in PUSHES:
            return state.push(made((k, "push")))
        if ins.id == POP:
            state, popped = state.pop()
            op = ops[0]
            if op.type != x86.X86_OP_REG:
                return state
            if op.reg in STACK_POINTER:
                return state.forget_pushes()
            if op.reg in WIDE and popped is not None:
                return state.put(WIDE[op.reg], popped)
            return state.unknown(k, WHOLE[op.reg]) if op.reg in WHOLE else state
        wide = [op.type == x86.X86_OP_REG and op.reg in WIDE for op in ops]
        # Exchanges that read memory or another register: what each register
        # takes is known as a load or a copy is.
        if ins.id in EXCHANGES and len(ops) == 2:
            first, second = ops
            if ins.id == XCHG and wide[0] and second.type == x86.X86_OP_MEM:
                first, second, wide = second, first, wide[::-1]
            if wide == [True, True]:
                to, source = WIDE[first.reg], WIDE[second.reg]
                held = state.registers[to]
                if ins.id == XCHG:
                    return state.put(to, state.registers[source]).put(source, held)
                state = state.unknown(k, to)
                return state.unknown(k, EAX) if ins.id == CMPXCHG else state.put(source, held)
            if wide[1] and first.type == x86.X86_OP_MEM:
                to = EAX if ins.id == CMPXCHG else WIDE[second.reg]
                return state.put(to, self.load(program, k, to, first, state))
        if ins.writes_stack:
            state = state.forget_pushes()
        if ins.id == MOV and wide[0]:
            to, source = WIDE[ops[0].reg], ops[1]
            # A copy carries what the register held; a load is known by where
            # it reads from; an address put in a register, by its value.
            if wide[1]:
                return state.put(to, state.registers[WIDE[source.reg]])
            if source.type == x86.X86_OP_MEM:
                return state.put(to, self.load(program, k, to, source, state))
            if source.type == x86.X86_OP_IMM:
                return state.put(to, constant(source.imm))
        if (
            ins.id == LEA
            and wide[0]
            and ops[1].base == x86.X86_REG_INVALID
            and ops[1].index == x86.X86_REG_INVALID
        ):
            return state.put(WIDE[ops[0].reg], constant(ops[1].disp & 0xFFFFFFFF))
        # A conditional load keeps what was there or takes what it reads.
        if ins.cmov and wide[0] and ops[1].type == x86.X86_OP_MEM:
            to = WIDE[ops[0].reg]
            kind = self.read(ops[1], state)[1].meet(state.registers[to].kind)
            return state.put(to, made((k, REGISTERS[to]), kind))
        for i in sorted(ins.writes):
            state = state.unknown(k, i)
        return state

    def judge(self, program):
        """Each transfer's verdict, and how many calls of the check there are.
        What each register holds, and what the code pushed, flow along the
        direct jumps and the fall-through to a fixed point; the entry of a
        function (a call's target), an address of program.entries, and code
        that only a jump back reaches, start from nothing known; padding that
        no path reaches carries nothing."""
        code, starts = [], set()
        for address, piece in program.pieces:
            starts.add(len(code))
            code += decode(piece, address)
        at = {ins.address: k for k, ins in enumerate(code)}
        entry = {k for k, ins in enumerate(code) if ins.address in program.entries}
        sources = [[] for _ in code]
        for k, ins in enumerate(code):
            if ins.target in at:
                if ins.call:
                    entry.add(at[ins.target])
                else:
                    sources[at[ins.target]].append(k)
        entering = [None] * len(code)
        leaving = [None] * len(code)
        for _ in range(50):
            changed = False
            for k, ins in enumerate(code):
                if k in entry:
                    state = State.fresh(("entry", k))
                else:
                    through = k not in starts and code[k - 1].falls and leaving[k - 1] is not None
                    state = leaving[k - 1] if through else None
                    for s in sources[k]:
                        state = meet(state, leaving[s], k)
                    # Not reached by falling through from code a path
                    # reaches, nor by jumps from before it alone: code that a
                    # function's caller or a jump table's entry reaches from
                    # anything, or padding.
                    if not through and (not sources[k] or max(sources[k]) >= k) and not ins.padding:
                        state = meet(state, State.fresh(("entry", k)), k)
                entering[k] = state
                if state is None:
                    continue
                after = self.step(program, k, ins, state)
                if after != leaving[k]:
                    leaving[k] = after
                    changed = True
            if not changed:
                break
        else:
            raise RuntimeError("no fixed point in 50 passes")
        verdicts, checks = [], 0
        for k, ins in enumerate(code):
            state = entering[k] or State.fresh(("entry", k))
            if ins.id == RET:
                # A return to what this code pushed is a jmp through it.
                popped = state.pop()[1]
                if popped is not None and popped.kind is not Kind.CONSTANT:
                    verdicts.append(Verdict(ins, popped.kind.verdict))
            elif ins.through:
                if self.is_check(ins, state):
                    checks += 1
                else:
                    verdicts.append(Verdict(ins, self.transfer(ins, state)))
        return verdicts, checks


GUARD_CF = pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_GUARD_CF"]
EXECUTE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]
WRITE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
HIGHLOW = pefile.RELOCATION_TYPE["IMAGE_REL_BASED_HIGHLOW"]


def image(path):
    """The DLL's layout, and its code as a program: every executable section's
    bytes, with what its base relocations name; and whether it has Control
    Flow Guard."""
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(
        directories=[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"],
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"],
        ]
    )
    header = pe.OPTIONAL_HEADER
    base = header.ImageBase
    iat = header.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IAT"]]
    guarded = bool(header.DllCharacteristics & GUARD_CF)
    config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    check = config.struct.GuardCFCheckFunctionPointer if guarded and config else 0
    sections = pe.sections
    read_only = tuple(
        (base + s.VirtualAddress, base + s.VirtualAddress + s.Misc_VirtualSize)
        for s in sections
        if not s.Characteristics & WRITE
    )
    code = [s for s in sections if s.Characteristics & EXECUTE]
    if not code:
        raise SystemExit(f"checked_calls.py: {path}: no executable section")
    # What the file holds of each, up to its size in memory.
    pieces = tuple(
        (base + s.VirtualAddress, s.get_data(length=min(s.Misc_VirtualSize, s.SizeOfRawData)))
        for s in code
    )
    entries, words, relocations = set(), {}, 0
    for block in getattr(pe, "DIRECTORY_ENTRY_BASERELOC", ()):
        for entry in block.entries:
            if entry.type != HIGHLOW:
                continue
            relocations += 1
            site = [
                s
                for s in sections
                if s.VirtualAddress <= entry.rva and entry.rva + 4 <= s.VirtualAddress + s.SizeOfRawData
            ]
            if not site:
                continue
            site = site[-1]
            word = pe.get_dword_at_rva(entry.rva)
            # A pointer in read-only data, which nothing but the loader writes.
            if not site.Characteristics & (EXECUTE | WRITE):
                words[base + entry.rva] = word
            rva = word - base
            if any(s.VirtualAddress <= rva < s.VirtualAddress + s.Misc_VirtualSize for s in code):
                entries.add(word)
    if not relocations:
        raise SystemExit(f"checked_calls.py: no base relocation read from {path}")
    layout = Layout(
        check=check,
        iat=(base + iat.VirtualAddress, base + iat.VirtualAddress + iat.Size),
        read_only=read_only,
        image=(base, base + header.SizeOfImage),
    )
    return pe, layout, Program(pieces, frozenset(entries), words), guarded


def main(argv):
    listing = argv[1:2] == ["--list"]
    if listing:
        argv = argv[1:]
    if len(argv) != 2:
        raise SystemExit("usage: checked_calls.py [--list] DLL")
    path = argv[1]
    name = f"checked_calls.py: {path}"
    pe, layout, program, guarded = image(path)
    if guarded and not layout.check:
        print(f"{name}: GUARD_CF, but no check pointer in a load config", file=sys.stderr)
        return 1
    verdicts, checks = Judge(layout).judge(program)
    if listing:
        for v in verdicts:
            instruction = text(v.instruction)
            print(f"{v.instruction.address:x}\t{v.kind.value}\t{instruction}")
    refused = {Kind.WRITABLE} | ({Kind.UNKNOWN} if guarded else set())
    bad = [v for v in verdicts if v.kind in refused]
    counts = {}
    for v in verdicts:
        counts[v.kind.value] = counts.get(v.kind.value, 0) + 1
    summary = ", ".join(f"{n} {kind}" for kind, n in sorted(counts.items()))
    status = 0
    if bad:
        print(f"{name}: refused:", file=sys.stderr)
        for v in bad:
            instruction = text(v.instruction)
            print(f"  0x{v.instruction.address:x}: {instruction} ({v.kind.value})", file=sys.stderr)
        status = 1
    if guarded:
        if checks == 0:
            print(f"{name}: no call of the check pointer at all", file=sys.stderr)
            status = 1
        # The pointer's own check, where no loader writes one: a bare return
        # (one byte, no prefix, no immediate), which keeps every register.
        base = pe.OPTIONAL_HEADER.ImageBase
        own = pe.get_dword_at_rva(layout.check - base)
        first = next(decoder().disasm(pe.get_data(own - base, 16), own), None)
        if first is None or first.id != RET or first.size != 1:
            shown = f"{first.mnemonic} {first.op_str}".strip() if first else "nothing"
            print(f"{name}: the check pointer's own check at 0x{own:x} is not a bare return: {shown}",
                  file=sys.stderr)
            status = 1
        start, end = layout.iat
        if not any(low <= start and end <= high for low, high in layout.read_only):
            print(f"{name}: the import table lies in a writable section", file=sys.stderr)
            status = 1
        summary += f"; {checks} checks"
    print(f"{name}: {summary}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
