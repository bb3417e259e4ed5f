"""The NIST StRD models of examples/nist as numpy functions with their derivatives, for the
comparison of bench/nist_refine.py. Each entry maps the model text of a NAME.cert file to a pair
(f, jacobian): f(b, x) the model's values at the rows x, jacobian(b, x) the matrix of
d f / d b_k, one column per parameter.
"""

import numpy as np

PI = np.pi


def _rational(b, x, top):
    """The numerator b1 + b2 x + ... of `top` parameters, the denominator 1 + b_{top+1} x + ...
    of the others, and the powers of x."""
    powers = [x ** k for k in range(len(b))]
    num = sum(b[k] * powers[k] for k in range(top))
    den = 1 + sum(b[top + k] * powers[k + 1] for k in range(len(b) - top))
    return num, den, powers


def rational_f(top):
    def f(b, x):
        num, den, _ = _rational(b, x, top)
        return num / den
    return f


def rational_j(top):
    def j(b, x):
        num, den, powers = _rational(b, x, top)
        cols = [powers[k] / den for k in range(top)]
        cols += [-num * powers[k + 1] / den ** 2 for k in range(len(b) - top)]
        return np.column_stack(cols)
    return j


def exponentials_f(b, x):
    return b[0] * np.exp(-b[1] * x) + b[2] * np.exp(-b[3] * x) + b[4] * np.exp(-b[5] * x)


def exponentials_j(b, x):
    cols = []
    for k in range(0, 6, 2):
        e = np.exp(-b[k + 1] * x)
        cols += [e, -b[k] * x * e]
    return np.column_stack(cols)


def gauss_f(b, x):
    return (b[0] * np.exp(-b[1] * x) + b[2] * np.exp(-(x - b[3]) ** 2 / b[4] ** 2)
            + b[5] * np.exp(-(x - b[6]) ** 2 / b[7] ** 2))


def gauss_j(b, x):
    e = np.exp(-b[1] * x)
    cols = [e, -b[0] * x * e]
    for k in (2, 5):
        d = x - b[k + 1]
        g = np.exp(-d ** 2 / b[k + 2] ** 2)
        cols += [g, b[k] * g * 2 * d / b[k + 2] ** 2, b[k] * g * 2 * d ** 2 / b[k + 2] ** 3]
    return np.column_stack(cols)


def enso_f(b, x):
    w = 2 * PI * x
    return (b[0] + b[1] * np.cos(w / 12) + b[2] * np.sin(w / 12) + b[4] * np.cos(w / b[3])
            + b[5] * np.sin(w / b[3]) + b[7] * np.cos(w / b[6]) + b[8] * np.sin(w / b[6]))


def enso_j(b, x):
    w = 2 * PI * x
    cols = [np.ones_like(x), np.cos(w / 12), np.sin(w / 12)]
    for k in (3, 6):
        a = w / b[k]
        c, s = np.cos(a), np.sin(a)
        cols += [(b[k + 1] * s - b[k + 2] * c) * a / b[k], c, s]
    return np.column_stack(cols)


def eckerle_f(b, x):
    return b[0] / b[1] * np.exp(-0.5 * ((x - b[2]) / b[1]) ** 2)


def eckerle_j(b, x):
    u = (x - b[2]) / b[1]
    g = b[0] / b[1] * np.exp(-0.5 * u ** 2)
    return np.column_stack([g / b[0], g * (u ** 2 - 1) / b[1], g * u / b[1]])


def misra1c_f(b, x):
    return b[0] * (1 - (1 + 2 * b[1] * x) ** -0.5)


def misra1c_j(b, x):
    base = 1 + 2 * b[1] * x
    return np.column_stack([1 - base ** -0.5, b[0] * x * base ** -1.5])


def misra1b_f(b, x):
    return b[0] * (1 - (1 + b[1] * x / 2) ** -2)


def misra1b_j(b, x):
    base = 1 + b[1] * x / 2
    return np.column_stack([1 - base ** -2, b[0] * x * base ** -3])


def saturation_f(b, x):
    return b[0] * (1 - np.exp(-b[1] * x))


def saturation_j(b, x):
    e = np.exp(-b[1] * x)
    return np.column_stack([1 - e, b[0] * x * e])


def bennett_f(b, x):
    return b[0] * (b[1] + x) ** (-1 / b[2])


def bennett_j(b, x):
    base = b[1] + x
    p = base ** (-1 / b[2])
    return np.column_stack([p, -b[0] / b[2] * p / base, b[0] * p * np.log(base) / b[2] ** 2])


def mgh09_f(b, x):
    return b[0] * (x ** 2 + x * b[1]) / (x ** 2 + x * b[2] + b[3])


def mgh09_j(b, x):
    num, den = x ** 2 + x * b[1], x ** 2 + x * b[2] + b[3]
    return np.column_stack([num / den, b[0] * x / den, -b[0] * num * x / den ** 2,
                            -b[0] * num / den ** 2])


def misra1d_f(b, x):
    return b[0] * b[1] * x * ((1 + b[1] * x) ** -1)


def misra1d_j(b, x):
    den = 1 + b[1] * x
    return np.column_stack([b[1] * x / den, b[0] * x / den ** 2])


def mgh10_f(b, x):
    return b[0] * np.exp(b[1] / (x + b[2]))


def mgh10_j(b, x):
    e = np.exp(b[1] / (x + b[2]))
    return np.column_stack([e, b[0] * e / (x + b[2]), -b[0] * e * b[1] / (x + b[2]) ** 2])


def danwood_f(b, x):
    return b[0] * x ** b[1]


def danwood_j(b, x):
    p = x ** b[1]
    return np.column_stack([p, b[0] * p * np.log(x)])


def mgh17_f(b, x):
    return b[0] + b[1] * np.exp(-x * b[3]) + b[2] * np.exp(-x * b[4])


def mgh17_j(b, x):
    e4, e5 = np.exp(-x * b[3]), np.exp(-x * b[4])
    return np.column_stack([np.ones_like(x), e4, e5, -b[1] * x * e4, -b[2] * x * e5])


def roszman_f(b, x):
    return b[0] - b[1] * x - np.arctan(b[2] / (x - b[3])) / PI


def roszman_j(b, x):
    d = x - b[3]
    s = -1 / (PI * (1 + (b[2] / d) ** 2))
    return np.column_stack([np.ones_like(x), -x, s / d, s * b[2] / d ** 2])


def rat43_f(b, x):
    return b[0] / (1 + np.exp(b[1] - b[2] * x)) ** (1 / b[3])


def rat43_j(b, x):
    e = np.exp(b[1] - b[2] * x)
    base = 1 + e
    p = base ** (-1 / b[3])
    q = b[0] * e * p / (base * b[3])
    return np.column_stack([p, -q, x * q, b[0] * p * np.log(base) / b[3] ** 2])


def rat42_f(b, x):
    return b[0] / (1 + np.exp(b[1] - b[2] * x))


def rat42_j(b, x):
    e = np.exp(b[1] - b[2] * x)
    d = b[0] * e / (1 + e) ** 2
    return np.column_stack([1 / (1 + e), -d, x * d])


def chwirut_f(b, x):
    return np.exp(-b[0] * x) / (b[1] + b[2] * x)


def chwirut_j(b, x):
    den = b[1] + b[2] * x
    f = np.exp(-b[0] * x) / den
    return np.column_stack([-x * f, -f / den, -x * f / den])


ENSO = ("b1+b2*cos(2*(4*atan(1))*x/12)+b3*sin(2*(4*atan(1))*x/12)+b5*cos(2*(4*atan(1))*x/b4)"
        "+b6*sin(2*(4*atan(1))*x/b4)+b8*cos(2*(4*atan(1))*x/b7)+b9*sin(2*(4*atan(1))*x/b7)")

MODELS = {
    "(b1+b2*x+b3*x^2)/(1+b4*x+b5*x^2)": (rational_f(3), rational_j(3)),
    "(b1+b2*x+b3*x^2+b4*x^3)/(1+b5*x+b6*x^2+b7*x^3)": (rational_f(4), rational_j(4)),
    "(b1/b2)*exp(-0.5*((x-b3)/b2)^2)": (eckerle_f, eckerle_j),
    "b1*(1-(1+2*b2*x)^(-.5))": (misra1c_f, misra1c_j),
    "b1*(1-(1+b2*x/2)^(-2))": (misra1b_f, misra1b_j),
    "b1*(1-exp(-b2*x))": (saturation_f, saturation_j),
    "b1*(b2+x)^(-1/b3)": (bennett_f, bennett_j),
    "b1*(x^2+x*b2)/(x^2+x*b3+b4)": (mgh09_f, mgh09_j),
    "b1*b2*x*((1+b2*x)^(-1))": (misra1d_f, misra1d_j),
    "b1*exp(-b2*x)+b3*exp(-(x-b4)^2/b5^2)+b6*exp(-(x-b7)^2/b8^2)": (gauss_f, gauss_j),
    "b1*exp(-b2*x)+b3*exp(-b4*x)+b5*exp(-b6*x)": (exponentials_f, exponentials_j),
    "b1*exp(b2/(x+b3))": (mgh10_f, mgh10_j),
    "b1*x^b2": (danwood_f, danwood_j),
    ENSO: (enso_f, enso_j),
    "b1+b2*exp(-x*b4)+b3*exp(-x*b5)": (mgh17_f, mgh17_j),
    "b1-b2*x-atan(b3/(x-b4))/(4*atan(1))": (roszman_f, roszman_j),
    "b1/((1+exp(b2-b3*x))^(1/b4))": (rat43_f, rat43_j),
    "b1/(1+exp(b2-b3*x))": (rat42_f, rat42_j),
    "exp(-b1*x)/(b2+b3*x)": (chwirut_f, chwirut_j),
}


def check_jacobian(model, b, x):
    """The largest difference between model's derivatives at b and those of a complex step
    (the imaginary part of f(b + i h e_k) / h, exact to rounding), relative to the largest
    derivative of each parameter: a few 1e-16 for correct derivatives."""
    f, jacobian = MODELS[model]
    exact = jacobian(np.asarray(b, dtype=float), x)
    worst = 0.0
    for k in range(len(b)):
        h = 1e-30 * max(abs(b[k]), 1.0)
        shifted = np.asarray(b, dtype=complex)
        shifted[k] += 1j * h
        step = f(shifted, x.astype(complex)).imag / h
        scale = max(np.max(np.abs(step)), 1e-300)
        worst = max(worst, np.max(np.abs(step - exact[:, k])) / scale)
    return worst
