#!/usr/bin/env python3
"""An independent model of the solve command's searches, written from the description of the
steps (not from the C++ code): the downhill simplex with its restart and the secant solver.
It prints the figures that tests/fit/search_test.cpp pins. Run: python3 search_model.py"""

import math

RANGE_OFFSETS = [0.5, 0.1, 0.01, 0.001, 0.00001, 0.9, 0.99, 0.999, 0.99999]


def step_of(v):
    s = abs(v) / 100
    return 0.01 if s < 0.01 else s


class Simplex:
    """fit_type 0/1: f(params, x) against data; 2/3: f(x) in [lo, hi]."""

    def __init__(self, fit_type, f, start, data=(), lo=-1e10, hi=1e10, tol=1e-4, max_iter=500):
        self.t, self.f, self.data = fit_type, f, list(data)
        self.lo, self.hi, self.tol, self.max_iter = lo, hi, tol, max_iter
        self.point = list(start)
        self.step = [step_of(v) for v in start]
        self.n = len(start)
        self.evaluations = 0

    def objective(self, p):
        self.evaluations += 1
        if self.t in (0, 1):
            s = 0.0
            for x, y in self.data:
                r = self.f(p, x) - y
                if self.t == 0 and y != 0:
                    r = r / y
                s = s + r * r
            return s
        if p[0] < self.lo:
            p[0] = self.lo
        if p[0] > self.hi:
            p[0] = self.hi
        v = self.f(p[0])
        return v if self.t == 2 else -v

    def run(self):
        n = self.n
        it = 0
        restart = True
        while True:
            # start
            self.objective(self.point)
            if self.t in (2, 3) and self.point[0] > self.hi - self.step[0]:
                self.point[0] = self.hi - self.step[0]
            V = []
            for k in range(n + 1):
                v = list(self.point)
                if k > 0:
                    v[k - 1] = v[k - 1] + self.step[k - 1]
                V.append(v)
            F = []
            for k in range(n + 1):
                self.point = list(V[k])
                F.append(self.objective(self.point))
                V[k] = list(self.point)
            restarted = False
            while True:
                h = l = 0
                for i in range(n + 1):
                    if F[i] > F[h]:
                        h = i
                    if F[i] < F[l]:
                        l = i
                s = None
                for i in range(n + 1):
                    if i != h and (s is None or F[i] > F[s]):
                        s = i
                total = 0.0
                for i in range(n + 1):
                    total = total + F[i]
                mean = total / (n + 1)
                sq = 0.0
                for i in range(n + 1):
                    sq = sq + (F[i] - mean) * (F[i] - mean)
                spread = math.sqrt(sq / n)
                if mean != 0:
                    spread = spread / math.sqrt(abs(mean))
                if spread <= self.tol and self.t in (0, 1) and restart:
                    restart = False
                    restarted = True
                    break
                if it >= 2 and (spread <= self.tol or it >= self.max_iter):
                    self.point = list(V[l])
                    return it, self.point, F[l], spread, self.evaluations
                it += 1
                c = []
                for j in range(n):
                    acc = 0.0
                    for i in range(n + 1):
                        if i != h:
                            acc = acc + V[i][j]
                    c.append(acc / n)
                self.point = [2 * c[j] - V[h][j] for j in range(n)]
                fr = self.objective(self.point)
                if fr <= F[s] and fr < F[l]:
                    self.point = [1.9 * self.point[j] - 0.9 * c[j] for j in range(n)]
                    fe = self.objective(self.point)
                    V[h], F[h] = list(self.point), fe
                elif fr <= F[s]:
                    V[h], F[h] = list(self.point), fr
                else:
                    if fr <= F[h]:
                        V[h], F[h] = list(self.point), fr
                    self.point = [0.49 * c[j] + 0.51 * V[h][j] for j in range(n)]
                    fc = self.objective(self.point)
                    if fc <= F[h]:
                        V[h], F[h] = list(self.point), fc
                    else:
                        for i in range(n + 1):
                            if i != l:
                                V[i] = [(V[l][j] + V[i][j]) * 0.5 for j in range(n)]
                        for i in range(n + 1):
                            if i != l:
                                self.point = list(V[i])
                                F[i] = self.objective(self.point)
                                V[i] = list(self.point)
            assert restarted


def secant(f, x, target=0.0, lo=-1e10, hi=1e10, tol=1e-4, max_iter=500):
    """Returns (iterations, x, f(x), how it ended, xs after each step)."""
    step = step_of(x)
    if x < lo + step:
        x = lo + step
    if x > hi - step:
        x = hi - step
    v = f(x)
    hits = 0
    a, fa = x, f(x) - target
    b, fb = x + step, f(x + step) - target
    it = 0
    spread = 0.0
    xs = []
    while not (it >= 2 and (spread <= tol or it >= max_iter)):
        it += 1
        if fb != fa:
            x = b - fb * (b - a) / (fb - fa)
        else:
            x = x + step
        if hits >= 9:
            x = lo if x < lo else hi
            xs.append(x)
            return it, x, v, "gave up", xs
        if x < lo or x > hi:
            hits += 1
            x = lo + RANGE_OFFSETS[hits - 1] if x < lo else hi - RANGE_OFFSETS[hits - 1]
        v = f(x)
        result = v - target
        a, fa = b, fb
        b, fb = x, result
        spread = abs(result)
        xs.append(x)
    return it, x, v, "finished", xs


LINE_DATA = [(1.0, 2.9), (2.0, 5.1), (3.0, 7.0), (4.0, 9.2), (5.0, 10.9)]


def line(p, x):
    return p[0] * x + p[1]  # a*x+b


def main():
    cases = [
        ("absolute a*x+b", Simplex(1, line, [1.0, 0.0], LINE_DATA)),
        ("normalised a*x+b", Simplex(0, line, [1.0, 0.0], LINE_DATA)),
        ("absolute a*x+b tol 1e-9", Simplex(1, line, [1.0, 0.0], LINE_DATA, tol=1e-9)),
        ("minimum (x-2)*(x-2)+1", Simplex(2, lambda x: (x - 2) * (x - 2) + 1, [0.0])),
        ("maximum 4-(x-1)*(x-1)", Simplex(3, lambda x: 4 - (x - 1) * (x - 1), [0.0])),
    ]
    for name, s in cases:
        it, point, best, spread, evaluations = s.run()
        print(f"{name}: iterations {it}, point {[repr(v) for v in point]}, best {best!r}, "
              f"spread {spread!r}, evaluations {evaluations}")
    it, x, v, how, _ = secant(lambda x: x * x - 2, 1.0)
    print(f"solve x*x-2 from 1: iterations {it}, x {x!r}, f {v!r}, {how}")
    it, x, v, how, xs = secant(lambda x: x + 1, 1.0, lo=0.0, hi=10.0)
    print(f"solve x+1 in [0, 10] from 1: iterations {it}, x {x!r}, {how}, xs {xs}")


if __name__ == "__main__":
    main()
