#!/usr/bin/env python3
"""Writes the world's own effects: the rain that the world camera carries over the whole view, the
rain of one ground unit that the near rain lays over the ground the camera sees, and the dust that
a marching arm raises.

Usage: python3 art/make_world_effects.py bundles
"""

import base64
import os
import struct
import sys

from make_battle import between, curve, effect, particles, write

RAIN = (0.78, 0.84, 0.95)
DUST = (0.66, 0.57, 0.43)


def rain_screen():
    """A quad whose texture coordinates span the screen; its shader draws the falling streaks.
    Its two triangles lie before and behind the camera that carries it, so that its bounds always
    meet the view."""
    corners = [(-50, -50, 5, 0, 0), (50, -50, 5, 1, 0), (50, 50, 5, 1, 1),
               (-50, -50, -5, 0, 0), (50, 50, -5, 1, 1), (-50, 50, -5, 0, 1)]
    points = b"".join(struct.pack("<3f", x, y, z) for x, y, z, _, _ in corners)
    uvs = b"".join(struct.pack("<2f", u, 1 - v) for _, _, _, u, v in corners)
    data = points + uvs
    uri = "data:application/octet-stream;base64," + base64.b64encode(data).decode()
    return {
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": len(data), "uri": uri}],
        "bufferViews": [{"buffer": 0, "byteLength": len(points)},
                        {"buffer": 0, "byteOffset": len(points), "byteLength": len(uvs)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 6, "type": "VEC3",
                       "min": [-50, -50, -5], "max": [50, 50, 5]},
                      {"bufferView": 1, "componentType": 5126, "count": 6, "type": "VEC2"}],
        "materials": [{"name": "rain", "doubleSided": True,
                       "extras": {"shader": "Velk/World/RainScreen"},
                       "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1]}}],
        "meshes": [{"name": "rain", "primitives": [
            {"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "material": 0}]}],
        "nodes": [{"name": "gfx_common_rain_screen", "mesh": 0}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }


def stretched(prefab):
    """Draws every particle system of an effect as streaks along its motion."""
    for child in prefab["root"]["children"]:
        for component in child["components"]:
            if component["type"] == "ParticleSystemRenderer":
                component["fields"].update({"_renderMode": 1, "_lengthScale": 6.0})
    return prefab


def rain_unit():
    """Rain over one 15 x 15 unit of ground, falling from the rain layer (3 above the ground)."""
    fields = particles(RAIN, size=(0.03, 0.05), life=0.45, speed=0.0, rate=220, shape=3,
                       loop=True, duration=1.0, world=True)
    fields["main"]["maxParticles"] = 160
    fields["main"]["prewarm"] = True
    fields["shape"]["scale"] = {"x": 15.0, "y": 0.1, "z": 15.0}
    fields["velocityOverLifetime"] = {"enabled": True, "x": curve(0.6), "y": between(-8.0, -6.0),
                                      "worldSpace": True}
    return stretched(effect("gfx_common_rain", [fields], -1))


def march_dust():
    """Puffs of dust under a marching arm's feet, left behind as it goes."""
    fields = particles(DUST, size=(0.6, 1.3), life=1.4, speed=(0.1, 0.4), rate=14, shape=3,
                       loop=True, duration=1.0, world=True, rise=0.25)
    fields["shape"]["scale"] = {"x": 3.0, "y": 0.1, "z": 3.0}
    fields["colorOverLifetime"]["color"]["gradientMax"]["_alphaKeys"] = [
        {"alpha": 0.0, "time": 0.0}, {"alpha": 0.45, "time": 0.2}, {"alpha": 0.0, "time": 1.0}]
    return effect("gfx_common_dust", [fields], -1)


def main(bundles):
    prefabs = f"{bundles}/models/prefabs"
    write(f"{prefabs}/gfx_common_rain_screen/gfx_common_rain_screen.gltf", rain_screen())
    write(f"{prefabs}/gfx_common_rain/gfx_common_rain.prefab", rain_unit())
    write(f"{prefabs}/gfx_common_dust/gfx_common_dust.prefab", march_dust())


if __name__ == "__main__":
    main(sys.argv[1])
