"""docs.citations tried where it refuses: a small source of its own (a ./run,
an install text, a file, a test tree), and a README for each case, which the
check must pass or refuse with the line the case names.

    refuses.py CITATIONS_PY SCRATCH
"""

import os
import shutil
import stat
import subprocess
import sys
import textwrap

# The fixture's tests, one of each family the check knows and some that
# share parts with each other.
TESTS = """
    docs.citations e2e.cfg.about.gcc e2e.cfg.about.clang e2e.cp932.name.gcc
    footprint.gcc.cycles fuzz.corpus hardening.stack_guard.gcc pe.headers.gcc
    release.package run.help win32.reproducible.gcc wine.bed.fresh-prefix
    wine.bed.no-slot ExportTest.EachFailure
""".split()
LABELLED = {"e2e.cfg.about.gcc": "host-refusal"}

RUN = """\
#!/bin/sh
cat <<'EOF'
usage: ./run COMMAND
  test          every test
  bench [RUNS]  the figures
EOF
"""

INSTALL = """\
Tervik
======

Installing
----------
Copy Tervik.dll into the plug-in folder.

Removing
--------
Delete it.
"""

# Whole names, a glob, the shorthand for a last part, a GoogleTest case,
# files, verbs, a -R pattern, a label, a link, a quoted section.
GOOD = """\
# Fixture

`wine.bed.fresh-prefix` and `wine.bed.no-slot`, `e2e.cfg.*`, `e2e.cfg.about.gcc`
and `.clang`, `ExportTest.EachFailure`, `ExportTest.*`, `tools/helper.sh`,
`helper.sh`, `docs/`, `./run bench 5`, `ctest -R '^e2e\\.cfg\\.'`,
`ctest -L host-refusal`; [the guide](docs/guide.md#top).

```sh
./run test
tools/helper.sh   # a script
```

<!-- packaging/INSTALL.txt.in: Installing -->
```
Copy Tervik.dll into the plug-in folder.
```
"""

# Each case: a name, the README's text, the line the check must print (or
# None: it must pass).
CASES = [
    ("good", GOOD, None),
    ("missing-test", "`wine.bed.gone`", "README.md:1: no test 'wine.bed.gone'"),
    ("start-of-a-part", "`wine.bed.fresh`", "no test 'wine.bed.fresh' (a part of 'wine.bed.fresh-prefix')"),
    ("first-parts", "`e2e.cfg.about`", "no test 'e2e.cfg.about' (a part of 'e2e.cfg.about.gcc')"),
    ("longer", "`e2e.cfg.about.gcc.x`", "no test 'e2e.cfg.about.gcc.x'"),
    ("last-parts", "`cfg.about.gcc`", "'cfg.about.gcc' is a part of the test 'e2e.cfg.about.gcc', not a test"),
    ("middle", "`bed.fresh`", "'bed.fresh' is a part of the test 'wine.bed.fresh-prefix', not a test"),
    ("end-of-a-part", "`wine.bed.slot`", "no test 'wine.bed.slot'"),
    ("shorthand", "`e2e.cfg.about.gcc` and `.msvc`", "no test 'e2e.cfg.about.msvc'"),
    ("shorthand-part", "`e2e.cfg.about.gcc` or `.cl`", "no test 'e2e.cfg.about.cl'"),
    ("glob", "`e2e.cfg.x*`", "no test 'e2e.cfg.x*'"),
    ("gtest-part", "`ExportTest.Each`", "no test 'ExportTest.Each'"),
    ("missing-file", "`tools/gone.sh`", "no file 'tools/gone.sh'"),
    ("missing-bare-file", "`gone.cpp`", "no file 'gone.cpp'"),
    ("missing-link", "[it](docs/gone.md)", "no file 'docs/gone.md'"),
    ("missing-verb", "`./run gone`", "no ./run verb 'gone'"),
    ("part-of-a-verb", "`./run tes`", "no ./run verb 'tes'"),
    ("missing-verb-in-a-block", "```sh\n./run gone   # no such\n```", "README.md:2: no ./run verb 'gone'"),
    ("missing-script", "```sh\ntools/gone.sh\n```", "no file 'tools/gone.sh'"),
    ("pattern", "`ctest -R '^e2e\\.gone'`", "no test matches '^e2e\\.gone'"),
    ("label", "`ctest -L gone`", "no test has the label 'gone'"),
    (
        "install-text",
        "<!-- packaging/INSTALL.txt.in: Installing -->\n```\nCopy Tervik.dll anywhere.\n```",
        "README.md:4: the text differs from 'Installing' in packaging/INSTALL.txt.in",
    ),
    (
        "install-text-longer",
        "<!-- packaging/INSTALL.txt.in: Installing -->\n```\nCopy Tervik.dll into the plug-in folder.\n\nRemoving\n```",
        "the text differs from 'Installing' in packaging/INSTALL.txt.in",
    ),
    (
        "missing-section",
        "<!-- packaging/INSTALL.txt.in: Upgrading -->\n```\nx\n```",
        "no section 'Upgrading' in packaging/INSTALL.txt.in",
    ),
    ("unclosed-block", "```sh\n./run test", "README.md: a code block is not closed"),
]


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def main(citations, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    source, tree = os.path.join(scratch, "source"), os.path.join(scratch, "tree")
    write(os.path.join(source, "run"), RUN, 0o755)
    write(os.path.join(source, "packaging", "INSTALL.txt.in"), INSTALL)
    write(os.path.join(source, "tools", "helper.sh"), "#!/bin/sh\n", 0o755)
    write(os.path.join(source, "docs", "guide.md"), "# Guide\n\n`./run test` runs `run.help`.\n")
    lines = [f"add_test({t} true)" for t in TESTS]
    lines += [f"set_tests_properties({t} PROPERTIES LABELS {label})" for t, label in LABELLED.items()]
    write(os.path.join(tree, "CTestTestfile.cmake"), "\n".join(lines) + "\n")

    failures = 0
    for name, text, expected in CASES:
        write(os.path.join(source, "README.md"), text + "\n")
        run = subprocess.run([sys.executable, citations, source, tree], capture_output=True, text=True)
        said = run.stdout.splitlines()
        summary = said[-1] if said else ""
        if expected is None:
            ok = run.returncode == 0 and summary.endswith("every citation holds")
        else:
            ok = run.returncode == 1 and expected in "\n".join(said[:-1]) and summary.endswith("1 stale citations")
        if not ok:
            failures += 1
            want = "to pass" if expected is None else f"to refuse with '{expected}' alone"
            print(f"FAIL [{name}]: expected {want}, got (status {run.returncode}):")
            print(textwrap.indent(run.stdout + run.stderr, "    "))
    print(f"{len(CASES)} cases, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
