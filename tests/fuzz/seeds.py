#!/usr/bin/python3
"""The corpus's road-* seeds, one for each way the host's calls end, written in
the fuzz target's input layout (Input.h):
    seeds.py FOLDER
The cover-* seeds are a campaign's, merged by edges."""
import struct
import sys
from pathlib import Path

HEADER = 352
ANSWERS = 112
SLOTS = 40
# The host functions the host in between answers for, in its order, and the
# slots of each (Between.cpp).
SLOTTED = [("app.ReportError", 4), ("var.Create", 1), ("var.CreateTemp", 5), ("var.Delete", 5),
           ("var.SetValueEx", 2), ("str.GetText", 3), ("map.GetMapType", 2), ("map.GetFlag", 2),
           ("map.SaveFile", 2), ("map.GetNameInProject", 2), ("format.GetFormatByExt", 2),
           ("project.GetMap", 2), ("file.GetFilenameNoExt", 1), ("kivfunc.LoadFunc", 2),
           ("menu.InsertItem", 2)]
CALLED = [name for name, _ in SLOTTED]
PAGES = {1252: 0, 932: 1, 936: 2, 65001: 3}
INIT, ABOUT, VERSION, EXPORT, EXPORT_WITHOUT_RESULT = 0, 112, 124, 128, 248
NO_HANDLE, FALSE, BASE_TEXT = 200, 201, 162  # answer picks: 0, the other truth, record T
REPEAT = "\ufdd4"


def slot(function, nth=0):
    base = 0
    for name, count in SLOTTED:
        if name == function:
            assert nth < count
            return base + nth
        base += count
    raise KeyError(function)


def units(text):
    """Units as the dialog hands them over."""
    return text.encode("utf-16-le", "surrogatepass")


def repeated(piece, times):
    """`piece` `times` times: a repeat of none marks where the piece starts."""
    return REPEAT + "\0" + piece + REPEAT + chr(times - 1)


class Seed:
    def __init__(self, page=1252):
        self.header = bytearray(HEADER)
        self.header[0] = PAGES[page]
        self.records = []
        self.ops = 0

    def op(self, kind, **fields):
        k = self.ops
        self.ops += 1
        self.header[4] = self.ops - 1
        at = 16 + 16 * k
        self.header[at] = kind
        names = {"heap": 1, "heap_n": 2, "how": 3, "refusing": 4, "refused": 5, "dialog": 9,
                 "error": 10, "short": 11, "missing": 12}
        for field, value in fields.items():
            if field in names:
                self.header[at + names[field]] = value
        for function, pick in fields.get("answers", {}).items():
            function, _, nth = function.partition("#")
            self.header[ANSWERS + SLOTS * k + slot(function, int(nth or 0))] = pick
        if "typed" in fields:
            self.record("D", k, units(fields["typed"]))
        if "base" in fields:
            self.header[ANSWERS + SLOTS * k + slot("str.GetText", 2)] = BASE_TEXT
            self.record("T", 4 * k + 2, fields["base"])
        for folder, name in fields.get("short_names", {}).items():
            self.record("S", 8 * k + folder, units(name))
        return self

    def init(self, **fields):
        return self.op(INIT, **fields)

    def export(self, **fields):
        return self.op(EXPORT, **fields)

    def record(self, tag, index, payload):
        self.records.append(tag.encode() + bytes([index]) + struct.pack("<H", len(payload)) +
                            payload)
        return self

    def module(self, path):
        self.header[1] = 200
        return self.record("M", 0, units(path))

    def maps(self, heightfield=0, texture=0):
        self.header[2], self.header[3] = heightfield, texture
        return self

    def bytes(self):
        return bytes(self.header) + b"".join(self.records)


def seeds():
    folder = "C:\\maps\\"
    ivan = "C:\\Users\\\u0418\u0432\u0430\u043d"  # Иван, outside 1252
    yield "about", Seed().init().op(ABOUT)
    yield "version", Seed().op(VERSION)
    yield "init", Seed().init()
    yield "refused-init-without-callback", Seed().init(how=7)
    yield "refused-init-without-id", Seed().init(how=56)
    yield "refused-init-then-export", Seed().init().init(how=7).export()
    yield "written", Seed().init().export()
    yield "written-without-result", Seed().init().op(EXPORT_WITHOUT_RESULT)
    yield "written-over-an-earlier-heightmap", Seed().init().export(typed="C:\\maps\\terrain-HM.bmp")
    yield "written-after-two-inits", Seed().init().init(how=1).export()
    yield "dismissed", Seed().init().export(dialog=224)
    yield "save-dialog-failed", Seed().init().export(dialog=224, error=2)
    yield "cannot-get-heightfield", Seed().maps(heightfield=240).init().export()
    yield "cannot-get-heightfield-before-init", Seed().export()
    yield "heightfield-is-not-initialised-properly", Seed().maps(heightfield=220).init().export()
    yield "cannot-get-texture-map", Seed().maps(texture=240).init().export()
    yield "texture-map-is-not-initialised-properly", Seed().maps(texture=220).init().export()
    yield "cannot-get-heightfield-bitmap-format", Seed().init().export(
        answers={"format.GetFormatByExt": NO_HANDLE})
    yield "cannot-get-texture-map-bitmap-format", Seed().init().export(
        answers={"format.GetFormatByExt#1": NO_HANDLE})
    yield "error-calling-getfilenamenoext", Seed().init().export(
        answers={"file.GetFilenameNoExt": FALSE})
    yield "error-calling-savefile-for-heightfield", Seed().init().export(
        answers={"map.SaveFile": FALSE})
    yield "error-calling-savefile-for-texture-map", Seed().init().export(
        answers={"map.SaveFile#1": FALSE})
    yield "without-the-reporter", Seed().init(refusing=112, refused=0).export(
        answers={"map.SaveFile": FALSE})
    yield "without-savefile", Seed().init(refusing=112, refused=CALLED.index("map.SaveFile")).export()
    for n in range(1, 5):
        yield f"out-of-memory-at-allocation-{n}", Seed().init().export(
            typed=folder + "t\u00e9rrain.bmp", heap=160, heap_n=n - 1)
    yield "out-of-memory-from-the-first", Seed().init().export(heap=216)
    yield "file-name-is-too-long", Seed().init().export(dialog=224, error=4)
    yield "file-name-of-260-units", Seed().init().export(typed="C:\\" + repeated("a", 253) + ".bmp")
    yield "file-name-has-characters-outside-the-system-code-page", Seed().init().export(
        typed=folder + "\u0416.bmp")
    # The host's limit, 259 bytes, and a byte past it in each code page.
    wide = {932: "\u5730", 936: "\u5730", 65001: "\u5730"}  # 地: two bytes, two, three
    for page, c in wide.items():
        count = 252 // (3 if page == 65001 else 2)
        yield f"name-at-the-limit-in-{page}", Seed(page).init().export(
            typed="C:\\" + repeated(c, count) + ".bmp")
        yield f"name-of-260-bytes-in-{page}", Seed(page).init().export(
            typed="C:\\" + repeated(c, count) + "a.bmp")
    yield "name-at-the-limit-in-1252", Seed().init().export(
        typed="C:\\" + repeated("\u00e9", 252) + ".bmp")
    yield "name-of-260-bytes-in-932-after-three-inits", Seed(932).init().init(how=1).init().export(
        typed="C:\\" + repeated("\u5730", 126) + "a.bmp")
    # Double-byte characters whose second byte is "\".
    yield "trail-backslash-in-932", Seed(932).init().export(typed="C:\\\u30bd\\\u8868-HM.bmp")
    yield "trail-backslash-in-936", Seed(936).init().export(typed="C:\\\u4e57\\\u4fd3-HM.bmp")
    yield "best-fit-look-alike-in-1252", Seed().init().export(typed=folder + "\u015dx.bmp")
    yield "best-fit-look-alike-in-932", Seed(932).init().export(typed=folder + "\u00a5.bmp")
    # Folders reached by their short names.
    yield "folder-short-name", Seed().init().export(typed=ivan + "\\terrain.bmp", short=4)
    yield "folder-short-name-given", Seed().init().export(
        typed=ivan + "\\Documents\\terrain.bmp", short=12, short_names={2: "IVAN~1"})
    yield "folder-without-a-short-name", Seed().init().export(typed=ivan + "\\terrain.bmp")
    yield "folder-that-is-not-there", Seed().init().export(
        typed=ivan + "\\Documents\\terrain.bmp", short=4, missing=4)
    yield "folder-short-name-outside-the-code-page", Seed().init().export(
        typed=ivan + "\\terrain.bmp", short=4, short_names={2: "\u0416~1"})
    yield "folder-short-name-too-long", Seed().init().export(
        typed=ivan + "\\terrain.bmp", short=4, short_names={2: repeated("S", 300)})
    yield "folder-short-name-and-file-name-outside-the-code-page", Seed().init().export(
        typed=ivan + "\\\u0416.bmp", short=4)
    zh = "C:\\\u0416\\"  # Ж, shortened to ZH0~1: four units more
    for n, what in ((246, "259"), (247, "260")):
        yield f"folder-short-name-path-of-{what}-units", Seed().init().export(
            typed=zh + repeated("n", n) + ".bmp", short=2, short_names={1: "ZH0~1"})
    yield "folder-short-name-in-932", Seed(932).init().export(
        typed="C:\\\u00e9t\u00e9\\\u30bd\\\u5730.bmp", short=2)
    yield "folder-short-name-in-936", Seed(936).init().export(
        typed="C:\\\u0e01\u0e02\\\u4e57.bmp", short=2)
    # The base name the host gives back, around the one trailing "-HM".
    for name, base in (("ending-in-TX", b"terrain-TX"), ("ending-in-lowercase-hm", b"terrain-hm"),
                       ("of-HM-alone", b"-HM"), ("of-HM-twice", b"terrain-HM-HM"),
                       ("of-HM-then-TX", b"terrain-HM-TX"), ("of-TX-then-HM", b"terrain-TX-HM"),
                       ("of-two-bytes", b"HM"), ("empty", b""),
                       ("with-a-932-trail-backslash", b"C:\\\x83\x5c-HM")):
        yield f"base-{name}", Seed().init().export(base=base)
    # Base texts that make the files' paths 259 and 260 bytes.
    for n in (252, 253):
        yield f"heightmap-path-of-{n + 7}-bytes", Seed().init().export(
            base=b"a\xff\xfe" + struct.pack("<H", n - 1))
    # The module's path: past the first buffer, the second, and what Windows holds.
    dll = "C:\\Quarn\\Plugins\\"
    yield "module-path-long", Seed().module(dll + repeated("d", 200) + ".dll").init().op(ABOUT)
    for times, what in ((4, "a-buffer"), (9, "two-buffers")):
        yield f"module-path-longer-than-{what}", Seed().module(
            dll + repeated("d" * 100 + "\\", times) + "Tervik.dll").init().op(ABOUT)
    yield "module-path-longer-than-windows-holds", Seed().module(
        dll + repeated("d" * 200 + "\\", 170) + "Tervik.dll").init().op(ABOUT)
    # A module file given another name: with more dots, none, or nothing before the last.
    yield "module-renamed", Seed().module(dll + "Tervik (2).old.dll").init().op(ABOUT)
    yield "module-renamed-without-extension", Seed().module(dll + "Tervik").op(ABOUT)
    yield "module-renamed-to-its-extension", Seed().module(dll + ".dll").op(ABOUT)
    yield "module-title-outside-the-code-page", Seed().module(dll + "\u0416.dll").op(ABOUT)
    yield "module-title-in-932", Seed(932).module(dll + "\u30bd\u5730.dll").op(ABOUT)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, seed in seeds():
        (out / f"road-{name}").write_bytes(seed.bytes())


if __name__ == "__main__":
    main()
