#!/usr/bin/env python3
"""Writes the sample's battle content: what each soldier kind's animations show (slashes, arrows,
the enemy hero's fire bolt and aura, a castle's bolts) and what they leave where they hit, the
skill that the player's arm casts, the effect objects themselves (particle systems under an effect player), the object
from which world sounds play, the mixer they play through and the footprints' material.

Usage: python3 art/make_battle.py bundles
"""

import json
import os
import sys

# Role ids (the scripts' GetRoleResPath maps them to the soldier bundles).
FOOTMAN, ARCHER, RIDER, HERO = 11, 12, 13, 14
# The castles' own shots when they fight back (the effect id the scripts give a castle's fight).
CASTLE = 15
# Animation kinds, as the baked models number them.
IDLE, RUN, ATTACK = 0, 1, 2
# Effect kinds of a bullet item.
SHOW, LEVEL, MISSILE, LASTING = 0, 1, 3, 6
# Show steps of a world skill.
STEP_EFFECT, STEP_SHAKE, STEP_SOUND = 1, 4, 6
AT_RELEASER = 1

# The skill that the server has the player's arm cast.
BATTLE_SKILL = 1


def vec(x=0.0, y=0.0, z=0.0):
    return {"x": x, "y": y, "z": z}


def colour(r, g, b, a=1.0):
    return {"r": r, "g": g, "b": b, "a": a}


def curve(value):
    return {"mode": 0, "constantMax": value}


def between(low, high):
    return {"mode": 3, "constantMin": low, "constantMax": high}


def fade(rgb, peak=1.0):
    """A colour over a particle's life that keeps its hue and fades out."""
    return {"enabled": True, "color": {"mode": 1, "gradientMax": {
        "_colorKeys": [{"color": colour(*rgb), "time": 0.0}, {"color": colour(*rgb), "time": 1.0}],
        "_alphaKeys": [{"alpha": peak, "time": 0.0}, {"alpha": peak, "time": 0.6},
                       {"alpha": 0.0, "time": 1.0}]}}}


def particles(rgb, *, size, life, speed=0.0, rate=0.0, burst=0, shape=6, radius=0.1, angle=25.0,
              loop=False, duration=1.0, world=False, gravity=0.0, rise=0.0):
    """The fields of one particle system."""
    fields = {
        "main": {"duration": duration, "loop": loop, "startLifetime": curve(life),
                 "startSpeed": curve(speed) if not isinstance(speed, tuple) else between(*speed),
                 "startSize": curve(size) if not isinstance(size, tuple) else between(*size),
                 "startColor": {"mode": 0, "colorMax": colour(*rgb)},
                 "gravityModifier": curve(gravity), "simulationSpace": 1 if world else 0,
                 "playOnAwake": True, "maxParticles": 200},
        "emission": {"enabled": True, "rateOverTime": curve(rate),
                     "bursts": [{"time": 0.0, "count": curve(burst)}] if burst else []},
        "shape": {"enabled": True, "shapeType": shape, "radius": radius, "angle": angle},
        "colorOverLifetime": fade(rgb),
    }
    if rise:
        fields["velocityOverLifetime"] = {"enabled": True, "y": curve(rise)}
    return fields


def effect(name, systems, length):
    """An effect object: a root with the effect player and one child per particle system, all in
    the player's high detail group (every group plays at every level)."""
    children, objects, systems_refs = [], [], []
    next_id = 3
    for index, fields in enumerate(systems):
        node_id, system_id, renderer_id = next_id, next_id + 1, next_id + 2
        next_id += 3
        children.append({"id": node_id, "name": f"fx{index}", "components": [
            {"id": system_id, "type": "ParticleSystem", "fields": fields},
            {"id": renderer_id, "type": "ParticleSystemRenderer", "fields": {"_shadowCasting": 0,
                                                                            "_receiveShadows": False}}]})
        objects.append({"$ref": node_id})
        systems_refs.append({"$ref": system_id})
    player = {"maxDuration": length,
              "High": objects,
              "LODHigh": {"res": objects, "pss": systems_refs, "maxDuration": length}}
    return {"format": "velk.prefab", "version": 1, "root": {
        "id": 1, "name": name,
        "components": [{"id": 2, "type": "NArtToolkit.NArtGFXPlayer", "fields": player}],
        "children": children}}


GOLD = (1.0, 0.82, 0.25)
STEEL = (0.9, 0.93, 1.0)
EMBER = (1.0, 0.45, 0.1)
DUST = (0.62, 0.52, 0.38)

EFFECTS = {
    # A footman's or rider's blow: a fan of pale sparks before the blade.
    "slash": effect("slash", [particles(STEEL, size=(0.25, 0.45), life=0.35, speed=(2.5, 4.0),
                                        burst=16, shape=2, angle=40, radius=0.2)], 0.4),
    # An arrow in flight: a bright head and the streak it leaves behind.
    "arrow": effect("arrow", [particles((1.0, 0.95, 0.7), size=0.45, life=0.1, rate=30,
                                        loop=True, duration=1.0),
                              particles((0.95, 0.85, 0.6), size=0.28, life=0.35, rate=80,
                                        loop=True, duration=1.0, world=True)], -1),
    # The hero's fire bolt, larger and redder.
    "firebolt": effect("firebolt", [particles(EMBER, size=(0.5, 0.7), life=0.12, rate=40,
                                              loop=True, duration=1.0),
                                    particles((1.0, 0.7, 0.2), size=(0.25, 0.45), life=0.45,
                                              rate=90, loop=True, duration=1.0, world=True,
                                              speed=(0.2, 0.6), shape=0, radius=0.15)], -1),
    # The hero's aura: gold motes rising around it for as long as it lives.
    "hero_aura": effect("hero_aura", [particles(GOLD, size=(0.12, 0.22), life=1.2, rate=24,
                                                loop=True, duration=2.0, shape=4, radius=0.8,
                                                rise=0.8)], -1),
    # A castle's bolt, pale blue.
    "castle_bolt": effect("castle_bolt", [particles((0.6, 0.8, 1.0), size=(0.45, 0.6), life=0.1,
                                                    rate=40, loop=True, duration=1.0),
                                          particles((0.7, 0.85, 1.0), size=(0.2, 0.35), life=0.4,
                                                    rate=80, loop=True, duration=1.0,
                                                    world=True)], -1),
    # Where a blow lands.
    "hit_spark": effect("hit_spark", [particles((1.0, 0.85, 0.4), size=(0.3, 0.55), life=0.4,
                                                speed=(2.0, 4.0), burst=18, shape=0,
                                                radius=0.1)], 0.5),
    # Where an arrow lands: a puff of dust.
    "hit_dust": effect("hit_dust", [particles(DUST, size=(0.5, 0.8), life=0.6, speed=(0.5, 1.5),
                                              burst=12, shape=1, radius=0.3, gravity=-0.1)], 0.7),
    # Where the fire bolt bursts.
    "hit_fire": effect("hit_fire", [particles(EMBER, size=(0.4, 0.8), life=0.5, speed=(2.0, 5.0),
                                              burst=30, shape=0, radius=0.2)], 0.6),
    # The skill: a blast on the enemy and a ring of fire spreading from it.
    "skill_blast": effect("skill_blast", [
        particles(EMBER, size=(0.8, 1.4), life=0.9, speed=(3.0, 7.0), burst=60, shape=0,
                  radius=0.5, gravity=0.3),
        particles((1.0, 0.9, 0.5), size=(0.6, 1.0), life=1.2, speed=(6.0, 8.0), burst=48,
                  shape=4, radius=0.5)], 1.5),
}


# The baked models face their local -z: effects are offset towards it and turned to face it.
FACING = vec(0, 180, 0)


def bullet(kind, path, **fields):
    """One effect of an animation, at the model's own scale and facing the model's way unless
    told otherwise."""
    return {"$type": "BulletItem", "fields": {"bulletType": kind, "objPath": path, "scale": 1.0,
                                              "initQua": FACING, **fields}}


def action(anim, *bullets):
    return {"$type": "RoleAction", "fields": {"actionType": anim, "bulletItem": list(bullets)}}


AURA = bullet(LASTING, "effects/hero_aura", maxTime=-1, initOffect=vec(0, 0.1, 0))


def roles():
    """What each kind's animations show, with its march and fight sounds."""
    def role(role_id, actions, attack_area=0):
        return {"$type": "RoleItem", "fields": {
            "roleId": role_id, "roleAnim": actions, "battleSound": "audio/battle",
            "runSound": "audio/march", "attackArea": attack_area, "animRandom": True}}

    blow = dict(delayShowTime=0.3, maxTime=0.4, initOffect=vec(0, 0.8, -0.6), attachId="1",
                soundPath="audio/hit")
    return {"format": "velk.data", "version": 1, "type": "RoleAnimShow", "fields": {"roleItem": [
        role(FOOTMAN, [action(ATTACK, bullet(SHOW, "effects/slash", **blow))]),
        role(ARCHER, [action(ATTACK, bullet(LEVEL, "effects/arrow", delayShowTime=0.45,
                                            maxTime=3.0, speed=14.0, initOffect=vec(0, 1.2, -0.4),
                                            attachId="2", soundPath="audio/arrow"))]),
        role(RIDER, [action(ATTACK, bullet(SHOW, "effects/slash", **{**blow, "delayShowTime": 0.35,
                                                                    "initOffect": vec(0, 1.4, -1.2)}))]),
        role(HERO, [action(IDLE, AURA), action(RUN, AURA),
                    action(ATTACK, AURA,
                           # Launched upwards, it turns onto its target ever faster (degrees a
                           # second, raised every frame) and speeds up while it points at it.
                           bullet(MISSILE, "effects/firebolt", delayShowTime=0.3, maxTime=3.0,
                                  speed=7.0, initOffect=vec(0, 1.6, -0.5), attachId="3",
                                  initQua=vec(-35, 180, 0), soundPath="audio/firebolt",
                                  otherParm={"otherParm1": 0.3, "otherParm2": 90.0,
                                             "otherParm3": 6.0, "otherParm4": 20.0,
                                             "otherParm5": 0.05}))]),
        role(CASTLE, [action(ATTACK, bullet(LEVEL, "effects/castle_bolt", delayShowTime=0.2,
                                            maxTime=3.0, speed=12.0, initOffect=vec(0, 4.0, 0),
                                            attachId="3", soundPath="audio/firebolt"))]),
    ]}}


def hits():
    def hit(hit_id, path, time, scale):
        return {"$type": "AttachObj", "fields": {"id": hit_id, "targetType": "0",
                                                 "attachEffect": path, "attachTime": time,
                                                 "attachScle": scale}}
    return {"format": "velk.data", "version": 1, "type": "RoleAnimAttach", "fields": {
        "attachItem": [hit(1, "effects/hit_spark", 0.5, 1.0), hit(2, "effects/hit_dust", 0.7, 1.0),
                       hit(3, "effects/hit_fire", 0.6, 1.5)]}}


def skills():
    def step(event, delay, time, **fields):
        return {"$type": "SkillDataItem", "fields": {"eventId": event, "delayTime": delay,
                                                     "applyTime": time, "applyObj": AT_RELEASER,
                                                     **fields}}
    return {"format": "velk.data", "version": 1, "type": "SkillData", "fields": {"skillDataMap": [
        {"$type": "SkillIdAndData", "fields": {"Id": BATTLE_SKILL, "itemList": [
            step(STEP_SOUND, 0.4, 1.0, soundPath="audio/skill"),
            step(STEP_EFFECT, 0.5, 1.6, objPath="effects/skill_blast", offect=vec(0, 0.5, 0)),
            step(STEP_SHAKE, 0.5, 0.4, offect=vec(0.6, 0, 0)),
        ]}}]}}


def world_sound():
    """The object every world sound plays from: heard across the battlefield seen from above."""
    return {"format": "velk.prefab", "version": 1, "root": {
        "id": 1, "name": "WorldSound",
        "components": [{"id": 2, "type": "AudioSource", "fields": {
            "minDistance": 60.0, "maxDistance": 400.0, "_spatialBlend": 1.0}}]}}


def mixer():
    """The mixer of the world's sounds: the fights, the marches and the skills under one master."""
    def group(name, parent="Master", volume=1.0):
        return {"name": name, "parent": parent, "volume": volume}
    return {"format": "velk.data", "version": 1, "type": "AudioMixer", "fields": {
        "groups": [group("Master", ""), group("War"), group("March", volume=0.7), group("Skill")],
        "snapshots": []}}


def footprint():
    """A model that only carries the footprints' material (a print drawn by its shader)."""
    import base64
    import struct
    points = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 0, 1)
    data = "data:application/octet-stream;base64," + base64.b64encode(points).decode()
    return {
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": len(points), "uri": data}],
        "bufferViews": [{"buffer": 0, "byteLength": len(points)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 0, 1]}],
        "materials": [{"name": "footprint", "extras": {"shader": "Velk/Footprint"},
                       "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.14, 0.08, 0.85]}}],
        "meshes": [{"name": "footprint",
                    "primitives": [{"attributes": {"POSITION": 0}, "material": 0}]}],
        "nodes": [{"name": "footprint", "mesh": 0}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }


def write(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        json.dump(value, file, indent=1)
        file.write("\n")


def main(bundles):
    write(f"{bundles}/asset/roleskillconfig/roleSkillConfig.asset", roles())
    write(f"{bundles}/asset/roleskillattachconfig/roleSkillAttachConfig.asset", hits())
    write(f"{bundles}/asset/skillconfig/skillConfig.asset", skills())
    for name, prefab in EFFECTS.items():
        write(f"{bundles}/effects/{name}/{name}.prefab", prefab)
    write(f"{bundles}/models/prefabs/worldsound/WorldSound.prefab", world_sound())
    write(f"{bundles}/mixer/world/WorldMixer.asset", mixer())
    write(f"{bundles}/models/prefabs/footprint/footprint.gltf", footprint())


if __name__ == "__main__":
    main(sys.argv[1])
