#!/usr/bin/python3
# Writes earcut_oracle.txt: rings for the triangulation tests with the triangle count and covered area
# that the reference ear clipper (python3-mapbox-earcut) gives for each. Run with Debian's python3:
#   /usr/bin/python3 tests/render/data/make_earcut_oracle.py
import math
import os
import random

import mapbox_earcut
import numpy as np


def star(points, outer, inner, seed=None):
    rng = random.Random(seed)
    ring = []
    for k in range(points):
        radius = outer if k % 2 == 0 else inner
        if seed is not None:
            radius *= rng.uniform(0.8, 1.2)
        angle = 2.0 * math.pi * k / points
        ring.append((radius * math.cos(angle), radius * math.sin(angle)))
    return ring


def comb(teeth):
    ring = [(0.0, 0.0), (10.0 * teeth, 0.0)]
    for t in reversed(range(teeth)):
        x = 10.0 * t
        ring += [(x + 10.0, 30.0), (x + 5.0, 30.0), (x + 5.0, 10.0), (x, 10.0)]
    ring[-1] = (0.0, 10.0)
    return ring


def spiral(turns, steps):
    outer, inner = [], []
    for k in range(steps):
        angle = 2.0 * math.pi * turns * k / steps
        radius = 10.0 + 40.0 * k / steps
        outer.append((radius * math.cos(angle), radius * math.sin(angle)))
        inner.append(((radius - 5.0) * math.cos(angle), (radius - 5.0) * math.sin(angle)))
    return outer + list(reversed(inner))


RINGS = {
    "square": [(-50, -50), (-50, 50), (50, 50), (50, -50)],
    "triangle": [(0, 0), (100, 0), (50, 80)],
    "convex_hexagon": [(math.cos(a) * 40, math.sin(a) * 40) for a in [k * math.pi / 3 for k in range(6)]],
    "concave_l": [(0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60)],
    "concave_arrow": [(0, 0), (50, 20), (100, 0), (50, 100)],
    "star_10": star(10, 50, 20),
    "star_40_jitter": star(40, 80, 30, seed=7),
    "comb_6": comb(6),
    "spiral": spiral(2, 60),
    "collinear_on_edge": [(0, 0), (1, 0), (2, 0), (2, 2), (0, 2)],
    "collinear_many": [(0, 0), (25, 0), (50, 0), (75, 0), (100, 0), (100, 100), (50, 100), (0, 100), (0, 50)],
    "collinear_concave": [(0, 0), (30, 0), (60, 0), (60, 60), (40, 60), (40, 20), (20, 20), (20, 60), (0, 60), (0, 30)],
    "duplicate_neighbour": [(0, 0), (100, 0), (100, 0), (100, 100), (0, 100)],
    "duplicate_closing": [(0, 0), (100, 0), (100, 100), (0, 100), (0, 0)],
    "duplicate_concave": [(0, 0), (60, 0), (60, 20), (60, 20), (20, 20), (20, 60), (0, 60), (0, 60)],
    "clockwise_concave": list(reversed([(0, 0), (60, 0), (60, 20), (20, 20), (20, 60), (0, 60)])),
}


def triangulate(ring):
    vertices = np.array(ring, dtype=np.float32).reshape(-1, 2)
    indices = mapbox_earcut.triangulate_float32(vertices, np.array([len(ring)], dtype=np.uint32))
    area = 0.0
    for t in range(0, len(indices), 3):
        a, b, c = (vertices[i].astype(np.float64) for i in indices[t:t + 3])
        area += abs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0
    return len(indices) // 3, area


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "earcut_oracle.txt")
    with open(out, "w") as f:
        f.write("# name triangles area point-count x y x y ... (float32 points); made by make_earcut_oracle.py\n")
        for name, ring in RINGS.items():
            ring32 = [(float(np.float32(x)), float(np.float32(y))) for x, y in ring]
            count, area = triangulate(ring32)
            coords = " ".join("%.9g %.9g" % p for p in ring32)
            f.write("%s %d %.6f %d %s\n" % (name, count, area, len(ring32), coords))


if __name__ == "__main__":
    main()
