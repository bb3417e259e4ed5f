#!/usr/bin/env python3
"""Fits every NIST problem of examples/nist/ from both starts with `vexa --solve --refine --json`
and prints, as a markdown table, the log relative error (LRE: the correct significant digits, the
least over the parameters) of the constants and of their standard errors against NIST's
certified values, the iterations of the search and of the polish, the time per fit (the fastest
of a few runs of the whole process, less the start of a process that does nothing) and how the
polish ended; then how many problems reach LRE 4, 6 and 8 from each start.

    bench/nist_refine.py [--vexa build/vexa] [--runs 3] [--tol-digit 9] [--max-iter 9999999]
"""

import argparse
import json
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.path.join(HERE, "..", "examples", "nist")
MAX_LRE = 11  # NIST certifies 11 significant digits


def certified(name):
    """The certified values and standard deviations of NAME.cert, in parameter order."""
    values, deviations = [], []
    with open(os.path.join(NIST, name + ".cert")) as cert:
        for line in cert:
            words = line.split()
            if words and words[0] == "parameter":
                values.append(float(words[2]))
                deviations.append(float(words[3]))
    return values, deviations


def lre(value, certain):
    if value is None:
        return None
    error = abs(value - certain) / abs(certain)
    return MAX_LRE if error == 0 else max(0.0, min(MAX_LRE, -math.log10(error)))


def least(values, certain):
    digits = [lre(v, c) for v, c in zip(values, certain)]
    return None if None in digits or not digits else min(digits)


def run_vexa(args):
    start = time.perf_counter()
    result = subprocess.run(args, capture_output=True, stdin=subprocess.DEVNULL)
    return time.perf_counter() - start, result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexa", default=os.path.join(HERE, "..", "build", "vexa"))
    parser.add_argument("--runs", type=int, default=3, help="runs of each fit; the fastest counts")
    parser.add_argument("--tol-digit", default="9", help="the search's tolerance digit")
    parser.add_argument("--max-iter", default="9999999", help="the search's iteration limit")
    args = parser.parse_args()

    empty = min(run_vexa([args.vexa, "--version"])[0] for _ in range(3 * args.runs))
    names = sorted(f[:-5] for f in os.listdir(NIST) if f.endswith(".cert"))
    print(f"vexa --solve FILE --refine --json --tol-digit {args.tol_digit} "
          f"--max-iter {args.max_iter}; ms per fit less {empty * 1e3:.2f} ms of process start\n")
    print("| problem | start | LRE | LRE sd | search it | polish it | ms | exit | polish end |")
    print("|---|---|---|---|---|---|---|---|---|")
    reached = {1: [0, 0, 0], 2: [0, 0, 0]}
    wrong = 0
    for name in names:
        values, deviations = certified(name)
        for start in (1, 2):
            path = os.path.join(NIST, f"{name}-start{start}.fit")
            command = [args.vexa, "--solve", path, "--refine", "--json",
                       "--tol-digit", args.tol_digit, "--max-iter", args.max_iter]
            best = math.inf
            for _ in range(args.runs):
                elapsed, result = run_vexa(command)
                best = min(best, elapsed)
            if result.returncode == 2:
                sys.exit(f"{args.vexa}: {result.stderr.decode().strip()}")
            out = json.loads(result.stdout)
            fitted = [c for c in out["constants"] if c["fitted"]]
            digits = least([c["value"] for c in fitted], values)
            sd = least([c.get("standardError") for c in fitted], deviations)
            for level, bar in enumerate((4, 6, 8)):
                if digits >= bar:
                    reached[start][level] += 1
            polish = out["polish"]
            if polish["converged"] and digits < 4:
                wrong += 1
            print(f"| {name} | {start} | {digits:.1f} | {'-' if sd is None else f'{sd:.1f}'} "
                  f"| {out['iterations']} | {polish['iterations']} "
                  f"| {max(0.0, best - empty) * 1e3:.2f} | {result.returncode} "
                  f"| {polish['end']} |")
    print()
    for start in (1, 2):
        print(f"start {start}: LRE >= 4 / 6 / 8 on {' / '.join(map(str, reached[start]))} "
              f"of {len(names)} problems")
    print(f"converged on a wrong answer (LRE < 4): {wrong}")


if __name__ == "__main__":
    main()
