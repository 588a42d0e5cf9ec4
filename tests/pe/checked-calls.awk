# Judges every call and jmp through memory or a register in llvm-objdump's
# disassembly, and every ret to an address pushed on the way to it, one verdict
# a line: "ADDRESS<tab>VERDICT<tab>INSTRUCTION", then "checks N", the calls of
# the check pointer (for each case, where there are cases). The image's
# layout comes in as variables: check (the address of the check pointer, 0 for
# none), iat and iatEnd, image and imageEnd, and readOnly, "FROM TO" ranges
# separated by ";"; the rest is writable. A line "== NAME" starts a case of its
# own (the table test's fixture): nothing flows from one case to the next. A
# line "@entry ADDRESS" names an address that code reaches from anywhere: one a
# base relocation names (a function's pointer, a jump table's entry); one
# "@word ADDRESS VALUE", the address a pointer in read-only data holds.
#
# The forms allowed, each for its reason:
#   import slot      through a slot of the import address table, or a register
#                    loaded from one: the loader fills it before any code runs
#   checked          through a register that holds a value the check pointer
#                    was called with in ECX: the check keeps every register
#   read-only table  through a slot or table in a read-only section, or a
#                    register loaded from one: the loader relocates it, then
#                    nothing can write it
# and refused:
#   writable slot    through a slot or table in writable memory, or the
#                    thread's own block (FS, GS), or a register loaded from
#                    one on some path to it, unchecked
#   unchecked        through a register, or memory a register points to, that
#                    holds no such value on every path to it
# A segment of the flat model (CS, DS, ES, SS) and an index of %eiz change no
# address; prefixes (rep, repne, notrack, lock) change no target.
#
# What each register holds, "V" a checked value, "I", "R" or "W" one loaded
# from the import table, a read-only or a writable slot, "U" anything else,
# and what this code pushed and has not popped ("D" for a constant), flow along
# the direct jumps and the fall-through to a fixed point; the entry of a
# function (a call's target), an address named by "@entry", and code that only
# a jump table's entry reaches, start from nothing known; padding that no path
# reaches carries nothing. A call leaves EAX, ECX and EDX unknown and forgets
# the pushes (the callee may pop them); any write but a plain copy or load
# leaves its register unknown, and one to ESP forgets the pushes.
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
# A memory operand's parts into seg, disp (0 for none), negative (1 for a
# negative disp), base (its base register's 32-bit name, or "") and indexed (1
# when a base or an index other than %eiz adds to the address, scaled when an
# index does); 0 for a register or an immediate.
function memory(operand,    d, f) {
    seg = ""; disp = 0; negative = 0; base = ""; indexed = 0; scaled = 0
    if (operand ~ /^%[a-z]s:/) { seg = substr(operand, 2, 2); operand = substr(operand, 5) }
    if (operand ~ /^[%$]/ || operand == "") return 0
    if (operand ~ /^0x[0-9a-f]+/) { d = operand; sub(/[^0-9a-fx].*/, "", d); disp = hex(d); operand = substr(operand, length(d) + 1) }
    else if (sub(/^-0x[0-9a-f]+/, "", operand)) negative = 1
    if (operand == "") return 1
    if (operand !~ /^\(.*\)$/) { indexed = 1; return 1 }
    split(substr(operand, 2, length(operand) - 2), f, ",")
    base = named(f[1]); scaled = (f[2] != "" && f[2] != "%eiz")
    indexed = (f[1] != "" || scaled)
    return 1
}
# What memory at the operand holds, as a verdict; "check" for the check
# pointer itself, "" for no memory. A base register that holds an address the
# code put there reads the slot at that address.
function through(operand, state,    v) {
    if (!memory(operand)) return ""
    if (seg == "fs" || seg == "gs") return "writable slot"
    if (negative) return "unchecked"
    v = base != "" ? value(state, base) : ""
    if (v ~ /^@/ && !scaled) { disp += hex(substr(v, 2)); indexed = 0 }
    if (!indexed) return disp == check && check ? "check" : place(disp)
    if (disp >= imageStart && disp < imageStop) return place(disp)
    return "unchecked"
}
# One table for the kinds a value has and the verdicts a transfer through it gets.
function verdict(kind) { return kind in verdictOf ? verdictOf[kind] : "unchecked" }
function kindOf(v) { return v == "check" ? "R" : v in kindFor ? kindFor[v] : "U" }
# A state holds, for each register in the order of "regs", "VALUE,KIND": the
# value is named where it was made (the instruction and register), so a copy
# is known for the same value; KIND is V, I, R, W or U. Then the pushes, "-"
# for none or "VALUE,KIND" entries joined by "/", the last on top. "" is no
# path yet.
function field(state, reg,    f) { split(state, f, " "); return f[slot[reg]] }
function get(state, reg,    f) { split(field(state, reg), f, ","); return f[2] }
function value(state, reg,    f) { split(field(state, reg), f, ","); return f[1] }
function put(state, reg, v,    f, i, out) {
    if (reg == "") return state
    split(state, f, " "); f[slot[reg]] = v
    for (i = 1; i <= nregs + 1; i++) out = out (i > 1 ? " " : "") f[i]
    return out
}
function set(state, reg, kind) { return put(state, reg, at_k "." reg "," kind) }
function fresh(prefix,    i, out) {
    for (i = 1; i <= nregs; i++) out = out prefix at_k "." regs[i] ",U "
    return out "-"
}
function pushes(state,    f) { split(state, f, " "); return f[nregs + 1] }
function push(state, entry,    s, n, e) {
    s = pushes(state); s = s == "-" ? entry : s "/" entry
    # Deeper than any code pushes and then returns through.
    if (split(s, e, "/") > 16) sub(/^[^\/]*\//, "", s)
    return put(state, "stack", s)
}
# The state with its top push popped; that push into "popped", "" for none.
function pop(state,    s) {
    s = pushes(state); popped = ""
    if (s == "-") return state
    popped = s; sub(/.*\//, "", popped)
    if (s !~ /\//) s = "-"
    else sub(/\/[^\/]*$/, "", s)
    return put(state, "stack", s)
}
# Where paths meet a value is the same only if it is on each; a kind is the
# same on each, or writable on one (the worst there is), or unknown.
function meet_one(x, y, name,    fx, fy) {
    split(x, fx, ","); split(y, fy, ",")
    return (fx[1] == fy[1] ? fx[1] : "m" at_k "." name) "," (fx[2] == fy[2] ? fx[2] : fx[2] == "W" || fy[2] == "W" ? "W" : "U")
}
function meet(a, b,    i, j, x, y, sx, sy, n, m, s, out) {
    if (a == "") return b
    if (b == "") return a
    split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= nregs; i++) out = out meet_one(x[i], y[i], regs[i]) " "
    if (x[i] == y[i]) return out x[i]
    # Pushes of different depths: each entry unknown, or writable where either
    # path's was.
    n = x[i] == "-" ? 0 : split(x[i], sx, "/"); m = y[i] == "-" ? 0 : split(y[i], sy, "/")
    if (n != m) {
        s = ""
        for (j = 1; j <= (n > m ? n : m); j++) s = s (j > 1 ? "/" : "") "m" at_k ".s" j "," (sx[n - j + 1] ~ /,W$/ || sy[m - j + 1] ~ /,W$/ ? "W" : "U")
        return out s
    }
    s = ""
    for (j = 1; j <= n; j++) s = s (j > 1 ? "/" : "") meet_one(sx[j], sy[j], "s" j)
    return out s
}
# The check saw ECX's value: so did every register holding it.
function checked_state(state,    i, v) {
    v = value(state, "ecx")
    for (i = 1; i <= nregs; i++) if (value(state, regs[i]) == v) state = put(state, regs[i], v ",V")
    return state
}
# The 32-bit register an operand names, or "" for memory and immediates.
function named(operand) { return operand ~ /^%[a-z]+$/ ? full[substr(operand, 2)] : "" }
# The same for an operand that names all 32 bits of it.
function wide(operand) { return operand ~ /^%e/ ? named(operand) : "" }
function judge(args, state,    target, v) {
    target = substr(args, 2)
    if (wide(target) != "") return verdict(get(state, wide(target)))
    v = through(target, state)
    return v == "" ? "unchecked" : v
}
# What a push of the operand puts on the stack.
function pushed(state, operand) {
    if (wide(operand) != "") return field(state, wide(operand))
    if (operand ~ /^\$/) return at_k ".push,D"
    return at_k ".push," kindOf(through(operand, state))
}
# The fillers compilers and linkers put between functions and before loops.
function padding(k) {
    return ops[k] ~ /^(int3|nop[wl]?|xchgw)$/ || ops[k] ~ /^lea[lw]$/ && arguments[k] ~ /^\(%e?si(,%eiz)?\), %e?si$|^\(%e?di(,%eiz)?\), %e?di$/
}
function called(state) { return put(set(set(set(state, "eax", "U"), "ecx", "U"), "edx", "U"), "stack", "-") }
# The state after instruction k.
function step(k, state,    op, args, n, o, i, rest, v, last, to) {
    op = ops[k]; args = arguments[k]
    if (op ~ /^(call|jmp)/ && args ~ /^\*/) {
        v = judge(args, state)
        if (v == "check") return checked_state(state)
        return op ~ /^call/ ? called(state) : state
    }
    if (op ~ /^call/) return called(state)
    if (op ~ /^push[lw]?$/) return push(state, args == "" ? at_k ".push,U" : pushed(state, args))
    if (op ~ /^push/) return push(state, at_k ".push,U")
    if (op ~ /^(jmp|ret|cmp[^x]|test|nop|j|int3|ud2)/ && op !~ /^cmps/) return state
    if (op ~ /^pop[lw]?$/) {
        state = pop(state)
        if (args ~ /^%e?sp$/) return put(state, "stack", "-")
        if (named(args) == "") return state
        return op == "popl" && popped != "" ? put(state, named(args), popped) : set(state, named(args), "U")
    }
    n = split(args, o, ", ")
    # Exchanges that read memory or another register: what each register
    # takes is known as a load or a copy is.
    if (n == 2 && op ~ /^(xchgl|xaddl|cmpxchgl)$/ && wide(o[1]) != "") {
        if (wide(o[2]) != "") {
            v = field(state, wide(o[2]))
            if (op == "xchgl") state = put(state, wide(o[2]), field(state, wide(o[1])))
            else state = set(state, wide(o[2]), "U")
            return op == "cmpxchgl" ? set(state, "eax", "U") : put(state, wide(o[1]), v)
        }
        if ((v = through(o[2], state)) != "") return set(state, op == "cmpxchgl" ? "eax" : wide(o[1]), kindOf(v))
    }
    # These write registers they do not name.
    if (op ~ /^(mul[bwl]?|div[bwl]?|idiv[bwl]?|imul[bwl]?|cltd|cwtl|cwtd|cbtw|cpuid|rdtscp?|rdpmc|xgetbv|cmpxchg.*|xchg.*|xadd.*|lods.*|stos.*|movs[bwl]?|scas.*|cmps.*|rep.*|loop.*|leave|enter.*|pop.*|in[bwl]?|lahf)$/)
        return fresh("")
    last = o[n]
    if (last ~ /^%e?sp$/) state = put(state, "stack", "-")
    if (op ~ /^mov/ && n == 2 && named(o[2]) == "") return state
    # A copy carries what the register held; a load is known by where it
    # reads from.
    to = n == 2 ? wide(o[2]) : ""
    if (op == "movl" && to != "" && wide(o[1]) != "") return put(state, to, field(state, wide(o[1])))
    if (op == "movl" && to != "" && (v = through(o[1], state)) != "") {
        # A pointer read from read-only data is known by the address it holds.
        if (v == "read-only table" && !indexed && (caseOf[k], disp) in wordAt) return put(state, to, "@" wordAt[caseOf[k], disp] ",R")
        return set(state, to, kindOf(v))
    }
    # An address put in a register is known by its value.
    if (op == "movl" && to != "" && o[1] ~ /^\$0x[0-9a-f]+$/) return put(state, to, "@" substr(o[1], 2) ",U")
    if (op == "leal" && to != "" && o[1] ~ /^0x[0-9a-f]+$/) return put(state, to, "@" o[1] ",U")
    # A conditional load keeps what was there or takes what it reads.
    if (op ~ /^cmov/ && to != "" && (v = through(o[1], state)) != "") {
        v = kindOf(v); i = get(state, to)
        return set(state, to, v == i ? v : v == "W" || i == "W" ? "W" : "U")
    }
    rest = args; gsub(/\([^)]*\)/, "", rest)
    n = split(rest, o, ", ")
    for (i = 1; i <= n; i++) state = set(state, named(o[i]), "U")
    return state
}
BEGIN {
    OFS = "\t"
    nregs = split("eax ecx edx ebx esi edi ebp", regs, " ")
    for (i = 1; i <= nregs; i++) slot[regs[i]] = i
    slot["stack"] = nregs + 1
    split("eax ax al ah ecx cx cl ch edx dx dl dh ebx bx bl bh esi si edi di ebp bp esp sp", names, " ")
    for (i = 1; i in names; i++) {
        r = names[i]
        full[r] = r ~ /^e/ ? r : (r ~ /^(si|di|bp|sp)$/ ? "e" r : "e" substr(r, 1, 1) "x")
    }
    full["esp"] = ""; full["sp"] = ""
    verdictOf["V"] = "checked"; verdictOf["I"] = "import slot"; verdictOf["R"] = "read-only table"
    verdictOf["W"] = "writable slot"; verdictOf["U"] = "unchecked"
    for (kind in verdictOf) kindFor[verdictOf[kind]] = kind
    # Prefixes llvm-objdump prints in a field before the instruction's own.
    split("rep repe repz repne repnz lock notrack bnd xacquire xrelease data16 data32 addr16 addr32 cs ds es fs gs ss", p, " ")
    for (i in p) prefix[p[i]] = 1
    iatStart = hex(iat); iatStop = hex(iatEnd); check = hex(check)
    imageStart = hex(image); imageStop = hex(imageEnd)
}
/^== / { count++; header[count] = $0; cases++; next }
/^@entry / { entryAt[cases, hex($2)] = 1; next }
/^@word / { wordAt[cases, hex($2)] = $3; next }
/^ *[0-9a-f]+:/ {
    n = split($0, parts, "\t"); at = $1; sub(/:$/, "", at); sub(/^ */, "", at)
    # The instruction's own fields, past its prefixes and the empty fields
    # between them.
    for (i = 2; i < n && (parts[i] == "" || (parts[i] in prefix)); i++) ;
    ++count; caseOf[count] = cases; addresses[count] = at; ops[count] = parts[i]; arguments[count] = parts[i + 1]
    text[count] = $0; sub(/^ *[0-9a-f]+: */, "", text[count]); gsub(/\t+/, " ", text[count]); sub(/ +$/, "", text[count])
    sub(/ +#.*$/, "", arguments[count]); sub(/ +<.*$/, "", arguments[count])
    index_of[cases, hex(at)] = count
}
END {
    # Each instruction's paths in: the one before it, unless that one never
    # falls through, and the direct jumps to it; a call's target is an entry.
    for (k = 1; k <= count; k++) {
        if (k in header) continue
        if ((caseOf[k], hex(addresses[k])) in entryAt) entry[k] = 1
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
                through_k = k > 1 && !((k - 1) in header) && falls[k - 1] && out[k - 1] != ""
                if (through_k) state = out[k - 1]
                m = split(from[k], sources, " "); back = 0
                for (i = 1; i <= m; i++) { state = meet(state, out[sources[i]]); if (sources[i] + 0 >= k) back = 1 }
                # Not reached by falling through from code a path reaches, nor
                # by jumps from before it alone: code that a function's caller
                # or a jump table's entry reaches from anything, or padding.
                if (!through_k && (m == 0 || back) && !padding(k)) state = meet(state, fresh("e"))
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
        if (k in header) { if (k > 1) print "checks " checks + 0; checks = 0; print header[k]; continue }
        at_k = k; state = inState[k] == "" ? fresh("e") : inState[k]
        if (ops[k] ~ /^ret/) {
            # A return to what this code pushed is a jmp through it.
            state = pop(state)
            if (popped == "" || popped ~ /,D$/) continue
            split(popped, f, ","); print addresses[k], verdict(f[2]), text[k]
            continue
        }
        if (ops[k] !~ /^(call|jmp)/ || arguments[k] !~ /^\*/) continue
        v = judge(arguments[k], state)
        if (v == "check") { checks++; continue }
        print addresses[k], v, text[k]
    }
    print "checks " checks + 0
}
