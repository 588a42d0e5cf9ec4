"""Writes the scripted code page tables from what WideCharToMultiByte answered.

Reads the dump of tools/codepage-tables/Dump.cpp and writes one file for each
code page, CodePageNNN.inc, into the folder given; tools/codepage-tables.sh
runs the whole way. Fails when an answer is not of the three forms the tables
hold: exact (no default used with WC_NO_BEST_FIT_CHARS, the same without),
best fit (the default with the flag, another character's exact form without)
or none (the default either way).

  codepage-tables.py DUMP FOLDER
"""

import sys
import unicodedata

EMPTY = 0xFFFF  # the cell of a byte sequence no unit is written as
CHUNK = 32  # cells a line


def fail(message):
    sys.exit("codepage-tables.py: " + message)


def read(path):
    pages = {}
    page = None
    with open(path, encoding="ascii") as dump:
        for line in dump:
            fields = line.split()
            if fields[0] == "page":
                page = {"leads": [], "units": {}}
                pages[int(fields[1])] = page
                for pair in fields[3:]:
                    first, last = pair.split("-")
                    page["leads"].append((int(first, 16), int(last, 16)))
                continue
            unit = int(fields[0], 16)
            exact, exact_used, fit, fit_used = fields[1], fields[2] == "1", fields[3], fields[4] == "1"
            page["units"][unit] = (bytes.fromhex(exact), exact_used, bytes.fromhex(fit), fit_used)
    return pages


def forms(number, page):
    """The exact form of each unit that has one, the best fit of each that has one."""
    exact, fits = {}, {}
    for unit, (nbf, nbf_used, plain, plain_used) in page["units"].items():
        name = "U+%04X in %d" % (unit, number)
        if not nbf_used:
            if plain_used or plain != nbf:
                fail(name + ": an exact form that best fit writes otherwise")
            exact[unit] = nbf
        elif nbf != b"?":
            fail(name + ": the default is not ?")
        elif not plain_used:
            fits[unit] = plain
        elif plain != b"?":
            fail(name + ": no form, yet not written as ?")
    written = {}
    for unit, form in exact.items():
        if form in written:
            fail("%s written as U+%04X and U+%04X in %d" % (form.hex(), written[form], unit, number))
        written[form] = unit
    leads = page["leads"]
    for unit, form in exact.items():
        lead = any(first <= form[0] <= last for first, last in leads)
        if len(form) != (2 if lead else 1):
            fail("U+%04X in %d: %s does not follow the lead bytes" % (unit, number, form.hex()))
    if EMPTY in exact:
        fail("U+FFFF has a form in %d, and marks an empty cell" % number)
    for unit, form in fits.items():
        if form not in written:
            fail("U+%04X in %d: best fit %s is no character's own form" % (unit, number, form.hex()))
    return exact, fits, written


def escaped(unit, quote):
    """The unit as it stands between quotes: itself where it is a visible
    character, else escaped."""
    ch = chr(unit)
    if ch in quote + "\\?":
        return "\\" + ch
    category = unicodedata.category(ch)
    if ch == " " or (category[0] in "LNPS" and category != "Co"):
        return ch
    return "\\u%04X" % unit


def literal(units):
    return 'u"' + "".join(escaped(unit, '"') for unit in units) + '"sv'


def character(unit):
    return "u'" + escaped(unit, "'") + "'"


def write(number, page, folder):
    exact, fits, written = forms(number, page)
    leads = page["leads"]
    lines = [
        "// Code page %d as WideCharToMultiByte writes each UTF-16 unit, one at a" % number,
        "// time, under Wine; written by tools/codepage-tables.sh, not by hand.",
        "%d," % number,
        "// The lead bytes of its double-byte characters, first and last.",
        "{" + ", ".join("{0x%02X, 0x%02X}" % pair for pair in leads) + "},",
        "// Exact forms: the units written as the bytes of a line, from its lead",
        "// byte (0 for single bytes) and its first byte on; \\uFFFF where no unit is.",
        "{",
    ]
    for lead in [0] + [b for first, last in leads for b in range(first, last + 1)]:
        for start in range(0, 256, CHUNK):
            cells = []
            for byte in range(start, start + CHUNK):
                form = bytes([byte]) if lead == 0 else bytes([lead, byte])
                cells.append(written.get(form, EMPTY))
            while cells and cells[-1] == EMPTY:
                cells.pop()
            if cells:
                lines.append("    {0x%02X, 0x%02X, %s}," % (lead, start, literal(cells)))
    lines += [
        "},",
        "// Best fit, without WC_NO_BEST_FIT_CHARS: the units written as the exact",
        "// form of another.",
        "{",
    ]
    by_target = {}
    for unit in sorted(fits):
        by_target.setdefault(written[fits[unit]], []).append(unit)
    for target in sorted(by_target):
        lines.append("    {%s, %s}," % (character(target), literal(by_target[target])))
    lines.append("},")
    with open("%s/CodePage%d.inc" % (folder, number), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    return len(exact), len(fits)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for number, page in sorted(read(sys.argv[1]).items()):
        exact, fits = write(number, page, sys.argv[2])
        print("%d: %d exact, %d best fit" % (number, exact, fits))


main()
