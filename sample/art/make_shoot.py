#!/usr/bin/env python3
"""Writes the art of the sample's shooting level: the arena the level is played in, its gate and
supply crate, the heroes and monsters as skinned figures with bake recipes (velk-content bakes their
vertex animation), the tower, the weapons, the pickups and the shooting effects, each in a bundle of
its own under "shoot/". Run from the sample folder:
    python3 art/make_shoot.py bundles

The arena spans x -16 to 16 and z -24 to 24; the player starts in the south and fights north. A
stone wall across the middle (z -6) leaves a way round at either end, an iron fence with a gate
closes the north half (z 6), and the boss waits beyond it.
"""
import json
import os
import sys

from make_battle import effect, particles, write as write_json
from make_city import Mesh, gltf_of
from make_soldiers import FOOTMAN, STATES, X, Z, build, shift, swing, walker_clips, write

# Colours (linear, as the lit shader multiplies them).
SAND = (0.72, 0.63, 0.46)
SAND_DARK = (0.62, 0.53, 0.38)
STONE = (0.52, 0.52, 0.55)
STONE_TOP = (0.66, 0.66, 0.68)
IRON = (0.22, 0.24, 0.28)
IRON_TOP = (0.35, 0.38, 0.44)
WOOD = (0.45, 0.30, 0.16)
GOLD = (0.95, 0.75, 0.2)
MOSS = (0.30, 0.45, 0.22)
SKIN = (0.95, 0.78, 0.60, 1)
DARK = (0.18, 0.18, 0.22, 1)
VISOR = (0.35, 0.85, 1.0, 1)

HALF_X = 16
HALF_Z = 24


def arena():
    """The floor in a checker of sand tiles, the border, the middle wall and the fence either side
    of the gate, with crates and rocks to break up the ground."""
    m = Mesh()
    for ix in range(-HALF_X, HALF_X, 4):
        for iz in range(-HALF_Z, HALF_Z, 4):
            tile = SAND if (ix // 4 + iz // 4) % 2 == 0 else SAND_DARK
            m.block(ix, iz, ix + 4, iz + 4, -0.2, 0.0, tile)
    # The border: a low stone rim all round.
    for x0, z0, x1, z1 in [(-HALF_X - 1, -HALF_Z - 1, HALF_X + 1, -HALF_Z),
                           (-HALF_X - 1, HALF_Z, HALF_X + 1, HALF_Z + 1),
                           (-HALF_X - 1, -HALF_Z, -HALF_X, HALF_Z),
                           (HALF_X, -HALF_Z, HALF_X + 1, HALF_Z)]:
        m.block(x0, z0, x1, z1, 0.0, 1.6, STONE, STONE_TOP)
    # The middle wall, with a way round at either end.
    m.block(-9, -6.6, 9, -5.4, 0.0, 1.8, STONE, STONE_TOP)
    for x in (-9, 9):
        m.block(x - 0.8, -6.9, x + 0.8, -5.1, 0.0, 2.3, STONE_TOP)
    # The fence either side of the gate, iron on stone footings, and the gate's posts.
    for x0, x1 in [(-HALF_X, -3), (3, HALF_X)]:
        m.block(x0, 5.6, x1, 6.4, 0.0, 0.5, STONE, STONE_TOP)
        x = x0 + 0.5
        while x < x1:
            m.block(x - 0.08, 5.92, x + 0.08, 6.08, 0.5, 2.0, IRON, IRON_TOP)
            x += 0.7
        m.block(x0, 5.9, x1, 6.1, 1.8, 1.95, IRON_TOP)
    for x in (-3.4, 3.4):
        m.block(x - 0.4, 5.6, x + 0.4, 6.4, 0.0, 2.8, STONE, GOLD)
    # Cover: crates and rocks away from the paths.
    for x, z, s in [(-12, -18, 1.2), (12, -15, 1.0), (-13, 1, 1.3), (13, -1, 1.1),
                    (-11, 15, 1.2), (11, 18, 1.0)]:
        m.box((x, s / 2, z), (s, s, s), WOOD)
        m.box((x, s + 0.03, z), (s * 0.9, 0.06, s * 0.9), GOLD)
    for x, z in [(-6, -20), (6, -22), (-14, 10), (14, 12), (-5, 22), (7, 21)]:
        m.box((x, 0.25, z), (1.4, 0.5, 1.0), MOSS)
    # The boss's ring in the north.
    first = len(m.positions)
    m.ring(4.2, 0.3, 32, GOLD, y=0.02)
    m.positions[first:] = [(x, y, z + 18) for x, y, z in m.positions[first:]]
    return m


def gate():
    """The gate's bars, shown while the gate is shut; 6 wide, centred on its group."""
    m = Mesh()
    m.block(-3, -0.15, 3, 0.15, 1.9, 2.1, IRON_TOP)
    x = -2.7
    while x <= 2.71:
        m.block(x - 0.09, -0.09, x + 0.09, 0.09, 0.0, 2.1, IRON, IRON_TOP)
        x += 0.6
    m.block(-3, -0.12, 3, 0.12, 0.9, 1.05, GOLD)
    return m


def crate():
    m = Mesh()
    m.box((0, 0.45, 0), (0.9, 0.9, 0.9), WOOD)
    m.box((0, 0.92, 0), (1.0, 0.08, 1.0), GOLD)
    m.box((0, 0.45, 0.46), (0.3, 0.3, 0.04), (0.85, 0.2, 0.15))
    return m


def tower_base():
    """The tower's plinth; its turret is the tower's weapon, which turns on the bind point above."""
    m = Mesh()
    m.box((0, 0.3, 0), (1.6, 0.6, 1.6), STONE, STONE_TOP)
    m.box((0, 0.85, 0), (1.0, 0.5, 1.0), IRON, IRON_TOP)
    return m


def turret():
    m = Mesh()
    m.box((0, 0.15, 0), (0.8, 0.35, 0.8), (0.25, 0.45, 0.85))
    m.box((0, 0.2, 0.55), (0.18, 0.18, 0.9), IRON_TOP)
    return m


def rifle():
    """Held at the grip; the barrel points along +z."""
    m = Mesh()
    m.box((0, 0.0, 0.15), (0.1, 0.14, 0.55), IRON)
    m.box((0, 0.03, 0.55), (0.05, 0.05, 0.35), IRON_TOP)
    m.box((0, -0.1, 0.05), (0.07, 0.16, 0.08), WOOD)
    m.box((0, 0.08, 0.2), (0.04, 0.04, 0.12), VISOR[:3])
    return m


def saber():
    m = Mesh()
    m.box((0, 0.0, 0.0), (0.07, 0.07, 0.22), IRON_TOP)
    m.box((0, 0.0, 0.6), (0.05, 0.05, 1.0), (0.4, 1.0, 0.9))
    return m


def gem(colour):
    """A pickup: a diamond standing on its point."""
    m = Mesh()
    top, bottom, r = (0, 0.7, 0), (0, 0.0, 0), 0.28
    ring = [(r, 0.35, 0), (0, 0.35, r), (-r, 0.35, 0), (0, 0.35, -r)]
    for i in range(4):
        a, b = ring[i], ring[(i + 1) % 4]
        m.polygon([a, top, b], colour)
        m.polygon([b, bottom, a], tuple(c * 0.7 for c in colour))
    return m


def shooter(colour, trim):
    """A soldier with a rifle held out before the chest in every clip."""
    kind = {
        "joints": FOOTMAN["joints"],
        "boxes": [
            ("Spine", (0, 0.25, 0), (0.48, 0.5, 0.3), "team"),
            ("Spine", (0, 0.3, -0.2), (0.36, 0.36, 0.14), "trim"),
            ("Head", (0, 0.14, 0), (0.28, 0.28, 0.28), SKIN),
            ("Head", (0, 0.26, 0), (0.32, 0.14, 0.32), "trim"),
            ("Head", (0, 0.15, 0.15), (0.22, 0.07, 0.03), VISOR),
            ("ArmL", (0, -0.22, 0), (0.14, 0.46, 0.14), "team"),
            ("ArmR", (0, -0.22, 0), (0.14, 0.46, 0.14), "team"),
            ("LegL", (0, -0.27, 0), (0.16, 0.55, 0.18), DARK),
            ("LegR", (0, -0.27, 0), (0.16, 0.55, 0.18), DARK),
        ],
        "colours": {"team": colour, "trim": trim},
    }
    aim = [(0, -85), (1.0, -85)]
    clips = walker_clips([swing("ArmR", X, [(0, -85), (0.08, -100), (0.25, -85)]),
                          swing("ArmL", X, [(0, -70), (0.08, -82), (0.25, -70)]),
                          shift("Spine", [(0, (0, 0.05, 0)), (0.08, (0, 0.05, -0.05)),
                                          (0.25, (0, 0.05, 0))])])
    for name in ("idle", "run"):
        clips[name] = [t for t in clips[name] if t[0] not in ("ArmL", "ArmR")]
        clips[name].append(swing("ArmR", X, aim))
        clips[name].append(swing("ArmL", X, [(0, -70), (1.0, -70)]))
    # The dash's run back to where it began, leaning in with the rifle up, and its landing: a
    # crouch while the rifle fires three quick rounds.
    clips["lunge"] = [swing("Spine", X, [(0, 18), (0.5, 18)]),
                      swing("LegL", X, [(0, 50), (0.125, -50), (0.25, 50), (0.375, -50),
                                        (0.5, 50)]),
                      swing("LegR", X, [(0, -50), (0.125, 50), (0.25, -50), (0.375, 50),
                                        (0.5, -50)]),
                      swing("ArmR", X, aim), swing("ArmL", X, [(0, -75), (1.0, -75)]),
                      shift("Hips", [(0, (0, 0.5, 0)), (0.125, (0, 0.56, 0)),
                                     (0.25, (0, 0.5, 0)), (0.375, (0, 0.56, 0)),
                                     (0.5, (0, 0.5, 0))])]
    clips["burst"] = [shift("Hips", [(0, (0, 0.55, 0)), (0.15, (0, 0.42, 0)),
                                     (0.6, (0, 0.45, 0)), (0.8, (0, 0.55, 0))]),
                      swing("LegL", X, [(0, 0), (0.15, -40), (0.6, -35), (0.8, 0)]),
                      swing("LegR", X, [(0, 0), (0.15, 25), (0.6, 20), (0.8, 0)]),
                      swing("ArmR", X, [(0, -85), (0.2, -85), (0.25, -102), (0.35, -85),
                                        (0.4, -102), (0.5, -85), (0.55, -102), (0.65, -85)]),
                      swing("ArmL", X, [(0, -70), (0.8, -70)])]
    kind["clips"] = clips
    return kind


def monster(colour, horn, size):
    """A hunched raider with horns and claws; `size` thickens its body."""
    kind = {
        "joints": FOOTMAN["joints"],
        "boxes": [
            ("Spine", (0, 0.2, 0.05), (0.6 * size, 0.5, 0.42 * size), "hide"),
            ("Spine", (0, 0.45, -0.1), (0.4 * size, 0.2, 0.3), "horn"),
            ("Head", (0, 0.1, 0.12), (0.36, 0.3, 0.36), "hide"),
            ("Head", (0, 0.1, 0.31), (0.2, 0.08, 0.02), (1.0, 0.9, 0.2, 1)),
            ("Head", (-0.16, 0.32, 0.1), (0.07, 0.26, 0.07), "horn"),
            ("Head", (0.16, 0.32, 0.1), (0.07, 0.26, 0.07), "horn"),
            ("ArmL", (0, -0.26, 0.05), (0.17, 0.55, 0.17), "hide"),
            ("ArmR", (0, -0.26, 0.05), (0.17, 0.55, 0.17), "hide"),
            ("ArmL", (0, -0.56, 0.12), (0.2, 0.1, 0.2), "horn"),
            ("ArmR", (0, -0.56, 0.12), (0.2, 0.1, 0.2), "horn"),
            ("LegL", (0, -0.27, 0), (0.2, 0.55, 0.22), DARK),
            ("LegR", (0, -0.27, 0), (0.2, 0.55, 0.22), DARK),
        ],
        "colours": {"hide": colour, "horn": horn},
    }
    kind["clips"] = walker_clips([swing("ArmR", X, [(0, 0), (0.25, -150), (0.4, 20), (0.7, 0)]),
                                  swing("ArmL", X, [(0, 0), (0.3, -120), (0.45, 25), (0.7, 0)]),
                                  swing("Spine", X, [(0, 0), (0.3, -15), (0.45, 20), (0.7, 0)])])
    # A fling from the off hand (the boss's fan of orbs), and a whirl with both arms out (his
    # ring of orbs).
    Y = (0, 1, 0)
    kind["clips"]["lunge"] = [swing("ArmL", X, [(0, 0), (0.25, 45), (0.45, -150), (0.6, -120),
                                                (0.9, 0)]),
                              swing("Spine", Y, [(0, 0), (0.25, 30), (0.45, -25), (0.9, 0)]),
                              swing("ArmR", X, [(0, 0), (0.25, -20), (0.9, 0)])]
    kind["clips"]["burst"] = [swing("ArmL", Z, [(0, 0), (0.2, -95), (1.0, -95), (1.2, 0)]),
                              swing("ArmR", Z, [(0, 0), (0.2, 95), (1.0, 95), (1.2, 0)]),
                              swing("Spine", Y, [(0, 0), (0.2, 0), (0.47, 120), (0.73, 240),
                                                 (1.0, 360), (1.2, 360)]),
                              shift("Hips", [(0, (0, 0.55, 0)), (0.2, (0, 0.62, 0)),
                                             (1.0, (0, 0.62, 0)), (1.2, (0, 0.55, 0))])]
    return kind


def with_birth_and_fall(kind):
    """Adds the clips the shooting characters play beyond a soldier's: rising out of the ground
    at birth, and the fallen pose held after the death clip."""
    clips = kind["clips"]
    clips["born"] = [shift("Hips", [(0, (0, 0.12, 0)), (0.4, (0, 0.45, 0)), (0.6, (0, 0.55, 0))]),
                     swing("Spine", X, [(0, 50), (0.4, 20), (0.6, 0)])]
    clips["pose"] = [swing("Hips", X, [(0, -88), (1.0, -88)]),
                     shift("Hips", [(0, (0, 0.12, 0)), (1.0, (0, 0.12, 0))]),
                     swing("ArmR", X, [(0, -150), (1.0, -150)])]
    return kind


# Each animation state the shooting characters play, with the clip that plays it.
SHOOT_STATES = STATES + [("Born", "born"), ("BornA", "born"), ("DeathA", "death"),
                         ("DeathPose", "pose"), ("DeathAPose", "pose"), ("Skill", "attack"),
                         ("FollowAttack", "lunge"), ("RunEnd", "burst")]

FIGURES = {
    "hero": with_birth_and_fall(shooter((0.16, 0.38, 0.85, 1), (0.95, 0.75, 0.2, 1))),
    "mate": with_birth_and_fall(shooter((0.2, 0.62, 0.35, 1), (0.9, 0.9, 0.92, 1))),
    "grunt": with_birth_and_fall(monster((0.72, 0.22, 0.2, 1), (0.95, 0.9, 0.8, 1), 1.0)),
    "brute": with_birth_and_fall(monster((0.45, 0.12, 0.45, 1), (1.0, 0.55, 0.15, 1), 1.35)),
}

MODELS = {
    "arena": arena,
    "gate": gate,
    "crate": crate,
    "tower": tower_base,
    "turret": turret,
    "rifle": rifle,
    "saber": saber,
    "pickup_exp": lambda: gem((0.3, 1.0, 0.45)),
    "pickup_heal": lambda: gem((1.0, 0.35, 0.4)),
}

CYAN = (0.35, 0.95, 1.0)
ORANGE = (1.0, 0.55, 0.15)

EFFECTS = {
    # A rifle round: a bright head and a short streak.
    "fx_bullet": effect("fx_bullet", [particles(CYAN, size=0.35, life=0.08, rate=40, loop=True),
                                      particles((0.6, 0.9, 1.0), size=0.2, life=0.25, rate=90,
                                                loop=True, world=True)], -1),
    # The flash at the muzzle.
    "fx_muzzle": effect("fx_muzzle", [particles((1.0, 0.9, 0.5), size=(0.35, 0.6), life=0.08,
                                                burst=6, speed=(0.5, 1.5), shape=2, angle=20)],
                        0.2),
    # A round striking: sparks thrown back.
    "fx_hit": effect("fx_hit", [particles(CYAN, size=(0.2, 0.4), life=0.3, speed=(2.0, 4.0),
                                          burst=14, shape=0, radius=0.1)], 0.4),
    # A monster's claw landing.
    "fx_claw": effect("fx_claw", [particles(ORANGE, size=(0.3, 0.5), life=0.3,
                                            speed=(1.5, 3.0), burst=12, shape=2, angle=45)], 0.4),
    # The tower's shell and its blast.
    "fx_shell": effect("fx_shell", [particles(ORANGE, size=0.45, life=0.1, rate=40, loop=True),
                                    particles((1.0, 0.8, 0.4), size=0.3, life=0.35, rate=60,
                                              loop=True, world=True)], -1),
    "fx_blast": effect("fx_blast", [particles(ORANGE, size=(0.6, 1.1), life=0.45,
                                              speed=(2.0, 5.0), burst=24, shape=0, radius=0.3),
                                    particles((0.4, 0.35, 0.3), size=(0.8, 1.4), life=0.8,
                                              speed=(0.5, 1.5), burst=10, shape=0, radius=0.5,
                                              rise=0.8)], 0.9),
    # A monster falling, and one entering the arena.
    "fx_death": effect("fx_death", [particles((0.9, 0.3, 0.3), size=(0.3, 0.6), life=0.6,
                                              speed=(1.0, 2.5), burst=18, shape=0, radius=0.4,
                                              rise=1.0)], 0.8),
    "fx_born": effect("fx_born", [particles((0.8, 0.4, 1.0), size=(0.5, 0.9), life=0.5,
                                            speed=(0.5, 1.5), burst=20, shape=0, radius=0.6,
                                            rise=1.5)], 0.7),
    # The glow under a weapon lying on the floor, and the spark that flies from a picked-up melee
    # weapon to the screen.
    "gfx_xweapon_ts_01": effect("gfx_xweapon_ts_01", [
        particles(GOLD, size=(0.5, 0.8), life=0.9, rate=16, loop=True, shape=0, radius=0.5,
                  rise=0.6)], -1),
    "gfx_common_nengliang01": effect("gfx_common_nengliang01", [
        particles(CYAN, size=0.5, life=0.15, rate=40, loop=True),
        particles((0.6, 1.0, 0.9), size=0.3, life=0.4, rate=60, loop=True, world=True)], -1),
    # The light round the boss's fence.
    "fx_fence": effect("fx_fence", [particles(GOLD, size=(0.4, 0.7), life=0.8, rate=30,
                                              loop=True, shape=0, radius=3.0, rise=1.0)], -1),
}


# The bind points every character carries, on the character object that its model hangs under:
# key, parent key, local position. The turret of a tower turns on "Separation", and the weapon of
# every character hangs on "Gun" below it, held out before the chest.
BIND_POINTS = [
    ("Body", None, (0, 1.0, 0)),
    ("Head", None, (0, 1.55, 0)),
    ("Part", None, (0, 0.6, 0)),
    ("Separation", None, (0, 1.05, 0)),
    ("Gun", "Separation", (0.22, 0, 0.42)),
    ("Muzzle", "Gun", (0, 0.03, 0.75)),
    ("Gun_01", None, (-0.22, 1.05, 0.42)),
    ("Muzzle2", "Gun_01", (0, 0.03, 0.75)),
    ("LHand", None, (-0.26, 1.0, 0.3)),
]


def character_obj():
    """The object every shooting character is made on: its animation facade, movement, turning
    and bind points."""
    nodes = {}
    next_id = [6]

    def node(name, position):
        made = {"id": next_id[0], "name": name, "position": list(position),
                "components": [{"id": next_id[0] + 1, "type": "Velk.ShootingGame.UnitBindPoint",
                                "fields": {"key": name}}]}
        next_id[0] += 2
        return made

    children = []
    for key, parent, position in BIND_POINTS:
        nodes[key] = node(key, position)
        (nodes[parent].setdefault("children", []) if parent else children).append(nodes[key])
    return {"format": "velk.prefab", "version": 1, "root": {
        "id": 1, "name": "CharacterObj",
        "components": [{"id": 2, "type": "Velk.ShootingGame.UnitAnim"},
                       {"id": 3, "type": "Velk.ShootingGame.UnitMove"},
                       {"id": 4, "type": "Velk.ShootingGame.UnitRotate"},
                       {"id": 5, "type": "Velk.ShootingGame.UnitBindManager"}],
        "children": children}}


def stage():
    """The shooting scene's camera in its rig, and its sun."""
    return {"format": "velk.prefab", "version": 1, "root": {
        "id": 1, "name": "ShootStage",
        "children": [
            {"id": 2, "name": "CameraParent", "children": [
                {"id": 3, "name": "Main Camera", "rotation": [0.4226, 0, 0, 0.9063],
                 "components": [
                    {"id": 4, "type": "Camera", "fields": {
                        "_fieldOfView": 60, "_near": 0.3, "_far": 150, "_depth": 0,
                        "_clearFlags": 2,
                        "_background": {"r": 0.2, "g": 0.24, "b": 0.3, "a": 1}}}]}]},
            {"id": 5, "name": "ShootSun", "rotation": [0.4082, -0.2346, 0.1094, 0.8754],
             "components": [{"id": 6, "type": "Light", "fields": {
                 "color": {"r": 1, "g": 0.95, "b": 0.86, "a": 1}, "intensity": 1.1,
                 "shadows": 2, "shadowStrength": 0.55}}]}]}}


def controller():
    """The animation controller that the heroes share; the sample's figures are baked, so it holds
    no states."""
    return {"format": "velk.data", "version": 1, "type": "AnimatorController",
            "fields": {"_name": "exctrl0001_xplayer_ani_action_controller"}}


def fx(path, life, bind=""):
    return {"prefabPath": path, "bindPointName": bind, "lifeTime": life}


def bullet(id, name, gun_type, total, fire, **fields):
    row = {"id": id, "name": name, "virtualGunType": gun_type, "totalTime": total,
           "fireTimeList": fire}
    row.update(fields)
    return {"$type": "Velk.ShootingGame.BulletInfo", "fields": row}


RAY, TRAILING, LOCK_TRACK, FRONT_RANGE = 0, 1, 4, 5
CIRCLE, SECTOR = 0, 2

# The bullet table: the heroes' rifle rounds, the monsters' claws, the tower's shells, the boss's
# blows and fire, and the saber's sweep.
BULLETS = [
    bullet(1, "rifle round", TRAILING, 0.22, [0.02], bulletSpeed=32.0, bulletLifeDistance=18.0,
           shape={"shapeType": CIRCLE, "radius": 0.35},
           effectBulletInfo=fx("shoot/fx_bullet", 1.0), effectOnFireInfo=fx("shoot/fx_muzzle", 0.2,
                                                                          "Muzzle"),
           effectOnHitInfo=fx("shoot/fx_hit", 0.4), audioOnFire="audio/shoot_rifle"),
    bullet(2, "claw", FRONT_RANGE, 1.1, [0.45], shape={"shapeType": SECTOR, "radius": 1.6,
                                                        "degree": 100},
           effectOnHitInfo=fx("shoot/fx_claw", 0.4), audioOnFire="audio/shoot_claw"),
    bullet(3, "tower shell", LOCK_TRACK, 1.4, [0.1], bulletSpeed=16.0, bulletLifeDistance=30.0,
           rangDamageRadius=2.2, shape={"shapeType": CIRCLE, "radius": 0.5},
           cameraShakeIdOnFire=1, effectBulletInfo=fx("shoot/fx_shell", 3.0),
           effectOnFireInfo=fx("shoot/fx_muzzle", 0.2, "Muzzle"),
           effectOnMoveComplete=fx("shoot/fx_blast", 0.9), audioOnFire="audio/shoot_cannon",
           audioOnMoveComplete="audio/shoot_blast"),
    bullet(4, "boss blow", FRONT_RANGE, 1.6, [0.6], shape={"shapeType": SECTOR, "radius": 3.0,
                                                            "degree": 120},
           cameraShakeIdOnFire=2, effectOnHitInfo=fx("shoot/fx_blast", 0.9),
           audioOnFire="audio/shoot_blast"),
    bullet(5, "saber sweep", FRONT_RANGE, 0.5, [0.15], shape={"shapeType": SECTOR, "radius": 2.4,
                                                               "degree": 160},
           effectOnHitInfo=fx("shoot/fx_hit", 0.4), audioOnFire="audio/shoot_saber"),
]

SHAKES = [
    {"id": 1, "desc": "a tower shell leaves", "duration": 0.15,
     "strength": {"x": 0.08, "y": 0.08, "z": 0.0}, "vibrato": 12, "fadeOut": True},
    {"id": 2, "desc": "the boss's blow lands", "duration": 0.4,
     "strength": {"x": 0.35, "y": 0.3, "z": 0.0}, "vibrato": 14, "fadeOut": True},
]


def mixer(groups, snapshots=()):
    return {"format": "velk.data", "version": 1, "type": "AudioMixer", "fields": {
        "groups": [{"name": name, "parent": parent, "volume": volume}
                   for name, parent, volume in groups],
        "snapshots": [{"name": name, "volumes": [{"group": group, "volume": volume}
                                                  for group, volume in volumes]}
                      for name, volumes in snapshots]}}


# The mixers the shooting level's sounds play through: its sources on the battle group of the
# sound mixer, and the master mixer's snapshot that the level takes while it runs.
MIXERS = {
    "sound/Sound": mixer([("Master", "", 1.0), ("Battle", "Master", 0.9)]),
    "master/master": mixer([("Master", "", 1.0), ("Music", "Master", 0.8),
                            ("Sound", "Master", 1.0)],
                           [("Shoot_music", [("Music", 0.55), ("Sound", 1.0)])]),
}


def main(bundles):
    for path, value in MIXERS.items():
        write_json(f"{bundles}/audio/mixer/{path}.asset", value)
    write_json(f"{bundles}/asset/shoot_bullet_config/shoot_bullet_config.asset",
               {"format": "velk.data", "version": 1,
                "type": "Velk.ShootingGame.BulletInfoScriptObj", "fields": {"gunList": BULLETS}})
    write_json(f"{bundles}/asset/shoot_camerashake_config/shoot_camerashake_config.asset",
               {"format": "velk.data", "version": 1,
                "type": "Velk.ShootingGame.CameraShakeScriptObj",
                "fields": {"cameraShakeInfos": SHAKES}})
    write_json(f"{bundles}/models/prefabs/characterobj/CharacterObj.prefab", character_obj())
    write_json(f"{bundles}/models/prefabs/exctrl0001_xplayer_ani_action_controller/"
               "exctrl0001_xplayer_ani_action_controller.asset", controller())
    write_json(f"{bundles}/shoot/stage/stage.prefab", stage())
    root = f"{bundles}/shoot"
    for name, make in MODELS.items():
        folder = f"{root}/{name}"
        os.makedirs(folder, exist_ok=True)
        write(f"{folder}/{name}.gltf", gltf_of(make(), name))
    for name, kind in FIGURES.items():
        folder = f"{root}/{name}"
        os.makedirs(folder, exist_ok=True)
        write(f"{folder}/{name}.gltf", build(kind))
        recipe = {"model": f"{name}.gltf",
                  "clips": [{"type": state, "clip": clip} for state, clip in SHOOT_STATES]}
        with open(f"{folder}/{name}.bake.json", "w") as file:
            json.dump(recipe, file, indent=2)
            file.write("\n")
    for name, prefab in EFFECTS.items():
        folder = (f"{bundles}/models/prefabs/{name.lower()}" if name.startswith("gfx_")
                  else f"{root}/{name}")
        os.makedirs(folder, exist_ok=True)
        write_json(f"{folder}/{name}.prefab", prefab)


if __name__ == "__main__":
    main(sys.argv[1])
