#!/usr/bin/env python3
"""Writes cie94.txt: colour pairs with their L*a*b* values and CIE94 difference, computed here in double
precision from the textbook formulas (sRGB with the D65 white, kL = kC = kH = 1, K1 = 0.045, K2 = 0.015,
the first colour as reference). The engine computes the same in single precision; its test reads this
table. Run from anywhere; it writes beside itself."""
import math
import os
import random


def linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def lab(rgb):
    r, g, b = (linear(c) for c in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1.0 / 3.0) if t > 0.008856 else 7.787 * t + 16.0 / 116.0

    return 116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))


def cie94(lab1, lab2):
    dl = lab1[0] - lab2[0]
    c1 = math.hypot(lab1[1], lab1[2])
    c2 = math.hypot(lab2[1], lab2[2])
    dc = c1 - c2
    dh2 = (lab1[1] - lab2[1]) ** 2 + (lab1[2] - lab2[2]) ** 2 - dc * dc
    dh = math.sqrt(max(dh2, 0.0))
    return math.sqrt(dl * dl + (dc / (1 + 0.045 * c1)) ** 2 + (dh / (1 + 0.015 * c1)) ** 2)


def main():
    rng = random.Random(20261217)
    pairs = [((255, 255, 255), (0, 0, 0)), ((0, 0, 0), (255, 255, 255)), ((255, 0, 0), (0, 255, 0)),
             ((10, 10, 10), (10, 10, 11)), ((200, 30, 40), (201, 30, 40)), ((3, 2, 1), (1, 2, 3))]
    for _ in range(200):
        a = tuple(rng.randrange(256) for _ in range(3))
        if rng.random() < 0.5:
            b = tuple(min(255, max(0, c + rng.randrange(-3, 4))) for c in a)
        else:
            b = tuple(rng.randrange(256) for _ in range(3))
        pairs.append((a, b))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cie94.txt")
    with open(path, "w") as out:
        out.write("# r1 g1 b1 r2 g2 b2 L1 a1 b1 L2 a2 b2 deltaE94\n")
        for a, b in pairs:
            la, lb = lab(a), lab(b)
            values = list(a) + list(b)
            out.write(" ".join(str(v) for v in values) + " " +
                      " ".join("%.9g" % v for v in la + lb + (cie94(la, lb),)) + "\n")


if __name__ == "__main__":
    main()
