#!/usr/bin/env python3
"""Writes the sample's castles and city buildings as low-polygon glTF text with embedded buffers:
each model is one mesh of flat-shaded, vertex-coloured boxes, roofs and spires under one white
material, so that a building costs one draw. Also the city node template (a box collider with the
"model" child that a building's model hangs under), the two flat rings that show a castle's
arena and the map mark. Run from the sample folder:
    python3 art/make_city.py bundles

Units: a city is 63 cells of 0.0635 (4 units) across before its castle's scale. A castle model
(the main building) is drawn over that whole square and shrinks to the 55 cells it stands on; the
other buildings are drawn at their own size, centred on their footprint. The camera looks along +z,
so gates face -z.
"""
import base64
import json
import math
import os
import struct
import sys

CELL = 0.0635

# Colours (linear, as the lit shader multiplies them).
STONE = (0.55, 0.55, 0.52)
STONE_DARK = (0.40, 0.40, 0.39)
STONE_LIGHT = (0.70, 0.68, 0.62)
WOOD = (0.42, 0.27, 0.14)
WOOD_DARK = (0.30, 0.19, 0.10)
PLASTER = (0.86, 0.80, 0.66)
ROOF_RED = (0.62, 0.20, 0.14)
ROOF_SLATE = (0.28, 0.32, 0.40)
ROOF_GOLD = (0.85, 0.62, 0.18)
GROUND = (0.60, 0.52, 0.36)
PATH = (0.72, 0.66, 0.52)
FIELD = (0.42, 0.30, 0.16)
CROP = (0.80, 0.68, 0.22)
LEAF = (0.28, 0.50, 0.20)
BANNER = {"other": (0.75, 0.12, 0.10), "own": (0.12, 0.30, 0.80)}


class Mesh:
    """Triangles with flat normals and one colour a face; fronts counter-clockwise from outside."""

    def __init__(self):
        self.positions, self.normals, self.colours, self.indices = [], [], [], []

    def polygon(self, corners, colour):
        a, b, c = corners[0], corners[1], corners[2]
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n)) or 1.0
        n = [x / length for x in n]
        base = len(self.positions)
        for corner in corners:
            self.positions.append(tuple(corner))
            self.normals.append(tuple(n))
            self.colours.append(tuple(colour) + (1.0,))
        for i in range(1, len(corners) - 1):
            self.indices += [base, base + i, base + i + 1]

    def box(self, centre, size, colour, top=None, bottom=True):
        x, y, z = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        p = [[x + sx * hx, y + sy * hy, z + sz * hz]
             for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        # p index: (sx, sy, sz) as bits 2, 1, 0 of (-1 -> 0, 1 -> 1).
        def at(sx, sy, sz):
            return p[(sx > 0) * 4 + (sy > 0) * 2 + (sz > 0)]
        self.polygon([at(1, -1, -1), at(1, 1, -1), at(1, 1, 1), at(1, -1, 1)], colour)
        self.polygon([at(-1, -1, 1), at(-1, 1, 1), at(-1, 1, -1), at(-1, -1, -1)], colour)
        self.polygon([at(-1, 1, -1), at(-1, 1, 1), at(1, 1, 1), at(1, 1, -1)], top or colour)
        if bottom:
            self.polygon([at(-1, -1, 1), at(-1, -1, -1), at(1, -1, -1), at(1, -1, 1)], colour)
        self.polygon([at(1, -1, 1), at(1, 1, 1), at(-1, 1, 1), at(-1, -1, 1)], colour)
        self.polygon([at(-1, -1, -1), at(-1, 1, -1), at(1, 1, -1), at(1, -1, -1)], colour)

    def block(self, x0, z0, x1, z1, y0, y1, colour, top=None):
        self.box(((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0),
                 colour, top)

    def gable(self, centre, width, depth, rise, colour, gable_colour):
        """A ridged roof along x over a width by depth base at centre's height."""
        x, y, z = centre
        hx, hz = width / 2, depth / 2
        a, b = [x - hx, y, z - hz], [x + hx, y, z - hz]
        c, d = [x + hx, y, z + hz], [x - hx, y, z + hz]
        r0, r1 = [x - hx, y + rise, z], [x + hx, y + rise, z]
        self.polygon([a, r0, r1, b], colour)
        self.polygon([c, r1, r0, d], colour)
        self.polygon([d, r0, a], gable_colour)
        self.polygon([b, r1, c], gable_colour)

    def spire(self, centre, width, rise, colour):
        """A four-sided pyramid on a square base at centre's height."""
        x, y, z = centre
        h = width / 2
        apex = [x, y + rise, z]
        corners = [[x - h, y, z - h], [x + h, y, z - h], [x + h, y, z + h], [x - h, y, z + h]]
        for i in range(4):
            self.polygon([corners[i], apex, corners[(i + 1) % 4]], colour)

    def ring(self, radius, width, segments, colour, y=0.0):
        inner = radius - width
        for i in range(segments):
            a0 = 2 * math.pi * i / segments
            a1 = 2 * math.pi * (i + 1) / segments
            o0 = [radius * math.cos(a0), y, radius * math.sin(a0)]
            o1 = [radius * math.cos(a1), y, radius * math.sin(a1)]
            i0 = [inner * math.cos(a0), y, inner * math.sin(a0)]
            i1 = [inner * math.cos(a1), y, inner * math.sin(a1)]
            self.polygon([i0, i1, o1, o0], colour)

    def banner(self, x, y, z, height, colour):
        self.box((x, y + height / 2, z), (0.012, height, 0.012), WOOD_DARK)
        self.box((x + 0.05, y + height - 0.04, z), (0.09, 0.06, 0.006), colour)


def gltf_of(mesh, name, shader=None):
    data = bytearray()
    views, accessors = [], []

    def add(fmt, values, count, kind, component, target, minmax=None):
        while len(data) % 4:
            data.append(0)
        start = len(data)
        data.extend(struct.pack("<" + fmt * len(values), *values))
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(data) - start}
        if target:
            view["target"] = target
        views.append(view)
        accessor = {"bufferView": len(views) - 1, "componentType": component, "count": count,
                    "type": kind}
        if minmax:
            accessor["min"], accessor["max"] = minmax
        accessors.append(accessor)
        return len(accessors) - 1

    flat = [round(v, 5) for p in mesh.positions for v in p]
    lows = [min(p[i] for p in mesh.positions) for i in range(3)]
    highs = [max(p[i] for p in mesh.positions) for i in range(3)]
    pos = add("f", flat, len(mesh.positions), "VEC3", 5126, 34962, (lows, highs))
    nor = add("f", [v for n in mesh.normals for v in n], len(mesh.normals), "VEC3", 5126, 34962)
    col = add("f", [v for c in mesh.colours for v in c], len(mesh.colours), "VEC4", 5126, 34962)
    big = len(mesh.positions) > 65535
    idx = add("I" if big else "H", mesh.indices, len(mesh.indices), "SCALAR",
              5125 if big else 5123, 34963)
    return {
        "asset": {"version": "2.0", "generator": "sample art/make_city.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nor, "COLOR_0": col},
            "indices": idx, "material": 0}]}],
        "materials": [dict({"name": "CityMat", "pbrMetallicRoughness": {
            "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 1}},
            **({"extras": {"shader": shader}} if shader else {}))],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(bytes(data)).decode()}],
    }


# Castles: walls round the whole square, corner towers, a gate facing -z and a keep in the middle
# that grows with the level. The other buildings stand on cells between the walls and the keep.
def castle(level, side):
    m = Mesh()
    h = 2.0
    wall = 0.12
    wall_height = [0.16, 0.22, 0.28][level - 1]
    wall_colour = [WOOD, STONE, STONE_LIGHT][level - 1]
    roof = [ROOF_RED, ROOF_SLATE, ROOF_GOLD][level - 1]
    flag = BANNER[side]
    # The city stands on the map's own ground, which the map clears of trees under a castle.
    for x0, z0, x1, z1 in ((-h, -h, -0.2, -h + wall), (0.2, -h, h, -h + wall),
                           (-h, h - wall, h, h), (-h, -h, -h + wall, h), (h - wall, -h, h, h)):
        m.block(x0, z0, x1, z1, 0.0, wall_height, wall_colour)
        if level == 3:
            # Crenellations along the wall's top.
            along_x = (x1 - x0) > (z1 - z0)
            length = (x1 - x0) if along_x else (z1 - z0)
            count = max(1, int(length / 0.3))
            for i in range(count):
                t = (i + 0.5) / count
                cx = x0 + (x1 - x0) * t if along_x else (x0 + x1) / 2
                cz = (z0 + z1) / 2 if along_x else z0 + (z1 - z0) * t
                m.box((cx, wall_height + 0.025, cz), (0.07, 0.05, 0.07), wall_colour)
    tower = [0.26, 0.32, 0.38][level - 1]
    tower_height = wall_height + [0.14, 0.22, 0.30][level - 1]
    for sx in (-1, 1):
        for sz in (-1, 1):
            cx, cz = sx * (h - tower / 2), sz * (h - tower / 2)
            m.box((cx, tower_height / 2, cz), (tower, tower_height, tower), wall_colour)
            m.spire((cx, tower_height, cz), tower * 1.15, tower * 1.1, roof)
    # The gatehouse.
    m.block(-0.34, -h - 0.04, -0.2, -h + wall + 0.06, 0.0, wall_height + 0.1, wall_colour)
    m.block(0.2, -h - 0.04, 0.34, -h + wall + 0.06, 0.0, wall_height + 0.1, wall_colour)
    m.block(-0.2, -h - 0.02, 0.2, -h + wall + 0.04, wall_height * 0.7, wall_height + 0.06,
            wall_colour)
    # The keep.
    keep = [0.8, 0.95, 1.05][level - 1]
    keep_height = [0.36, 0.55, 0.75][level - 1]
    m.box((0, keep_height / 2, 0.1), (keep, keep_height, keep), PLASTER if level == 1 else STONE)
    m.box((0, 0.09, 0.1 - keep / 2), (0.16, 0.18, 0.02), WOOD_DARK)
    if level == 1:
        m.gable((0, keep_height, 0.1), keep * 1.08, keep * 1.08, 0.3, roof, PLASTER)
        m.banner(0.0, keep_height + 0.3, 0.1, 0.3, flag)
    else:
        upper = keep * 0.6
        upper_height = [0, 0.3, 0.42][level - 1]
        m.box((0, keep_height + upper_height / 2, 0.1), (upper, upper_height, upper), STONE_LIGHT)
        m.spire((0, keep_height + upper_height, 0.1), upper * 1.12, 0.42, roof)
        m.banner(0.0, keep_height + upper_height + 0.42, 0.1, 0.26, flag)
        turret = 0.16
        for sx in (-1, 1):
            for sz in (-1, 1):
                cx, cz = sx * (keep / 2 - turret / 2), 0.1 + sz * (keep / 2 - turret / 2)
                th = keep_height + 0.12
                m.box((cx, th / 2, cz), (turret, th, turret), STONE_LIGHT)
                m.spire((cx, th, cz), turret * 1.2, 0.2, roof)
    for sx in (-1, 1):
        m.banner(sx * 0.27, wall_height + 0.1, -h, 0.18, flag)
    return m


# The far model that stands for a whole city when the camera is high: the same castle in a few
# big blocks, so that hundreds of them stay cheap.
def far_castle(level, side):
    m = Mesh()
    h = 1.6
    wall_colour = [WOOD, STONE, STONE_LIGHT][level - 1]
    roof = [ROOF_RED, ROOF_SLATE, ROOF_GOLD][level - 1]
    for x0, z0, x1, z1 in ((-h, -h, h, -h + 0.25), (-h, h - 0.25, h, h), (-h, -h, -h + 0.25, h),
                           (h - 0.25, -h, h, h)):
        m.block(x0, z0, x1, z1, 0.0, 0.35, wall_colour)
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.box((sx * (h - 0.25), 0.35, sz * (h - 0.25)), (0.55, 0.7, 0.55), wall_colour)
            m.spire((sx * (h - 0.25), 0.7, sz * (h - 0.25)), 0.62, 0.5, roof)
    keep = 1.2 + 0.2 * level
    keep_height = 0.6 + 0.35 * level
    m.box((0, keep_height / 2, 0), (keep, keep_height, keep), PLASTER if level == 1 else STONE)
    m.spire((0, keep_height, 0), keep * 1.1, 0.6 + 0.15 * level, roof)
    m.box((0, keep_height + 0.8 + 0.15 * level, 0), (0.5, 0.3, 0.05), BANNER[side])
    return m


def house(level):
    m = Mesh()
    w = [0.34, 0.42, 0.46][level - 1]
    storeys = [0.14, 0.16, 0.28][level - 1]
    m.box((0, storeys / 2, 0), (w, storeys, w * 0.8), PLASTER)
    m.box((0, 0.04, -w * 0.4), (0.06, 0.08, 0.01), WOOD_DARK)
    m.gable((0, storeys, 0), w * 1.1, w * 0.9, 0.14 + 0.02 * level, ROOF_RED, PLASTER)
    if level >= 2:
        m.box((w * 0.3, storeys + 0.12, 0.05), (0.05, 0.16, 0.05), STONE_DARK)
    if level == 3:
        m.box((-w * 0.62, 0.06, 0.0), (0.12, 0.12, 0.2), WOOD)
    return m


def barracks(level):
    m = Mesh()
    length = [0.42, 0.5, 0.56][level - 1]
    height = [0.14, 0.18, 0.22][level - 1]
    m.box((0, height / 2, 0), (length, height, 0.3), STONE if level > 1 else WOOD)
    m.gable((0, height, 0), length * 1.06, 0.34, 0.1, ROOF_SLATE, STONE_DARK)
    m.box((0, 0.05, -0.15), (0.08, 0.1, 0.01), WOOD_DARK)
    for i in range(level):
        m.banner(-length / 2 + 0.06 + i * 0.1, 0.0, -0.2, 0.3, BANNER["other"])
    return m


def farm(level):
    m = Mesh()
    size = [0.4, 0.48, 0.54][level - 1]
    m.block(-size / 2, -size / 2, size / 2, size / 2, 0.0, 0.01, FIELD)
    rows = 3 + level
    for i in range(rows):
        z = -size / 2 + (i + 0.5) * size / rows
        m.box((size * 0.1, 0.02, z), (size * 0.7, 0.02 + 0.01 * level, size / rows * 0.5), CROP)
    m.box((-size * 0.36, 0.06, -size * 0.3), (0.1, 0.12, 0.12), WOOD)
    m.gable((-size * 0.36, 0.12, -size * 0.3), 0.12, 0.14, 0.06, ROOF_RED, WOOD)
    if level >= 2:
        m.box((-size * 0.36, 0.08, size * 0.3), (0.06, 0.16, 0.06), LEAF)
    return m


def tower(level):
    m = Mesh()
    w = [0.16, 0.2, 0.24][level - 1]
    height = [0.4, 0.55, 0.7][level - 1]
    m.box((0, height / 2, 0), (w, height, w), STONE if level > 1 else WOOD)
    m.box((0, height + 0.02, 0), (w * 1.4, 0.04, w * 1.4), WOOD_DARK)
    m.spire((0, height + 0.04, 0), w * 1.5, 0.16 + 0.04 * level, ROOF_SLATE)
    return m


def arena(radius, width):
    m = Mesh()
    m.ring(radius, width, 48, (1.0, 1.0, 1.0), 0.0)
    return m


# The mark under a selected castle: a ring round the city with four pointers at its corners,
# unlit so that it reads the same by day and night and casts no shadow. Drawn in the castle's own
# space (the sample scales castles by 3.4), so that it runs just outside the 4-unit city.
SELECT_FRIEND = (1.0, 0.80, 0.22)
SELECT_ATTACK = (0.95, 0.16, 0.10)


def select_ring(colour):
    m = Mesh()
    radius = 2.45
    m.ring(radius, 0.09, 64, colour)
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        out = (math.cos(a), math.sin(a))
        side = (-out[1], out[0])
        tip = radius + 0.04
        base = radius + 0.32
        half = 0.16
        m.polygon([[out[0] * tip, 0.0, out[1] * tip],
                   [out[0] * base + side[0] * half, 0.0, out[1] * base + side[1] * half],
                   [out[0] * base - side[0] * half, 0.0, out[1] * base - side[1] * half]], colour)
    return m


# A map mark: a pole with a pennant, drawn along +z so that the mark's tilt of -90 degrees about x
# stands it up; the tilt eases toward the camera as it zooms out. White, so that the mark's colour
# paints it. The attach point for labels sits at the pole's top.
def mark():
    m = Mesh()
    white = (1.0, 1.0, 1.0)
    m.box((0, 0, 1.5), (0.12, 0.12, 3.0), (0.55, 0.55, 0.55))
    m.box((0.45, 0, 2.7), (0.8, 0.05, 0.55), white)
    m.box((0, 0, 0.05), (0.7, 0.7, 0.1), white)
    document = gltf_of(m, "gfx_common_sign")
    document["nodes"] = [
        {"name": "gfx_root_01", "mesh": 0, "children": [1]},
        {"name": "gfx_common_sign_01_04", "translation": [0, 0, 3.0], "children": [2]},
        {"name": "guadian", "translation": [0, 0, 0.3]},
    ]
    return document


def write(path, document):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        json.dump(document, file, separators=(",", ":"))
        file.write("\n")


CITY_NODE = {
    "format": "velk.prefab",
    "version": 1,
    "root": {
        "id": 1,
        "name": "citybuild",
        "components": [{"id": 2, "type": "BoxCollider", "fields": {}}],
        "children": [{"id": 3, "name": "model"}],
    },
}

KINDS = {"house": house, "barracks": barracks, "farm": farm, "tower": tower}


def main(bundles):
    def model(name, mesh):
        write(f"{bundles}/models/city/{name}/{name}.gltf", gltf_of(mesh, name))

    for level in (1, 2, 3):
        for side in ("other", "own"):
            suffix = "" if side == "other" else "_own"
            model(f"castle_lv{level}{suffix}", castle(level, side))
            model(f"castle_far_lv{level}{suffix}", far_castle(level, side))
        for kind, make in KINDS.items():
            model(f"{kind}_lv{level}", make(level))
    # An arena is scaled by its size under a castle that the sample scales by 3.4, and its size is
    # tested in world units: drawn 1 / 3.4 units across, an arena of size s covers s units.
    write(f"{bundles}/models/prefabs/castlearena/castleArena.gltf",
          gltf_of(arena(0.5 / 3.4, 0.014), "castleArena"))
    write(f"{bundles}/models/prefabs/castlearena_place/castlearena_place.gltf",
          gltf_of(arena(0.5 / 3.4, 0.024), "castlearena_place"))
    for kind, colour in (("friend", SELECT_FRIEND), ("attack", SELECT_ATTACK)):
        name = f"gfx_select_castle_{kind}"
        write(f"{bundles}/models/prefabs/{name}/{name}.gltf",
              gltf_of(select_ring(colour), name, "Velk/Unlit"))
    write(f"{bundles}/models/prefabs/citybuild/citybuild.prefab", CITY_NODE)
    write(f"{bundles}/models/prefabs/gfx_common_sign/gfx_common_sign.gltf", mark())


if __name__ == "__main__":
    main(sys.argv[1])
