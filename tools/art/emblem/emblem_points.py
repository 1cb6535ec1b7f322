#!/usr/bin/env python3
"""Writes the intro emblem's polyline table (src/gfx/emblem_points.inc).

The emblem: a thin blue ring around the letters "3D" in red and a barred "Z"
in gold, with a red arc above and a gold arc below. Coordinates have y
pointing down (the builder turns it up); every polyline lies in z = 0 and a
terminator entry has z = -1. The table must stay at 8 polylines and 179
points: the first one closed (its last point repeats its first), the other
seven open, red ones (the letters 3 and D and the top arc) in places 2 to 5
and gold ones (Z, its bar, the bottom arc) in places 6 to 8.
Run: python3 tools/art/emblem/emblem_points.py > src/gfx/emblem_points.inc
"""
import math


def arc(cx, cy, rx, ry, a0, a1, count):
    pts = []
    for i in range(count):
        a = math.radians(a0 + (a1 - a0) * i / (count - 1))
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return pts


def rounded(corners, radius, per_corner):
    """A polyline through corners whose inner corners are filleted."""
    out = [corners[0]]
    for k in range(1, len(corners) - 1):
        p, a, b = corners[k], corners[k - 1], corners[k + 1]
        da = (a[0] - p[0], a[1] - p[1])
        db = (b[0] - p[0], b[1] - p[1])
        la, lb = math.hypot(*da), math.hypot(*db)
        ua, ub = (da[0] / la, da[1] / la), (db[0] / lb, db[1] / lb)
        half = math.acos(max(-1.0, min(1.0, ua[0] * ub[0] + ua[1] * ub[1]))) / 2
        t = radius / math.tan(half)  # distance of the tangent points from the corner
        s = (p[0] + ua[0] * t, p[1] + ua[1] * t)
        e = (p[0] + ub[0] * t, p[1] + ub[1] * t)
        bis = (ua[0] + ub[0], ua[1] + ub[1])
        lbis = math.hypot(*bis)
        c = (p[0] + bis[0] / lbis * radius / math.sin(half), p[1] + bis[1] / lbis * radius / math.sin(half))
        a_s = math.atan2(s[1] - c[1], s[0] - c[0])
        a_e = math.atan2(e[1] - c[1], e[0] - c[0])
        d = a_e - a_s
        while d > math.pi:
            d -= 2 * math.pi
        while d < -math.pi:
            d += 2 * math.pi
        for i in range(per_corner):
            ang = a_s + d * i / (per_corner - 1)
            out.append((c[0] + radius * math.cos(ang), c[1] + radius * math.sin(ang)))
    out.append(corners[-1])
    return out


H = 0.34  # half height of the letters
ring = arc(0, 0, 0.97, 0.97, 0, 360, 41)
ring[-1] = ring[0]

# "3": a flat top, a diagonal down to a short middle stroke, then a round
# lower bowl; every corner is rounded wider than the tube so none pinches.
three = rounded([(-0.80, -H), (-0.38, -H), (-0.64, -0.02), (-0.46, -0.02)], 0.08, 7)
bowl = arc(-0.52, 0.16, 0.19, 0.19, -72, 150, 25)
three += bowl[1:]
# "D": its stem, then its bow.
stem = [(-0.20, -H), (-0.20, H)]
bow = [(-0.20, -H), (-0.08, -H)] + arc(-0.02, 0, 0.24, H, -90, 90, 26) + [(-0.08, H), (-0.20, H)]
top_arc = arc(0, 0, 0.80, 0.80, -128, -52, 21)
zed = rounded([(0.33, -H), (0.80, -H), (0.33, H), (0.80, H)], 0.09, 10)
bar = [(0.44, 0.0), (0.70, 0.0)]
bottom_arc = arc(0, 0, 0.80, 0.80, 52, 128, 21)

lines = [ring, three, stem, bow, top_arc, zed, bar, bottom_arc]
counts = [len(l) for l in lines]
assert sum(counts) == 179, counts
for l in lines:
    for a, b in zip(l, l[1:]):
        assert math.hypot(a[0] - b[0], a[1] - b[1]) >= 0.01, (a, b)

print("// Written by tools/art/emblem/emblem_points.py: 8 polylines, %s points." % "+".join(map(str, counts)))
for l in lines:
    print("    " + " ".join("{%.4ff, %.4ff, 0.0f}," % (x, y) for x, y in l).replace("-0.0000f", "0.0000f"))
    print("    {0.0f, 0.0f, -1.0f},")
print("    {0.0f, 0.0f, -1.0f},")
