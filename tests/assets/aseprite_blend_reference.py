#!/usr/bin/env python3
"""Checks the engine's Aseprite pixel blends against values worked out here, from the blend formulas
alone: runs `tvr_aseprite_probe blend` and recomputes every line it prints."""
import math
import subprocess
import sys


def mul8(a, b):
    t = a * b + 128
    return ((t >> 8) + t) >> 8


def screen(p, q):
    return p + q - mul8(p, q)


def div_toward_zero(n, d):
    q = abs(n) // abs(d)
    return q if (n >= 0) == (d >= 0) else -q


def clamp_byte(v):
    return max(0, min(255, v))


def soft_light(b, s):
    p, q = b / 255.0, s / 255.0
    d = ((16.0 * p - 12.0) * p + 4.0) * p if p <= 0.25 else math.sqrt(p)
    v = p - (1.0 - 2.0 * q) * p * (1.0 - p) if q <= 0.5 else p + (2.0 * q - 1.0) * (d - p)
    return clamp_byte(int(v * 255.0 + 0.5))


def separable(mode, b, s):
    if mode == 0:
        return s
    if mode == 1:
        return mul8(b, s)
    if mode == 2:
        return screen(b, s)
    if mode == 3:
        return screen(s, 2 * b - 255) if b >= 128 else mul8(s, 2 * b)
    if mode == 4:
        return min(b, s)
    if mode == 5:
        return max(b, s)
    if mode == 6:
        if b == 0:
            return 0
        if s >= 255:
            return 255
        return min(255, b * 255 // (255 - s))
    if mode == 7:
        if b == 255:
            return 255
        if s == 0:
            return 0
        return 255 - min(255, (255 - b) * 255 // s)
    if mode == 8:
        return screen(b, 2 * s - 255) if s >= 128 else mul8(b, 2 * s)
    if mode == 9:
        return soft_light(b, s)
    if mode == 10:
        return abs(b - s)
    if mode == 11:
        return b + s - 2 * mul8(b, s)
    if mode == 16:
        return min(b + s, 255)
    if mode == 17:
        return max(b - s, 0)
    if mode == 18:
        if b == 0:
            return 0
        if b >= s:
            return 255
        return b * 255 // s
    raise ValueError(mode)


def lum(c):
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]


def sat(c):
    return max(c) - min(c)


def clip_color(c):
    l, n, x = lum(c), min(c), max(c)
    c = list(c)
    if n < 0.0 and l - n != 0.0:
        c = [l + (v - l) * l / (l - n) for v in c]
    if x > 1.0 and x - l != 0.0:
        c = [l + (v - l) * (1.0 - l) / (x - l) for v in c]
    return c


def set_lum(c, l):
    d = l - lum(c)
    return clip_color([v + d for v in c])


def set_sat(c, s):
    c = list(c)
    order = sorted(range(3), key=lambda i: c[i])
    lo, mid, hi = order
    if c[hi] > c[lo]:
        c[mid] = (c[mid] - c[lo]) * s / (c[hi] - c[lo])
        c[hi] = s
    else:
        c[mid] = 0.0
        c[hi] = 0.0
    c[lo] = 0.0
    return c


def non_separable(mode, b, s):
    b = [v / 255.0 for v in b]
    s = [v / 255.0 for v in s]
    if mode == 12:
        x = set_lum(set_sat(s, sat(b)), lum(b))
    elif mode == 13:
        x = set_lum(set_sat(b, sat(s)), lum(b))
    elif mode == 14:
        x = set_lum(s, lum(b))
    else:
        x = set_lum(b, lum(s))
    return [clamp_byte(int(v * 255.0 + 0.5)) for v in x]


def blend(mode, opacity, backdrop, source):
    if 12 <= mode <= 15:
        x = non_separable(mode, backdrop[:3], source[:3])
    else:
        x = [separable(mode, backdrop[i], source[i]) for i in range(3)]
    a = mul8(opacity, source[3])
    if backdrop[3] == 0:
        return x + [a]
    if source[3] == 0:
        return list(backdrop)
    ra = backdrop[3] + a - mul8(backdrop[3], a)
    return [div_toward_zero(a * (x[i] - backdrop[i]), ra) + backdrop[i] for i in range(3)] + [ra]


def main():
    probe = sys.argv[1]
    # Fixed cases first: they pin the formulas down where a random sample might miss them.
    fixed = [
        (0, 255, [0, 0, 200, 255], [200, 0, 0, 128], [100, 0, 100, 255]),
        (6, 255, [0, 0, 0, 255], [255, 255, 255, 255], [0, 0, 0, 255]),
        (7, 255, [255, 255, 255, 255], [0, 0, 0, 255], [255, 255, 255, 255]),
        (16, 255, [200, 200, 200, 255], [100, 100, 100, 255], [255, 255, 255, 255]),
        (17, 255, [100, 100, 100, 255], [200, 200, 200, 255], [0, 0, 0, 255]),
        # Dodge, burn and divide divide in integers, truncating: 164.5, 255 - 197.6 and 127.5.
        (6, 255, [100, 100, 100, 255], [100, 100, 100, 255], [164, 164, 164, 255]),
        (7, 255, [100, 100, 100, 255], [200, 200, 200, 255], [58, 58, 58, 255]),
        (18, 255, [100, 100, 100, 255], [200, 200, 200, 255], [127, 127, 127, 255]),
        (0, 255, [10, 20, 30, 0], [40, 50, 60, 200], [40, 50, 60, 200]),
        (3, 255, [10, 20, 30, 0], [40, 50, 60, 200], [3, 8, 14, 200]),
    ]
    for mode, opacity, b, s, expected in fixed:
        got = blend(mode, opacity, b, s)
        if got != expected:
            print(f"reference itself is off: mode {mode} {b} {s}: {got} != {expected}")
            return 1
    output = subprocess.run([probe, "blend"], check=True, capture_output=True, text=True).stdout
    lines = output.splitlines()
    modes = set()
    failures = 0
    for line in lines:
        v = [int(t) for t in line.split()]
        mode, opacity, backdrop, source, result = v[0], v[1], v[2:6], v[6:10], v[10:14]
        modes.add(mode)
        expected = blend(mode, opacity, backdrop, source)
        if result != expected:
            failures += 1
            if failures <= 20:
                print(f"mode {mode} opacity {opacity} backdrop {backdrop} source {source}: "
                      f"engine {result}, expected {expected}")
    if modes != set(range(19)) or len(lines) < 19 * 1000:
        print(f"the probe printed {len(lines)} blends over modes {sorted(modes)}")
        return 1
    print(f"{len(lines)} blends checked, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
