#!/usr/bin/env python3
"""Times `vexa --fit` on a decay of a million rows, read from a file and from a pipe, beside
SciPy's curve_fit on the same data in the same run, with the peak memory of each process
(the maximum resident size of /usr/bin/time -v), and prints a markdown table.

    bench/fit_million.py [--vexa build/vexa] [--rows 1000000] [--runs 3] [--python /usr/bin/python3]

Every process is held to one processor (taskset, when there is one; SciPy's BLAS to one thread
as well). Times are the fastest of --runs runs of the whole process; the SciPy rows also give
the time of curve_fit alone, without reading the file. SciPy runs under Debian's python3-scipy
(/usr/bin/python3); without it its rows are left out with a message.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FUNCTION = "a*exp(-b*x)+c"
START = "a=50,b=0.1"  # c starts at 1, as every constant not set does

# The SciPy side: the file read by numpy, then curve_fit from the same start, once with its
# default differences and once with the derivatives written out.
SCIPY = r"""
import json, sys, time
import numpy as np
from scipy.optimize import curve_fit

start = time.perf_counter()
data = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1)
read = time.perf_counter() - start
x, y = data[:, 0], data[:, 1]

def f(x, a, b, c):
    return a * np.exp(-b * x) + c

def jac(x, a, b, c):
    e = np.exp(-b * x)
    return np.column_stack([e, -a * x * e, np.ones_like(x)])

start = time.perf_counter()
if sys.argv[2] == "jac":
    popt, pcov = curve_fit(f, x, y, p0=[50, 0.1, 1], jac=jac)
else:
    popt, pcov = curve_fit(f, x, y, p0=[50, 0.1, 1])
fit = time.perf_counter() - start
print(json.dumps({"read": read, "fit": fit, "values": list(popt),
                  "errors": list(np.sqrt(np.diag(pcov)))}))
"""


def make_data(path, rows):
    """y = 80 exp(-0.3 x) + 5 with normal noise of 0.5, x evenly over 0..10; a fixed seed."""
    rng = random.Random(20270104)
    with open(path, "w") as out:
        out.write("x,y\n")
        step = 10.0 / (rows - 1)
        lines = []
        for i in range(rows):
            x = i * step
            y = 80.0 * 2.718281828459045 ** (-0.3 * x) + 5.0 + rng.gauss(0.0, 0.5)
            lines.append("%.17g,%.17g\n" % (x, y))
            if len(lines) == 100000:
                out.writelines(lines)
                lines = []
        out.writelines(lines)


def pinned(command):
    taskset = shutil.which("taskset")
    return [taskset, "-c", "0"] + command if taskset else command


def timed(command, stdin=None, env=None):
    """Runs command under /usr/bin/time -v: (its output, wall seconds, peak resident KiB)."""
    result = subprocess.run(["/usr/bin/time", "-v"] + pinned(command), stdin=stdin,
                            capture_output=True, text=True, env=env)
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, " ".join(command), result.stderr))
    wall = peak = None
    for line in result.stderr.splitlines():
        line = line.strip()
        if line.startswith("Elapsed (wall clock) time"):
            clock = line.split(": ", 1)[1].split(":")
            wall = sum(float(part) * 60 ** k for k, part in enumerate(reversed(clock)))
        if line.startswith("Maximum resident set size"):
            peak = int(line.split(": ", 1)[1])
    return result.stdout, wall, peak


def fastest(runs, run):
    """The run of the shortest wall time of `runs` runs, and the largest peak of them all."""
    results = [run() for _ in range(runs)]
    best = min(results, key=lambda r: r[1])
    return best[0], best[1], max(r[2] for r in results)


def vexa_fit(vexa, path, from_pipe):
    command = [vexa, "--fit", FUNCTION, "-" if from_pipe else path, "--set", START, "--json"]
    if not from_pipe:
        return timed(command)
    with subprocess.Popen(["cat", path], stdout=subprocess.PIPE) as cat:
        out = timed(command, stdin=cat.stdout)
        cat.stdout.close()
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexa", default=os.path.join(HERE, "..", "build", "vexa"))
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--python", default="/usr/bin/python3")
    args = parser.parse_args()
    if not os.path.exists("/usr/bin/time"):
        sys.exit("needs /usr/bin/time (Debian's time) for the peak memory")

    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "decay.csv")
        make_data(path, args.rows)
        data_mib = args.rows * 2 * 8 / 2**20  # x and y as doubles
        _, _, empty = timed([args.vexa, "--version"])
        rows = []  # (what, wall, fit alone, peak KiB, peak of the process without data, ...)
        for from_pipe in (False, True):
            out, wall, peak = fastest(args.runs, lambda: vexa_fit(args.vexa, path, from_pipe))
            result = json.loads(out)
            fitted = [c for c in result["constants"] if c["fitted"]]
            rows.append(("vexa --fit, " + ("a pipe" if from_pipe else "a file"), wall, None,
                         peak, empty, [c["value"] for c in fitted],
                         [c["standardError"] for c in fitted], result["polish"]["method"]))

        env = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1",
                   MKL_NUM_THREADS="1")
        probe = subprocess.run([args.python, "-c", "import scipy, numpy"], capture_output=True)
        if probe.returncode != 0:
            print("SciPy is not there for %s (Debian's python3-scipy): its rows are left out\n"
                  % args.python)
        else:
            _, _, bare = timed([args.python, "-c", "import numpy, scipy.optimize"], env=env)
            for variant, label in (("diff", "differences"), ("jac", "derivatives")):
                out, wall, peak = fastest(args.runs, lambda: timed(
                    [args.python, "-c", SCIPY, path, variant], env=env))
                result = json.loads(out)
                rows.append(("SciPy curve_fit, " + label, wall, result["fit"], peak, bare,
                             result["values"], result["errors"], "read %.3f s" % result["read"]))

        print("%d rows, %.1f MiB as doubles (x and y). \"Beyond\" is the peak less that of the"
              " same program without data (vexa --version; python3 importing numpy and scipy)\n"
              % (args.rows, data_mib))
        print("| run | wall s | fit alone s | peak MiB | beyond MiB | beyond / data |"
              " a | b | c | note |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for what, wall, fit, peak, base, values, errors, note in rows:
            cells = ["%.10g ± %.3g" % (v, e) for v, e in zip(values, errors)]
            print("| %s | %.3f | %s | %.1f | %.1f | %.2f | %s | %s |" % (
                what, wall, "%.3f" % fit if fit is not None else "", peak / 1024,
                (peak - base) / 1024, (peak - base) / 1024 / data_mib, " | ".join(cells), note))


if __name__ == "__main__":
    main()
