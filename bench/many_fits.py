#!/usr/bin/env python3
"""Many fits on every core, side by side in one run, as markdown tables:

  small    10 000 small fits (a decay of 20 rows, 3 constants) through `vexa --fit-lines` on
           1, 2, 4, 8 and all the processors, beside a loop of SciPy's curve_fit over the same
           problems on one processor: fits per second, per processor, and the speed-up;
  million  one fit of a million rows, `vexa --fit --jobs N` on N = 1, 2, 4 and 8 processors
           (the whole process, the reading of the file included; the fit alone is the
           benchmark MillionRows of build/bench/vexa_bench);
  startup  the start of a run without the screen: `vexa --solve decay.fit --max-iter 1` and
           `vexa --version` beside an empty C++ program linked with the C++ library alone
           (and beside an older vexa given with --before).

    bench/many_fits.py [small|million|startup ...] [--vexa build/vexa] [--before OLD/vexa]
                       [--runs 3] [--python /usr/bin/python3] [--no-pin]

Each vexa run with N processors is held to N of them (taskset; not with --no-pin), and SciPy to
one (its BLAS to one thread). Times are the fastest of --runs runs of the whole process (the SciPy loop: of the
loop alone, after its imports and the reading of the problems). SciPy runs under Debian's
python3-scipy (/usr/bin/python3); without it its rows are left out. The machine may be shared:
the load average is printed with each table.
"""

import argparse
import json
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")

SCIPY_LOOP = r"""
import json, sys, time
import numpy as np
from scipy.optimize import curve_fit

problems = [json.loads(line) for line in open(sys.argv[1])]
data = [(np.array(p["x"]), np.array(p["y"])) for p in problems]

def f(t, a, b, c):
    return a * np.exp(-b * t) + c

start = time.perf_counter()
values = []
for x, y in data:
    popt, pcov = curve_fit(f, x, y, p0=[100, 0.3, 1])
    values.append(list(popt))
loop = time.perf_counter() - start
print(json.dumps({"loop": loop, "values": values}))
"""


def load():
    return "%.1f" % os.getloadavg()[0]


def processors():
    return len(os.sched_getaffinity(0))


PIN = True


def pinned(command, count):
    """command held to `count` processors of those this process may use (unless --no-pin: then
    the system places its threads, which on a shared machine finds the idle processors)."""
    taskset = shutil.which("taskset")
    if not taskset or not PIN:
        return command
    cpus = sorted(os.sched_getaffinity(0))[:count]
    return [taskset, "-c", ",".join(map(str, cpus))] + command


def wall(command, stdin_path=None, env=None):
    """The wall seconds of one run of command, and what it wrote."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    start = time.perf_counter()
    result = subprocess.run(command, stdin=stdin, capture_output=True, env=env)
    seconds = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, " ".join(command),
                                          result.stderr.decode()[:2000]))
    return seconds, result.stdout


def fastest(runs, run):
    results = [run() for _ in range(runs)]
    return min(results, key=lambda r: r[0])


def small_problems(path, count):
    """count decays of 20 rows, each its own constants and noise, as lines of --fit-lines."""
    rng = random.Random(20270104)
    with open(path, "w") as out:
        for k in range(count):
            a, b, c = rng.uniform(50, 150), rng.uniform(0.1, 0.5), rng.uniform(0, 10)
            x = [0.5 * i for i in range(20)]
            y = [a * math.exp(-b * t) + c + rng.gauss(0, 0.5) for t in x]
            out.write(json.dumps({"id": k, "function": "a*exp(-b*t)+c", "variable": "t",
                                  "constants": {"a": 100, "b": 0.3}, "x": x, "y": y}) + "\n")


def part_small(args, work):
    count = 10000
    path = os.path.join(work, "problems.jsonl")
    small_problems(path, count)
    counts = sorted({n for n in (1, 2, 4, 8, processors()) if n <= processors()})
    rows = []
    values = None
    for n in counts:
        seconds, out = fastest(args.runs, lambda: wall(
            pinned([args.vexa, "--fit-lines", "--jobs", str(n)], n), stdin_path=path))
        if n == 1:
            values = [[(c["value"], c["standardError"]) for c in json.loads(line)["constants"]]
                      for line in out.decode().splitlines()]
        rows.append(("vexa --fit-lines --jobs %d" % n, n, seconds))
    scipy = None
    env = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1", MKL_NUM_THREADS="1")
    if subprocess.run([args.python, "-c", "import scipy"], capture_output=True).returncode == 0:
        best = None
        for _ in range(args.runs):
            _, out = wall(pinned([args.python, "-c", SCIPY_LOOP, path], 1), env=env)
            result = json.loads(out)
            if best is None or result["loop"] < best["loop"]:
                best = result
        scipy = best
    else:
        print("SciPy is not there for %s (Debian's python3-scipy): its row is left out\n"
              % args.python)

    print("%d fits of a*exp(-b*t)+c to 20 rows, from a = 100, b = 0.3, c = 1; load average %s,"
          " %d processors usable\n" % (count, load(), processors()))
    print("| run | processors | s | fits/s | fits/s per processor | speed-up | of N |"
          " per processor / SciPy's |")
    print("|---|---|---|---|---|---|---|---|")
    single = rows[0][2]
    scipy_rate = count / scipy["loop"] if scipy else None
    for what, n, seconds in rows:
        rate = count / seconds
        print("| %s | %d | %.3f | %.0f | %.0f | %.2f | %.2f | %s |" % (
            what, n, seconds, rate, rate / n, single / seconds, single / seconds / n,
            "%.1f" % (rate / n / scipy_rate) if scipy else ""))
    if scipy:
        print("| SciPy curve_fit, a loop (its loop alone) | 1 | %.3f | %.0f | %.0f | | | 1 |"
              % (scipy["loop"], scipy_rate, scipy_rate))
        worst = max(abs(v - s) / e for vs, ss in zip(values, scipy["values"])
                    for (v, e), s in zip(vs, ss))
        print("\nThe constants agree with SciPy's: the largest difference is %.2g of the"
              " constant's standard error" % worst)
    print()


def part_million(args, work):
    rows = 1000000
    path = os.path.join(work, "million.csv")
    rng = random.Random(20270104)
    with open(path, "w") as out:
        out.write("x,y\n")
        out.writelines("%.17g,%.17g\n" % (20.0 * i / rows, 80 * math.exp(-0.3 * 20.0 * i / rows)
                                          + 5 + rng.gauss(0, 0.5)) for i in range(rows))
    command = [args.vexa, "--fit", "a*exp(-b*x)+c", path, "--set", "a=50,b=0.1", "--json",
               "--jobs"]
    results = []
    for n in (1, 2, 4, 8):
        if n > processors():
            break
        seconds, out = fastest(args.runs, lambda: wall(pinned(command + [str(n)], n)))
        results.append((n, seconds, out))
    print("One fit of a*exp(-b*x)+c to %d rows (the whole process, reading the file included);"
          " load average %s\n" % (rows, load()))
    print("| --jobs | s | speed-up | the same bytes as --jobs 1 |")
    print("|---|---|---|---|")
    for n, seconds, out in results:
        print("| %d | %.3f | %.2f | %s |" % (n, seconds, results[0][1] / seconds,
                                            "yes" if out == results[0][2] else "NO"))
    print()


def part_startup(args, work):
    source = os.path.join(work, "empty.cpp")
    empty = os.path.join(work, "empty")
    with open(source, "w") as f:
        f.write("int main() {}\n")
    subprocess.run(["g++", "-O2", source, "-o", empty, "-Wl,--no-as-needed", "-lstdc++"],
                   check=True)
    decay = os.path.join(EXAMPLES, "decay.fit")
    commands = [("empty C++ program (libstdc++)", [empty])]
    for label, vexa in (("vexa", args.vexa), ("older vexa", args.before)):
        if vexa:
            commands.append((label + " --version", [vexa, "--version"]))
            commands.append((label + " --solve decay.fit --max-iter 1",
                             [vexa, "--solve", decay, "--max-iter", "1"]))
    runs = 400
    times = {label: [] for label, _ in commands}
    for _ in range(runs):  # in turn, so that a change of the machine's speed hits all alike
        for label, command in commands:
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[label].append(time.perf_counter() - start)
    base = statistics.median(times[commands[0][0]])
    print("The start of a run: the median of %d runs of each, in turn (python's subprocess"
          " included); load average %s\n" % (runs, load()))
    print("| run | median ms | / empty C++ program |")
    print("|---|---|---|")
    for label, _ in commands:
        median = statistics.median(times[label])
        print("| %s | %.3f | %.2f |" % (label, median * 1000, median / base))
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("parts", nargs="*", default=["small", "million", "startup"])
    parser.add_argument("--vexa", default=os.path.join(HERE, "..", "build", "vexa"))
    parser.add_argument("--before", help="an older vexa for the start-up's comparison")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--python", default="/usr/bin/python3")
    parser.add_argument("--no-pin", action="store_true",
                        help="no taskset: N threads where the system puts them")
    args = parser.parse_args()
    global PIN
    PIN = not args.no_pin
    parts = {"small": part_small, "million": part_million, "startup": part_startup}
    with tempfile.TemporaryDirectory() as work:
        for part in args.parts:
            if part not in parts:
                sys.exit("no part %s (small, million or startup)" % part)
            parts[part](args, work)


if __name__ == "__main__":
    main()
