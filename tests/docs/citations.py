"""Holds the README and every document in docs/ to what they cite: each test
name (as CTest lists it in the given build trees, whole: a `*` stands for any
run of characters, and nothing else matches part of a name), each file or
folder of the source, each ./run verb, each ctest -R pattern and -L label,
each link; and each block marked <!-- FILE: SECTION --> to that section of
FILE, word for word.

    citations.py SOURCE_DIR BUILD_DIR...
"""

import os
import re
import subprocess
import sys

# The first part of a lower-case test name: a span starting so is a test.
FAMILIES = "docs e2e footprint fuzz hardening pe release run win32 wine".split()
# Extensions of the source's files, and of what the builds make.
SOURCE_EXT = set("awk c cfg cmake cpp def h in json md png py sh table txt".split())
PRODUCT_EXT = set("bmp dll exe pdb zip".split())
# What a build or the release makes under a name without a folder.
PRODUCTS = {"INSTALL.txt", "SHA256SUMS"}

# ASCII classes throughout: \w and \s as a shell or Perl reads them.
A = re.ASCII
TEST_LINE = re.compile(r"\s*Test\s+#\d+: (\S+)", A)


class Citations:
    def __init__(self, source, trees):
        self.source, self.trees = source, trees
        self.failures = []
        self.tests = []
        for tree in trees:
            names = [m[1] for line in self.ctest(tree) if (m := TEST_LINE.match(line))]
            # gtest discovery lists a placeholder until the tests are built.
            if not names or any(n.endswith("_NOT_BUILT") for n in names):
                self.fail(f"{tree}: no tests listed; configure and build it first")
            self.tests += names
        for family in FAMILIES:
            if not any(t.startswith(family + ".") for t in self.tests):
                self.fail(f"no test starts with '{family}.': the list of families is out of date")
        run = subprocess.run([os.path.join(source, "run"), "help"], capture_output=True, text=True)
        self.verbs = [m[1] for line in run.stdout.splitlines() if (m := re.match(r"  ([a-z]+)\b", line))]
        if not self.verbs:
            self.fail("./run help lists no verb")
        self.files = []
        for top, dirs, files in os.walk(source):
            if top == source:
                dirs[:] = [d for d in dirs if d not in ("build", ".git", "out", "dist")]
            rel = os.path.relpath(top, source)
            self.files += [n if rel == "." else f"{rel}/{n}" for n in dirs + files]
        if not self.files:
            self.fail(f"no file found under {source}")

    def fail(self, text):
        self.failures.append(text)

    @staticmethod
    def ctest(tree, *args):
        out = subprocess.run(["ctest", "--test-dir", tree, "-N", *args], capture_output=True, text=True)
        return out.stdout.splitlines()

    # A span starting with a family is a test unless a file has that name;
    # otherwise only a GoogleTest suite and case are.
    def is_test_name(self, s):
        if not re.fullmatch(r"[A-Za-z0-9_]+(\.[A-Za-z0-9_*-]+)+", s, A):
            return False
        if s.split(".", 1)[0] in FAMILIES:
            return not any(f == s or f.endswith("/" + s) for f in self.files)
        return bool(re.fullmatch(r"[A-Z]\w*\.(\*|[A-Z]\w*)", s, A))

    def check_test(self, where, name):
        pattern = re.compile(".*".join(re.escape(part) for part in name.split("*")))
        if not any(pattern.fullmatch(t) for t in self.tests):
            longer = [t for t in self.tests if pattern.search(t)]
            self.fail(f"{where}: no test '{name}'" + (f" (a part of '{longer[0]}')" if longer else ""))

    # A dotted name inside a test's name, cited as if it were one: `cfg.about.gcc`
    # of e2e.cfg.about.gcc.
    def check_part(self, where, span):
        if not re.fullmatch(r"[A-Za-z0-9_-]+(\.[A-Za-z0-9_*-]+)+", span, A):
            return
        pattern = re.compile(".*".join(re.escape(part) for part in span.split("*")))
        longer = [t for t in self.tests if pattern.search(t)]
        if longer:
            self.fail(f"{where}: '{span}' is a part of the test '{longer[0]}', not a test")

    def check_verb(self, where, verb):
        if verb not in self.verbs:
            self.fail(f"{where}: no ./run verb '{verb}'")

    @staticmethod
    def is_path(s):
        if re.search(r"\s|\\|^/|^<|^[a-z]+://|^(build|out|dist)/|^[A-Z]+\.", s, A) or s in PRODUCTS:
            return False
        ext = m[1] if (m := re.search(r"\.([A-Za-z]+)$", s)) else None
        if ext in PRODUCT_EXT:
            return False
        if "/" in s or re.match(r"\.[\w-]*-", s, A):  # a dot file, not an extension or a section
            return True
        return ext in SOURCE_EXT and not s.startswith(".")

    # A path from the top of the source, or the end of one (a file named
    # beside its folder's name).
    def check_path(self, where, path):
        bare = path[:-1] if path.endswith("/") else path
        if os.path.exists(os.path.join(self.source, bare)):
            return
        if not bare.startswith(".") and any(f.endswith("/" + bare) for f in self.files):
            return
        self.fail(f"{where}: no file '{path}'")

    # A command: the verb of ./run, ctest's -R pattern and -L label, a script's path.
    def check_command(self, where, command):
        words = command.split()
        if not words:
            return
        if words[0] == "./run":
            if len(words) > 1:
                self.check_verb(where, words[1])
        elif words[0] == "ctest":
            if m := re.search(r"-R '([^']*)'", command):
                if not any(re.search(m[1], t) for t in self.tests):
                    self.fail(f"{where}: no test matches '{m[1]}'")
            if m := re.search(r"-L (\S+)", command, A):
                labelled = [line for tree in self.trees for line in self.ctest(tree, "-L", f"^{m[1]}$")]
                if not any(TEST_LINE.match(line) for line in labelled):
                    self.fail(f"{where}: no test has the label '{m[1]}'")
        elif self.is_path(words[0]):
            self.check_path(where, words[0])

    # The lines of SECTION in a text whose headings are underlined with dashes.
    def section_of(self, file, section):
        try:
            lines = read_lines(os.path.join(self.source, file))
        except OSError:
            return []
        dashes = re.compile(r"-+")
        starts = [i for i in range(len(lines) - 1) if lines[i] == section and dashes.fullmatch(lines[i + 1])]
        if not starts:
            return []
        body = []
        for i in range(starts[0] + 2, len(lines)):
            if i < len(lines) - 1 and dashes.fullmatch(lines[i + 1]) and lines[i] != "":
                break
            body.append(lines[i])
        while body and body[-1] == "":
            body.pop()
        return body

    # The spans and links of one paragraph, its lines joined.
    def check_paragraph(self, where, folder, text):
        for m in re.finditer(r"\]\(([^)\s]+)\)", text, A):
            target = m[1].split("#", 1)[0]
            if target and not re.match(r"[a-z]+://", target):
                self.check_path(where, folder + target)
        # `.clang` right after a test, as in `pe.gcc` and `.clang`, is that
        # test with its last part changed.
        previous_test = previous_end = None
        for m in re.finditer(r"(`+)\s?(.+?)\s?\1(?!`)", text, A):
            span = m[2]
            between = text[previous_end : m.start()] if previous_end is not None else ""
            if (
                previous_test is not None
                and re.fullmatch(r"\.[a-z_]+", span)
                and re.fullmatch(r",? *(and |or )?", between)
            ):
                self.check_test(where, re.sub(r"\.[^.]+$", span, previous_test))
                previous_end = m.end()
                continue
            previous_test = None
            if self.is_test_name(span):
                self.check_test(where, span)
                previous_test, previous_end = span, m.end()
            elif re.search(r"\s", span, A):
                self.check_command(where, span)
            elif self.is_path(span):
                self.check_path(where, span)
            else:
                self.check_part(where, span)

    def check_document(self, doc):
        lines = read_lines(os.path.join(self.source, doc))
        folder = doc[: doc.rfind("/") + 1]
        fence = quote = paragraph = start = None
        quoted = []

        def flush():
            nonlocal paragraph
            if paragraph is not None:
                self.check_paragraph(f"{doc}:{start}", folder, paragraph)
            paragraph = None

        for n, line in enumerate(lines, 1):
            where = f"{doc}:{n}"
            if line.startswith("```"):
                flush()
                if fence:
                    if quote:
                        file, section = quote
                        want = self.section_of(file, section)
                        if not want:
                            self.fail(f"{where}: no section '{section}' in {file}")
                        elif want != quoted:
                            self.fail(f"{where}: the text differs from '{section}' in {file}")
                        quote = None
                    fence = None
                else:
                    fence, quoted = True, []
                continue
            if fence:
                quoted.append(line)
                command = re.sub(r"\s+#.*", "", line, count=1, flags=A)
                if re.search(r"\S", command, A):
                    self.check_command(where, command)
                continue
            if m := re.fullmatch(r"<!-- (\S+): (.+?) -->", line, A):
                flush()
                quote = (m[1], m[2])
                self.check_path(where, m[1])
                continue
            # A paragraph, a list item, a table row or a heading: each alone.
            if line == "" or re.match(r"#|\||- ", line):
                flush()
            if line == "":
                continue
            if paragraph is not None:
                paragraph += " " + line
            else:
                paragraph, start = line, n
        flush()
        if fence:
            self.fail(f"{doc}: a code block is not closed")


def read_lines(path):
    """The lines of a file split at each newline only, as the documents are written."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def main(argv):
    if len(argv) < 3:
        sys.exit(f"usage: {argv[0]} SOURCE_DIR BUILD_DIR...")
    source, trees = argv[1], argv[2:]
    c = Citations(source, trees)
    documents = ["README.md"] + sorted(
        f"docs/{name}" for name in os.listdir(os.path.join(source, "docs")) if name.endswith(".md")
    )
    for doc in documents:
        c.check_document(doc)
    for failure in c.failures:
        print(failure)
    verdict = f"{len(c.failures)} stale citations" if c.failures else "every citation holds"
    print(f"{len(documents)} documents, {len(c.tests)} tests, {len(c.verbs)} verbs: {verdict}")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
