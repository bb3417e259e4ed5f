#!/usr/bin/python3
"""Makes the reference fits of tests/batch/fit_test.cpp: synthetic data with a standard
deviation per point for three models, written as CSV files, and what SciPy's curve_fit (with
analytic derivatives and tight tolerances) makes of them, written beside each as NAME.expected.

Run with Debian's python3-scipy: /usr/bin/python3 make_reference.py (in this directory). The
C++ tests read the stored numbers; they do not need SciPy. The data come from a fixed seed, so
running it again gives the same files.
"""

import sys

import numpy as np
import scipy
from scipy import optimize, stats


def decay(x, a, b, c):
    return a * np.exp(-b * x) + c


def decay_jac(x, a, b, c):
    e = np.exp(-b * x)
    return np.column_stack([e, -a * x * e, np.ones_like(x)])


def peak(x, h, m, w, c):
    return h * np.exp(-0.5 * ((x - m) / w) ** 2) + c


def peak_jac(x, h, m, w, c):
    u = (x - m) / w
    e = np.exp(-0.5 * u * u)
    return np.column_stack([e, h * e * u / w, h * e * u * u / w, np.ones_like(x)])


def rational(x, a, b, c):
    return (a + b * x) / (1 + c * x)


def rational_jac(x, a, b, c):
    d = 1 + c * x
    return np.column_stack([1 / d, x / d, -(a + b * x) * x / (d * d)])


# name, model, its derivatives, the function as vexa reads it, the constants in name order,
# the true values, the start values, the x values, the standard deviations of y.
rng = np.random.default_rng(20270104)
MODELS = [
    ("decay", decay, decay_jac, "a*exp(-b*x)+c", ["a", "b", "c"], [80.0, 0.3, 5.0],
     [50.0, 0.1, 1.0], np.linspace(0.0, 15.0, 3000), lambda x: 0.4 + 0.05 * x),
    ("peak", peak, peak_jac, "h*exp(-0.5*((x-m)/w)^2)+c", ["c", "h", "m", "w"],
     [12.0, 85.0, 540.0, 6.5], [8.0, 60.0, 537.0, 5.0], np.linspace(500.0, 580.0, 161),
     lambda x: 0.3 + 0.02 * np.abs(x - 540.0)),
    ("rational", rational, rational_jac, "(a+b*x)/(1+c*x)", ["a", "b", "c"], [2.0, 5.0, 0.4],
     [1.0, 1.0, 0.1], np.linspace(0.0, 20.0, 120), lambda x: 0.05 + 0.01 * x),
]

# The model's parameters in its own order, to and from the constants in name order.
ORDER = {"decay": ["a", "b", "c"], "peak": ["h", "m", "w", "c"], "rational": ["a", "b", "c"]}


def fit(f, jac, x, y, sigma, p0, absolute):
    popt, pcov = optimize.curve_fit(f, x, y, p0=p0, sigma=sigma, absolute_sigma=absolute,
                                    jac=jac, method="lm", ftol=1e-15, xtol=1e-15, gtol=1e-15,
                                    maxfev=100000)
    return popt, np.sqrt(np.diag(pcov))


def main():
    for name, f, jac, text, names, true, start, x, spread in MODELS:
        order = ORDER[name]
        by_name = dict(zip(names, true))
        params = [by_name[n] for n in order]
        sigma = spread(x)
        y = f(x, *params) + rng.normal(0.0, sigma)
        with open(name + ".csv", "w") as out:
            out.write("x,y,sigma\n")
            for row in zip(x, y, sigma):
                out.write(",".join(repr(float(v)) for v in row) + "\n")
        p0 = [dict(zip(names, start))[n] for n in order]
        scaled, se_scaled = fit(f, jac, x, y, sigma, p0, False)
        absolute, se_absolute = fit(f, jac, x, y, sigma, p0, True)
        residual = (f(x, *scaled) - y) / sigma
        chi_square = float(residual @ residual)
        dof = len(x) - len(names)
        weights = 1 / sigma**2
        mean = np.sum(weights * y) / np.sum(weights)
        r_squared = 1 - chi_square / float(np.sum(weights * (y - mean) ** 2))
        t = stats.t.ppf(0.975, dof)
        with open(name + ".expected", "w") as out:
            out.write("# %s: SciPy %s curve_fit, method lm, analytic jac, tolerances 1e-15\n"
                      % (name, scipy.__version__))
            out.write("function %s\n" % text)
            out.write("start %s\n" % ",".join("%s=%r" % (n, v) for n, v in zip(names, start)))
            out.write("dof %d\n" % dof)
            out.write("chi_square %r\n" % chi_square)
            out.write("r_squared %r\n" % r_squared)
            out.write("t %r\n" % t)
            for n in names:
                k = order.index(n)
                out.write("value %s %r\n" % (n, float(scaled[k])))
                out.write("se_scaled %s %r\n" % (n, float(se_scaled[k])))
                out.write("se_absolute %s %r\n" % (n, float(se_absolute[k])))
                out.write("ci_scaled %s %r %r\n" % (n, float(scaled[k] - t * se_scaled[k]),
                                                   float(scaled[k] + t * se_scaled[k])))
                out.write("ci_absolute %s %r %r\n" % (n, float(absolute[k] - t * se_absolute[k]),
                                                     float(absolute[k] + t * se_absolute[k])))
        print(name, "chi-square", chi_square, "values", list(scaled), file=sys.stderr)


if __name__ == "__main__":
    main()
