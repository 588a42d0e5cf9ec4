#!/usr/bin/python3
"""Reads and edits a 32-bit Windows image through pefile.

    pe.py FILE OPERATION [ARG]... [OPERATION [ARG]...]...

Each operation works on the image the one before it left; the file is written
back in place once, at the end, if any of them changed it. Numbers may be
written in hex (0x1A30) or decimal.

The release build's last steps:
  xp-load-config    the load config's data-directory size made 64, as the PE
                    format asks of x86 images for Windows XP; the structure's
                    own Size keeps its whole size
  checksum          the header's CheckSum computed and written
Reads:
  at VA             the section holding that address and the DWORD the file
                    holds there: ".data 0xBB40E64E"
  dwords            every aligned DWORD of each section's bytes (the smaller of
                    its virtual and file sizes), a line each: its address, its
                    value, 1 if the section is writable
  guard-list        the RVAs of GuardCFFunctionTable, one a line, in table order
Edits, for the tests:
  guard-first RVA   that target's entry moved to the front, the rest kept in order
  guard-last RVA    the same, to the end
  guard-drop RVA    that entry taken out, the rest moved up, a zero entry left
                    at the end, the count one less
  guard-cut-first   the table starts one entry later, the count one less
  guard-cut-last    the count one less: the last entry stays past the end
  guard-count N     the count set to N
  config-size N     the load config structure's own Size set to N
  machine N         the file header's Machine set to N
"""

import struct
import sys

import pefile

LOAD_CONFIG = pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG"]
# IMAGE_LOAD_CONFIG_DIRECTORY32 holds GuardFlags, the last field the table
# operations read, in its bytes up to here.
GUARD_FLAGS_END = 0x5C


class Refused(Exception):
    pass


def number(text):
    try:
        return int(text, 0)
    except ValueError:
        raise Refused(f"'{text}' is not a number") from None


class Image:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.pe = pefile.PE(data=f.read(), fast_load=True)
        if self.pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE:
            raise Refused("not a 32-bit image")
        self.base = self.pe.OPTIONAL_HEADER.ImageBase
        self.changed = False
        self._config = None

    def config(self):
        if self._config is None:
            if self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG].VirtualAddress == 0:
                raise Refused("no load config")
            self.pe.parse_data_directories(directories=[LOAD_CONFIG])
            if not hasattr(self.pe, "DIRECTORY_ENTRY_LOAD_CONFIG"):
                raise Refused("a load config pefile cannot read")
            self._config = self.pe.DIRECTORY_ENTRY_LOAD_CONFIG.struct
        return self._config

    # The table of valid call targets: where it lies, its entries' size, its
    # entries as bytes.
    def guard_table(self):
        config = self.config()
        if config.Size < GUARD_FLAGS_END:
            raise Refused("the load config holds no table of targets")
        stride = 4 + (config.GuardFlags >> 28)
        rva = config.GuardCFFunctionTable - self.base
        length = config.GuardCFFunctionCount * stride
        data = self.pe.get_data(rva, length)
        if len(data) != length:
            raise Refused(f"the table at RVA 0x{rva:X} runs past the file's data")
        return rva, stride, [data[i : i + stride] for i in range(0, length, stride)]

    def guard_rvas(self):
        _, _, entries = self.guard_table()
        return [struct.unpack_from("<I", e)[0] for e in entries]

    def put_guard_table(self, entries):
        rva, stride, old = self.guard_table()
        data = b"".join(entries)
        if len(data) != len(old) * stride:
            raise Refused("a rearranged table of another size")
        self.pe.set_bytes_at_rva(rva, data)
        self.changed = True

    def index_of(self, rva):
        rvas = self.guard_rvas()
        if rva not in rvas:
            raise Refused(f"0x{rva:X} is not in the table")
        return rvas.index(rva)

    def set_field(self, structure, name, value):
        setattr(structure, name, value)
        self.changed = True

    def bytes(self):
        return bytes(self.pe.write())


def xp_load_config(image):
    directory = image.pe.OPTIONAL_HEADER.DATA_DIRECTORY[LOAD_CONFIG]
    if directory.VirtualAddress == 0 or directory.Size < 64:
        raise Refused("no load config of 64 bytes or more")
    image.set_field(directory, "Size", 64)


def checksum(image):
    # pefile sums the image as written, with the edits before this one.
    image.set_field(image.pe.OPTIONAL_HEADER, "CheckSum", image.pe.generate_checksum())


def at(image, va):
    rva = va - image.base
    section = image.pe.get_section_by_rva(rva)
    value = image.pe.get_dword_at_rva(rva)
    if section is None or value is None:
        raise Refused(f"0x{va:X} lies in no section's file data")
    name = section.Name.rstrip(b"\0").decode("ascii", "replace")
    print(f"{name} 0x{value:08X}")


def dwords(image):
    for section in image.pe.sections:
        writable = int(bool(section.Characteristics & pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]))
        data = section.get_data()[: min(section.Misc_VirtualSize, section.SizeOfRawData)]
        data += bytes(-len(data) % 4)  # a last DWORD cut short reads as the loader zero-fills it
        va = image.base + section.VirtualAddress
        for i in range(0, len(data), 4):
            print(f"0x{va + i:08x} {struct.unpack_from('<I', data, i)[0]:08x} {writable}")


def guard_list(image):
    for rva in image.guard_rvas():
        print(f"0x{rva:X}")


def guard_first(image, rva):
    k = image.index_of(rva)
    _, _, e = image.guard_table()
    image.put_guard_table([e[k]] + e[:k] + e[k + 1 :])


def guard_last(image, rva):
    k = image.index_of(rva)
    _, _, e = image.guard_table()
    image.put_guard_table(e[:k] + e[k + 1 :] + [e[k]])


def guard_drop(image, rva):
    k = image.index_of(rva)
    _, stride, e = image.guard_table()
    image.put_guard_table(e[:k] + e[k + 1 :] + [bytes(stride)])
    image.set_field(image.config(), "GuardCFFunctionCount", len(e) - 1)


def nonempty(image):
    _, stride, entries = image.guard_table()
    if not entries:
        raise Refused("the table is empty")
    return stride, len(entries)


def guard_cut_first(image):
    stride, n = nonempty(image)
    config = image.config()
    image.set_field(config, "GuardCFFunctionTable", config.GuardCFFunctionTable + stride)
    image.set_field(config, "GuardCFFunctionCount", n - 1)


def guard_cut_last(image):
    _, n = nonempty(image)
    image.set_field(image.config(), "GuardCFFunctionCount", n - 1)


def guard_count(image, n):
    image.set_field(image.config(), "GuardCFFunctionCount", n)


def config_size(image, n):
    image.set_field(image.config(), "Size", n)


def machine(image, n):
    image.set_field(image.pe.FILE_HEADER, "Machine", n)


# Each operation and how many numbers it takes.
OPERATIONS = {
    "xp-load-config": (xp_load_config, 0),
    "checksum": (checksum, 0),
    "at": (at, 1),
    "dwords": (dwords, 0),
    "guard-list": (guard_list, 0),
    "guard-first": (guard_first, 1),
    "guard-last": (guard_last, 1),
    "guard-drop": (guard_drop, 1),
    "guard-cut-first": (guard_cut_first, 0),
    "guard-cut-last": (guard_cut_last, 0),
    "guard-count": (guard_count, 1),
    "config-size": (config_size, 1),
    "machine": (machine, 1),
}


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    path, words = argv[1], argv[2:]
    try:
        image = Image(path)
        while words:
            name, words = words[0], words[1:]
            if name not in OPERATIONS:
                raise Refused(f"no operation '{name}'")
            operation, count = OPERATIONS[name]
            if len(words) < count:
                raise Refused(f"{name} takes {count} number{'s' if count > 1 else ''}")
            operation(image, *[number(w) for w in words[:count]])
            words = words[count:]
        if image.changed:
            data = image.bytes()
            with open(path, "r+b") as f:
                f.write(data)
                f.truncate()
    except (Refused, pefile.PEFormatError, OSError) as e:
        print(f"pe.py: {path}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
