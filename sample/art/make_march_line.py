#!/usr/bin/env python3
"""Writes the march line that arms draw along their paths, as a glTF model in the bundle
"models/prefabs/linepath": the ribbon "line" (its mesh is remade along each path; its material
names the march line shader), the markers at the line's start and end and the arrival arrow.
Run from the sample folder:
    python3 art/make_march_line.py bundles
"""
import base64
import json
import os
import sys

from gltf_buffer import Buffer
from make_soldiers import FACES


def box(buffer, size, offset=(0, 0, 0)):
    positions, normals, indices = [], [], []
    half = [s / 2 for s in size]
    for normal, corners in FACES:
        base = len(positions) // 3
        for corner in corners:
            positions += [offset[i] + corner[i] * half[i] for i in range(3)]
            normals += normal
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    lows = [min(positions[i::3]) for i in range(3)]
    highs = [max(positions[i::3]) for i in range(3)]
    return {"attributes": {
        "POSITION": buffer.add("f", positions, len(positions) // 3, "VEC3", 5126, 34962,
                               (lows, highs)),
        "NORMAL": buffer.add("f", normals, len(normals) // 3, "VEC3", 5126, 34962)},
        "indices": buffer.add("H", indices, len(indices), "SCALAR", 5123, 34963)}


def build():
    buffer = Buffer()
    materials = [
        {"name": "MarchLine", "extras": {"shader": "Velk/MarchLine"},
         "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1]}},
        {"name": "MarchMarker", "extras": {"shader": "Velk/Unlit"},
         "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1]}},
    ]
    meshes = []

    def mesh(name, primitive, material):
        primitive["material"] = material
        meshes.append({"name": name, "primitives": [primitive]})
        return len(meshes) - 1

    # The ribbon's own mesh is a stand-in until the first path is drawn: a flat strip.
    line = mesh("line", box(buffer, (1.0, 0.01, 0.6)), 0)
    marker = mesh("marker", box(buffer, (0.9, 0.08, 0.9), (0, 0.04, 0)), 1)
    arrow = mesh("arrow", box(buffer, (0.3, 0.3, 1.2), (0, 0.6, 0)), 1)
    # The scene's nodes become the children of the copy's root.
    nodes = [
        {"name": "line", "mesh": line},
        {"name": " lineBeginRoot", "mesh": marker},
        {"name": "lineendRoot", "mesh": marker},
        {"name": "effect_ui_daoda", "mesh": arrow},
    ]
    return {
        "asset": {"version": "2.0", "generator": "sample art/make_march_line.py"},
        "scene": 0,
        "scenes": [{"nodes": [0, 1, 2, 3]}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": materials,
        "accessors": buffer.accessors,
        "bufferViews": buffer.views,
        "buffers": [{"byteLength": len(buffer.data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(bytes(buffer.data)).decode()}],
    }


def main(bundles):
    folder = f"{bundles}/models/prefabs/linepath"
    os.makedirs(folder, exist_ok=True)
    with open(f"{folder}/linepath.gltf", "w") as file:
        json.dump(build(), file, separators=(",", ":"))
        file.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
