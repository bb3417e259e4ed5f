#!/usr/bin/env python3
"""Fits every NIST problem of examples/nist/ with `vexa --solve` and prints, for each, the time
per fit (the fastest of a few runs of the whole process), the iterations, the evaluations of the
objective and how the search ended.

    bench/nist_batch.py [--vexa build/vexa] [--runs 5] [--max-iter N] [--tol-digit D]
"""

import argparse
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NIST = os.path.join(HERE, "..", "examples", "nist")


def fit_once(vexa, path, extra):
    start = time.perf_counter()
    result = subprocess.run([vexa, "--solve", path, "--json", *extra], capture_output=True,
                            stdin=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode == 2:
        sys.exit(f"{vexa} --json failed: {result.stderr.decode().strip()}")
    return elapsed, json.loads(result.stdout)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vexa", default=os.path.join(HERE, "..", "build", "vexa"))
    parser.add_argument("--runs", type=int, default=10, help="runs of each fit; the fastest counts")
    parser.add_argument("--max-iter", help="iteration limit passed on to vexa")
    parser.add_argument("--tol-digit", help="tolerance digit passed on to vexa")
    args = parser.parse_args()
    extra = []
    if args.max_iter:
        extra += ["--max-iter", args.max_iter]
    if args.tol_digit:
        extra += ["--tol-digit", args.tol_digit]

    # The start-up of a process that does nothing, to tell the fit from the process around it.
    empty = min(fit_once_time(args.vexa) for _ in range(3 * args.runs))

    files = sorted(f for f in os.listdir(NIST) if f.endswith(".fit"))
    print(f"{'problem':22} {'ms/fit':>8} {'iter':>6} {'evals':>6}  end")
    total = 0.0
    ends = {}
    for name in files:
        times = []
        for _ in range(args.runs):
            elapsed, result = fit_once(args.vexa, os.path.join(NIST, name), extra)
            times.append(elapsed)
        best = min(times)
        total += best
        ends[result["end"]] = ends.get(result["end"], 0) + 1
        print(f"{name[:-4]:22} {best * 1e3:8.2f} "
              f"{result['iterations']:6d} {result['evaluations']:6d}  {result['end']}")
    print(f"\n{len(files)} fits, {total * 1e3 / len(files):.2f} ms per fit on average "
          f"({empty * 1e3:.2f} ms of it the process start of `vexa --version`); "
          + ", ".join(f"{count} {end}" for end, count in sorted(ends.items())))


def fit_once_time(vexa):
    start = time.perf_counter()
    subprocess.run([vexa, "--version"], capture_output=True, stdin=subprocess.DEVNULL)
    return time.perf_counter() - start


if __name__ == "__main__":
    main()
