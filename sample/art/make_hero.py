#!/usr/bin/env python3
"""Writes the sample's hero: a low-polygon figure of boxes with an idle and an attack clip, as glTF
text files with their buffers embedded: the model, and one file per clip (the node tree without
meshes) for the model skills that load clips by name, each in a content bundle of its own. Run
from the sample folder:
    python3 art/make_hero.py bundles
"""
import base64
import json
import math
import os
import sys

from gltf_buffer import Buffer

# Parts: name, parent, local position, box size, colour.
PARTS = [
    ("Hero", None, (0, 0, 0), None, None),
    ("Body", "Hero", (0, 1.1, 0), (0.7, 0.8, 0.4), (0.20, 0.35, 0.75, 1)),
    ("Head", "Body", (0, 0.65, 0), (0.42, 0.42, 0.42), (0.95, 0.78, 0.60, 1)),
    ("Helmet", "Head", (0, 0.24, 0), (0.48, 0.12, 0.48), (0.75, 0.75, 0.80, 1)),
    ("ArmL", "Body", (-0.48, 0.2, 0), (0.22, 0.7, 0.22), (0.20, 0.35, 0.75, 1)),
    ("ArmR", "Body", (0.48, 0.2, 0), (0.22, 0.7, 0.22), (0.20, 0.35, 0.75, 1)),
    ("Sword", "ArmR", (0, -0.35, 0.45), (0.08, 0.08, 1.0), (0.85, 0.85, 0.90, 1)),
    ("Shield", "ArmL", (-0.14, -0.2, 0.1), (0.06, 0.6, 0.5), (0.70, 0.20, 0.15, 1)),
    ("LegL", "Hero", (-0.18, 0.35, 0), (0.26, 0.7, 0.28), (0.25, 0.22, 0.20, 1)),
    ("LegR", "Hero", (0.18, 0.35, 0), (0.26, 0.7, 0.28), (0.25, 0.22, 0.20, 1)),
    ("Aura", "Hero", (0, 0.02, 0), (1.6, 0.04, 1.6), (1.00, 0.85, 0.20, 1)),
]

FACES = [  # normal, the four corners as signs of (x, y, z), counter-clockwise seen from outside
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
    ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
    ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)]),
    ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)]),
    ((0, 0, 1), [(1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)]),
    ((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)]),
]


def box(buffer, size):
    positions, normals, indices = [], [], []
    half = [s / 2 for s in size]
    for normal, corners in FACES:
        base = len(positions) // 3
        for corner in corners:
            positions += [corner[i] * half[i] for i in range(3)]
            normals += normal
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    pos = buffer.add("f", positions, len(positions) // 3, "VEC3", 5126, 34962,
                     ([-h for h in half], half))
    nor = buffer.add("f", normals, len(normals) // 3, "VEC3", 5126, 34962)
    idx = buffer.add("H", indices, len(indices), "SCALAR", 5123, 34963)
    return {"attributes": {"POSITION": pos, "NORMAL": nor}, "indices": idx}


def quat_x(degrees):
    r = math.radians(degrees) / 2
    return [math.sin(r), 0, 0, math.cos(r)]


def build(with_meshes, only_clip=None):
    buffer = Buffer()
    nodes, meshes, materials = [], [], []
    index = {name: i for i, (name, *_rest) in enumerate(PARTS)}
    for name, parent, position, size, colour in PARTS:
        node = {"name": name, "translation": list(position)}
        if size and with_meshes:
            materials.append({"name": name + "Mat", "pbrMetallicRoughness": {
                "baseColorFactor": list(colour), "metallicFactor": 0, "roughnessFactor": 1}})
            primitive = box(buffer, size)
            primitive["material"] = len(materials) - 1
            meshes.append({"name": name, "primitives": [primitive]})
            node["mesh"] = len(meshes) - 1
        nodes.append(node)
    for name, parent, *_rest in PARTS:
        if parent:
            nodes[index[parent]].setdefault("children", []).append(index[name])

    def clip(name, node, path, times, values, kind):
        t = buffer.add("f", times, len(times), "SCALAR", 5126, None, ([min(times)], [max(times)]))
        flat = [v for value in values for v in value]
        v = buffer.add("f", flat, len(values), kind, 5126)
        return {"name": name, "samplers": [{"input": t, "output": v, "interpolation": "LINEAR"}],
                "channels": [{"sampler": 0, "target": {"node": index[node], "path": path}}]}

    animations = [a for a in [
        clip("hero_idle", "Body", "translation", [0, 0.5, 1.0],
             [[0, 1.1, 0], [0, 1.16, 0], [0, 1.1, 0]], "VEC3"),
        clip("hero_attack", "ArmR", "rotation", [0, 0.25, 0.45, 0.8],
             [quat_x(0), quat_x(-150), quat_x(40), quat_x(0)], "VEC4"),
    ] if only_clip is None or a["name"] == only_clip]
    gltf = {
        "asset": {"version": "2.0", "generator": "sample art/make_hero.py"},
        "scene": 0,
        "scenes": [{"nodes": [index["Hero"]]}],
        "nodes": nodes,
        **({"meshes": meshes, "materials": materials} if with_meshes else {}),
        "animations": animations,
        "accessors": buffer.accessors,
        "bufferViews": buffer.views,
        "buffers": [{"byteLength": len(buffer.data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(bytes(buffer.data)).decode()}],
    }
    return gltf


def write(path, gltf):
    with open(path, "w") as file:
        json.dump(gltf, file, separators=(",", ":"))
        file.write("\n")


def main(bundles):
    os.makedirs(f"{bundles}/models/hero", exist_ok=True)
    write(f"{bundles}/models/hero/hero.gltf", build(True))
    for clip_name in ("hero_idle", "hero_attack"):
        os.makedirs(f"{bundles}/models/anim/{clip_name}", exist_ok=True)
        write(f"{bundles}/models/anim/{clip_name}/{clip_name}.gltf", build(False, clip_name))


if __name__ == "__main__":
    main(sys.argv[1])
