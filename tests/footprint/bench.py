"""tools/bench.sh on figures known beforehand: a build folder of its own whose
wine-run stands in for the footprint program, printing for each pairing and
run the rows the program prints, from the table below. What bench.sh prints
(each run's line, the medians and ranges, which run's figures it keeps, the
sizes, the verdict on the floor made 4 % slower) is checked against the same
table, worked out here.

    bench.py BENCH_SH SCRATCH
"""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys

RUNS = 4  # even: the median is the mean of the two middle runs

# For each compiler and pairing, each run's timing blocks as the program
# prints them: the floor's and the DLL's microseconds a cycle (the medians),
# the ratio (the median of pairs) and the microseconds over the floor (the
# median of pairs). A run timed twice keeps the block with the lower ratio.
# The ratios are skewed so that a mean is not the median, and none of the
# figures is another's multiple or inverse.
TABLE = {
    "gcc": {
        "floor": [[(470.0, 505.5, 1.0694, 28.9)], [(401.0, 430.1, 1.0731, 30.2)],
                  [(455.0, 500.0, 1.1500, 64.4), (462.0, 490.3, 1.0612, 25.7)], [(990.0, 1060.0, 1.0650, 71.5)]],
        "floor_itself": [[(467.0, 466.1, 0.9982, -0.9)], [(461.0, 463.0, 1.0041, 1.9)],
                         [(470.0, 484.0, 1.0300, 14.0)], [(466.0, 463.7, 0.9950, -2.3)]],
        "honest": [[(480.0, 502.1, 1.0460, 21.7)], [(478.0, 499.0, 1.0441, 20.6)],
                   [(477.0, 501.0, 1.0507, 23.8)], [(700.0, 760.0, 1.0888, 60.1)]],
        "honest_itself": [[(481.0, 480.2, 0.9990, -0.4)], [(479.0, 480.0, 1.0021, 1.1)],
                          [(482.0, 481.5, 0.9979, -1.0)], [(485.0, 486.0, 1.0011, 0.6)]],
        "slow": 1.0550,  # over the worst floor against itself, 1.0300, by more than 0.02
    },
    "clang": {
        "floor": [[(350.0, 371.3, 1.0612, 21.3)], [(352.0, 371.0, 1.0544, 19.1)],
                  [(349.0, 370.0, 1.0590, 20.7)], [(360.0, 390.0, 1.0835, 31.9)]],
        "floor_itself": [[(351.0, 352.0, 1.0029, 1.0)], [(350.0, 348.9, 0.9969, -1.1)],
                         [(353.0, 352.2, 0.9977, -0.8)], [(349.0, 353.5, 1.0128, 4.5)]],
        "honest": [[(360.0, 370.5, 1.0292, 10.5)], [(361.0, 372.0, 1.0304, 11.0)],
                   [(359.0, 370.1, 1.0310, 11.1), (362.0, 374.9, 1.0356, 12.9)], [(380.0, 399.0, 1.0500, 19.0)]],
        "honest_itself": [[(361.0, 360.5, 0.9986, -0.5)], [(362.0, 362.4, 1.0011, 0.4)],
                          [(360.0, 360.0, 1.0000, 0.0)], [(363.0, 364.1, 1.0030, 1.1)]],
        "slow": 1.0300,  # over the median floor against itself, but not the worst, 1.0128, by 0.02
    },
}
SIZES = {"Tervik.dll": 23552, "Floor.dll": 7168, "HonestFloor.dll": 9216}
LABELS = {
    "floor": "Tervik.dll over Floor.dll:",
    "floor_itself": "Floor.dll against itself:",
    "honest": "Tervik.dll over HonestFloor.dll:",
    "honest_itself": "HonestFloor.dll against itself:",
}

# The footprint program's stand-in: which pairing it is asked for, from the
# files' names and folder; the next run of that pairing from the table.
STAND_IN = r'''
import json, os, sys
args = sys.argv[1:]
if args == ["--prepare"]:
    sys.exit(0)
table = json.load(open(os.environ["BENCH_TABLE"]))
floor, dll = args[-2:]
compiler = os.path.basename(os.path.dirname(floor))
def row(label, a, b, limit):
    print("%-40s %14s %14s   %s" % (label, a, b, limit))
if "--slow-down" in args:
    blocks = [(0, 0, table[compiler]["slow"], 0)]
else:
    kind = {"Floor.dll": "floor", "HonestFloor.dll": "honest"}[os.path.basename(floor)]
    if os.path.basename(dll) != "Tervik.dll":
        kind += "_itself"
    counter = os.path.join(os.environ["BENCH_SCRATCH"], compiler + "-" + kind)
    run = int(open(counter).read()) if os.path.exists(counter) else 0
    open(counter, "w").write(str(run + 1))
    blocks = table[compiler][kind][run]
row("", os.path.basename(floor), os.path.basename(dll), "allowed for the plug-in")
for us_a, us_b, ratio, excess in blocks:
    print("time of load/init/unload, USER32 and COMDLG32 loaded, 300 rounds A B B A / B A A B:")
    row("microseconds per cycle, median", "%.1f" % us_a, "%.1f" % us_b, "")
    row("ratio to the floor, median of pairs", "", "%.4f" % ratio, "at most 1.10")
    row("ratio of the medians", "", "%.4f" % (us_b / us_a), "")
    row("microseconds over the floor, median of pairs", "", "%.1f" % excess, "")
'''


def expected(compiler):
    """What bench.sh must print for one compiler, worked out from the table."""
    figures = TABLE[compiler]
    kept = {kind: [min(blocks, key=lambda b: b[2]) for blocks in figures[kind]] for kind in LABELS}
    lines = []
    for run in range(RUNS):
        parts = [f"{kind} {kept[kind][run][2]:.4f} ({kept[kind][run][3]:.1f} us of {kept[kind][run][0]:.1f});"
                 for kind in LABELS]
        lines.append(f"run {run + 1}: " + " ".join(parts))

    def summary(values, decimals):
        return (f"median {statistics.median(values):.{decimals}f}, "
                f"{min(values):.{decimals}f} to {max(values):.{decimals}f}")

    for kind, label in LABELS.items():
        ratios = [b[2] for b in kept[kind]]
        excess = [b[3] for b in kept[kind]]
        cycles = [b[0] for b in kept[kind]]
        lines.append(f"{label:<34} ratio {summary(ratios, 4)}; microseconds over it a cycle "
                     f"{summary(excess, 1)}; its cycle {summary(cycles, 0)} us")
    worst = max(b[2] for b in kept["floor_itself"])
    told = figures["slow"] > worst + 0.02
    lines.append(f"the floor made 4 % slower:         {figures['slow']:.4f}, "
                 + ("told apart from the floor against itself" if told
                    else "NOT told apart: the machine is too busy for these figures"))
    return lines, told


def main(bench, scratch):
    shutil.rmtree(scratch, ignore_errors=True)
    build = os.path.join(scratch, "build")
    for folder in (build, os.path.join(build, "release")):
        os.makedirs(os.path.join(folder, "tests", "footprint"))
        for name, size in SIZES.items():
            where = folder if name == "Tervik.dll" else os.path.join(folder, "tests", "footprint")
            with open(os.path.join(where, name), "wb") as f:
                f.write(b"\0" * size)
    stand_in = os.path.join(build, "wine-run")
    with open(stand_in, "w", encoding="utf-8") as f:
        f.write(f"#!{sys.executable}\n{STAND_IN}")
    os.chmod(stand_in, 0o755)
    table = os.path.join(scratch, "table.json")
    with open(table, "w", encoding="utf-8") as f:
        json.dump(TABLE, f)
    env = dict(os.environ, BENCH_TABLE=table, BENCH_SCRATCH=scratch)
    run = subprocess.run(["sh", bench, build, str(RUNS)], capture_output=True, text=True, env=env)
    said = run.stdout.splitlines()

    want, status = [], 0
    for compiler, name in (("gcc", "g++ and ld"), ("clang", "clang and lld, the release")):
        dir_ = build if compiler == "gcc" else os.path.join(build, "release")
        lines, told = expected(compiler)
        want += [f"== {dir_}/Tervik.dll ({name}), {RUNS} runs",
                 "size: " + ", ".join(f"{n} {s} bytes" for n, s in SIZES.items())] + lines
        status = status or (0 if told else 1)
    failures = 0
    for i in range(max(len(want), len(said))):
        w = want[i] if i < len(want) else "(nothing)"
        s = said[i] if i < len(said) else "(nothing)"
        if w != s:
            failures += 1
            print(f"line {i + 1}:\n  want {w}\n  got  {s}")
    if run.returncode != status:
        failures += 1
        print(f"bench.sh ended {run.returncode}, not {status}: {run.stderr}")
    print(f"{len(want)} lines, {failures} differ" if failures else f"{len(want)} lines as worked out")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
