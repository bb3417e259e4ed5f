#!/usr/bin/env python3
"""Fits every NIST problem of examples/nist from both starts with `vexa --solve --refine --json`
and, in the same run, with SciPy's Levenberg-Marquardt, and prints their accuracy and times.

vexa: the whole process less the start of a process that does nothing (`vexa --version` run
just before it), the median over --runs such pairs, and beside it the fastest fit less the
fastest start (as SciPy's side is timed); `vexa --solve` of all the files at once
(--jobs 1), one process less its start; and each fit in one process through the same batch
code (build/bench/nist_one_process), the fastest of --runs. SciPy:
`least_squares(method='lm')` with the analytic derivatives of bench/nist_models.py and ftol,
xtol and gtol 1e-15, timed inside Python, the fastest of --runs. Both fit the data of the same
.fit file from its start values. The LRE (the correct significant digits, the least over the
parameters) is against NIST's certified values and standard deviations.

Prints a markdown table; then how many runs reach LRE 4, 6 and 8, the runs that report
convergence on a wrong answer, the median and the largest ratio of vexa's time (less its start)
to SciPy's and the totals. Without SciPy (Debian's python3-scipy) it says so and times vexa
alone.

    bench/nist_refine.py [--vexa build/vexa] [--one-process build/bench/nist_one_process]
                         [--runs 15]
"""

import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.path.join(HERE, "..", "examples", "nist")
BUILD = os.path.join(HERE, "..", "build")
MAX_LRE = 11  # NIST certifies 11 significant digits
TOLERANCE = 1e-15

try:
    import numpy as np
    from scipy.optimize import least_squares
    sys.path.insert(0, HERE)
    import nist_models
except ImportError as missing:
    np = None
    SCIPY_MISSING = str(missing)


def certified(name):
    """The model text, the certified values and standard deviations of NAME.cert."""
    model, values, deviations = None, [], []
    with open(os.path.join(NIST, name + ".cert")) as cert:
        for line in cert:
            key, _, rest = line.partition(" ")
            if key == "model":
                model = rest.strip()
            elif key == "parameter":
                values.append(float(rest.split()[1]))
                deviations.append(float(rest.split()[2]))
    return model, values, deviations


def read_fit(path):
    """The start values (in the order b1, b2, ...) and the rows x, y of a vexa data file."""
    with open(path, encoding="latin-1") as fit:
        lines = fit.read().splitlines()
    at = next(i for i, line in enumerate(lines) if line.endswith("constants..."))
    count = int(lines[at].split()[0])
    start = {}
    for line in lines[at + 1:at + 1 + count]:
        value, name = line.split()
        start[name.lstrip("*")] = float(value)
    at += 1 + count
    rows = [line.split()[:2] for line in lines[at + 1:at + 1 + int(lines[at].split()[0])]]
    return ([start[f"b{k + 1}"] for k in range(count)], [float(x) for x, _ in rows],
            [float(y) for _, y in rows])


def lre(values, certain):
    if None in values:
        return None
    digits = MAX_LRE
    for value, c in zip(values, certain):
        error = abs(value - c) / abs(c)
        if not error <= 1:  # also a value that is not a number
            return 0.0
        if error > 0:
            digits = min(digits, -math.log10(error))
    return digits


def shown(digits):
    return "-" if digits is None else f"{digits:.1f}"


def fastest(runs, call):
    best, result = math.inf, None
    for _ in range(runs):
        start = time.perf_counter()
        result = call()
        best = min(best, time.perf_counter() - start)
    return best, result


def run_vexa(args):
    return subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL)


def fit_less_start(vexa, path, runs):
    """The time of the refined fit of path as a whole process less that of `vexa --version`
    run just before it: the median over `runs` such pairs, which a passing load on the machine
    moves less than the fastest of either; beside it the fastest fit less the fastest start
    (the measure SciPy's side gets); with the last result of the fit."""
    differences, result = [], None
    fastest_start, fastest_fit = math.inf, math.inf
    for _ in range(runs):
        began = time.perf_counter()
        run_vexa([vexa, "--version"])
        start = time.perf_counter() - began
        began = time.perf_counter()
        result = run_vexa([vexa, "--solve", path, "--refine", "--json"])
        whole = time.perf_counter() - began
        differences.append(whole - start)
        fastest_start, fastest_fit = min(fastest_start, start), min(fastest_fit, whole)
    return statistics.median(differences), fastest_fit - fastest_start, result


def all_in_one_process(vexa, paths, runs):
    """`vexa --solve` of every file with --refine --json, on one thread, as one process: the
    fastest of runs less the fastest `vexa --version` run in turns with it."""
    whole, start = math.inf, math.inf
    for _ in range(runs):
        began = time.perf_counter()
        run_vexa([vexa, "--version"])
        start = min(start, time.perf_counter() - began)
        began = time.perf_counter()
        run_vexa([vexa, "--solve", *paths, "--refine", "--json", "--jobs", "1"])
        whole = min(whole, time.perf_counter() - began)
    return whole - start


def scipy_fit(model, start, x, y, runs):
    f, jacobian = nist_models.MODELS[model]
    x, y = np.array(x), np.array(y)

    def call():
        with np.errstate(all="ignore"):  # trial points may overflow; lm takes them as failures
            return least_squares(lambda b: f(b, x) - y, start, jac=lambda b: jacobian(b, x),
                                 method="lm", ftol=TOLERANCE, xtol=TOLERANCE, gtol=TOLERANCE)
    return fastest(runs, call)


def one_process_times(program, runs):
    """{file name: ms} and the total of one pass, from nist_one_process; None without it."""
    if not os.path.exists(program):
        return None, None
    result = subprocess.run([program, "--repeat", str(runs)], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{program} failed:\n{result.stderr}")
    times = dict(line.split() for line in result.stdout.splitlines())
    total = float(times.pop("total"))
    return {name: float(ms) for name, ms in times.items()}, total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexa", default=os.path.join(BUILD, "vexa"))
    parser.add_argument("--one-process", default=os.path.join(BUILD, "bench", "nist_one_process"))
    parser.add_argument("--runs", type=int, default=15, help="runs of each fit")
    args = parser.parse_args()
    if np is None:
        print(f"SciPy is not installed ({SCIPY_MISSING}; Debian: python3-scipy): "
              "vexa's times alone\n")

    in_process, in_process_total = one_process_times(args.one_process, args.runs)
    names = sorted(f[:-5] for f in os.listdir(NIST) if f.endswith(".cert"))
    print(f"vexa --solve FILE --refine --json, ms less the process start (the median over "
          f"{args.runs} runs of the fit less a vexa --version just before it, and the fastest "
          f"fit less the fastest start); SciPy "
          f"least_squares(method='lm'), analytic derivatives, tolerances {TOLERANCE:g}; the "
          f"fastest of {args.runs} runs\n")
    print("| problem | start | LRE | LRE sd | path | polish it | ms | fastest ms "
          "| ms in one process | SciPy LRE | SciPy ms | SciPy evaluations | ratio "
          "| fastest ratio | ratio in one process |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    ratios, fastestRatios, oneProcess, wrong = [], [], [], []
    reached = {"vexa": [0, 0, 0], "SciPy": [0, 0, 0]}
    totals = {"vexa": 0.0, "SciPy": 0.0}

    def count(who, digits):
        for level, bar in enumerate((4, 6, 8)):
            reached[who][level] += digits >= bar

    for name in names:
        model, values, deviations = certified(name)
        if np is not None:
            rows = np.array(read_fit(os.path.join(NIST, f"{name}-start1.fit"))[1])
            worst = nist_models.check_jacobian(model, values, rows)
            if worst > 1e-12:
                sys.exit(f"{name}: the derivatives of bench/nist_models.py are off by {worst:g}")
        for start in (1, 2):
            file = f"{name}-start{start}.fit"
            path = os.path.join(NIST, file)
            elapsed, fastest_elapsed, result = fit_less_start(args.vexa, path, args.runs)
            if result.returncode == 2:
                sys.exit(f"{args.vexa}: {result.stderr.decode().strip()}")
            out = json.loads(result.stdout)
            fitted = [c for c in out["constants"] if c["fitted"]]
            digits = lre([c["value"] for c in fitted], values)
            count("vexa", digits)
            polish = out["polish"]
            if polish["converged"] and digits < 4:
                wrong.append(f"{name} {start}")
            vexa_ms = max(0.0, elapsed) * 1e3
            fastest_ms = max(0.0, fastest_elapsed) * 1e3
            totals["vexa"] += vexa_ms
            row = (f"| {name} | {start} | {digits:.1f} "
                   f"| {shown(lre([c.get('standardError') for c in fitted], deviations))} "
                   f"| {'search, polish' if polish['searched'] else 'polish'} "
                   f"| {polish['iterations']} | {vexa_ms:.3f} | {fastest_ms:.3f} "
                   f"| {f'{in_process[file]:.3f}' if in_process else '-'} |")
            if np is None:
                print(row + " - | - | - | - | - |")
                continue
            begin, x, y = read_fit(path)
            seconds, fit = scipy_fit(model, begin, x, y, args.runs)
            scipy_digits = lre(fit.x, values)
            count("SciPy", scipy_digits)
            scipy_ms = seconds * 1e3
            totals["SciPy"] += scipy_ms
            ratios.append((vexa_ms / scipy_ms, f"{name} {start}"))
            fastestRatios.append((fastest_ms / scipy_ms, f"{name} {start}"))
            one = "-"
            if in_process:
                oneProcess.append((in_process[file] / scipy_ms, f"{name} {start}"))
                one = f"{oneProcess[-1][0]:.2f}"
            print(row + f" {scipy_digits:.1f} | {scipy_ms:.3f} | {fit.nfev} "
                  f"| {ratios[-1][0]:.2f} | {fastestRatios[-1][0]:.2f} | {one} |")
    print()
    for who in ("vexa", "SciPy") if ratios else ("vexa",):
        print(f"{who}: LRE >= 4 / 6 / 8 on {' / '.join(map(str, reached[who]))} "
              f"of {2 * len(names)} runs")
    print(f"vexa converged on a wrong answer (LRE < 4): {len(wrong)} runs"
          + "".join(" " + w for w in wrong))
    paths = [os.path.join(NIST, f"{name}-start{start}.fit") for name in names for start in (1, 2)]
    print(f"vexa --solve of all {len(paths)} files --refine --json --jobs 1, one process less "
          f"its start: {all_in_one_process(args.vexa, paths, args.runs) * 1e3:.1f} ms")
    if in_process_total is not None:
        print(f"vexa, the {len(paths)} fits one by one in one process: {in_process_total:.1f} ms")
    print(f"vexa, the processes less their start: {totals['vexa']:.1f} ms")
    if ratios:
        print(f"SciPy, the {len(ratios)} calls: {totals['SciPy']:.1f} ms")
    for what, of in (("less its start", ratios),
                     ("fastest less fastest start", fastestRatios),
                     ("in one process", oneProcess)):
        if of:
            worst = max(of)
            print(f"ratio vexa / SciPy, vexa {what}: median "
                  f"{statistics.median(r for r, _ in of):.2f}, largest {worst[0]:.2f} "
                  f"({worst[1]}), above 2.0 on {sum(r > 2 for r, _ in of)} runs")


if __name__ == "__main__":
    main()
