#!/usr/bin/env python3
"""Writes easing_reference.txt: the weight of every tween easing curve at a set of progress values.

Computed here from the curves' definitions, independently of the engine, in double precision; the test
compares the engine's single-precision weights against it with a small tolerance. Run it again after
changing the sample points: python3 make_easing_reference.py > easing_reference.txt
"""
import math

C1 = 1.70158
C2 = C1 * 1.525
C3 = C1 + 1.0


def linear(p):
    return p


def ease_in(p):
    return 1.0 - math.cos(p * math.pi / 2.0)


def ease_out(p):
    return math.sin(p * math.pi / 2.0)


def ease_in_out(p):
    return p * p * (3.0 - 2.0 * p)


def clamped(p):
    return 0.0 if p < 0.9 else 1.0


def ease_in_overshoot(p):
    return C3 * p ** 3 - C1 * p ** 2


def ease_out_overshoot(p):
    q = p - 1.0
    return 1.0 + C3 * q ** 3 + C1 * q ** 2


def ease_in_out_overshoot(p):
    if p < 0.5:
        return ((2.0 * p) ** 2 * ((C2 + 1.0) * 2.0 * p - C2)) / 2.0
    r = 2.0 * p - 2.0
    return (r * r * ((C2 + 1.0) * r + C2) + 2.0) / 2.0


CURVES = [linear, ease_in, ease_out, ease_in_out, clamped, ease_in_overshoot, ease_out_overshoot,
          ease_in_out_overshoot]
POINTS = [0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.89, 0.9, 1.0]

if __name__ == "__main__":
    print("# type progress weight")
    for index, curve in enumerate(CURVES):
        for p in POINTS:
            print(f"{index} {p:.2f} {curve(p):.9f}")
