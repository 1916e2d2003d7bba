#!/usr/bin/env python3
"""Writes the effects of the heroes' skills in the sample's shooting level, each in a bundle of its
own under "shoot/skills/", the stacking mark's burst under the path its class names, and the aiming
previews that the skill buttons show under the paths the release control loads: the ground circle
(radius 1, scaled to the skill's), the line from the caster (one unit long, stretched to the aim's
length), the direction's shaft (one unit along
+z from the tip back to the caster, stretched to the length) and head, and the tower footprint
("ruler", whose grid mesh the control makes). Run from the sample folder:
    python3 art/make_shoot_skills.py bundles
"""
import json
import math
import os
import struct
import sys
import zlib

from make_battle import effect, particles, write
from make_city import Mesh, gltf_of

EMBER = (1.0, 0.45, 0.12)
FLAME = (1.0, 0.78, 0.3)
BLOOD = (1.0, 0.18, 0.15)
CYAN = (0.35, 0.95, 1.0)
VIOLET = (0.75, 0.4, 1.0)
LEAF = (0.45, 1.0, 0.5)
GOLD = (1.0, 0.85, 0.3)

EFFECTS = {
    # The mine in flight: a spark with a short ember trail.
    "fx_mine_flight": effect("fx_mine_flight", [
        particles(FLAME, size=0.4, life=0.1, rate=40, loop=True),
        particles(EMBER, size=0.25, life=0.35, rate=80, loop=True, world=True)], -1),
    # The armed mine: a red light that pulses on the ground and a ring of warning sparks.
    "fx_mine": effect("fx_mine", [
        particles(BLOOD, size=(0.5, 0.8), life=0.5, rate=6, loop=True),
        particles(EMBER, size=(0.12, 0.2), life=0.6, rate=24, loop=True, shape=0, radius=0.6,
                  rise=0.6)], -1),
    # The mine going off: a white-hot flash and a ring of flying embers.
    "fx_mine_burst": effect("fx_mine_burst", [
        particles(FLAME, size=(0.6, 1.0), life=0.2, burst=8, speed=(0.5, 1.5), shape=0,
                  radius=0.3),
        particles(EMBER, size=(0.2, 0.35), life=0.5, speed=(5.0, 9.0), burst=36, shape=0,
                  radius=0.5, gravity=0.8)], 1.0),
    # The dash: a cyan streak behind the hero and a glow round the body.
    "fx_dash_trail": effect("fx_dash_trail", [
        particles(CYAN, size=(0.5, 0.8), life=0.35, rate=60, loop=True, world=True, shape=0,
                  radius=0.3)], -1),
    "fx_dash_return": effect("fx_dash_return", [
        particles(VIOLET, size=(0.5, 0.8), life=0.35, rate=60, loop=True, world=True, shape=0,
                  radius=0.3)], -1),
    "fx_dash_aura": effect("fx_dash_aura", [
        particles((0.7, 1.0, 1.0), size=(0.2, 0.35), life=0.4, rate=30, loop=True, shape=0,
                  radius=0.5, rise=1.2)], -1),
    # The healing bolt and its landing.
    "fx_heal_bolt": effect("fx_heal_bolt", [
        particles(LEAF, size=0.45, life=0.1, rate=40, loop=True),
        particles((0.7, 1.0, 0.7), size=0.25, life=0.3, rate=70, loop=True, world=True)], -1),
    "fx_heal": effect("fx_heal", [
        particles(LEAF, size=(0.25, 0.45), life=0.8, rate=30, shape=0, radius=0.7, rise=1.6,
                  duration=1.0)], 1.4),
    # The aimed shot: the charge at the muzzle, the mark on the target, the round and its hit.
    "fx_aim_charge": effect("fx_aim_charge", [
        particles(GOLD, size=(0.3, 0.5), life=0.3, rate=30, loop=True, shape=0, radius=0.25,
                  speed=(-0.8, -0.4))], 1.0),
    "fx_aim_mark": effect("fx_aim_mark", [
        particles(BLOOD, size=(0.6, 0.9), life=0.3, rate=12, loop=True)], 1.0),
    "fx_aim_shot": effect("fx_aim_shot", [
        particles(GOLD, size=0.5, life=0.08, rate=50, loop=True),
        particles(FLAME, size=0.3, life=0.3, rate=120, loop=True, world=True)], -1),
    "fx_aim_hit": effect("fx_aim_hit", [
        particles(GOLD, size=(0.3, 0.6), life=0.3, speed=(3.0, 6.0), burst=24, shape=2,
                  angle=35)], 0.35),
    # The self-buff: a gold glow that rises round the hero while it lasts.
    "fx_glow": effect("fx_glow", [
        particles(GOLD, size=(0.25, 0.4), life=0.7, rate=20, loop=True, shape=0, radius=0.55,
                  rise=1.4)], -1),
}

# The stacking mark's burst, at the path its class names.
BURST = effect("gfx_0440_xhero_skill_bomb2", [
    particles(VIOLET, size=(0.5, 0.9), life=0.4, speed=(2.0, 4.0), burst=24, shape=0,
              radius=0.3)], 2.0)


AIM = (0.53, 1.0, 0.99)
WHITE = (1.0, 1.0, 1.0)
LIFT = 0.02


def disc(radius, segments=48):
    m = Mesh()
    for i in range(segments):
        a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        m.polygon([(0, LIFT, 0), (math.cos(a1) * radius, LIFT, math.sin(a1) * radius),
                   (math.cos(a0) * radius, LIFT, math.sin(a0) * radius)], WHITE)
    return m


def strip(x0, x1, z0, z1):
    m = Mesh()
    m.polygon([(x0, LIFT, z0), (x0, LIFT, z1), (x1, LIFT, z1), (x1, LIFT, z0)], WHITE)
    return m


def head():
    m = Mesh()
    m.polygon([(-0.45, LIFT, 0.2), (0, LIFT, -0.6), (0.45, LIFT, 0.2)], WHITE)
    return m


# Each preview's template and colour; the control tints the circle and the footprint.
PREVIEWS = {
    "gfx_xadorn_yq_01": ("circle", lambda: disc(1.0), (1, 1, 1, 1)),
    "shootskillline": ("line", lambda: strip(-1.0, 0.0, -0.06, 0.06), AIM + (1,)),
    "gfx_xadorn_yq_02": ("head", head, AIM + (1,)),
    "gfx_xadorn_yq_03": ("shaft", lambda: strip(-0.15, 0.15, 0.0, 1.0), AIM + (1,)),
    "shoot_selected": ("ruler", lambda: strip(-0.5, 0.5, -0.5, 0.5), (1, 1, 1, 1)),
}


def ruler_png(size=64, line=3):
    """The placement area's cell: clear inside, a white outline round the edge."""
    rows = b""
    for y in range(size):
        row = b"\0"
        for x in range(size):
            edge = x < line or y < line or x >= size - line or y >= size - line
            row += bytes((255, 255, 255, 230 if edge else 40))
        rows += row
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main(bundles):
    folder = f"{bundles}/models/textures/buildingruler"
    os.makedirs(folder, exist_ok=True)
    with open(f"{folder}/buildingruler.png", "wb") as file:
        file.write(ruler_png())
    for folder, (node, make, colour) in PREVIEWS.items():
        model = gltf_of(make(), node, "Shoot/AimPreview")
        model["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"] = list(colour)
        model["materials"][0]["doubleSided"] = True
        path = f"{bundles}/models/prefabs/{folder}/{folder}.gltf"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            json.dump(model, file, separators=(",", ":"))
            file.write("\n")
    for name, prefab in EFFECTS.items():
        write(f"{bundles}/shoot/skills/{name}/{name}.prefab", prefab)
    name = "gfx_0440_xhero_skill_bomb2"
    write(f"{bundles}/models/prefabs/{name}/{name}.prefab", BURST)


if __name__ == "__main__":
    main(sys.argv[1])
