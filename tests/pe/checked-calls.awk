# Judges every call and jmp through memory or a register in llvm-objdump's
# disassembly, one verdict a line: "ADDRESS<tab>VERDICT<tab>INSTRUCTION", then
# "checks N". The image's layout comes in as variables: check (the address of
# the check pointer, 0 for none), iat and iatEnd, and readOnly, "FROM TO"
# ranges separated by ";"; the rest is writable. A line "== NAME" starts a case
# of its own (the table test's fixture): nothing flows from one case to the next.
#
# The forms allowed, each for its reason:
#   import slot      through a slot of the import address table, or a register
#                    loaded from one: the loader fills it before any code runs
#   checked          through a register that holds a value the check pointer
#                    was called with in ECX: the check keeps every register
#   read-only table  through a slot or table in a read-only section: the loader
#                    relocates it, then nothing can write it
# and refused:
#   writable slot    through a slot or table in writable memory, unchecked
#   unchecked        through a register, or memory a register points to, that
#                    holds no such value on every path to it
#
# What each register holds, "V" a checked value, "I" one from the import table,
# "U" anything else, flows along the direct jumps and the fall-through to a
# fixed point; the entry of a function (a call's target), and code that only a
# jump table's entry reaches, start from nothing known; padding that no path
# reaches carries nothing. A call leaves EAX, ECX
# and EDX unknown; any write but a plain copy leaves its register unknown.
function hex(text,    i, n) {
    text = tolower(text); sub(/^0x/, "", text)
    for (i = 1; i <= length(text); i++) n = n * 16 + index("0123456789abcdef", substr(text, i, 1)) - 1
    return n
}
function inside(a, ranges,    n, i, r, f) {
    n = split(ranges, r, ";")
    for (i = 1; i <= n; i++) if (split(r[i], f, " ") == 2 && a >= hex(f[1]) && a < hex(f[2])) return 1
    return 0
}
# Where a slot lies: the import table first, as it may lie in any section.
function place(a) {
    if (a >= iatStart && a < iatStop) return "import slot"
    if (inside(a, readOnly)) return "read-only table"
    return "writable slot"
}
# A state holds, for each register in the order of "regs", "VALUE,KIND": the
# value is named where it was made (the instruction and register), so a copy
# is known for the same value; KIND is V, I or U. "" is no path yet.
function field(state, reg,    f) { split(state, f, " "); return f[slot[reg]] }
function get(state, reg,    f) { split(field(state, reg), f, ","); return f[2] }
function value(state, reg,    f) { split(field(state, reg), f, ","); return f[1] }
function put(state, reg, v,    f, i, out) {
    if (reg == "") return state
    split(state, f, " "); f[slot[reg]] = v
    for (i = 1; i <= nregs; i++) out = out (i > 1 ? " " : "") f[i]
    return out
}
function set(state, reg, kind) { return put(state, reg, at_k "." reg "," kind) }
function fresh(prefix,    i, out) {
    for (i = 1; i <= nregs; i++) out = out (i > 1 ? " " : "") prefix at_k "." regs[i] ",U"
    return out
}
function meet(a, b,    i, x, y, fx, fy, out) {
    if (a == "") return b
    if (b == "") return a
    split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= nregs; i++) {
        split(x[i], fx, ","); split(y[i], fy, ",")
        out = out (i > 1 ? " " : "") (fx[1] == fy[1] ? fx[1] : "m" at_k "." regs[i]) "," (fx[2] == fy[2] ? fx[2] : "U")
    }
    return out
}
# The check saw ECX's value: so did every register holding it.
function checked_state(state,    i, v) {
    v = value(state, "ecx")
    for (i = 1; i <= nregs; i++) if (value(state, regs[i]) == v) state = put(state, regs[i], v ",V")
    return state
}
# The 32-bit register an operand names, or "" for memory and immediates.
function named(operand) { return operand ~ /^%[a-z]+$/ ? full[substr(operand, 2)] : "" }
function judge(args, state,    target, a, reg) {
    target = substr(args, 2)
    if (target ~ /^0x[0-9a-f]+$/) {
        a = hex(target)
        return a == check && check ? "check" : place(a)
    }
    if (target ~ /^0x[0-9a-f]+\(,%[a-z]+,[1248]\)$/) { sub(/\(.*/, "", target); return place(hex(target)) }
    reg = named(target)
    if (reg != "" && get(state, reg) == "V") return "checked"
    if (reg != "" && get(state, reg) == "I") return "import slot"
    return "unchecked"
}
# The fillers compilers and linkers put between functions and before loops.
function padding(k) {
    return ops[k] ~ /^(int3|nop[wl]?|xchgw)$/ || ops[k] ~ /^lea[lw]$/ && arguments[k] ~ /^\(%e?si(,%eiz)?\), %e?si$|^\(%e?di(,%eiz)?\), %e?di$/
}
function called(state) { return set(set(set(state, "eax", "U"), "ecx", "U"), "edx", "U") }
# The state after instruction k.
function step(k, state,    op, args, n, o, i, rest, v) {
    op = ops[k]; args = arguments[k]
    if (op ~ /^(call|jmp)/ && args ~ /^\*/) {
        v = judge(args, state)
        if (v == "check") return checked_state(state)
        return op ~ /^call/ ? called(state) : state
    }
    if (op ~ /^call/) return called(state)
    if (op ~ /^(jmp|ret|cmp[^x]|test|push|nop|j|int3|ud2)/ && op !~ /^cmps/) return state
    # These write registers they do not name.
    if (op ~ /^(mul[bwl]?|div[bwl]?|idiv[bwl]?|imul[bwl]?|cltd|cwtl|cwtd|cbtw|cpuid|rdtscp?|rdpmc|xgetbv|cmpxchg.*|xchg.*|xadd.*|lods.*|stos.*|movs[bwl]?|scas.*|cmps.*|rep.*|loop.*|leave|enter.*|popa.*|in[bwl]?|lahf)$/)
        return fresh("")
    n = split(args, o, ", ")
    if (op ~ /^mov/ && n == 2 && named(o[2]) == "") return state
    # A copy carries what the register held; a load from the import table is "I".
    if (op == "movl" && n == 2 && named(o[1]) != "" && named(o[2]) != "") return put(state, named(o[2]), field(state, named(o[1])))
    if (op == "movl" && n == 2 && o[1] ~ /^0x[0-9a-f]+$/ && place(hex(o[1])) == "import slot") return set(state, named(o[2]), "I")
    rest = args; gsub(/\([^)]*\)/, "", rest)
    n = split(rest, o, ", ")
    for (i = 1; i <= n; i++) state = set(state, named(o[i]), "U")
    return state
}
BEGIN {
    OFS = "\t"
    nregs = split("eax ecx edx ebx esi edi ebp", regs, " ")
    for (i = 1; i <= nregs; i++) slot[regs[i]] = i
    split("eax ax al ah ecx cx cl ch edx dx dl dh ebx bx bl bh esi si edi di ebp bp esp sp", names, " ")
    for (i = 1; i in names; i++) {
        r = names[i]
        full[r] = r ~ /^e/ ? r : (r ~ /^(si|di|bp|sp)$/ ? "e" r : "e" substr(r, 1, 1) "x")
    }
    full["esp"] = ""; full["sp"] = ""
    iatStart = hex(iat); iatStop = hex(iatEnd); check = hex(check)
}
/^== / { count++; header[count] = $0; cases++; next }
/^ *[0-9a-f]+:/ {
    split($0, parts, "\t"); at = $1; sub(/:$/, "", at); sub(/^ */, "", at)
    ++count; caseOf[count] = cases; addresses[count] = at; ops[count] = parts[2]; arguments[count] = parts[3]
    text[count] = $0; sub(/^ *[0-9a-f]+: */, "", text[count]); gsub(/\t/, " ", text[count])
    sub(/ +#.*$/, "", arguments[count]); sub(/ +<.*$/, "", arguments[count])
    index_of[cases, hex(at)] = count
}
END {
    # Each instruction's paths in: the one before it, unless that one never
    # falls through, and the direct jumps to it; a call's target is an entry.
    for (k = 1; k <= count; k++) {
        if (k in header) continue
        if (ops[k] ~ /^(j|loop)/ && ops[k] !~ /^jmp/ || ops[k] ~ /^jmp/ && arguments[k] !~ /^\*/) {
            if (arguments[k] ~ /^0x[0-9a-f]+$/ && (caseOf[k], hex(arguments[k])) in index_of) {
                t = index_of[caseOf[k], hex(arguments[k])]
                from[t] = from[t] " " k
            }
        }
        if (ops[k] ~ /^call/ && arguments[k] ~ /^0x[0-9a-f]+$/ && (caseOf[k], hex(arguments[k])) in index_of)
            entry[index_of[caseOf[k], hex(arguments[k])]] = 1
        falls[k] = ops[k] !~ /^(jmp|ret|ud2|int3)/
    }
    for (pass = 1; pass <= 50; pass++) {
        changed = 0
        for (k = 1; k <= count; k++) {
            if (k in header) continue
            at_k = k; state = ""
            if (k in entry) state = fresh("e")
            else {
                through = k > 1 && !((k - 1) in header) && falls[k - 1] && out[k - 1] != ""
                if (through) state = out[k - 1]
                m = split(from[k], sources, " "); back = 0
                for (i = 1; i <= m; i++) { state = meet(state, out[sources[i]]); if (sources[i] + 0 >= k) back = 1 }
                # Not reached by falling through from code a path reaches, nor
                # by jumps from before it alone: code that a function's caller
                # or a jump table's entry reaches from anything, or padding.
                if (!through && (m == 0 || back) && !padding(k)) state = meet(state, fresh("e"))
            }
            if (state == "") { inState[k] = ""; continue }
            inState[k] = state
            next_state = step(k, state)
            if (out[k] != next_state) { out[k] = next_state; changed = 1 }
        }
        if (!changed) break
    }
    if (changed) { print "checked-calls.awk: no fixed point in " pass - 1 " passes" > "/dev/stderr"; exit 2 }
    for (k = 1; k <= count; k++) {
        if (k in header) { print header[k]; continue }
        if (ops[k] !~ /^(call|jmp)/ || arguments[k] !~ /^\*/) continue
        at_k = k
        v = judge(arguments[k], inState[k] == "" ? fresh("e") : inState[k])
        if (v == "check") { checks++; continue }
        print addresses[k], v, text[k]
    }
    print "checks " checks + 0
}
