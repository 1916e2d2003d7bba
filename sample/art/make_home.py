#!/usr/bin/env python3
"""Writes the sample's home island: its stage (cameras and light), the ground material, the two
border pieces of the tiles, the grass tuft and its data textures, the crops (wheat and flowers,
baked from node animation by velk-content), the sheep with its wool, the fruit tree and its fruit,
the pine that gives logs, the log, the bridge, the sea and the materials of the route dots and of
the plants' shadows. Everything is low-polygon glTF text with flat-shaded vertex colours, in the
style of the city. Run from the sample folder:
    python3 art/make_home.py bundles

Units: the island's tiles are 2 units a side, laid from the home's origin along +x and +z; the
camera looks along +z, so the border faces that show face -z.
"""
import base64
import json
import math
import os
import random
import struct
import sys
import zlib

from gltf_buffer import Buffer
from make_city import Mesh, barracks, farm, house, tower

TILE = 2.0
HALF = TILE / 2
HOME_SIZE = 24.0

GRASS_TOP = (0.30, 0.52, 0.18)
GRASS_LIP = (0.24, 0.44, 0.15)
SOIL = (0.50, 0.34, 0.20)
SOIL_DARK = (0.38, 0.25, 0.15)
ROCK = (0.45, 0.42, 0.38)
BARK = (0.40, 0.26, 0.14)
BARK_DARK = (0.30, 0.19, 0.10)
PLANK = (0.62, 0.45, 0.26)
LEAF = (0.24, 0.50, 0.20)
LEAF_LIGHT = (0.36, 0.62, 0.24)
PINE = (0.14, 0.38, 0.22)
APPLE = (0.82, 0.16, 0.12)
STEM = (0.30, 0.45, 0.12)
WHEAT_STALK = (0.62, 0.66, 0.22)
WHEAT_EAR = (0.90, 0.74, 0.28)
PETAL = [(0.92, 0.36, 0.48), (0.95, 0.80, 0.25), (0.60, 0.45, 0.88)]
SHEEP_SKIN = (0.30, 0.26, 0.24)
SHEEP_BODY = (0.60, 0.46, 0.42)
WOOL = (1.0, 1.0, 1.0)


def document(nodes, meshes, materials, animations=None, generator="sample art/make_home.py"):
    """A glTF document of `meshes` (name, Mesh, material index, uvs or None) under `nodes`."""
    buffer = Buffer()
    gltf_meshes = []
    for name, mesh, material, uvs in meshes:
        lows = [min(p[i] for p in mesh.positions) for i in range(3)]
        highs = [max(p[i] for p in mesh.positions) for i in range(3)]
        attributes = {
            "POSITION": buffer.add("f", [round(v, 5) for p in mesh.positions for v in p],
                                   len(mesh.positions), "VEC3", 5126, 34962, (lows, highs)),
            "NORMAL": buffer.add("f", [v for n in mesh.normals for v in n], len(mesh.normals),
                                 "VEC3", 5126, 34962),
            "COLOR_0": buffer.add("f", [v for c in mesh.colours for v in c], len(mesh.colours),
                                  "VEC4", 5126, 34962),
        }
        if uvs is not None:
            attributes["TEXCOORD_0"] = buffer.add("f", [v for uv in uvs for v in uv], len(uvs),
                                                  "VEC2", 5126, 34962)
        indices = buffer.add("H", mesh.indices, len(mesh.indices), "SCALAR", 5123, 34963)
        gltf_meshes.append({"name": name, "primitives": [
            {"attributes": attributes, "indices": indices, "material": material}]})
    gltf_animations = []
    for animation in animations or []:
        samplers, channels = [], []
        for node, path, times, values in animation["tracks"]:
            width = len(values[0])
            t = buffer.add("f", times, len(times), "SCALAR", 5126, None,
                           ([min(times)], [max(times)]))
            v = buffer.add("f", [x for value in values for x in value], len(values),
                           {3: "VEC3", 4: "VEC4"}[width], 5126, None)
            samplers.append({"input": t, "output": v, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        gltf_animations.append({"name": animation["name"], "samplers": samplers,
                                "channels": channels})
    result = {
        "asset": {"version": "2.0", "generator": generator},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": nodes,
        "meshes": gltf_meshes,
        "materials": materials,
        "accessors": buffer.accessors,
        "bufferViews": buffer.views,
        "buffers": [{"byteLength": len(buffer.data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(bytes(buffer.data)).decode()}],
    }
    if gltf_animations:
        result["animations"] = gltf_animations
    return result


def material(name, shader=None, colour=(1, 1, 1, 1)):
    entry = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(colour),
                                                    "metallicFactor": 0, "roughnessFactor": 1}}
    if shader:
        entry["extras"] = {"shader": shader}
    return entry


def single(name, mesh, shader=None, uvs=None):
    """One node of one mesh."""
    return document([{"name": name, "mesh": 0}], [(name, mesh, 0, uvs)],
                    [material(name + "Mat", shader)])


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        if isinstance(content, str):
            file.write(content)
        else:
            json.dump(content, file, separators=(",", ":"))
            file.write("\n")


def write_png(path, width, height, pixel):
    """An 8-bit RGBA picture; `pixel(x, y)` gives the texel of column x, row y from the bottom."""
    rows = bytearray()
    for y in reversed(range(height)):
        rows.append(0)
        for x in range(width):
            rows += bytes(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0,
                                                              0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(png)


# The border: a profile swept along the tile's edge. Each profile point is (outward, height,
# colour of the face below it): a grassy lip, soil, then rock tapering back under the island.
PROFILE = [(0.0, 0.03, GRASS_LIP), (0.14, 0.03, GRASS_LIP), (0.16, -0.12, SOIL),
           (0.12, -0.55, SOIL_DARK), (0.02, -0.95, ROCK), (-0.30, -1.50, ROCK)]


def sweep(mesh, path, outward):
    """The profile along `path` (ground points), pushed along `outward` (one per point)."""
    rings = []
    for (x, z), (nx, nz) in zip(path, outward):
        rings.append([(x + nx * o, y, z + nz * o) for o, y, _ in PROFILE])
    top = [(x, PROFILE[0][1], z) for x, z in path]
    for i in range(len(path) - 1):
        a, b = rings[i], rings[i + 1]
        for k in range(len(PROFILE) - 1):
            colour = PROFILE[k + 1][2] if k else GRASS_LIP
            mesh.polygon([a[k], b[k], b[k + 1], a[k + 1]], colour)
        # The lip's top, a little inside the tile, hides the seam with the ground quad.
        inner_a = (top[i][0] - outward[i][0] * 0.06, top[i][1], top[i][2] - outward[i][1] * 0.06)
        inner_b = (top[i + 1][0] - outward[i + 1][0] * 0.06, top[i + 1][1],
                   top[i + 1][2] - outward[i + 1][1] * 0.06)
        mesh.polygon([inner_a, b[0], a[0]], GRASS_LIP)
        mesh.polygon([inner_a, inner_b, b[0]], GRASS_LIP)
    return mesh


def half_edge():
    """Half of a tile's -z side, from the tile's middle to its +x corner, facing -z."""
    return sweep(Mesh(), [(0.0, -HALF), (HALF, -HALF)], [(0, -1), (0, -1)])


def corner():
    """The +x, -z corner of a lone tile: both half sides joined by a rounded turn."""
    path, outward = [(0.0, -HALF)], [(0.0, -1.0)]
    steps = 4
    radius = 0.35
    centre = (HALF - radius, -HALF + radius)
    for i in range(steps + 1):
        angle = -math.pi / 2 + (math.pi / 2) * i / steps
        nx, nz = math.cos(angle), math.sin(angle)
        path.append((centre[0] + radius * nx, centre[1] + radius * nz))
        outward.append((nx, nz))
    path.append((HALF, 0.0))
    outward.append((1.0, 0.0))
    return sweep(Mesh(), path, outward)


def grass_tuft():
    """Three thin blades leaning apart."""
    m = Mesh()
    for i, (lean, height) in enumerate([(0.10, 0.42), (-0.08, 0.36), (0.05, 0.30)]):
        angle = i * 2.1
        cx, cz = 0.05 * math.cos(angle), 0.05 * math.sin(angle)
        wx, wz = 0.035 * math.sin(angle), -0.035 * math.cos(angle)
        tip = (cx + lean * math.cos(angle), height, cz + lean * math.sin(angle))
        m.polygon([(cx - wx, 0.0, cz - wz), tip, (cx + wx, 0.0, cz + wz)], GRASS_TOP)
    return m


def smooth_noise(seed, cells):
    rng = random.Random(seed)
    grid = [[rng.random() for _ in range(cells + 1)] for _ in range(cells + 1)]

    def at(u, v):
        x, y = u * cells, v * cells
        i, j = min(int(x), cells - 1), min(int(y), cells - 1)
        fx, fy = x - i, y - j
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[j][i] * (1 - fx) + grid[j][i + 1] * fx
        bottom = grid[j + 1][i] * (1 - fx) + grid[j + 1][i + 1] * fx
        return top * (1 - fy) + bottom * fy
    return at


def grass_data(size):
    """Where grass grows over the home area: patches, thinning out along the walking paths."""
    noise = smooth_noise(7, 6)
    fine = smooth_noise(11, 24)

    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        value = 0.65 * noise(u, v) + 0.35 * fine(u, v)
        # The paths: a cross through the island's middle.
        path = min(abs(u - 0.5), abs(v - 0.45))
        value -= 0.35 * max(0.0, 1.0 - path / 0.04)
        grows = value > 0.42
        return (255 if grows else 0, int(255 * value) if grows else 0, 0, 255)
    return pixel


def box(m, centre, size, colour, top=None):
    m.box(centre, size, colour, top)


def blob(m, centre, radius, colour, squash=1.0, rings=4, segments=7, jitter=0.12, seed=1):
    """A faceted ball; returns nothing, adds flat faces."""
    rng = random.Random(seed)
    points = []
    for r in range(rings + 1):
        phi = math.pi * r / rings
        row = []
        for s in range(segments):
            theta = 2 * math.pi * (s + 0.5 * (r % 2)) / segments
            k = radius * (1 + rng.uniform(-jitter, jitter)) if 0 < r < rings else radius
            row.append((centre[0] + k * math.sin(phi) * math.cos(theta),
                        centre[1] + k * math.cos(phi) * squash,
                        centre[2] + k * math.sin(phi) * math.sin(theta)))
        points.append(row)
    for r in range(rings):
        for s in range(segments):
            a, b = points[r][s], points[r][(s + 1) % segments]
            c, d = points[r + 1][(s + 1) % segments], points[r + 1][s]
            if r == 0:
                m.polygon([a, c, d], colour)
            elif r == rings - 1:
                m.polygon([a, b, d], colour)
            else:
                m.polygon([a, b, c, d], colour)


def cylinder(m, base, radius, height, colour, segments=6, top_colour=None):
    x, y, z = base
    ring = [(x + radius * math.cos(2 * math.pi * i / segments), z + radius *
             math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    for i in range(segments):
        (ax, az), (bx, bz) = ring[i], ring[(i + 1) % segments]
        m.polygon([(ax, y, az), (ax, y + height, az), (bx, y + height, bz), (bx, y, bz)], colour)
    m.polygon([(px, y + height, pz) for px, pz in reversed(ring)], top_colour or colour)


def cone(m, base, radius, height, colour, segments=7):
    x, y, z = base
    apex = (x, y + height, z)
    ring = [(x + radius * math.cos(2 * math.pi * i / segments), y, z + radius *
             math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    for i in range(segments):
        m.polygon([ring[i], apex, ring[(i + 1) % segments]], colour)
    m.polygon(list(reversed(ring)), colour)


def fruit_tree():
    m = Mesh()
    cylinder(m, (0, 0, 0), 0.18, 1.3, BARK)
    blob(m, (0, 1.9, 0), 0.95, LEAF, squash=0.85, seed=3)
    blob(m, (0.45, 1.6, 0.2), 0.55, LEAF_LIGHT, seed=4)
    blob(m, (-0.4, 1.7, -0.25), 0.5, LEAF_LIGHT, seed=5)
    for x, y, z in [(0.6, 1.4, -0.5), (-0.7, 1.5, -0.3), (0.1, 1.25, -0.85)]:
        blob(m, (x, y, z), 0.11, APPLE, rings=3, segments=5, jitter=0.0)
    return m


def fruit():
    m = Mesh()
    blob(m, (0, 0, 0), 0.16, APPLE, rings=3, segments=6, jitter=0.0, seed=9)
    box(m, (0, 0.18, 0), (0.03, 0.08, 0.03), STEM)
    return m


def pine():
    m = Mesh()
    cylinder(m, (0, 0, 0), 0.16, 0.8, BARK_DARK)
    for i, (y, r) in enumerate([(0.6, 0.9), (1.3, 0.7), (1.9, 0.5)]):
        cone(m, (0, y, 0), r, 1.1 - 0.15 * i, PINE)
    return m


def log():
    m = Mesh()
    # Along x, ends lighter.
    cylinder(m, (0, -0.5, 0), 0.11, 1.0, BARK, segments=6, top_colour=PLANK)
    rotated = Mesh()
    for p, n, c in zip(m.positions, m.normals, m.colours):
        rotated.positions.append((p[1], p[0], p[2]))
        rotated.normals.append((n[1], n[0], n[2]))
        rotated.colours.append(c)
    # Swapping two axes mirrors the faces: turn them round.
    for i in range(0, len(m.indices), 3):
        a, b, c = m.indices[i:i + 3]
        rotated.indices += [a, c, b]
    return rotated


def bridge():
    """Planks along z over a gap of one tile, with rails; its middle at the origin."""
    m = Mesh()
    length = TILE + 0.8
    planks = 8
    for i in range(planks):
        z = -length / 2 + (i + 0.5) * length / planks
        colour = PLANK if i % 2 else (0.56, 0.40, 0.22)
        box(m, (0, 0.04 + 0.05 * math.sin(math.pi * (i + 0.5) / planks), z),
            (1.2, 0.08, length / planks * 0.86), colour)
    for side in (-0.58, 0.58):
        box(m, (side, 0.35, 0), (0.06, 0.06, length), BARK)
        for z in (-length / 2 + 0.1, 0, length / 2 - 0.1):
            box(m, (side, 0.18, z), (0.08, 0.36, 0.08), BARK_DARK)
    return m


def sea():
    m = Mesh()
    m.polygon([(-80, -0.8, -80), (-80, -0.8, 100), (100, -0.8, 100), (100, -0.8, -80)],
              (1, 1, 1))
    return m


def flat_quad(colour=(1, 1, 1)):
    m = Mesh()
    m.polygon([(-0.5, 0, -0.5), (-0.5, 0, 0.5), (0.5, 0, 0.5), (0.5, 0, -0.5)], colour)
    return m


def sheep():
    """The sheep's body (legs, head, a bare belly) and its fleece, the node "Wool", whose every
    vertex has a texture coordinate of its own for the wool mask."""
    body = Mesh()
    for x in (-0.3, 0.3):
        for z in (-0.22, 0.22):
            box(body, (x, 0.2, z), (0.12, 0.4, 0.12), SHEEP_SKIN)
    box(body, (0.0, 0.62, 0.0), (0.9, 0.42, 0.5), SHEEP_BODY)
    box(body, (0.62, 0.78, 0.0), (0.3, 0.3, 0.28), SHEEP_SKIN)
    box(body, (0.64, 0.90, 0.18), (0.1, 0.06, 0.14), SHEEP_SKIN)
    box(body, (0.64, 0.90, -0.18), (0.1, 0.06, 0.14), SHEEP_SKIN)
    wool = Mesh()
    uvs = []
    rings, segments = 6, 10
    rng = random.Random(21)
    grid = []
    for r in range(rings + 1):
        phi = math.pi * r / rings
        row = []
        for s in range(segments + 1):
            theta = 2 * math.pi * s / segments
            puff = 1.0 + (rng.uniform(-0.08, 0.1) if 0 < r < rings and s < segments else 0)
            row.append((0.55 * puff * math.sin(phi) * math.cos(theta),
                        0.68 + 0.34 * puff * math.cos(phi),
                        0.36 * puff * math.sin(phi) * math.sin(theta)))
        grid.append(row)
    for r in range(rings + 1):
        for s in range(segments + 1):
            if s == segments:
                grid[r][s] = grid[r][0]
    # Smooth normals, one vertex a grid point: the brush reaches vertices by distance.
    for r in range(rings + 1):
        for s in range(segments + 1):
            x, y, z = grid[r][s]
            n = (x / 0.55, (y - 0.68) / 0.34, z / 0.36)
            length = math.sqrt(sum(v * v for v in n)) or 1
            wool.positions.append((x, y, z))
            wool.normals.append(tuple(v / length for v in n))
            shade = 0.9 + 0.1 * rng.random()
            wool.colours.append((shade, shade, shade * 0.97, 1.0))
            uvs.append(((s + 0.5) / (segments + 1), (r + 0.5) / (rings + 1)))
    for r in range(rings):
        for s in range(segments):
            a = r * (segments + 1) + s
            b, c, d = a + 1, a + segments + 2, a + segments + 1
            wool.indices += [a, c, d, a, b, c]
    nodes = [{"name": "sheep", "mesh": 0, "children": [1]}, {"name": "Wool", "mesh": 1}]
    return document(nodes, [("sheep", body, 0, None), ("Wool", wool, 1, uvs)],
                    [material("SheepMat"), material("WoolMat", "Velk/Home/Wool")])


def plant_document(name, parts, clips):
    """A crop: `parts` (Mesh) under the node "plant", animated by `clips` (name, tracks of the
    plant node: (path, times, values))."""
    nodes = [{"name": name, "children": [1]}, {"name": "plant", "mesh": 0}]
    animations = [{"name": clip, "tracks": [(1, path, times, values)
                                            for path, times, values in tracks]}
                  for clip, tracks in clips]
    return document(nodes, [(name, parts, 0, None)], [material(name + "Mat")], animations)


def euler_z(degrees):
    half = math.radians(degrees) / 2
    return (0.0, 0.0, math.sin(half), math.cos(half))


def euler_xz(x_degrees, z_degrees):
    hx, hz = math.radians(x_degrees) / 2, math.radians(z_degrees) / 2
    cx, sx, cz, sz = math.cos(hx), math.sin(hx), math.cos(hz), math.sin(hz)
    return (sx * cz, -sx * sz, cx * sz, cx * cz)


def crop_clips(sway):
    """Born (grow from the ground, with a little overshoot), Idle (sway), Win (a happy bounce) and
    IdleA (a brisker sway), each a clip of the plant node."""
    born_t = [0.0, 0.5, 1.0, 1.2, 1.5]
    born = [("scale", born_t, [(0.05, 0.02, 0.05), (0.5, 0.45, 0.5), (1.05, 1.15, 1.05),
                               (0.97, 0.94, 0.97), (1.0, 1.0, 1.0)])]
    idle_t = [i / 8 * 2.0 for i in range(9)]
    idle = [("rotation", idle_t, [euler_xz(sway * 0.4 * math.sin(2 * math.pi * t / 2.0 + 1),
                                           sway * math.sin(2 * math.pi * t / 2.0))
                                  for t in idle_t])]
    win_t = [0.0, 0.15, 0.3, 0.45, 0.6]
    win = [("scale", win_t, [(1, 1, 1), (1.12, 0.85, 1.12), (0.92, 1.22, 0.92), (1.04, 0.96, 1.04),
                             (1, 1, 1)])]
    brisk_t = [i / 8 * 1.0 for i in range(9)]
    brisk = [("rotation", brisk_t, [euler_z(sway * 1.4 * math.sin(2 * math.pi * t))
                                    for t in brisk_t])]
    return [("born", born), ("idle", idle), ("win", win), ("idlea", brisk)]


def scaled(mesh, factor):
    mesh.positions = [tuple(v * factor for v in p) for p in mesh.positions]
    return mesh


# The home's buildings: the city's first-level buildings at the home's size.
BUILDINGS = {"house": (house, 9.5), "farm": (farm, 10.0), "barracks": (barracks, 9.0),
             "tower": (tower, 7.5)}


def wheat():
    m = Mesh()
    rng = random.Random(5)
    for i in range(7):
        angle = 2 * math.pi * i / 7
        r = 0.12 + 0.08 * rng.random()
        x, z = r * math.cos(angle), r * math.sin(angle)
        h = 0.55 + 0.2 * rng.random()
        box(m, (x, h / 2, z), (0.035, h, 0.035), WHEAT_STALK)
        box(m, (x, h + 0.09, z), (0.075, 0.2, 0.075), WHEAT_EAR)
    box(m, (0, 0.02, 0), (0.5, 0.04, 0.5), (0.42, 0.30, 0.16))
    return m


def flowers():
    m = Mesh()
    rng = random.Random(8)
    blob(m, (0, 0.12, 0), 0.22, LEAF, squash=0.6, rings=3, segments=6, seed=2)
    for i in range(5):
        angle = 2 * math.pi * i / 5 + 0.3
        x, z = 0.16 * math.cos(angle), 0.16 * math.sin(angle)
        h = 0.3 + 0.12 * rng.random()
        box(m, (x, h / 2, z), (0.025, h, 0.025), STEM)
        colour = PETAL[i % len(PETAL)]
        blob(m, (x, h + 0.04, z), 0.075, colour, squash=0.55, rings=2, segments=5, jitter=0.0)
        box(m, (x, h + 0.07, z), (0.04, 0.03, 0.04), (0.98, 0.88, 0.35))
    return m


RECIPE_TYPES = [("Born", "born"), ("Idle", "idle"), ("Win", "win"), ("IdleA", "idlea")]


def bake_recipe(name):
    return {"model": name + ".gltf",
            "clips": [{"type": kind, "clip": clip} for kind, clip in RECIPE_TYPES]}


# The stage of the home: the root that the home's camera helper looks for, with the sun and its
# assisting light, the camera under its parent, and the orthographic proxy camera through which
# the home's shadow is drawn. The home's drawing and its objects are added by the scripts.
def stage():
    return {
        "format": "velk.prefab", "version": 1,
        "root": {
            "id": 1, "name": "HomeRoot",
            "children": [
                {"id": 2, "name": "HomeLight", "rotation": [0.4082, -0.2346, 0.1094, 0.8754],
                 "components": [{"id": 3, "type": "Light", "fields": {
                     "color": {"r": 1, "g": 0.95, "b": 0.86, "a": 1}, "intensity": 0.95,
                     "shadows": 2, "shadowStrength": 0.55}}],
                 "children": [{"id": 4, "name": "HomeShadowAssistLight", "components": [
                     {"id": 5, "type": "Light", "fields": {"intensity": 0, "shadows": 2,
                                                           "shadowStrength": 0.55}}]}]},
                {"id": 6, "name": "HomeCameraParent", "children": [
                    {"id": 7, "name": "HomeMainCamera", "position": [12, 46, -18.2],
                     "rotation": [0.4848, 0, 0, 0.8746],
                     "components": [{"id": 8, "type": "Camera", "fields": {
                         "_fieldOfView": 50, "_near": 1, "_far": 220, "_depth": 1,
                         "_clearFlags": 2,
                         "_background": {"r": 0.42, "g": 0.66, "b": 0.80, "a": 1},
                         "_settings": {"useColorGradingFeature": True}}}]}]},
                {"id": 9, "name": "HomeShadowProxyCamera", "components": [
                    {"id": 10, "type": "Camera", "fields": {
                        "_depth": -10, "_orthographic": True, "_clearFlags": 4,
                        "_settings": {"shadowProxy": True, "renderShadows": False}}}]},
            ],
        },
    }


def main(bundles):
    home = f"{bundles}/home"
    write(f"{home}/stage/stage.prefab", stage())
    write(f"{home}/ground/ground.asset", {
        "format": "velk.data", "version": 1, "type": "Velk.Res.MaterialData",
        "fields": {"Shader": "Velk/Home/Ground"}})
    write(f"{home}/tileframe1/tileframe1.gltf", single("tileframe1", corner()))
    write(f"{home}/tileframe2/tileframe2.gltf", single("tileframe2", half_edge()))
    write(f"{home}/grass/grass.gltf", single("grass", grass_tuft(), "Velk/Home/Grass"))
    for level, size in enumerate((96, 48, 24)):
        write_png(f"{home}/grassdata{level}/grassdata{level}.png", size, size, grass_data(size))
    for name, parts, sway in (("wheat", wheat(), 7.0), ("flowers", flowers(), 5.0)):
        write(f"{home}/{name}/{name}.gltf", plant_document(name, scaled(parts, 1.7),
                                                     crop_clips(sway)))
        write(f"{home}/{name}/{name}.bake.json", bake_recipe(name))
    write(f"{home}/plantshadow/plantshadow.gltf",
          single("plantshadow", flat_quad(), "Velk/Home/PlantShadow"))
    dot = flat_quad()
    write(f"{home}/dot/dot.gltf", single("dot", dot, "Velk/Home/Dot",
                                          [(0, 0), (0, 1), (1, 1), (1, 0)]))
    write(f"{home}/sea/sea.gltf", single("sea", sea(), "Velk/Home/Water"))
    write(f"{home}/sheep/sheep.gltf", sheep())
    write(f"{home}/fruittree/fruittree.gltf", single("fruittree", fruit_tree()))
    write(f"{home}/fruit/fruit.gltf", single("fruit", fruit()))
    write(f"{home}/pine/pine.gltf", single("pine", pine()))
    write(f"{home}/log/log.gltf", single("log", log()))
    write(f"{home}/bridge/bridge.gltf", single("bridge", bridge()))
    for name, (make, factor) in BUILDINGS.items():
        write(f"{home}/{name}/{name}.gltf", single(name, scaled(make(1), factor)))


if __name__ == "__main__":
    main(sys.argv[1])
