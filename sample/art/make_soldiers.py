#!/usr/bin/env python3
"""Writes the sample's soldiers: skinned low-polygon figures of boxes, one glTF text file each with
its buffers embedded, and the bake recipe from which velk-content makes their baked vertex animation.
Each kind goes into a bundle of its own, "soldiers/<kind>"; the formation and role animation assets
that arms are made of go beside them, under "asset/". Run from the sample folder:
    python3 art/make_soldiers.py bundles

Kinds: the footman (sword and shield), the archer (bow) and the rider, whose body is split: the
rider above the saddle is the upper lane, which attacks and turns on its own while the horse below
runs or stands.
"""
import base64
import json
import math
import os
import sys

from gltf_buffer import Buffer

FACES = [  # normal, the four corners as signs of (x, y, z), counter-clockwise seen from outside
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
    ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
    ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)]),
    ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)]),
    ((0, 0, 1), [(1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)]),
    ((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)]),
]

SKIN = (0.95, 0.78, 0.60, 1)
STEEL = (0.80, 0.80, 0.86, 1)
LEATHER = (0.45, 0.30, 0.18, 1)
DARK = (0.22, 0.20, 0.18, 1)

# Joints: name, parent, local position. Boxes: joint, offset from the joint, size, colour.
FOOTMAN = {
    "joints": [
        ("Root", None, (0, 0, 0)),
        ("Hips", "Root", (0, 0.55, 0)),
        ("Spine", "Hips", (0, 0.05, 0)),
        ("Head", "Spine", (0, 0.55, 0)),
        ("ArmL", "Spine", (-0.3, 0.45, 0)),
        ("ArmR", "Spine", (0.3, 0.45, 0)),
        ("LegL", "Hips", (-0.12, 0, 0)),
        ("LegR", "Hips", (0.12, 0, 0)),
    ],
    "boxes": [
        ("Spine", (0, 0.25, 0), (0.46, 0.5, 0.28), "team"),
        ("Head", (0, 0.14, 0), (0.28, 0.28, 0.28), SKIN),
        ("Head", (0, 0.3, 0), (0.32, 0.08, 0.32), STEEL),
        ("ArmL", (0, -0.22, 0), (0.14, 0.46, 0.14), "team"),
        ("ArmR", (0, -0.22, 0), (0.14, 0.46, 0.14), "team"),
        ("ArmR", (0, -0.42, 0.3), (0.05, 0.05, 0.65), STEEL),
        ("ArmL", (-0.1, -0.25, 0.08), (0.05, 0.42, 0.36), "shield"),
        ("LegL", (0, -0.27, 0), (0.16, 0.55, 0.18), DARK),
        ("LegR", (0, -0.27, 0), (0.16, 0.55, 0.18), DARK),
    ],
    "colours": {"team": (0.20, 0.35, 0.75, 1), "shield": (0.70, 0.20, 0.15, 1)},
}

ARCHER = {
    "joints": FOOTMAN["joints"],
    "boxes": [
        ("Spine", (0, 0.25, 0), (0.42, 0.5, 0.26), "team"),
        ("Head", (0, 0.14, 0), (0.26, 0.28, 0.26), SKIN),
        ("Head", (0, 0.26, -0.02), (0.3, 0.12, 0.32), "hood"),
        ("ArmL", (0, -0.22, 0), (0.13, 0.46, 0.13), "team"),
        ("ArmR", (0, -0.22, 0), (0.13, 0.46, 0.13), "team"),
        ("ArmL", (0, -0.44, 0.06), (0.04, 0.7, 0.05), LEATHER),
        ("Spine", (0.1, 0.3, -0.2), (0.12, 0.45, 0.12), LEATHER),
        ("LegL", (0, -0.27, 0), (0.15, 0.55, 0.17), DARK),
        ("LegR", (0, -0.27, 0), (0.15, 0.55, 0.17), DARK),
    ],
    "colours": {"team": (0.25, 0.55, 0.30, 1), "hood": (0.18, 0.38, 0.20, 1)},
}

RIDER = {
    "joints": [
        ("Root", None, (0, 0, 0)),
        ("Horse", "Root", (0, 0.75, 0)),
        ("Neck", "Horse", (0, 0.1, 0.45)),
        ("FrontL", "Horse", (-0.16, -0.1, 0.38)),
        ("FrontR", "Horse", (0.16, -0.1, 0.38)),
        ("BackL", "Horse", (-0.16, -0.1, -0.38)),
        ("BackR", "Horse", (0.16, -0.1, -0.38)),
        ("Rider", "Horse", (0, 0.25, -0.05)),
        ("RiderHead", "Rider", (0, 0.5, 0)),
        ("Lance", "Rider", (0.25, 0.35, 0)),
    ],
    "boxes": [
        ("Horse", (0, 0, 0), (0.4, 0.35, 1.0), LEATHER),
        ("Neck", (0, 0.2, 0.12), (0.22, 0.45, 0.22), LEATHER),
        ("Neck", (0, 0.42, 0.28), (0.18, 0.18, 0.36), LEATHER),
        ("FrontL", (0, -0.3, 0), (0.1, 0.6, 0.1), DARK),
        ("FrontR", (0, -0.3, 0), (0.1, 0.6, 0.1), DARK),
        ("BackL", (0, -0.3, 0), (0.1, 0.6, 0.1), DARK),
        ("BackR", (0, -0.3, 0), (0.1, 0.6, 0.1), DARK),
        ("Rider", (0, 0.25, 0), (0.38, 0.5, 0.26), "team"),
        ("RiderHead", (0, 0.12, 0), (0.26, 0.26, 0.26), SKIN),
        ("RiderHead", (0, 0.27, 0), (0.3, 0.08, 0.3), STEEL),
        ("Lance", (0, 0, 0.45), (0.05, 0.05, 1.3), STEEL),
        ("Lance", (0, 0, 1.1), (0.08, 0.08, 0.14), "team"),
    ],
    "colours": {"team": (0.75, 0.55, 0.15, 1)},
    "upper": ["Rider"],
}


def quat(axis, degrees):
    r = math.radians(degrees) / 2
    s = math.sin(r)
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(r)]


def swing(joint, axis, keys):
    """A rotation track: (time, degrees) keys about one axis."""
    return (joint, "rotation", [t for t, _ in keys], [quat(axis, d) for _, d in keys])


def shift(joint, keys):
    return (joint, "translation", [t for t, _ in keys], [list(p) for _, p in keys])


X = (1, 0, 0)
Z = (0, 0, 1)


def walker_clips(attack):
    step = [(0, 35), (0.3, -35), (0.6, 35)]
    back = [(0, -35), (0.3, 35), (0.6, -35)]
    return {
        "idle": [shift("Hips", [(0, (0, 0.55, 0)), (0.5, (0, 0.53, 0)), (1.0, (0, 0.55, 0))]),
                 swing("ArmL", X, [(0, 0), (0.5, 6), (1.0, 0)])],
        "run": [swing("LegL", X, step), swing("LegR", X, back), swing("ArmL", X, back),
                swing("ArmR", X, step),
                shift("Hips", [(0, (0, 0.55, 0)), (0.15, (0, 0.6, 0)), (0.3, (0, 0.55, 0)),
                               (0.45, (0, 0.6, 0)), (0.6, (0, 0.55, 0))])],
        "attack": attack,
        "death": [swing("Hips", X, [(0, 0), (0.5, -80), (1.0, -88)]),
                  shift("Hips", [(0, (0, 0.55, 0)), (0.5, (0, 0.3, 0)), (1.0, (0, 0.12, 0))]),
                  swing("ArmR", X, [(0, 0), (0.6, -120), (1.0, -150)])],
        "win": [swing("ArmR", X, [(0, 0), (0.3, -170), (0.7, -160), (1.0, 0)]),
                shift("Hips", [(0, (0, 0.55, 0)), (0.3, (0, 0.7, 0)), (0.6, (0, 0.55, 0))])],
    }


FOOTMAN["clips"] = walker_clips([
    swing("ArmR", X, [(0, 0), (0.3, -140), (0.45, 30), (0.8, 0)]),
    swing("Spine", (0, 1, 0), [(0, 0), (0.3, -20), (0.45, 15), (0.8, 0)]),
])
ARCHER["clips"] = walker_clips([
    swing("ArmL", X, [(0, 0), (0.25, -90), (0.7, -90), (0.9, 0)]),
    swing("ArmR", X, [(0, 0), (0.25, -90), (0.5, -70), (0.6, -95), (0.9, 0)]),
])
gallop = [(0, 30), (0.25, -30), (0.5, 30)]
RIDER["clips"] = {
    "idle": [swing("Neck", X, [(0, 0), (0.6, 12), (1.2, 0)]),
             shift("Rider", [(0, (0, 0.25, -0.05)), (0.6, (0, 0.23, -0.05)),
                             (1.2, (0, 0.25, -0.05))])],
    "run": [swing("FrontL", X, gallop), swing("BackR", X, gallop),
            swing("FrontR", X, [(t, -d) for t, d in gallop]),
            swing("BackL", X, [(t, -d) for t, d in gallop]),
            shift("Horse", [(0, (0, 0.75, 0)), (0.125, (0, 0.85, 0)), (0.25, (0, 0.75, 0)),
                            (0.375, (0, 0.85, 0)), (0.5, (0, 0.75, 0))]),
            swing("Neck", X, [(0, 10), (0.25, -10), (0.5, 10)])],
    "attack": [swing("Lance", X, [(0, 0), (0.3, -35), (0.45, 20), (0.8, 0)]),
               swing("Rider", (0, 1, 0), [(0, 0), (0.3, -25), (0.45, 20), (0.8, 0)])],
    "death": [swing("Horse", Z, [(0, 0), (0.6, 80), (1.0, 88)]),
              shift("Horse", [(0, (0, 0.75, 0)), (0.6, (0, 0.35, 0)), (1.0, (0, 0.25, 0))])],
    "win": [swing("Lance", X, [(0, 0), (0.4, -80), (1.0, 0)])],
}

# The hero who leads the enemy archers: a gold-clad figure with a cape and a crown that casts fire
# from its raised staff.
HERO = {
    "joints": FOOTMAN["joints"],
    "boxes": [
        ("Spine", (0, 0.25, 0), (0.5, 0.52, 0.3), "team"),
        ("Spine", (0, 0.2, -0.2), (0.56, 0.7, 0.05), "cape"),
        ("Head", (0, 0.14, 0), (0.28, 0.28, 0.28), SKIN),
        ("Head", (0, 0.32, 0), (0.3, 0.1, 0.3), "crown"),
        ("ArmL", (0, -0.22, 0), (0.14, 0.46, 0.14), "team"),
        ("ArmR", (0, -0.22, 0), (0.14, 0.46, 0.14), "team"),
        ("ArmR", (0, -0.45, 0.1), (0.06, 0.06, 0.9), LEATHER),
        ("ArmR", (0, -0.45, 0.58), (0.14, 0.14, 0.14), "crown"),
        ("LegL", (0, -0.27, 0), (0.17, 0.55, 0.19), DARK),
        ("LegR", (0, -0.27, 0), (0.17, 0.55, 0.19), DARK),
    ],
    "colours": {"team": (0.85, 0.68, 0.22, 1), "cape": (0.6, 0.1, 0.12, 1),
                "crown": (1.0, 0.85, 0.3, 1)},
}
HERO["clips"] = walker_clips([
    swing("ArmR", X, [(0, 0), (0.3, -150), (0.45, -60), (0.8, 0)]),
    shift("Hips", [(0, (0, 0.55, 0)), (0.3, (0, 0.6, 0)), (0.8, (0, 0.55, 0))]),
])

KINDS = {"footman": FOOTMAN, "archer": ARCHER, "rider": RIDER, "hero": HERO}
STATES = [("Idle", "idle"), ("Run", "run"), ("Attack", "attack"), ("Death", "death"),
          ("Win", "win")]


def build(kind):
    joints = kind["joints"]
    index = {name: i for i, (name, _p, _l) in enumerate(joints)}
    world = {}
    for name, parent, local in joints:
        base = world[parent] if parent else (0, 0, 0)
        world[name] = tuple(base[i] + local[i] for i in range(3))

    positions, normals, colours, joint_ids, weights, indices = [], [], [], [], [], []
    for joint, offset, size, colour in kind["boxes"]:
        rgba = kind["colours"][colour] if isinstance(colour, str) else colour
        centre = [world[joint][i] + offset[i] for i in range(3)]
        half = [s / 2 for s in size]
        for normal, corners in FACES:
            base = len(positions) // 3
            for corner in corners:
                positions += [centre[i] + corner[i] * half[i] for i in range(3)]
                normals += normal
                colours += rgba
                joint_ids += [index[joint], 0, 0, 0]
                weights += [1.0, 0.0, 0.0, 0.0]
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]

    buffer = Buffer()
    count = len(positions) // 3
    lows = [min(positions[i::3]) for i in range(3)]
    highs = [max(positions[i::3]) for i in range(3)]
    attributes = {
        "POSITION": buffer.add("f", positions, count, "VEC3", 5126, 34962, (lows, highs)),
        "NORMAL": buffer.add("f", normals, count, "VEC3", 5126, 34962),
        "COLOR_0": buffer.add("f", colours, count, "VEC4", 5126, 34962),
        "JOINTS_0": buffer.add("B", joint_ids, count, "VEC4", 5121, 34962),
        "WEIGHTS_0": buffer.add("f", weights, count, "VEC4", 5126, 34962),
    }
    primitive = {"attributes": attributes, "material": 0,
                 "indices": buffer.add("H", indices, len(indices), "SCALAR", 5123, 34963)}
    inverse_binds = []
    for name, _parent, _local in joints:
        p = world[name]
        inverse_binds += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1]
    binds = buffer.add("f", inverse_binds, len(joints), "MAT4", 5126)

    nodes = []
    for name, parent, local in joints:
        nodes.append({"name": name, "translation": list(local)})
    for name, parent, _local in joints:
        if parent:
            nodes[index[parent]].setdefault("children", []).append(index[name])
    body = len(nodes)
    nodes.append({"name": "Body", "mesh": 0, "skin": 0})
    top = len(nodes)
    nodes.append({"name": "Soldier", "children": [index["Root"], body]})

    animations = []
    for clip_name, tracks in kind["clips"].items():
        samplers, channels = [], []
        for joint, path, times, values in tracks:
            t = buffer.add("f", times, len(times), "SCALAR", 5126, None,
                           ([min(times)], [max(times)]))
            flat = [v for value in values for v in value]
            v = buffer.add("f", flat, len(values), "VEC4" if path == "rotation" else "VEC3", 5126)
            samplers.append({"input": t, "output": v, "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1,
                             "target": {"node": index[joint], "path": path}})
        animations.append({"name": clip_name, "samplers": samplers, "channels": channels})

    return {
        "asset": {"version": "2.0", "generator": "sample art/make_soldiers.py"},
        "scene": 0,
        "scenes": [{"nodes": [top]}],
        "nodes": nodes,
        "meshes": [{"name": "Body", "primitives": [primitive]}],
        "materials": [{"name": "Soldier", "pbrMetallicRoughness": {
            "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 1}}],
        "skins": [{"joints": list(range(len(joints))), "inverseBindMatrices": binds,
                   "skeleton": index["Root"]}],
        "animations": animations,
        "accessors": buffer.accessors,
        "bufferViews": buffer.views,
        "buffers": [{"byteLength": len(buffer.data), "uri": "data:application/octet-stream;base64,"
                     + base64.b64encode(bytes(buffer.data)).decode()}],
    }


def write(path, value):
    with open(path, "w") as file:
        json.dump(value, file, separators=(",", ":"))
        file.write("\n")


# Role ids of the kinds (the scripts' GetRoleResPath maps them to "soldiers/<kind>"), their soldier
# type (1 on foot, 3 a body whose upper part turns on its own) and the formation of one group.
ROLES = {"footman": (11, 1, 101), "archer": (12, 1, 102), "rider": (13, 3, 103)}
# The hero stands alone in its group (soldier type 7), a head taller than its men.
HERO_ROLE = (14, 7, 104)
HERO_SCALE = 1.3
# Stand indices on the arm's stand grid: the centre is 6160, one step in x is 1, one in z is 111,
# and a step of the grid is a tenth of a unit.
CENTRE_STAND = 6160
ROW = 111


def formations():
    """The formation asset: each kind's group of 3 x 3 soldiers 1.2 apart (1.6 for riders), and
    the stand groups 1 to 3 that make an arm of two such groups side by side."""
    datas, groups = [], []
    for kind, (role, soldier_type, formation) in ROLES.items():
        step = 16 if kind == "rider" else 12
        stands = []
        for row in (-1, 0, 1):
            for column in (-1, 0, 1):
                stands.append({"StandId": CENTRE_STAND + column * step + row * step * ROW,
                               "soldierData": {"RoleId": role, "TypeId": soldier_type,
                                               "Scale": 1.0}})
        datas.append({"$type": "FormationNewData", "fields": {
            "ID": formation, "groupCount": 0, "count": len(stands), "selectOutSize": 2.5,
            "PositionParams": stands, "PositionLod": stands[3:6], "SimpeFormat": stands[4:5]}})
        gap = 2.4 if kind == "rider" else 2.0
        groups.append({"$type": "FormationGroupData", "fields": {
            "ID": len(groups) + 1,
            "pointList": [{"x": -gap, "y": 0}, {"x": gap, "y": 0}],
            "formatDataID": [formation, formation],
            "boxColliderOffect": {"x": 0, "y": 0.8, "z": 0},
            "boxColliderSize": {"x": gap * 2 + 4, "y": 2, "z": 4},
            "boxColliderLodOffect": {"x": 0, "y": 0.8, "z": 0},
            "boxColliderLodSize": {"x": gap * 2 + 4, "y": 2, "z": 4},
            "boxColliderLodestOffect": {"x": 0, "y": 0.8, "z": 0},
            "boxColliderLodestSize": {"x": gap * 2 + 4, "y": 2, "z": 4}}})
    role, soldier_type, formation = HERO_ROLE
    hero = [{"StandId": CENTRE_STAND,
             "soldierData": {"RoleId": role, "TypeId": soldier_type, "Scale": HERO_SCALE}}]
    datas.append({"$type": "FormationNewData", "fields": {
        "ID": formation, "groupCount": 0, "count": 1, "selectOutSize": 1.5,
        "PositionParams": hero, "PositionLod": hero, "SimpeFormat": hero}})
    # Stand group 4: archers with their hero between them.
    groups.append({"$type": "FormationGroupData", "fields": {
        "ID": len(groups) + 1,
        "pointList": [{"x": -2.6, "y": 0}, {"x": 2.6, "y": 0}, {"x": 0, "y": 0}],
        "formatDataID": [ROLES["archer"][2], ROLES["archer"][2], formation],
        "boxColliderOffect": {"x": 0, "y": 0.8, "z": 0},
        "boxColliderSize": {"x": 9.2, "y": 2, "z": 4},
        "boxColliderLodOffect": {"x": 0, "y": 0.8, "z": 0},
        "boxColliderLodSize": {"x": 9.2, "y": 2, "z": 4},
        "boxColliderLodestOffect": {"x": 0, "y": 0.8, "z": 0},
        "boxColliderLodestSize": {"x": 9.2, "y": 2, "z": 4}}})
    return {"format": "velk.data", "version": 1, "type": "FormationNewConfig",
            "fields": {"_formationData": datas, "_formationGroupData": groups}}


def main(bundles):
    os.makedirs(f"{bundles}/asset/formationnewconfig", exist_ok=True)
    with open(f"{bundles}/asset/formationnewconfig/FormationNewConfig.asset", "w") as file:
        json.dump(formations(), file, indent=1)
        file.write("\n")
    os.makedirs(f"{bundles}/asset/rolegamedata", exist_ok=True)
    with open(f"{bundles}/asset/rolegamedata/RoleGameData.asset", "w") as file:
        json.dump({"format": "velk.data", "version": 1, "type": "RoleGameDatas",
                   "fields": {"roleAnimRat": []}}, file, indent=1)
        file.write("\n")

    for name, kind in KINDS.items():
        folder = f"{bundles}/soldiers/{name}"
        os.makedirs(folder, exist_ok=True)
        write(f"{folder}/{name}.gltf", build(kind))
        recipe = {"model": f"{name}.gltf",
                "clips": [{"type": state, "clip": clip} for state, clip in STATES]}
        if "upper" in kind:
            recipe["upperJoints"] = kind["upper"]
        with open(f"{folder}/{name}.bake.json", "w") as file:
            json.dump(recipe, file, indent=2)
            file.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
