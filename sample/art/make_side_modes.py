#!/usr/bin/env python3
"""Writes the art of the sample's side modes as low-polygon glTF text with embedded buffers:

- "models/prefabs/endlessblock": an endless-land block, a 6.25-unit stone-rimmed meadow slab (the
  client shows it at 0.8) with its three markers: "gfx_common_gz_03", a green plus that offers the
  empty block to a legion; "gfx_common_gz_02", a gold rim that shows the block is held; and
  "gfx_common_gz_01", the selection, whose frame "fx_common_gz_01" the client tints green or red.
- "Models/Materials/GeneralMat_Marking": the resource-level overlay's material (the marking shader).
- "models/door/doormap": the door mode's arena, a walled court of flagstones with two gates, whose
  gate posts are the leaves "door_1" and "door_2".
- "models/prefabs/level/ground": the ground of a level map, a 64-unit meadow island with a path
  and a pond; "models/prefabs/level/chest": what the level's empty actors hold.
- "models/card/table": the card mode's table with its six card places,
  "models/card/CardStage": the card scene's stage, whose hero plays the hero's timelines, and
  "Asset/CardMapData1": the card map that names the stage and holds its camera's stops and the
  places of both teams.
Run from the sample folder:
    python3 art/make_side_modes.py bundles
"""
import base64
import json
import math
import os
import struct
import sys

from make_city import Mesh

MEADOW = (0.36, 0.58, 0.24)
MEADOW_DARK = (0.28, 0.48, 0.19)
STONE = (0.56, 0.55, 0.52)
STONE_DARK = (0.38, 0.37, 0.36)
FLAG = (0.62, 0.60, 0.55)
FLAG_DARK = (0.50, 0.48, 0.45)
PATH = (0.72, 0.64, 0.46)
WATER = (0.22, 0.45, 0.70)
CLIFF = (0.45, 0.36, 0.26)
WOOD = (0.45, 0.29, 0.15)
GOLD = (0.95, 0.75, 0.25)
GREEN = (0.35, 0.95, 0.45)
WHITE = (1.0, 1.0, 1.0)
FELT = (0.16, 0.36, 0.28)


class Document:
    """A glTF scene of named nodes, each with its own mesh and material, nested as given."""

    def __init__(self, generator="sample art/make_side_modes.py"):
        self.data = bytearray()
        self.views, self.accessors = [], []
        self.nodes, self.meshes, self.materials = [], [], []
        self.roots = []
        self.generator = generator

    def _add(self, fmt, values, count, kind, component, target, minmax=None):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        self.data.extend(struct.pack("<" + fmt * len(values), *values))
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component,
                    "count": count, "type": kind}
        if minmax:
            accessor["min"], accessor["max"] = minmax
        self.accessors.append(accessor)
        return len(self.accessors) - 1

    def _material(self, name, shader, colour):
        material = {"name": name, "pbrMetallicRoughness": {
            "baseColorFactor": list(colour), "metallicFactor": 0, "roughnessFactor": 1}}
        if shader:
            material["extras"] = {"shader": shader}
        self.materials.append(material)
        return len(self.materials) - 1

    def node(self, name, mesh=None, shader=None, colour=(1, 1, 1, 1), parent=None,
             translation=None):
        entry = {"name": name}
        if translation:
            entry["translation"] = list(translation)
        if mesh is not None and mesh.positions:
            pos = self._add("f", [round(v, 5) for p in mesh.positions for v in p],
                            len(mesh.positions), "VEC3", 5126, 34962,
                            ([min(p[i] for p in mesh.positions) for i in range(3)],
                             [max(p[i] for p in mesh.positions) for i in range(3)]))
            nor = self._add("f", [v for n in mesh.normals for v in n], len(mesh.normals), "VEC3",
                            5126, 34962)
            col = self._add("f", [v for c in mesh.colours for v in c], len(mesh.colours), "VEC4",
                            5126, 34962)
            uv = self._add("f", [0.0] * (2 * len(mesh.positions)), len(mesh.positions), "VEC2",
                           5126, 34962)
            idx = self._add("H", mesh.indices, len(mesh.indices), "SCALAR", 5123, 34963)
            material = self._material(name + "Mat", shader, colour)
            self.meshes.append({"name": name, "primitives": [{
                "attributes": {"POSITION": pos, "NORMAL": nor, "COLOR_0": col, "TEXCOORD_0": uv},
                "indices": idx, "material": material}]})
            entry["mesh"] = len(self.meshes) - 1
        self.nodes.append(entry)
        index = len(self.nodes) - 1
        if parent is None:
            self.roots.append(index)
        else:
            self.nodes[parent].setdefault("children", []).append(index)
        return index

    def gltf(self):
        return {
            "asset": {"version": "2.0", "generator": self.generator},
            "scene": 0,
            "scenes": [{"nodes": self.roots}],
            "nodes": self.nodes,
            "meshes": self.meshes,
            "materials": self.materials,
            "accessors": self.accessors,
            "bufferViews": self.views,
            "buffers": [{"byteLength": len(self.data), "uri": "data:application/octet-stream;base64,"
                         + base64.b64encode(bytes(self.data)).decode()}],
        }


def frame(mesh, half, width, y0, y1, colour):
    """A square rim of outer half size `half` and bar `width`, from height y0 to y1."""
    inner = half - width
    mesh.block(-half, -half, half, -inner, y0, y1, colour)
    mesh.block(-half, inner, half, half, y0, y1, colour)
    mesh.block(-half, -inner, -inner, inner, y0, y1, colour)
    mesh.block(inner, -inner, half, inner, y0, y1, colour)


def endless_block():
    doc = Document()
    slab = Mesh()
    slab.block(-3.125, -3.125, 3.125, 3.125, -0.3, 0.0, STONE_DARK, top=STONE)
    # The meadow inside the rim, with a few darker tufts in a fixed pattern.
    slab.block(-2.75, -2.75, 2.75, 2.75, 0.0, 0.06, MEADOW)
    for x, z in ((-1.6, -1.2), (1.1, -1.9), (1.8, 1.4), (-1.2, 1.7), (0.2, 0.3)):
        slab.block(x - 0.35, z - 0.35, x + 0.35, z + 0.35, 0.06, 0.1, MEADOW_DARK)
    doc.node("tile", slab)
    plus = Mesh()
    plus.block(-0.9, -0.22, 0.9, 0.22, 0.5, 0.7, WHITE)
    plus.block(-0.22, -0.9, 0.22, 0.9, 0.5, 0.7, WHITE)
    doc.node("gfx_common_gz_03", plus, "Velk/Unlit", GREEN + (1,))
    held = Mesh()
    frame(held, 3.0, 0.35, 0.06, 0.24, WHITE)
    doc.node("gfx_common_gz_02", held, "Velk/Unlit", GOLD + (1,))
    select = doc.node("gfx_common_gz_01")
    ring = Mesh()
    frame(ring, 3.3, 0.45, 0.1, 0.45, WHITE)
    doc.node("fx_common_gz_01", ring, "Velk/Unlit", (0, 1, 0, 0.6), parent=select)
    return doc.gltf()


def marking_material():
    doc = Document()
    quad = Mesh()
    quad.polygon([(0, 0, 0), (0, 0, 1), (1, 0, 1), (1, 0, 0)], WHITE)
    doc.node("GeneralMat_Marking", quad, "Velk/Marking")
    return doc.gltf()


# The court stands on a plinth, clear of the ground it is put on; its walkable top is at this
# height (the navigation data is baked there too).
COURT_TOP = 1.0


def door_map():
    doc = Document()
    court = Mesh()
    court.block(-12.8, -12.8, 12.8, 12.8, -1.5, COURT_TOP - 0.2, STONE_DARK, top=STONE)
    # Flagstones in a checker of two greys over 24 x 24, and a low wall with two gates.
    t = COURT_TOP
    for i in range(-6, 6):
        for j in range(-6, 6):
            colour = FLAG if (i + j) % 2 == 0 else FLAG_DARK
            court.block(i * 2 + 0.05, j * 2 + 0.05, i * 2 + 1.95, j * 2 + 1.95, t - 0.2, t, colour)
    for z0, z1 in ((-12.6, -12.0), (12.0, 12.6)):
        court.block(-12.6, z0, -2.0, z1, t, t + 1.2, STONE, top=STONE_DARK)
        court.block(2.0, z0, 12.6, z1, t, t + 1.2, STONE, top=STONE_DARK)
    for x0, x1 in ((-12.6, -12.0), (12.0, 12.6)):
        court.block(x0, -12.0, x1, 12.0, t, t + 1.2, STONE, top=STONE_DARK)
    for x, z in ((-6, -6), (6, -6), (-6, 6), (6, 6)):
        court.block(x - 0.6, z - 0.6, x + 0.6, z + 0.6, t, t + 2.4, STONE_DARK, top=STONE)
    doc.node("court", court)
    gates = doc.node("gates")
    for name, z in (("door_1", -12.3), ("door_2", 12.3)):
        gate = Mesh()
        gate.block(-2.4, z - 0.5, -1.8, z + 0.5, t, t + 3.0, WOOD)
        gate.block(1.8, z - 0.5, 2.4, z + 0.5, t, t + 3.0, WOOD)
        gate.block(-2.4, z - 0.5, 2.4, z + 0.5, t + 3.0, t + 3.5, WOOD, top=GOLD)
        doc.node(name, gate, parent=gates)
    return doc.gltf()


def level_ground():
    doc = Document()
    ground = Mesh()
    half = 32.0
    cell = 4.0
    # A meadow of 4-unit squares a little up and down, on a cliff; a path from the south edge to
    # the middle and a pond in the north-east (the format's x runs the other way).
    n = int(2 * half / cell)
    for i in range(n):
        for j in range(n):
            x0, z0 = -half + i * cell, -half + j * cell
            cx, cz = x0 + cell / 2, z0 + cell / 2
            lift = 0.12 * math.sin(cx * 0.7) * math.cos(cz * 0.5)
            colour = MEADOW if (i * 7 + j * 3) % 5 else MEADOW_DARK
            if abs(cx - 2) < 3 and cz < 2:
                colour = PATH
            if (cx + 14) ** 2 + (cz - 12) ** 2 < 40:
                colour, lift = WATER, -0.15
            ground.block(x0, z0, x0 + cell, z0 + cell, -0.4, lift, colour)
    ground.block(-half, -half, half, half, -3.0, -0.4, CLIFF)
    doc.node("ground", ground)
    return doc.gltf()


def chest():
    doc = Document()
    box = Mesh()
    box.block(-0.7, -0.45, 0.7, 0.45, 0.0, 0.8, WOOD)
    box.block(-0.75, -0.5, 0.75, 0.5, 0.8, 1.05, WOOD, top=GOLD)
    box.block(-0.12, -0.52, 0.12, -0.45, 0.45, 0.85, GOLD)
    doc.node("chest", box)
    return doc.gltf()


# The card places: three a side, the player's to the south (toward the camera).
CARD_PLACES = [(x, z) for z in (-3.0, 3.0) for x in (-3.0, 0.0, 3.0)]
CARD_SIZE = (2.2, 3.0)


def card_table():
    doc = Document()
    table = Mesh()
    table.block(-5.2, -5.4, 5.2, 5.4, -0.6, 0.0, WOOD, top=FELT)
    table.block(-5.2, -0.08, 5.2, 0.08, 0.0, 0.02, GOLD)
    for x, z in CARD_PLACES:
        # The format's x runs the other way: the places are mirrored into it.
        table.block(-x - CARD_SIZE[0] / 2, z - CARD_SIZE[1] / 2, -x + CARD_SIZE[0] / 2,
                    z + CARD_SIZE[1] / 2, 0.0, 0.05, STONE if z > 0 else PATH)
    doc.node("table", table)
    return doc.gltf()


def card_stage(bundles):
    """The card stage's prefab: the card scene's camera under "CameraParent", its light, the
    table's node, the card places as pick boxes, the hero with the card timelines of the hero's
    stage and his foe across the table."""
    with open(os.path.join(bundles, "models/heroshow/HeroShow.prefab")) as file:
        show = json.load(file)
    hero = [c for c in show["root"]["children"] if c["name"] == "Hero"][0]
    players = hero["components"][0]["fields"]["skillPlayers"]
    places = [{"id": 20 + i, "name": f"card_{i}", "position": [x, 0.1, z],
               "components": [{"id": 40 + i, "type": "BoxCollider", "fields": {
                   "_size": {"x": CARD_SIZE[0], "y": 0.2, "z": CARD_SIZE[1]}}}]}
              for i, (x, z) in enumerate(CARD_PLACES)]
    return {"format": "velk.prefab", "version": 1, "root": {"id": 1, "name": "CameraParent",
            "children": [
        {"id": 2, "name": "Main Camera", "position": [0, 15.5, -15.5],
         "rotation": [0.3827, 0, 0, 0.9239],
         "components": [{"id": 3, "type": "Camera", "fields": {
             "_fieldOfView": 40, "_near": 0.3, "_far": 100, "_depth": 5, "_clearFlags": 2,
             "_background": {"r": 0.12, "g": 0.16, "b": 0.24, "a": 1}}}]},
        {"id": 4, "name": "CardLight", "rotation": [0.0990, 0.8924, -0.3697, 0.2391],
         "components": [{"id": 5, "type": "Light", "fields": {"intensity": 1.2}}]},
        {"id": 6, "name": "Table"},
        {"id": 7, "name": "Hero", "position": [0, 0.05, -3.0], "scale": [1.6, 1.6, 1.6],
         "components": [{"id": 8, "type": "CardModelSkillActionMgr",
                         "fields": {"skillPlayers": players}}]},
        {"id": 9, "name": "Foe", "position": [0, 0.05, 3.0], "rotation": [0, 1, 0, 0],
         "scale": [1.6, 1.6, 1.6]},
    ] + places}}


def point(x, y, z):
    return {"x": x, "y": y, "z": z}


# The battle camera of the card stage, its stops on the way in, and the teams' places: the front
# row on the table's card places, the back row between them; the player's team to the south.
CARD_CAMERA = point(0, 15.5, -15.5)
CARD_CAMERA_ANGLE = point(45, 0, 0)


def card_map():
    def team(z, back):
        return [point(0.0, 0.05, z), point(-3.0, 0.05, z), point(3.0, 0.05, z),
                point(-1.5, 0.05, back), point(1.5, 0.05, back)]
    return {"format": "velk.data", "version": 1, "type": "CardMapData", "fields": {
        "sceneResName": "models/card/CardStage",
        "teamId": 1,
        "toFormationDuration": 0.8, "toForwardDuration": 0.5, "toBattleDuration": 0.6,
        "cameraStartPos": point(0, 26, -24), "cameraStartFov": 44,
        "cameraStartAngle": point(48, 0, 0),
        "cameraFormationPos": point(0, 19, -17), "cameraFormationFov": 42,
        "cameraFormationAngle": point(48, 0, 0),
        "cameraForwardPos": point(0, 12, -14), "cameraForwardFov": 40,
        "cameraForwardAngle": point(40, 0, 0),
        "cameraPos": CARD_CAMERA, "cameraFov": 40, "cameraAngle": CARD_CAMERA_ANGLE,
        "teamCenter": point(0, 0, -3.0),
        "attackDir": point(0, 0, 1),
        "attackPos": team(-3.0, -4.6),
        "defendPos": team(3.0, 4.6),
    }}


def write(bundles, path, document):
    name = path.split("/")[-1]
    folder = os.path.join(bundles, path.lower())
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".gltf"), "w") as file:
        json.dump(document, file, separators=(",", ":"))
        file.write("\n")


def main(bundles):
    write(bundles, "models/prefabs/endlessblock", endless_block())
    write(bundles, "Models/Materials/GeneralMat_Marking", marking_material())
    write(bundles, "models/door/doormap", door_map())
    write(bundles, "models/prefabs/level/ground", level_ground())
    write(bundles, "models/prefabs/level/chest", chest())
    write(bundles, "models/card/table", card_table())
    folder = os.path.join(bundles, "models/card/cardstage")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "CardStage.prefab"), "w") as file:
        json.dump(card_stage(bundles), file, indent=1)
        file.write("\n")
    folder = os.path.join(bundles, "asset/cardmapdata1")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "CardMapData1.asset"), "w") as file:
        json.dump(card_map(), file, indent=1)
        file.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
