#!/usr/bin/env python3
"""Draws the sample's UI pictures as PNG files: six house crests (a shield with an emblem) for the
ranking's rows, and a coin for the counters and the reward panel.

usage: python3 art/make_crests.py bundles
Each picture is a bundle of its own, as the client loads it: bundles/ui/crest_N/crest_N.png is
"ui/crest_N", and bundles/ui/coin/coin.png is "ui/coin".
"""
import math
import os
import struct
import sys
import zlib

SIZE = 96

# Shield colour and emblem colour of each crest.
CRESTS = [
    ((0.78, 0.22, 0.2), (0.98, 0.86, 0.45)),
    ((0.2, 0.42, 0.78), (0.95, 0.95, 0.98)),
    ((0.22, 0.6, 0.32), (0.98, 0.86, 0.45)),
    ((0.5, 0.28, 0.66), (0.95, 0.95, 0.98)),
    ((0.88, 0.6, 0.16), (0.25, 0.16, 0.1)),
    ((0.26, 0.3, 0.36), (0.85, 0.3, 0.28)),
]
EMBLEMS = ["star", "cross", "circle", "diamond", "chevron", "bars"]


def write_png(path, pixels):
    """Writes rows of (r, g, b, a) floats in [0, 1] as an 8-bit RGBA PNG."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw.extend(int(max(0.0, min(1.0, c)) * 255 + 0.5) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def inside_shield(x, y):
    """(x, y) in [-1, 1], y up: a flat top and a rounded point at the bottom."""
    if y > 0.8 or abs(x) > 0.78:
        return False
    if y >= -0.1:
        return True
    # Below the middle the sides curve in to the point.
    half = 0.78 * math.sqrt(max(0.0, 1.0 - ((y + 0.1) / 0.9) ** 2))
    return abs(x) <= half


def inside_emblem(kind, x, y):
    y -= 0.05
    if kind == "star":
        angle = math.atan2(y, x)
        radius = math.hypot(x, y)
        return radius < 0.22 + 0.2 * (0.5 + 0.5 * math.cos(5 * (angle - math.pi / 2)))
    if kind == "cross":
        return (abs(x) < 0.12 and abs(y) < 0.45) or (abs(y) < 0.12 and abs(x) < 0.4)
    if kind == "circle":
        return 0.2 < math.hypot(x, y) < 0.38
    if kind == "diamond":
        return abs(x) + abs(y) < 0.42
    if kind == "chevron":
        return abs(y - (0.25 - abs(x))) < 0.12 and abs(x) < 0.45
    return abs(x) < 0.42 and abs(y) < 0.4 and int((x + 0.42) / 0.14) % 2 == 0


def sample(fn, px, py, steps=3):
    """Coverage of a pixel by a shape, from steps x steps points."""
    hits = 0
    for i in range(steps):
        for j in range(steps):
            x = (px + (i + 0.5) / steps) / SIZE * 2 - 1
            y = 1 - (py + (j + 0.5) / steps) / SIZE * 2
            hits += fn(x, y)
    return hits / (steps * steps)


def crest(shield, emblem, kind):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            outer = sample(inside_shield, px, py)
            inner = sample(lambda x, y: inside_shield(x / 0.86, (y + 0.02) / 0.86), px, py)
            mark = sample(lambda x, y: inside_emblem(kind, x, y), px, py)
            # A dark rim, the shield, then the emblem; lighter towards the top.
            shade = 0.85 + 0.25 * (1 - py / SIZE)
            colour = [0.08, 0.08, 0.1]
            colour = [c * (1 - inner) + s * shade * inner for c, s in zip(colour, shield)]
            colour = [c * (1 - mark) + e * mark for c, e in zip(colour, emblem)]
            row.append((*colour, outer))
        rows.append(row)
    return rows


def coin():
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            disc = sample(lambda x, y: math.hypot(x, y) < 0.92, px, py)
            face = sample(lambda x, y: math.hypot(x, y) < 0.74, px, py)
            mark = sample(lambda x, y: abs(x) < 0.12 and abs(y) < 0.42, px, py)
            light = 1 - py / SIZE
            rim = (0.72 + 0.2 * light, 0.5 + 0.15 * light, 0.12)
            gold = (0.98, 0.8 + 0.12 * light, 0.3)
            colour = [r * (1 - face) + g * face for r, g in zip(rim, gold)]
            colour = [c * (1 - mark) + r * mark for c, r in zip(colour, rim)]
            row.append((*colour, disc))
        rows.append(row)
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    def save(name, pixels):
        folder = os.path.join(sys.argv[1], "ui", name)
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, name + ".png"), pixels)

    for index, ((shield, emblem), kind) in enumerate(zip(CRESTS, EMBLEMS)):
        save("crest_%d" % index, crest(shield, emblem, kind))
    save("coin", coin())


if __name__ == "__main__":
    main()
