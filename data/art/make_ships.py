#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws data/sprites/ships.png + ships.txt: the player's craft, shots,
enemies, bonuses, explosions and the star."""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import *  # noqa
from model import Ellipsoid, Plate, Ring, Capsule, Solid, render

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "sprites")

RED_R = [OUTLINE, RED, ORANGE, YELLOW]
DRED_R = [OUTLINE, RED, ORANGE]
GOLD_R = [OUTLINE, ORANGE, YELLOW, WHITE]
STEEL_R = [OUTLINE, STEEL, LIGHT, WHITE]
METAL_R = [OUTLINE, DARK, MID, LIGHT, WHITE]
DMETAL_R = [OUTLINE, DARK, MID, LIGHT]
GUN_R = [OUTLINE, DARK, MID]
GLOW_R = [ORANGE, YELLOW, WHITE]
# The enemies' ramps are a step lighter than the player's: their bodies (light metal, yellow, white)
# stand apart from every mission's ground, which the palettes keep in the middle and dark tones, on
# the VGA path and in the EGA path's colours alike.
E_METAL_R = [OUTLINE, MID, LIGHT, LIGHT, WHITE]
E_DMETAL_R = [OUTLINE, LIGHT, LIGHT]
E_RED_R = [OUTLINE, ORANGE, YELLOW, WHITE]
E_DRED_R = [OUTLINE, ORANGE, YELLOW]

deg = math.pi / 180.0


# ------------------------------------------------------------ player ship
def player_parts():
    wing_l = [(-1.4, -2.5), (-6.8, 3.0), (-6.8, 5.4), (-1.4, 4.2)]
    wing_r = [(-x, y) for (x, y) in wing_l]
    return [
        Plate(wing_l, METAL_R, nx=-0.35, ny=-0.1, z=0.2),
        Plate(wing_r, METAL_R, nx=0.35, ny=-0.1, z=0.2),
        Solid(lambda u, v: u < -4.4 and 1.8 < v < 5.6 and point_in_poly(u, v, wing_l), RED, z=0.3),
        Solid(lambda u, v: u > 4.4 and 1.8 < v < 5.6 and point_in_poly(-u, v, wing_l), RED, z=0.3),
        Ellipsoid(-2.4, 4.8, 1.2, 2.6, DMETAL_R, z=0.8, h=0.9),
        Ellipsoid(2.4, 4.8, 1.2, 2.6, DMETAL_R, z=0.8, h=0.9),
        Ellipsoid(0, 0.6, 2.1, 7.3, METAL_R, z=1.0, h=1.3),
        Ellipsoid(0, -1.8, 1.15, 2.3, STEEL_R, z=1.9, h=0.7),
        Solid(lambda u, v: abs(u) < 0.6 and 6.3 < v < 7.6, ORANGE, z=2.0),
    ]


HEADINGS = [  # frame -> angle (clockwise from up); frame order of the steering table
    ("ship up", 0), ("ship down", 180), ("ship left", 270), ("ship right", 90),
    ("ship up-left", 315), ("ship up-right", 45), ("ship down-right", 135),
    ("ship down-left", 225),
]


def player_ship(angle):
    """The ship at one heading, ringed by a light outline and a dark one where the ring faces
    away from the light, so it stands out on light, grey and dark maps alike."""
    diag = angle % 90 != 0
    c = render(player_parts(), 16, 16, angle * deg, scale=0.9 if diag else 1.0, samples=5,
               outline_colour=None)
    ring = c.copy()
    outline(ring, 99)
    for y in range(16):
        for x in range(16):
            if ring.p[y][x] != 99:
                continue
            lit = c.get(x + 1, y) != T or c.get(x, y + 1) != T or c.get(x + 1, y + 1) != T
            c.p[y][x] = WHITE if lit else OUTLINE
    return c


def flame(frame):
    c = Canvas(16, 8)
    lengths = [(5, 3), (7, 4)][frame]
    for ex in (5, 10):  # under the two engines
        L, core = lengths
        for y in range(L):
            t = y / float(L)
            col = WHITE if y < core - 2 else YELLOW if y < core else ORANGE if t < 0.8 else RED
            c.set(ex, y, col)
            if y < L - 2:
                c.set(ex - 1 if ex < 8 else ex + 1, y, ORANGE if y < core else RED)
    return c


def ship_icon():
    c = Canvas(8, 8)
    shape = ["...#....",
             "...#....",
             "..###...",
             ".#####..",
             "#######.",
             "#.###.#.",
             "..#.#...",
             "........"]
    for y, row in enumerate(shape):
        for x, ch in enumerate(row):
            if ch == "#":
                c.set(x, y, WHITE)
    return c


# ------------------------------------------------------------ shots
def player_shot(kind):
    c = Canvas(16, 16)
    if kind == "h":
        for x in range(4, 12):
            c.set(x, 7, WHITE)
            c.set(x, 8, WHITE)
        c.set(3, 7, WHITE)
        c.set(12, 8, WHITE)
    elif kind == "v":
        for y in range(4, 12):
            c.set(7, y, WHITE)
            c.set(8, y, WHITE)
        c.set(7, 3, WHITE)
        c.set(8, 12, WHITE)
    else:
        for i in range(7):
            x = 4 + i if kind == "\\" else 11 - i
            y = 4 + i
            c.set(x, y, WHITE)
            c.set(x + (1 if kind == "\\" else -1), y, WHITE)
    return c


def small(rows):
    c = Canvas(8, len(rows))
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch != ".":
                c.set(x, y, WHITE)
    return c


# ------------------------------------------------------------ explosions
# The game draws an explosion at the top-left corner of what blew up, always sprites 30..33 in
# ten frames (30 once, then three frames each).  So the blast is drawn big, 24 x 24 with its
# centre 2.5 px right of and below a ship's centre, and it grows and leaves smoke and flying
# debris through the four stages.  Sprite 30 is also the pulsar's last frame.
EXPLOSION_SIZE = 24
EXPLOSION_CENTRE = 10.5


def explosion(stage):
    """stage 0: white flash, 1: fireball, 2: big fire and smoke, 3: smoke and embers."""
    c = Canvas(EXPLOSION_SIZE, EXPLOSION_SIZE)
    r = Rand(77 + stage)
    cx = cy = EXPLOSION_CENTRE
    if stage == 0:
        for a in range(16):
            ang = a * 22.5 * deg
            L = 10.5 if a % 4 == 0 else 7 if a % 2 == 0 else 4.5
            for i in range(int(L * 2)):
                d = i / 2.0
                x, y = cx + math.cos(ang) * d, cy + math.sin(ang) * d
                c.set(int(x), int(y), WHITE if d < 4 else YELLOW if d < 7 else ORANGE)
        disc(c, cx, cy, 3.6, WHITE)
        return c
    radius = [0, 7.6, 9.6, 10.4][stage]
    for y in range(EXPLOSION_SIZE):
        for x in range(EXPLOSION_SIZE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            ang = math.atan2(dy, dx)
            wob = (0.86 + 0.08 * math.sin(ang * 5 + stage) + 0.07 * math.sin(ang * 3 + 2 * stage)
                   + 0.05 * math.sin(ang * 11 + 1))
            d = math.sqrt(dx * dx + dy * dy) / (radius * wob)
            if d > 1:
                continue
            light = clamp(0.5 - (dx + dy) / (radius * 4.0), 0, 1)
            if stage == 1:
                ramp = [RED, ORANGE, YELLOW, WHITE]
                t = clamp(1.2 - d + light * 0.3, 0, 1)
            elif stage == 2:
                ramp = [OUTLINE, DARK, RED, ORANGE, YELLOW, WHITE]
                t = clamp(1.05 - d * 0.95 + light * 0.25, 0, 0.9)
                if d > 0.55 and r.int(4) == 0:
                    t = min(t, 0.3)  # smoke breaking through the fire
            else:
                if r.int(4) == 0 and d > 0.35:
                    continue
                ramp = [OUTLINE, DARK, MID, RED, ORANGE]
                t = clamp(0.9 - d * 0.7 + light * 0.35, 0, 0.62)
                if d < 0.3:
                    t = 0.85  # the embers at the heart
            c.set(x, y, dither_pick(ramp, t, x, y))
    # debris thrown out beyond the fire: further out at each stage
    for k in range(5 + 2 * stage):
        ang = (k * 137.5 + stage * 40) * deg
        d = radius + 1 + r.int(3) + stage
        x, y = int(cx + math.cos(ang) * d), int(cy + math.sin(ang) * d)
        col = [WHITE, YELLOW, ORANGE, RED][min(3, stage)] if k % 2 else MID
        c.set(x, y, col)
        if stage < 3:
            c.set(x + (1 if math.cos(ang) > 0 else -1), y, OUTLINE if k % 2 == 0 else ORANGE)
    return c


# ------------------------------------------------------------ enemies
def spin(parts_fn, frames, w=16, h=16, step=None, scale=1.0, cx=7.5, cy=7.5):
    out = []
    for f in range(frames):
        out.append(render(parts_fn(f), w, h, 0.0, scale=scale, cx=cx, cy=cy))
    return out


def saucer(f):  # kind 5
    parts = [
        Ellipsoid(0, 0.8, 6.6, 5.6, E_METAL_R, z=0.0, h=0.9),
        Ring(0, 0.8, 4.6, 5.4, E_DMETAL_R, z=0.9, h=0.3),
        Ellipsoid(0, 0, 3.0, 2.7, STEEL_R, z=1.2, h=1.0),
    ]
    for k in range(6):
        a = (k * 60 + f * 15) * deg
        u, v = math.cos(a) * 5.0, 0.8 + math.sin(a) * 4.3
        col = YELLOW if k % 2 == 0 else RED
        parts.append(Solid(lambda uu, vv, u=u, v=v: (uu - u) ** 2 + (vv - v) ** 2 < 0.8, col, z=3))
    return parts


def triblade(f):  # kind 6
    parts = [Ellipsoid(0, 0, 2.8, 2.8, E_RED_R, z=1.5, h=1.2),
             Ring(0, 0, 2.6, 3.6, E_DMETAL_R, z=1.0, h=0.4)]
    for k in range(3):
        a = (k * 120 + f * 30) * deg
        parts.append(Capsule(math.cos(a) * 2.5, math.sin(a) * 2.5,
                             math.cos(a + 0.5) * 6.4, math.sin(a + 0.5) * 6.4, 1.3, E_METAL_R, z=0.5))
    return parts


def pulsar(f):  # kind 7, frames 27..29 (30 is the shared flash)
    r = [3.2, 4.2, 5.2][f]
    parts = [Ellipsoid(0, 0, r, r, [RED, ORANGE, YELLOW, WHITE], z=1, h=1)]
    parts.append(Ring(0, 0, r + 0.6, r + 1.6, E_DRED_R if f < 2 else [RED, ORANGE, YELLOW], z=0.2))
    return parts


def crab(f):  # kind 8: faces down, claws open and close
    o = [0.0, 0.6, 1.2, 0.6][f]
    parts = [
        Ellipsoid(0, -1.0, 4.2, 4.8, E_RED_R, z=1, h=1.1),
        Ellipsoid(0, 1.5, 2.0, 2.0, STEEL_R, z=2.0, h=0.6),
        Capsule(-3.6, 1.5, -4.5 - o, 6.4, 1.2, E_METAL_R, z=0.6),
        Capsule(3.6, 1.5, 4.5 + o, 6.4, 1.2, E_METAL_R, z=0.6),
        Capsule(-3.0, -3.0, -6.5, -5.5 + o, 0.9, E_DMETAL_R, z=0.3),
        Capsule(3.0, -3.0, 6.5, -5.5 + o, 0.9, E_DMETAL_R, z=0.3),
        Solid(lambda u, v: (u + 1.6) ** 2 + (v + 3.4) ** 2 < 0.6 and f % 2 == 0, YELLOW),
        Solid(lambda u, v: (u - 1.6) ** 2 + (v + 3.4) ** 2 < 0.6 and f % 2 == 0, YELLOW),
    ]
    return parts


def mine(f):  # kind 9
    parts = [Ellipsoid(0, 0, 3.6, 3.6, E_DMETAL_R, z=1.2, h=1.2),
             Solid(lambda u, v: u * u + v * v < 1.3, RED if f % 2 else ORANGE, z=4)]
    for k in range(4):
        a = (k * 90 + f * 22.5) * deg
        parts.append(Capsule(math.cos(a) * 3, math.sin(a) * 3,
                             math.cos(a) * 6.8, math.sin(a) * 6.8, 0.9, E_METAL_R, z=0.6))
    return parts


def jet(f):  # kind 10: delta wing diving down
    wing = [(0, 7.0), (-6.8, -3.5), (-6.8, -5.5), (0, -4.0)]
    wr = [(-x, y) for x, y in wing]
    fl = [1.0, 2.0, 1.5, 2.4][f]
    return [
        Plate(wing, E_DRED_R, nx=-0.35, z=0.2),
        Plate(wr, E_DRED_R, nx=0.35, z=0.2),
        Ellipsoid(0, 0.5, 1.8, 6.6, E_METAL_R, z=1, h=1.2),
        Ellipsoid(0, 2.6, 1.0, 1.9, STEEL_R, z=1.9, h=0.6),
        Solid(lambda u, v: abs(u) < 1.0 and -6.2 - fl < v < -5.4, YELLOW, z=0.1),
    ]


def heli(f):  # kind 11
    parts = [
        Ellipsoid(0, 1.0, 2.8, 4.2, [OUTLINE, STEEL, LIGHT, WHITE], z=1, h=1),
        Capsule(0, -2.5, 0, -7.0, 0.8, E_DMETAL_R, z=0.8),
        Plate([(-2.5, -6.5), (2.5, -6.5), (2.5, -5.6), (-2.5, -5.6)], E_DMETAL_R, z=0.9),
        Ellipsoid(0, 3.0, 1.7, 1.5, [OUTLINE, DARK, STEEL, LIGHT], z=1.8, h=0.5),
        Ellipsoid(0, 0.6, 1.0, 1.0, GUN_R, z=2.6, h=0.3),
    ]
    for k in range(2):
        a = (k * 180 + f * 45) * deg
        parts.append(Capsule(-math.cos(a) * 6.8, 0.6 - math.sin(a) * 6.8,
                             math.cos(a) * 6.8, 0.6 + math.sin(a) * 6.8, 0.55, [OUTLINE, LIGHT, WHITE], z=2.4))
    return parts


def pod(f):  # kind 12
    parts = [Ellipsoid(0, 0, 4.3, 4.3, GOLD_R, z=1.5, h=1.3),
             Ellipsoid(0, 0, 1.6, 1.6, E_DRED_R, z=2.9, h=0.4)]
    for k in range(4):
        a0 = (k * 90 + f * 22.5 + 10) * deg
        for j in range(5):
            a = a0 + j * 12 * deg
            parts.append(Ellipsoid(math.cos(a) * 6.0, math.sin(a) * 6.0, 1.1, 1.1, E_METAL_R, z=0.6, h=0.6))
    return parts


def gunship(_f):  # kind 17, single frame
    hull = [(-3, -7), (3, -7), (7, -1), (7, 3), (3, 7.2), (-3, 7.2), (-7, 3), (-7, -1)]
    parts = [
        Plate(hull, E_DMETAL_R, z=0.2),
        Ellipsoid(0, 0, 4.6, 5.6, E_RED_R, z=1, h=1.0),
        Ellipsoid(0, 1.0, 2.0, 2.3, STEEL_R, z=2.1, h=0.6),
        Capsule(-3.2, 2, -3.2, 7.4, 0.9, GUN_R, z=2.2),
        Capsule(3.2, 2, 3.2, 7.4, 0.9, GUN_R, z=2.2),
        Solid(lambda u, v: abs(u) > 5.4 and abs(v - 1) < 0.8, YELLOW, z=3),
    ]
    return parts


def torus(f):  # kind 18, three frames
    parts = [Ring(0, 0, 3.5, 6.9, E_METAL_R, z=0.5, h=1.0),
             Ellipsoid(0, 0, 1.6, 1.6, GLOW_R, z=0.3, h=0.3)]
    for k in range(3):
        a = (k * 120 + f * 40) * deg
        u, v = math.cos(a) * 5.2, math.sin(a) * 5.2
        parts.append(Solid(lambda uu, vv, u=u, v=v: (uu - u) ** 2 + (vv - v) ** 2 < 1.4, RED, z=3))
    return parts


def hexspin(f):  # kind 19 cycle: six frames, 10 degrees each
    pts = []
    for k in range(6):
        a = (k * 60 + f * 10) * deg
        pts.append((math.cos(a) * 7.0, math.sin(a) * 7.0))
    inner = [(x * 0.55, y * 0.55) for x, y in pts]
    return [Plate(pts, STEEL_R, z=0.2, nx=-0.1, ny=-0.1),
            Plate(inner, [OUTLINE, STEEL, LIGHT], z=0.6, nx=0.25, ny=0.25),
            Ellipsoid(0, 0, 1.7, 1.7, GOLD_R, z=1.5, h=0.8)]


def warp_in():  # kind 19 first sprite: materialising sparkle
    c = Canvas(16, 16)
    for k in range(6):
        a = k * 60 * deg
        for d in (3, 5, 7):
            c.set(int(7.5 + math.cos(a) * d), int(7.5 + math.sin(a) * d), LIGHT if d == 7 else WHITE)
    disc(c, 7.5, 7.5, 1.6, STEEL)
    c.set(7, 7, WHITE)
    outline(c, OUTLINE)
    return c


def beetle(f):  # kind 20
    w = [0.0, 1.2, 2.2, 1.2][f]
    parts = [
        Ellipsoid(-2.6 - w * 0.8, 0.5, 3.0 + w * 0.5, 4.6, [OUTLINE, STEEL, LIGHT], z=0.4, h=0.5),
        Ellipsoid(2.6 + w * 0.8, 0.5, 3.0 + w * 0.5, 4.6, [OUTLINE, STEEL, LIGHT], z=0.4, h=0.5),
        Ellipsoid(0, 0.8, 2.9, 5.6, E_RED_R, z=1.0, h=1.2),
        Ellipsoid(0, -5.0, 2.0, 1.7, E_DMETAL_R, z=1.2, h=0.8),
        Solid(lambda u, v: abs(u) < 0.35 and -3 < v < 6, OUTLINE, z=3.0),
    ]
    return parts


def eye(f):  # kind 21: the iris looks around
    dx, dy = [(-1.5, -1.0), (1.5, -1.0), (1.5, 1.2), (-1.5, 1.2)][f]
    return [
        Ring(0, 0, 5.6, 7.0, E_DMETAL_R, z=0.4, h=0.6),
        Ellipsoid(0, 0, 5.8, 5.8, [LIGHT, LIGHT, WHITE], z=1, h=1),
        Ellipsoid(dx, dy, 2.6, 2.6, E_DRED_R, z=2.2, h=0.5),
        Solid(lambda u, v: (u - dx) ** 2 + (v - dy) ** 2 < 1.0, OUTLINE, z=4),
        Solid(lambda u, v: (u - dx + 0.9) ** 2 + (v - dy + 0.9) ** 2 < 0.3, WHITE, z=5),
    ]


def seeker(f):  # kind 22, 8 x 8
    blink = f % 2 == 0
    parts = [Ellipsoid(0, 0, 3.1, 3.1, E_RED_R, z=1, h=1),
             Solid(lambda u, v: u * u + v * v < 0.7, WHITE if blink else OUTLINE, z=3)]
    return parts


# ------------------------------------------------------------ bonuses
BONUS = [  # (name, disc colours dark..light, symbol colour, symbol)
    ("extra-ship", (OUTLINE, STEEL, LIGHT), WHITE, "ship"),
    ("invisibility", (OUTLINE, DARK, MID), WHITE, "eye"),
    ("bomb", (OUTLINE, RED, ORANGE), OUTLINE, "bomb"),
    ("super-gun", (RED, ORANGE, YELLOW), WHITE, "gun"),
]

SYMBOLS = {
    "ship": ["...#...", "..###..", ".#####.", "#######", "##.#.##"],
    "eye": [".#####.", "##.#.##", "#.###.#", "##.#.##", ".#####."],
    "bomb": ["....#", "..##.", ".###.", "#####", "#####", ".###."],
    "gun": ["...##", "..##.", ".####", "..##.", ".##..", "##..."],
}


def bonus(kind, f):
    """A 12 x 12 token: metal rim with a travelling glint, a coloured face
    lit from the top left, the symbol engraved on it."""
    name, face, symcol, sym = BONUS[kind]
    c = Canvas(16, 12)
    cx = cy = 6.0
    glint = (f * 90 + 225) * deg
    for y in range(12):
        for x in range(12):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            d = math.sqrt(dx * dx + dy * dy)
            if d > 5.9:
                continue
            if d > 4.6:  # rim
                a = math.atan2(dy, dx)
                lit = -(dx + dy) / (d or 1)
                col = LIGHT if lit > 0.3 else MID if lit > -0.5 else DARK
                diff = abs((a - glint + math.pi) % (2 * math.pi) - math.pi)
                if diff < 0.5:
                    col = WHITE
                c.set(x, y, col)
            else:
                lit = -(dx + dy) / 4.6
                col = face[2] if lit > 0.55 else face[1] if lit > -0.7 else face[0]
                c.set(x, y, col)
    rows = SYMBOLS[sym]
    sh, sw = len(rows), len(rows[0])
    ox, oy = 6 - sw // 2 - (0 if sw % 2 else 0), 6 - (sh + 1) // 2
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "#":
                c.set(ox + x + 1, oy + y + 1, OUTLINE if symcol != OUTLINE else face[2])
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "#":
                c.set(ox + x, oy + y, symcol)
    if sym == "bomb":  # fuse spark, flickering
        c.set(ox + 4 + (f % 2), oy - 1 + (f // 2) % 2, YELLOW if f % 2 else WHITE)
    if sym == "eye":
        c.set(6, 6, OUTLINE)  # pupil
    outline(c, OUTLINE)
    return c, name


def star():
    c = Canvas(8, 1)
    c.set(0, 0, WHITE)
    return c


# ------------------------------------------------------------ assemble
class NamedSheet(Sheet):
    """Gives every sprite a NAME token (letters, digits, '-') before its words."""

    def add(self, index, canvas, name):
        token = re.sub(r"[^A-Za-z0-9]+", "-", name.split("(")[0]).strip("-").lower()
        Sheet.add(self, index, canvas, "%s  %s" % (token, name))


def build():
    s = NamedSheet(256)
    for i, (name, ang) in enumerate(HEADINGS):
        s.add(i, player_ship(ang), name)
    s.add(8, player_shot("h"), "player shot left/right")
    s.add(9, player_shot("v"), "player shot up/down")
    s.add(10, player_shot("/"), "player shot up-right/down-left")
    s.add(11, player_shot("\\"), "player shot up-left/down-right")
    for f, spr in enumerate(spin(saucer, 4)):
        s.add(12 + f, spr, "kind 5 saucer %d" % f)
    s.add(16, small([".##.", "####", "####", ".##."]), "enemy shot, aimed (kind 1)")
    kind2 = [["#..#", ".##.", ".##.", "#..#"], [".##.", "#..#", "#..#", ".##."],
             [".#..", "####", "..#.", "..#."], [".##.", "####", "####", ".##."]]
    kind2[2] = [".#..", "####", "####", "..#."]
    for f, rows in enumerate(kind2):
        s.add(17 + f, small(rows), "enemy shot, spinning (kind 2) %d" % f)
    s.add(21, small(["####", "#..#", "#..#", "####"]), "enemy shot, flak (kind 3)")
    s.add(22, small(["####", "####"]), "enemy shot, dash (kind 4)")
    for f, spr in enumerate(spin(triblade, 4)):
        s.add(23 + f, spr, "kind 6 blade drone %d" % f)
    for f, spr in enumerate(spin(pulsar, 3)):
        s.add(27 + f, spr, "kind 7 pulsar %d" % f)
    for st in range(4):
        s.add(30 + st, explosion(st),
              ["explosion 0 = flash (also kind 7 pulsar 3)", "explosion 1", "explosion 2",
               "explosion 3"][st])
    s.add(34, ship_icon(), "ship icon (silhouette, ships left)")
    for f, spr in enumerate(spin(crab, 4)):
        s.add(35 + f, spr, "kind 8 crab %d" % f)
    s.add(39, flame(0), "exhaust flame 0")
    s.add(40, flame(1), "exhaust flame 1")
    for f, spr in enumerate(spin(mine, 4)):
        s.add(41 + f, spr, "kind 9 star mine %d" % f)
    for f, spr in enumerate(spin(jet, 4)):
        s.add(45 + f, spr, "kind 10 delta jet %d" % f)
    for f, spr in enumerate(spin(heli, 4)):
        s.add(49 + f, spr, "kind 11 gyrocopter %d" % f)
    for f, spr in enumerate(spin(lambda f: mine(f)[:1] + triblade(f)[2:], 4)):
        s.add(53 + f, spr, "spare: rotor mine %d" % f)
    for f, spr in enumerate(spin(pod, 4)):
        s.add(57 + f, spr, "kind 12 armoured pod %d" % f)
    for f in range(4):
        s.add(61 + f, render(saucer(f)[:3] + [Ellipsoid(0, 0, 1.5, 1.5, RED_R, z=3)], 16, 16, 0,
                             cx=7.5, cy=7.5), "spare: saucer variant %d" % f)
    for k in range(4):
        for f in range(4):
            spr, name = bonus(k, f)
            s.add(65 + 4 * k + f, spr, "bonus %s %d" % (name, f))
    s.add(81, render(gunship(0), 16, 16, 0, cx=8, cy=8), "kind 17 gunship")
    for f, spr in enumerate(spin(torus, 3, cx=8, cy=8)):
        s.add(82 + f, spr, "kind 18 torus %d" % f)
    s.add(85, warp_in(), "kind 19 warp-in")
    for f, spr in enumerate(spin(hexspin, 6, cx=8, cy=8)):
        s.add(86 + f, spr, "kind 19 hex spinner %d" % f)
    for f, spr in enumerate(spin(beetle, 4, cx=8, cy=8)):
        s.add(92 + f, spr, "kind 20 beetle %d" % f)
    for f, spr in enumerate(spin(eye, 4, cx=8, cy=8)):
        s.add(96 + f, spr, "kind 21 watcher %d" % f)
    for f, spr in enumerate(spin(seeker, 4, w=8, h=8, cx=4, cy=4)):
        s.add(100 + f, spr, "kind 22 seeker %d" % f)
    s.add(104, star(), "star (last sprite)")
    header = ("# ships.spr: sprite index, rectangle in ships.png (x y w h), name.\n"
              "# Generated by data/art/make_ships.py; colours are game colour roles\n"
              "# (see data/palettes/README.md).")
    sheet = s.save(os.path.join(OUT, "ships.png"), os.path.join(OUT, "ships.txt"),
                   mission_palette(1), header)
    return sheet


if __name__ == "__main__":
    sheet = build()
    if len(sys.argv) > 1:
        preview(sheet, sys.argv[1], mission_palette(1), 4)
