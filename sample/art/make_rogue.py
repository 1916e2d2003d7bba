#!/usr/bin/env python3
"""Writes the effects of the shooting level's roguelike upgrades and maze perks: the blades, strikes,
fire, bottles, missiles, aura, thrown heads and boomerangs of the upgrades, and the strikes, orbs,
shields and glows of the perks, each an effect object (particle systems under an effect player) in a
bundle of its own under "effects/rogue_...". The ids they are played by are in
scripts/Game/Shoot/Config/RoguelikeRows.lua.

Usage: python3 art/make_rogue.py bundles
"""
import sys

from make_battle import effect, particles, write

STEEL = (0.85, 0.92, 1.0)
BOLT = (0.55, 0.75, 1.0)
EMBER = (1.0, 0.45, 0.1)
FLAME = (1.0, 0.7, 0.2)
GLASS = (0.45, 1.0, 0.55)
VIOLET = (0.75, 0.35, 1.0)
GOLD = (1.0, 0.8, 0.25)
CYAN = (0.3, 0.95, 1.0)
LIME = (0.6, 1.0, 0.3)
BLOOD = (1.0, 0.2, 0.25)
SHIELD = (0.4, 0.7, 1.0)
HEAL = (0.4, 1.0, 0.5)


def lasting(rgb, size, rate, *, life=0.4, radius=0.1, world=False, rise=0.0, speed=0.0, shape=0):
    """A system that keeps emitting for as long as its effect lives."""
    return particles(rgb, size=size, life=life, rate=rate, loop=True, duration=1.0, world=world,
                     radius=radius, rise=rise, speed=speed, shape=shape)


def burst(rgb, size, count, *, life=0.5, speed=(2.0, 5.0), radius=0.2, gravity=0.0, rise=0.0):
    """A single burst."""
    return particles(rgb, size=size, life=life, speed=speed, burst=count, shape=0, radius=radius,
                     gravity=gravity, rise=rise)


EFFECTS = {
    # A blade circling the player: a bright edge and the streak it leaves.
    "rogue_blade": ([lasting(STEEL, (0.35, 0.5), 40, life=0.15),
                     lasting((0.7, 0.85, 1.0), (0.2, 0.3), 90, life=0.35, world=True)], -1),
    # A lightning strike: a column of pale blue light and the sparks where it lands.
    "rogue_lightning": ([burst(BOLT, (0.5, 0.9), 40, life=0.35, speed=(0.2, 0.6), rise=12.0),
                         burst((0.9, 0.95, 1.0), (0.3, 0.6), 30, life=0.5)], 0.6),
    # The burning trail behind the player's feet.
    "rogue_trail": ([lasting(EMBER, (0.2, 0.4), 30, life=2.0, world=True, radius=0.4, rise=0.3,
                             shape=4)], -1),
    # Burning ground where a bottle broke.
    "rogue_fire": ([lasting(EMBER, (0.6, 1.1), 50, life=0.8, radius=1.2, rise=0.8, shape=4),
                    lasting(FLAME, (0.3, 0.6), 40, life=0.6, radius=1.0, rise=1.2, shape=4)], -1),
    # A missile's explosion.
    "rogue_explosion": ([burst(EMBER, (0.8, 1.4), 50, life=0.7, speed=(3.0, 6.0), radius=0.4),
                         burst(FLAME, (0.4, 0.8), 30, life=0.5)], 0.8),
    # The damage aura: violet motes turning round the player.
    "rogue_aura": ([lasting(VIOLET, (0.2, 0.35), 50, life=1.0, radius=2.5, rise=0.4, shape=4)],
                   -1),
    # A boomerang: a gold spinning star.
    "rogue_boomerang": ([lasting(GOLD, (0.45, 0.6), 40, life=0.12),
                         lasting((1.0, 0.9, 0.5), (0.2, 0.3), 80, life=0.3, world=True)], -1),
    # The spinning heads of the first fan and the bolts of the second.
    "rogue_head": ([lasting(CYAN, (0.45, 0.6), 40, life=0.12),
                    lasting(CYAN, (0.2, 0.3), 80, life=0.3, world=True)], -1),
    "rogue_dart": ([lasting(LIME, (0.35, 0.5), 40, life=0.12),
                    lasting(LIME, (0.15, 0.25), 80, life=0.25, world=True)], -1),
    # A fire bottle in flight, and its burst on landing.
    "rogue_bottle": ([lasting(GLASS, (0.35, 0.45), 30, life=0.12),
                      lasting(FLAME, (0.1, 0.2), 40, life=0.3, world=True)], -1),
    "rogue_shatter": ([burst(GLASS, (0.2, 0.4), 25, life=0.5, speed=(2.0, 4.0), gravity=0.5),
                       burst(FLAME, (0.5, 0.9), 20, life=0.4)], 0.6),
    # A missile in flight: a red head and its smoke.
    "rogue_missile": ([lasting((1.0, 0.3, 0.2), (0.35, 0.45), 40, life=0.1),
                       lasting((0.85, 0.85, 0.85), (0.1, 0.18), 50, life=0.35, world=True)], -1),
    # The perks: a strike from above, a kill, an orb, glows of leech, shield and healing, the save.
    "rogue_strike": ([burst(BOLT, (0.5, 0.8), 30, life=0.4, speed=(0.2, 0.5), rise=10.0)], 0.5),
    "rogue_kill": ([burst(BLOOD, (0.5, 0.9), 40, life=0.5, speed=(2.0, 4.0))], 0.6),
    "rogue_orb": ([lasting((1.0, 0.55, 0.9), (0.45, 0.6), 40, life=0.12),
                   lasting((1.0, 0.6, 0.9), (0.2, 0.3), 70, life=0.3, world=True)], -1),
    "rogue_leech": ([lasting(BLOOD, (0.12, 0.2), 20, life=1.0, radius=0.6, rise=0.6, shape=4)],
                    -1),
    "rogue_save": ([burst(GOLD, (0.6, 1.0), 60, life=1.0, speed=(1.0, 3.0), rise=1.0)], 1.2),
    "rogue_shield": ([lasting(SHIELD, (0.3, 0.5), 40, life=0.8, radius=1.0, shape=4)], -1),
    "rogue_heal": ([lasting(HEAL, (0.15, 0.25), 30, life=1.0, radius=0.6, rise=1.0, shape=4)], -1),
    "rogue_muzzle": ([burst(CYAN, (0.3, 0.5), 14, life=0.25, speed=(1.0, 3.0))], 0.3),
    "rogue_impact": ([burst(CYAN, (0.4, 0.7), 20, life=0.35)], 0.4),
}


def main(bundles):
    for name, (systems, length) in EFFECTS.items():
        write(f"{bundles}/effects/{name}/{name}.prefab", effect(name, systems, length))


if __name__ == "__main__":
    main(sys.argv[1])
