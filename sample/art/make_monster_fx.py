#!/usr/bin/env python3
"""Writes the effects of the shooting level's monster and boss skills, each in a bundle of its own
under "shoot/": the boss's aura, its orbs and the marks where its strikes will land, the acid that
the bugs spit and the pools it leaves, the dust of a burrowing worm and the blast of its spray, the
slam of a charging boss, and the swelling of a monster about to blow itself up. Run from the sample
folder:
    python3 art/make_monster_fx.py bundles
"""
import sys

from make_battle import effect, fade, particles, write

VIOLET = (0.75, 0.3, 1.0)
PINK = (1.0, 0.35, 0.75)
RED = (1.0, 0.2, 0.15)
ACID = (0.45, 1.0, 0.25)
ACID_DARK = (0.25, 0.6, 0.1)
DUST = (0.62, 0.52, 0.38)
EMBER = (1.0, 0.55, 0.15)

# Circles emit in the effect's xy plane; turned this way they lie on the ground.
FLAT = {"x": 90.0, "y": 0.0, "z": 0.0}


def ring(rgb, radius, *, size, life, rate, rise=0.3):
    """A ring of glowing motes on the ground that rise a little as they fade."""
    fields = particles(rgb, size=size, life=life, rate=rate, loop=True, shape=4, radius=radius,
                       rise=rise, world=True)
    fields["shape"]["radiusThickness"] = 0.0
    fields["shape"]["rotation"] = FLAT
    return fields


def disc(rgb, radius, *, size, life, rate, rise=0.6, alpha=1.0):
    """Motes over a whole disc on the ground, as opaque as `alpha` at their brightest."""
    fields = particles(rgb, size=size, life=life, rate=rate, loop=True, shape=4, radius=radius,
                       rise=rise, world=True)
    fields["shape"]["rotation"] = FLAT
    fields["colorOverLifetime"] = fade(rgb, alpha)
    return fields


EFFECTS = {
    # The boss gathering power while its strikes fall: a violet swirl about its feet.
    "fx_boss_aura": effect("fx_boss_aura", [
        ring(VIOLET, 1.6, size=(0.25, 0.45), life=0.9, rate=35, rise=1.2),
        particles(PINK, size=(0.2, 0.4), life=0.6, rate=20, loop=True, shape=0, radius=0.8,
                  rise=1.5)], -1),
    # Where a strike will land a second later, and the strike itself.
    "fx_strike_mark": effect("fx_strike_mark", [
        ring(RED, 1.0, size=(0.25, 0.4), life=0.5, rate=60, rise=0.2),
        disc(RED, 0.9, size=(0.15, 0.25), life=0.4, rate=12, rise=0.1, alpha=0.6)], -1),
    # An orb of the boss's fan and ring: a bright core in a pink haze that trails behind.
    "fx_orb": effect("fx_orb", [
        particles(PINK, size=(0.45, 0.6), life=0.12, rate=40, loop=True),
        particles(VIOLET, size=(0.2, 0.35), life=0.35, rate=50, loop=True, world=True)], -1),
    # An orb reaching a hero, and the boss's muzzle flaring as it fires.
    "fx_orb_hit": effect("fx_orb_hit", [
        particles(PINK, size=(0.25, 0.45), life=0.35, speed=(2.0, 4.0), burst=18, shape=0,
                  radius=0.2)], 0.5),
    "fx_boss_flare": effect("fx_boss_flare", [
        particles(VIOLET, size=(0.5, 0.9), life=0.3, speed=(0.5, 1.5), burst=14, shape=0,
                  radius=0.3)], 0.5),
    # The bugs' acid in flight, the mark where it falls, and the pool it leaves.
    "fx_acid": effect("fx_acid", [
        particles(ACID, size=(0.55, 0.75), life=0.12, rate=40, loop=True),
        particles(ACID_DARK, size=(0.3, 0.45), life=0.45, rate=50, loop=True, world=True)], -1),
    "fx_acid_mark": effect("fx_acid_mark", [
        ring(ACID, 2.0, size=(0.15, 0.25), life=0.4, rate=50, rise=0.1)], -1),
    "fx_acid_pool": effect("fx_acid_pool", [
        disc(ACID_DARK, 1.9, size=(0.2, 0.35), life=0.8, rate=22, rise=0.35, alpha=0.6),
        ring(ACID, 2.0, size=(0.2, 0.3), life=0.5, rate=45, rise=0.1)], -1),
    "fx_acid_spit": effect("fx_acid_spit", [
        particles(ACID, size=(0.3, 0.5), life=0.3, speed=(1.0, 2.5), burst=12, shape=2,
                  angle=30)], 0.6),
    # A worm going down and coming up, and the cloud it sprays.
    "fx_burrow": effect("fx_burrow", [
        disc(DUST, 1.8, size=(0.4, 0.8), life=0.9, rate=35, rise=0.8, alpha=0.8)], -1),
    "fx_spray": effect("fx_spray", [
        particles(ACID, size=(0.5, 0.9), life=0.9, speed=(6.0, 9.0), rate=70, loop=True,
                  shape=2, angle=14)], -1),
    # The slam of a charging boss: dust thrown up around it and sparks before it.
    "fx_slam": effect("fx_slam", [
        particles(DUST, size=(0.8, 1.4), life=0.8, speed=(2.0, 5.0), burst=30, shape=0,
                  radius=0.6, rise=0.6),
        particles(EMBER, size=(0.3, 0.6), life=0.4, speed=(3.0, 6.0), burst=20, shape=2,
                  angle=50)], 1.0),
    "fx_charge": effect("fx_charge", [
        particles(DUST, size=(0.5, 0.9), life=0.6, rate=50, loop=True, shape=0, radius=0.6,
                  rise=0.4, world=True)], -1),
    # A monster swelling before it blows itself up, and the burn on those it catches.
    "fx_swell": effect("fx_swell", [
        particles(RED, size=(0.4, 0.8), life=0.4, rate=50, loop=True, shape=0, radius=0.6,
                  rise=0.3),
        particles(EMBER, size=(0.2, 0.35), life=0.3, rate=30, loop=True, shape=0, radius=0.9)],
        -1),
    "fx_burn": effect("fx_burn", [
        particles(EMBER, size=(0.3, 0.5), life=0.5, rate=30, loop=True, shape=0, radius=0.3,
                  rise=1.2)], -1),
}


def main(bundles):
    for name, prefab in EFFECTS.items():
        write(f"{bundles}/shoot/{name}/{name}.prefab", prefab)


if __name__ == "__main__":
    main(sys.argv[1])
