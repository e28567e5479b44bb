#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws data/sprites/blocks.png + blocks.txt: terrain tiles, ground targets,
the big letters and digits, the wreck block and the spare block.

Terrain comes in three families that share their transition tiles across
the missions, because the mission palette recolours the theme roles:
  natural   ground (5/9/10) against liquid (15/11/3): coast, forest, desert,
            swamp, ice, canyon, volcanic;
  plates    paved or plated floor against a sunken channel: city, industrial;
  hull      station hull against open space (colour 0, the stars show).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import *  # noqa
import make_font

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "sprites")
S = 32


def hsh(*a):
    h = 2166136261
    for v in a:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
    return h


# ------------------------------------------------------------ shape fields
# Transition kinds: which part of the tile is "low" (liquid / channel / space).
EDGES = ["N", "S", "W", "E"]
CORNERS = ["NW", "NE", "SW", "SE"]


def wiggle(t, amp, seed):
    """Offset along a boundary, zero at the tile edges (t = 0 and 32)."""
    s = math.sin(math.pi * t / S)
    return amp * s * (math.sin(t * 0.45 + seed) * 0.6 + math.sin(t * 0.19 + seed * 2) * 0.4)


def low_distance(kind, x, y, natural=True):
    """Signed distance, > 0 inside the low part, for a transition tile.
    kind: 'N'.. edges (low half on that side), 'inNW'.. (low only in that
    corner), 'outNW'.. (high only in that corner)."""
    px, py = x + 0.5, y + 0.5
    amp = 2.2 if natural else 0.0
    if kind in EDGES:
        if kind == "N":
            return 16 + wiggle(px, amp, 1.3) - py
        if kind == "S":
            return py - (16 + wiggle(px, amp, 1.3))
        if kind == "W":
            return 16 + wiggle(py, amp, 2.1) - px
        return px - (16 + wiggle(py, amp, 2.1))
    inner = kind.startswith("in")
    corner = kind[-2:]
    cx = 0 if "W" in corner else S
    cy = 0 if "N" in corner else S
    dx, dy = abs(px - cx), abs(py - cy)
    if natural:
        r = math.sqrt(dx * dx + dy * dy)
        ang = math.atan2(dy, dx)
        r16 = 16 + wiggle(ang / (math.pi / 2) * S, amp, 0.7)
        d = r16 - r
    else:
        d = 16 - max(dx, dy)
    return d if inner else -d


TRANS = [(e, "low " + e) for e in EDGES] + \
        [("in" + c, "low corner " + c) for c in CORNERS] + \
        [("out" + c, "high corner " + c) for c in CORNERS]


# ------------------------------------------------------------ textures
def ground_tex(x, y, variant):
    """Tileable ground: base, tufts lit from the top left, a few stones."""
    x %= S
    y %= S
    col = GND_M
    # tufts on a jittered 8 x 8 grid
    for gy in range(-1, 5):
        for gx in range(-1, 5):
            h = hsh(gx & 3, gy & 3, variant)
            if h % 3 == 0 and variant == 0:
                continue
            tx = (gx * 8 + h % 6 + 1)
            ty = (gy * 8 + (h >> 4) % 6 + 1)
            dx, dy = (x - tx) % S, (y - ty) % S
            if (dx, dy) == (0, 0):
                col = GND_L
            elif (dx, dy) in ((1, 0), (0, 1)):
                col = GND_L if (h >> 9) & 1 else GND_M
            elif (dx, dy) in ((1, 1), (2, 1), (1, 2)):
                col = GND_D
    if variant >= 1:  # stones
        for k in range(2 + variant):
            h = hsh(k, variant, 99)
            sx, sy = h % S, (h >> 8) % S
            dx, dy = (x - sx) % S, (y - sy) % S
            if dx < 3 and dy < 2:
                col = GND_L if dy == 0 and dx < 2 else MID
            elif dx < 4 and dy < 3 and (dx == 3 or dy == 2):
                col = DARK
    return col


def liquid_tex(x, y, variant):
    x %= S
    y %= S
    col = SEC_D
    row = y // 4
    off = (hsh(row, variant) % 16)
    if y % 4 == 1 and ((x + off) % 16) < 5:
        col = SEC_L
    if variant == 1 and y % 8 == 3 and ((x + off * 3) % 16) == 2:
        col = GLOW
    return col


def plate_tex(x, y, variant):
    x %= S
    y %= S
    col = GND_M
    px, py = x % 16, y % 16
    if px == 15 or py == 15:
        col = GND_D
    elif px == 0 or py == 0:
        col = GND_L
    if px in (2, 13) and py in (2, 13):
        col = LIGHT if (px, py) == (2, 2) else DARK
    if variant == 1 and 4 <= px <= 11 and 5 <= py <= 10:  # vent grille
        col = OUTLINE if py % 2 == 0 else (DARK if px == 11 else MID)
    if variant == 2 and 20 <= x <= 27 and 4 <= y <= 27:  # hazard strip
        col = YELLOW if ((x + y) // 3) % 2 else OUTLINE
    return col


def hull_tex(x, y, variant):
    x %= S
    y %= S
    col = GND_M
    if y in (0,):
        col = GND_L
    if y == 31 or x == 31:
        col = GND_D
    if x == 0:
        col = GND_L
    if y == 15:
        col = GND_D
    if y == 16:
        col = GND_L
    if x in (4, 27) and y in (4, 11, 20, 27):
        col = LIGHT
    if variant == 1 and 8 <= x <= 23 and 6 <= y <= 9:
        col = [OUTLINE, SEC_D, SEC_L, GLOW][min(3, (x - 8) // 4)] if y in (7, 8) else DARK
    if variant == 2 and 10 <= x <= 21 and 19 <= y <= 28:
        col = STEEL if (x % 4 and y % 3) else OUTLINE
    return col


def ground_tile(variant):
    c = Canvas(S, S)
    c.map(lambda x, y, v: ground_tex(x, y, variant))
    return c


def natural_trans(kind):
    c = Canvas(S, S)
    d = [[low_distance(kind, x, y) for x in range(S)] for y in range(S)]

    def low(x, y):
        if 0 <= x < S and 0 <= y < S:
            return d[y][x] > 0
        return low_distance(kind, x, y) > 0

    for y in range(S):
        for x in range(S):
            v = d[y][x]
            if v <= 0:  # ground
                col = ground_tex(x, y, 0)
                if v > -1.6:
                    col = GND_L if (low(x - 1, y) or low(x, y - 1) or low(x - 1, y - 1)) else GND_D
                elif v > -3.0 and (low(x + 2, y + 2) or low(x + 1, y + 2)):
                    col = GND_D
            else:  # liquid
                col = liquid_tex(x, y, 0)
                # foam in light metal: light cyan on the EGA path, where GLOW shows red
                if v < 1.2:
                    col = LIGHT
                elif v < 3.2:
                    col = SEC_L if (x + y) % 3 else LIGHT
                # the bank throws a shadow to the lower right
                if not low(x - 2, y - 2) or not low(x - 3, y - 3):
                    col = OUTLINE if v > 1.2 else col
            c.p[y][x] = col
    return c


def square_trans(kind, high_tex, low_fn, lamps=False):
    """Straight-edged transition: the high side ends in a bevelled rim (lit
    where it faces the top left), the low side lies in its shadow."""
    c = Canvas(S, S)

    def isl(xx, yy):
        return low_distance(kind, xx, yy, natural=False) > 0

    for y in range(S):
        for x in range(S):
            v = low_distance(kind, x, y, natural=False)
            if v <= 0:
                col = high_tex(x, y)
                if v > -3.0:
                    lit = any(isl(x - k, y) or isl(x, y - k) or isl(x - k, y - k) for k in (1, 2, 3))
                    depth = -v
                    if depth < 1.0:
                        col = OUTLINE if not lit else LIGHT
                    elif depth < 2.0:
                        col = WHITE if lit else DARK
                    else:
                        col = LIGHT if lit else GND_D
                    if lamps and depth < 3.0 and 1.0 <= depth and (x + y) % 8 == 4:
                        col = GLOW if lit else RED
            else:
                col = low_fn(x, y)
                if not isl(x - 3, y - 3) or not isl(x - 2, y - 2) or not isl(x - 1, y - 1):
                    col = OUTLINE if col != BLACK else BLACK
            c.p[y][x] = col
    return c


# The map image starts in colour 0 and open space is colour 0, so a hull edge tile only needs
# the part of the cell that holds hull: the rest of the cell stays open space.  This keeps the
# bank inside its 64 KiB.
SPACE_KEEP = {"S": (32, 16), "E": (16, 32), "outNW": (16, 16), "outNE": (32, 16), "outSW": (16, 32)}


def space_crop(kind, c):
    w, h = SPACE_KEEP.get(kind, (S, S))
    for y in range(S):
        for x in range(S):
            assert x < w and y < h or c.p[y][x] == BLACK, (kind, x, y)
    out = Canvas(w, h)
    out.p = [row[:w] for row in c.p[:h]]
    return out


def channel_tex(x, y):
    return liquid_tex(x, y, 1)


# ------------------------------------------------------------ targets
def on_ground(fn, variant=0):
    c = ground_tile(variant)
    fn(c)
    return c


def on_plate(fn, variant=0):
    c = Canvas(S, S)
    c.map(lambda x, y, v: plate_tex(x, y, variant))
    fn(c)
    return c


def on_hull(fn, variant=0):
    c = Canvas(S, S)
    c.map(lambda x, y, v: hull_tex(x, y, variant))
    fn(c)
    return c


def shadow_rect(c, x0, y0, x1, y1, off=3):
    for y in range(y0 + off, y1 + off + 1):
        for x in range(x0 + off, x1 + off + 1):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                c.set(x, y, OUTLINE)


def shadow_disc(c, cx, cy, r, off=3):
    for y in range(int(cy - r) - 1, int(cy + r) + off + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + off + 2):
            a = (x + 0.5 - cx - off) ** 2 + (y + 0.5 - cy - off) ** 2 <= r * r
            b = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r
            if a and not b:
                c.set(x, y, OUTLINE)


def pad(c, x0, y0, x1, y1):
    """Concrete foundation slab."""
    shadow_rect(c, x0, y0, x1, y1, 2)
    bevel_rect(c, x0, y0, x1, y1, MID, LIGHT, DARK)
    for y in range(y0 + 2, y1 - 1, 6):
        for x in range(x0 + 2, x1 - 1):
            if (x + y) % 7 == 0:
                c.set(x, y, DARK)


def gun_barrel(c, cx, cy, dx, dy, length, col=OUTLINE):
    for i in range(length):
        c.set(cx + dx * i, cy + dy * i, col)
        c.set(cx + dx * i + (1 if dy else 0), cy + dy * i + (1 if dx else 0), DARK)


def turret(c, cx=16, cy=16, r=7, ramp=None, barrels=((0, -1),), twin=False):
    ramp = ramp or [OUTLINE, DARK, MID, LIGHT, WHITE]
    shadow_disc(c, cx, cy, r)
    disc(c, cx, cy, r + 1, OUTLINE)
    ellipsoid(c, cx, cy, r, r, ramp)
    for dx, dy in barrels:
        for o in ((-2, 1) if twin else (0,)):
            bx = int(cx) + (o if dy else 0)
            by = int(cy) + (o if dx else 0)
            for i in range(3, r + 7):
                c.set(bx + dx * i, by + dy * i, OUTLINE)
                c.set(bx + dx * i + (1 if dy else 0), by + dy * i + (1 if dx else 0), MID)
    disc(c, cx - 1.5, cy - 1.5, 1.4, WHITE)


def t_bunker(c):
    pad(c, 4, 5, 27, 26)
    poly(c, [(7, 22), (10, 9), (21, 9), (24, 22)], DARK)
    ellipsoid(c, 16, 17, 9, 7, [OUTLINE, DARK, MID, LIGHT, WHITE], inside=lambda x, y: y < 23)
    rect(c, 10, 18, 21, 20, OUTLINE)  # firing slit
    rect(c, 11, 18, 20, 18, RED)


def t_turret(c):
    pad(c, 5, 5, 26, 26)
    turret(c, 16, 16, 7, barrels=((0, -1),))


def t_flak(c):
    pad(c, 4, 4, 27, 27)
    turret(c, 16, 17, 7, ramp=[OUTLINE, RED, ORANGE, YELLOW], barrels=((0, -1),), twin=True)


def t_tank(c):
    shadow_rect(c, 7, 5, 24, 27)
    for x0 in (7, 21):  # tracks
        bevel_rect(c, x0, 5, x0 + 3, 27, DARK, MID, OUTLINE)
        for y in range(6, 27, 3):
            c.set(x0 + 1, y, OUTLINE)
            c.set(x0 + 2, y, OUTLINE)
    bevel_rect(c, 11, 7, 20, 25, GND_D, GND_L, OUTLINE)
    bevel_rect(c, 11, 7, 20, 25, DARK, MID, OUTLINE)
    ellipsoid(c, 15.5, 17, 4.5, 4.5, [OUTLINE, DARK, MID, LIGHT])
    for y in range(3, 14):
        c.set(15, y, OUTLINE)
        c.set(16, y, MID)
    c.set(14, 16, WHITE)


def t_radar(c):
    pad(c, 4, 4, 27, 27)
    shadow_disc(c, 16, 16, 9)
    disc(c, 16, 16, 10, OUTLINE)
    ellipsoid(c, 16, 16, 9, 9, [DARK, MID, LIGHT, WHITE, WHITE])
    for a in range(0, 360, 45):  # geodesic seams
        for rr in range(3, 9):
            x = 16 + math.cos(a * math.pi / 180) * rr
            y = 16 + math.sin(a * math.pi / 180) * rr
            if c.get(int(x), int(y)) in (MID, DARK):
                c.set(int(x), int(y), DARK)
    ring(c, 16, 16, 5, 5.8, MID)
    c.set(16, 16, RED)


def t_fuel(c):
    pad(c, 3, 3, 28, 28)
    for cx, cy in ((11, 11), (21, 21)):
        shadow_disc(c, cx, cy, 6)
        disc(c, cx, cy, 7, OUTLINE)
        ellipsoid(c, cx, cy, 6, 6, [OUTLINE, RED, ORANGE, YELLOW, WHITE])
        ring(c, cx, cy, 2.5, 3.2, RED)
    line(c, 15, 15, 17, 17, OUTLINE)


def t_silo(c):
    pad(c, 4, 4, 27, 27)
    disc(c, 16, 16, 9, OUTLINE)
    ring(c, 16, 16, 7, 9, DARK)
    for a in range(0, 360, 30):
        x = 16 + math.cos(a * math.pi / 180) * 8
        y = 16 + math.sin(a * math.pi / 180) * 8
        c.set(int(x), int(y), MID)
    ellipsoid(c, 16, 16, 5, 5, [OUTLINE, DARK, LIGHT, WHITE])  # missile nose
    disc(c, 14.5, 14.5, 1.0, WHITE)
    for a in (45, 135, 225, 315):
        x = 16 + math.cos(a * math.pi / 180) * 6
        y = 16 + math.sin(a * math.pi / 180) * 6
        c.set(int(x), int(y), RED)


def t_hangar(c):
    pad(c, 2, 3, 29, 28)
    shadow_rect(c, 5, 6, 26, 24)
    for y in range(6, 25):  # curved roof, lit from the left
        for x in range(5, 27):
            t = (x - 5) / 21.0
            col = [LIGHT, LIGHT, MID, MID, DARK, OUTLINE][int(t * 5.99)]
            if y % 4 == 0:
                col = DARK if col != OUTLINE else OUTLINE
            c.set(x, y, col)
    rect(c, 8, 24, 23, 27, OUTLINE)  # open door at the bottom
    rect(c, 9, 25, 22, 27, DARK)
    for x in range(9, 23, 2):
        c.set(x, 26, YELLOW if x % 4 == 1 else OUTLINE)


def t_pillbox(c):
    shadow_disc(c, 16, 16, 9)
    disc(c, 16, 16, 10, OUTLINE)
    ellipsoid(c, 16, 16, 9, 9, [OUTLINE, DARK, GND_D, MID, LIGHT])
    ring(c, 16, 16, 6.5, 7.5, OUTLINE)
    for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        c.set(16 + dx * 7, 16 + dy * 7, RED)
        c.set(15 + dx * 7 + (1 if dy else 0), 15 + dy * 7 + (1 if dx else 0), RED)
    disc(c, 16, 16, 3, MID)
    disc(c, 15, 15, 1.2, LIGHT)


def t_generator(c):
    pad(c, 3, 5, 28, 26)
    for x0 in (6, 14, 22):
        bevel_rect(c, x0, 8, x0 + 4, 23, STEEL, LIGHT, OUTLINE)
        for y in range(10, 22, 3):
            c.set(x0 + 2, y, YELLOW)
    rect(c, 5, 24, 27, 24, OUTLINE)


def t_antenna(c):
    pad(c, 6, 6, 25, 25)
    for i in range(-9, 10):
        c.set(16 + i, 16 + i, MID)
        c.set(16 + i, 16 - i, MID)
        c.set(17 + i, 17 + i, OUTLINE)
    disc(c, 16, 16, 3, OUTLINE)
    ellipsoid(c, 16, 16, 2.5, 2.5, [RED, ORANGE, YELLOW])


def t_crates(c):
    for (x0, y0) in ((5, 6), (17, 5), (9, 17), (20, 18)):
        shadow_rect(c, x0, y0, x0 + 8, y0 + 8)
        bevel_rect(c, x0, y0, x0 + 8, y0 + 8, GND_D, GND_L, OUTLINE)
        line(c, x0 + 1, y0 + 1, x0 + 7, y0 + 7, GND_M)
        line(c, x0 + 7, y0 + 1, x0 + 1, y0 + 7, GND_M)


def t_space_gun(c):
    c2 = Canvas(S, S)
    turret(c, 16, 16, 8, ramp=[OUTLINE, STEEL, LIGHT, WHITE],
           barrels=((0, -1), (0, 1)), twin=False)


def t_dock(c):
    rect(c, 5, 5, 26, 26, OUTLINE)
    bevel_rect(c, 6, 6, 25, 25, DARK, MID, OUTLINE)
    for y in range(8, 24):
        for x in range(8, 24):
            if ((x + y) // 3) % 2:
                c.set(x, y, YELLOW if (x < 10 or x > 21 or y < 10 or y > 21) else OUTLINE)
            else:
                c.set(x, y, OUTLINE)
    rect(c, 10, 10, 21, 21, OUTLINE)
    for x in range(11, 21, 3):
        c.set(x, 15, GLOW)
        c.set(x, 16, GLOW)


# ------------------------------------------------------------ multi-cell
def slab_tex(x, y, w, h):
    """Concrete apron in the fixed greys, raised at its outer rim: it looks the same on ground,
    plates and hull, so one drawing serves every theme."""
    if x == 0 or y == 0:
        return LIGHT
    if x == w - 1 or y == h - 1:
        return OUTLINE
    if x == w - 2 or y == h - 2:
        return DARK
    px, py = x % 16, y % 16
    if px == 15 or py == 15:
        return DARK
    if (x * 7 + y * 3) % 23 == 0:
        return LIGHT
    return MID


def big_canvas(wc, hc, base="slab"):
    c = Canvas(S * wc, S * hc)
    if base == "slab":
        c.map(lambda x, y, v: slab_tex(x, y, c.w, c.h))
    elif base == "plates":
        c.map(lambda x, y, v: plate_tex(x, y, 0))
    else:
        c.map(lambda x, y, v: hull_tex(x, y, 0))
    return c


def split(c, wc, hc):
    out = []
    for j in range(hc):
        for i in range(wc):
            t = Canvas(S, S)
            for y in range(S):
                for x in range(S):
                    t.p[y][x] = c.p[j * S + y][i * S + x]
            out.append(t)
    return out


def m_hangar():
    c = big_canvas(2, 2)
    pad(c, 2, 2, 61, 61)
    shadow_rect(c, 6, 6, 57, 52, 4)
    for y in range(6, 53):
        for x in range(6, 58):
            t = (x - 6) / 51.0
            col = [WHITE, LIGHT, LIGHT, MID, MID, MID, DARK, DARK, OUTLINE][int(t * 8.99)]
            if y % 6 == 0:
                col = DARK if col not in (DARK, OUTLINE) else OUTLINE
            c.set(x, y, col)
    rect(c, 14, 50, 49, 60, OUTLINE)
    rect(c, 15, 52, 48, 60, DARK)
    for x in range(16, 48, 4):
        rect(c, x, 54, x + 1, 55, YELLOW)
    rect(c, 28, 10, 35, 14, RED)
    return split(c, 2, 2)


def m_depot():
    c = big_canvas(2, 2)
    pad(c, 2, 2, 61, 61)
    for cx, cy in ((17, 17), (46, 17), (17, 46), (46, 46)):
        shadow_disc(c, cx, cy, 11)
        disc(c, cx, cy, 12, OUTLINE)
        ellipsoid(c, cx, cy, 11, 11, [OUTLINE, RED, ORANGE, YELLOW, WHITE])
        ring(c, cx, cy, 4, 5, RED)
        disc(c, cx, cy, 2, DARK)
    for x in range(28, 36):
        c.set(x, 17, OUTLINE)
        c.set(x, 46, OUTLINE)
    for y in range(28, 36):
        c.set(17, y, OUTLINE)
        c.set(46, y, OUTLINE)
    return split(c, 2, 2)


def m_radar():
    c = big_canvas(2, 2)
    pad(c, 3, 3, 60, 60)
    shadow_disc(c, 32, 32, 20, 4)
    disc(c, 32, 32, 21, OUTLINE)
    ellipsoid(c, 32, 32, 20, 20, [DARK, MID, LIGHT, WHITE, WHITE])
    for k in range(12):
        a = k * 30 * math.pi / 180
        for rr in range(4, 20):
            x, y = 32 + math.cos(a) * rr, 32 + math.sin(a) * rr
            if c.get(int(x), int(y)) != WHITE:
                c.set(int(x), int(y), MID if rr < 14 else DARK)
    for r in (8, 14):
        ring(c, 32, 32, r, r + 0.8, MID)
    disc(c, 32, 32, 3, RED)
    for cx, cy in ((8, 8), (55, 8), (8, 55), (55, 55)):
        disc(c, cx, cy, 2.5, OUTLINE)
        disc(c, cx - 0.5, cy - 0.5, 1.5, YELLOW)
    return split(c, 2, 2)


def m_launcher():
    c = big_canvas(2, 1)
    pad(c, 2, 3, 61, 28)
    for x0 in (8, 24, 40):
        shadow_rect(c, x0, 7, x0 + 13, 24)
        bevel_rect(c, x0, 7, x0 + 13, 24, DARK, MID, OUTLINE)
        for k in range(3):
            cx = x0 + 3 + k * 4
            rect(c, cx - 1, 9, cx + 1, 22, OUTLINE)
            rect(c, cx, 10, cx, 20, LIGHT)
            c.set(cx, 9, RED)
    return split(c, 2, 1)


def m_fortress():
    c = big_canvas(3, 3)
    W = S * 3
    # outer wall
    shadow_rect(c, 3, 3, W - 5, W - 5, 4)
    bevel_rect(c, 3, 3, W - 5, W - 5, MID, LIGHT, OUTLINE)
    bevel_rect(c, 9, 9, W - 11, W - 11, DARK, OUTLINE, LIGHT)
    for y in range(10, W - 11):
        for x in range(10, W - 11):
            c.set(x, y, GND_D if (x // 8 + y // 8) % 2 else DARK)
    # crenellations
    for i in range(5, W - 6, 6):
        for (x, y) in ((i, 4), (i, W - 7), (4, i), (W - 7, i)):
            rect(c, x, y, x + 2, y + 2, LIGHT)
            c.set(x + 2, y + 2, DARK)
    # corner towers with guns
    for cx, cy in ((10, 10), (W - 12, 10), (10, W - 12), (W - 12, W - 12)):
        turret(c, cx, cy, 7, ramp=[OUTLINE, DARK, MID, LIGHT, WHITE],
               barrels=((1 if cx > 48 else -1, 0), (0, 1 if cy > 48 else -1)))
    # keep
    shadow_rect(c, 30, 30, 64, 64, 4)
    bevel_rect(c, 30, 30, 64, 64, STEEL, LIGHT, OUTLINE)
    turret(c, 47, 47, 10, ramp=[OUTLINE, RED, ORANGE, YELLOW, WHITE], barrels=((0, -1), (0, 1)), twin=True)
    for x, y in ((33, 33), (60, 33), (33, 60), (60, 60)):
        c.set(x, y, YELLOW)
    return split(c, 3, 3)


def m_factory():
    """Plates: a works hall with a sawtooth roof, two smoking stacks and a loading bay."""
    c = big_canvas(2, 1, "plates")
    shadow_rect(c, 3, 4, 44, 27, 3)
    for y in range(4, 28):  # sawtooth roof: a glazed strip, then the roof sloping away
        for x in range(3, 45):
            t = (y - 4) % 6
            col = [STEEL, WHITE, LIGHT, LIGHT, MID, DARK][t]
            if t == 0 and x % 4 == 0:
                col = OUTLINE  # glazing bars
            c.set(x, y, col)
    for x in range(3, 45):
        c.set(x, 27, OUTLINE)
    for y in range(4, 28):
        c.set(3, y, LIGHT)
        c.set(44, y, OUTLINE)
    for cx, cy in ((52, 10), (56, 22)):  # chimneys with a glowing mouth
        shadow_disc(c, cx, cy, 4, 3)
        disc(c, cx, cy, 5, OUTLINE)
        ellipsoid(c, cx, cy, 4, 4, [OUTLINE, DARK, MID, LIGHT, WHITE])
        disc(c, cx, cy, 2, OUTLINE)
        c.set(cx, cy, ORANGE)
        c.set(cx - 1, cy, RED)
    rect(c, 16, 27, 31, 29, OUTLINE)  # loading bay
    for x in range(17, 31, 3):
        c.set(x, 28, YELLOW)
    return split(c, 2, 1)


def m_reactor():
    """Hull: a reactor ring around a glowing core, with its coolant tank beside it."""
    c = big_canvas(2, 1, "hull")
    shadow_disc(c, 17, 16, 13, 3)
    disc(c, 17, 16, 14, OUTLINE)
    ellipsoid(c, 17, 16, 13, 13, [OUTLINE, DARK, MID, LIGHT, WHITE])
    ring(c, 17, 16, 8.5, 9.5, OUTLINE)
    disc(c, 17, 16, 7.5, OUTLINE)
    ellipsoid(c, 17, 16, 6.5, 6.5, [SEC_D, SEC_L, GLOW, WHITE])
    for a in range(0, 360, 60):  # clamps on the ring
        x = 17 + math.cos(a * math.pi / 180) * 11
        y = 16 + math.sin(a * math.pi / 180) * 11
        rect(c, int(x) - 1, int(y) - 1, int(x), int(y), YELLOW)
    shadow_rect(c, 38, 6, 57, 25, 3)
    bevel_rect(c, 38, 6, 57, 25, STEEL, LIGHT, OUTLINE)
    ellipsoid(c, 47.5, 15.5, 7, 7, [OUTLINE, STEEL, LIGHT, WHITE])
    for y in range(12, 20, 2):  # pipe from the tank to the ring
        c.set(31, y, MID)
        c.set(32, y, MID)
    rect(c, 30, 15, 37, 16, DARK)
    rect(c, 30, 15, 37, 15, LIGHT)
    c.set(54, 9, RED)
    return split(c, 2, 1)


# ------------------------------------------------------------ decor
def d_trees(density, seed, wrap=False):
    """Round tree tops lit from the top left, each throwing its shadow 3 px down-right.
    wrap=True: trees anywhere, repeated at +/-32 px so the tile joins itself; otherwise every
    tree and its shadow stay inside the tile, so nothing shows on the opposite edges."""
    def fn(c):
        r = Rand(seed)
        spots = []
        for k in range(density):
            rad = 4 + r.int(4)
            if wrap:
                spots.append((r.int(32), r.int(32), rad))
            else:  # centre in rad + 1 .. 31 - rad - 4: the shadow ends on pixel 31 at the latest
                spots.append((rad + 1 + r.int(27 - 2 * rad), rad + 1 + r.int(27 - 2 * rad), rad))
        spots.sort(key=lambda s: s[1])
        offsets = (-32, 0, 32) if wrap else (0,)
        for x, y, rad in spots:
            for dx in offsets:
                for dy in offsets:
                    shadow_disc(c, x + dx, y + dy, rad, 3)
        for x, y, rad in spots:
            for dx in offsets:
                for dy in offsets:
                    ellipsoid(c, x + dx, y + dy, rad, rad, [OUTLINE, GND_D, GND_M, GND_L, GND_L], dither=True)
    return fn


def d_rocks(n, seed, ramp=None):
    ramp = ramp or [OUTLINE, DARK, MID, LIGHT]

    def fn(c):
        r = Rand(seed)
        for k in range(n):
            x, y, rad = 5 + r.int(22), 5 + r.int(22), 2 + r.int(3)
            shadow_disc(c, x, y, rad, 2)
            ellipsoid(c, x, y, rad + 1, rad, ramp)
    return fn


def d_buildings(seed):
    def fn(c):
        r = Rand(seed)
        for (x0, y0, x1, y1) in ((2, 2, 14, 14), (18, 2, 29, 12), (2, 18, 12, 29), (16, 16, 29, 29)):
            x1 -= r.int(3)
            y1 -= r.int(3)
            shadow_rect(c, x0, y0, x1, y1, 3)
            bevel_rect(c, x0, y0, x1, y1, r.int(2) and MID or GND_D, LIGHT, OUTLINE)
            for y in range(y0 + 2, y1 - 1, 3):
                for x in range(x0 + 2, x1 - 1, 3):
                    c.set(x, y, GLOW if hsh(x, y, seed) % 4 == 0 else DARK)
    return fn


def d_road(vertical):
    def fn(c):
        for y in range(S):
            for x in range(S):
                a = x if vertical else y
                b = y if vertical else x
                if 6 <= a <= 25:
                    col = DARK
                    if a in (6, 25):
                        col = LIGHT
                    if a in (15, 16) and b % 8 < 4:
                        col = YELLOW
                    c.set(x, y, col)
    return fn


def d_pipes(vertical):
    def fn(c):
        for k, off in enumerate((7, 19)):
            for t in range(S):
                for w in range(6):
                    tone = [LIGHT, LIGHT, MID, MID, DARK, OUTLINE][w]
                    if t % 16 in (0, 1):
                        tone = DARK if w < 4 else OUTLINE
                    x, y = (off + w, t) if vertical else (t, off + w)
                    c.set(x, y, tone)
    return fn


def d_crack(seed):
    def fn(c):
        r = Rand(seed)
        x, y = 16.0, 0.0
        while y < 32:
            nx, ny = x + r.int(5) - 2, y + 2
            line(c, int(x), int(y), int(nx), int(ny), SEC_L)
            line(c, int(x) + 1, int(y), int(nx) + 1, int(ny), GLOW)
            line(c, int(x) - 1, int(y), int(nx) - 1, int(ny), OUTLINE)
            x, y = clamp(nx, 10, 22), ny
    return fn


def d_cone():
    def fn(c):
        shadow_disc(c, 16, 16, 12, 3)
        ellipsoid(c, 16, 16, 12, 12, [OUTLINE, DARK, GND_D, GND_M, GND_L])
        disc(c, 16, 16, 5, OUTLINE)
        ellipsoid(c, 16, 16, 4, 4, [SEC_D, SEC_L, GLOW, GLOW])
    return fn


def d_solar():
    def fn(c):
        for y0 in (3, 18):
            shadow_rect(c, 2, y0, 29, y0 + 10)
            bevel_rect(c, 2, y0, 29, y0 + 10, STEEL, LIGHT, OUTLINE)
            for x in range(4, 28, 4):
                for y in range(y0 + 1, y0 + 10):
                    c.set(x, y, OUTLINE)
            rect(c, 15, y0 + 10, 16, y0 + 14, MID)
    return fn


def d_reeds(seed):
    def fn(c):
        r = Rand(seed)
        for k in range(14):
            x, y = r.int(29) + 1, r.int(26) + 4  # the stem's shadow pixel stays inside the tile
            for i in range(4):
                c.set(x, y - i, GND_L if i == 3 else GND_M)
            c.set(x + 1, y, OUTLINE)
            c.set(x, y - 4, GND_L)
    return fn


def d_floe(seed):
    def fn(c):
        r = Rand(seed)
        for k in range(3):
            x, y, rx, ry = 6 + r.int(20), 6 + r.int(20), 4 + r.int(3), 3 + r.int(3)
            shadow_disc(c, x, y, rx, 2)
            ellipsoid(c, x, y, rx, ry, [GND_D, GND_M, GND_L, WHITE])
    return fn


def d_dunes(seed):
    def fn(c):
        for y in range(S):
            for x in range(S):
                ph = math.sin((x + seed * 5) * 2 * math.pi / 32) * 3 + y
                band = ph % 8
                if band < 1:
                    c.set(x, y, GND_L)
                elif band < 2:
                    c.set(x, y, GND_M)
                elif band > 6.5:
                    c.set(x, y, GND_D)
    return fn


def decor_liquid(fn):
    c = Canvas(S, S)
    c.map(lambda x, y, v: liquid_tex(x, y, 0))
    fn(c)
    return c


# ------------------------------------------------------------ letters
LETTER_RAMP = [WHITE, YELLOW, YELLOW, YELLOW, YELLOW, ORANGE, ORANGE, ORANGE, RED]


def big_letter(ch):
    c = Canvas(16, 16)  # rows 1..14 and the outline at 0 and 15: 16 rows, 162 bytes a letter
    if ch == "[":  # drawn as a full stop between an initial and a surname
        rect(c, 6, 11, 9, 14, YELLOW)
        c.set(6, 11, WHITE)
        rect(c, 8, 13, 9, 14, ORANGE)
        outline(c, OUTLINE, diagonal=True)
        return c
    rows = make_font.G[ch]
    for y in range(7):
        for x in range(7):
            if rows[y][x] == "#":
                for sy in range(2):
                    for sx in range(2):
                        c.set(1 + x * 2 + sx, 1 + y * 2 + sy, 99)
    # shade: vertical gold gradient, lit top-left edges, dark bottom-right edges
    for y in range(16):
        for x in range(16):
            if c.p[y][x] != 99:
                continue
            col = LETTER_RAMP[clamp((y - 1) * len(LETTER_RAMP) // 14, 0, len(LETTER_RAMP) - 1)]
            up = c.get(x, y - 1) == T
            left = c.get(x - 1, y) == T
            down = c.get(x, y + 1) == T
            right = c.get(x + 1, y) == T
            if up or left:
                col = WHITE if y < 8 else YELLOW
            elif down or right:
                col = RED if y > 8 else ORANGE
            c.p[y][x] = col
    outline(c, OUTLINE, diagonal=True)
    return c


# ------------------------------------------------------------ wreck
def wreck():
    c = ground_tile(1)
    r = Rand(4242)
    for y in range(S):
        for x in range(S):
            d = math.sqrt((x - 15.5) ** 2 + (y - 15.5) ** 2)
            ang = math.atan2(y - 15.5, x - 15.5)
            reach = 10 + 4 * max(0.0, math.cos(ang * 7 + 0.6)) + 2 * math.cos(ang * 3)
            if d < reach:  # scorch rays thrown out by the blast
                c.set(x, y, OUTLINE if d < reach - 4 else DARK)
    ellipsoid(c, 16, 16, 10, 9, [LIGHT, MID, DARK, OUTLINE, BLACK])  # hollow: lit bottom-right
    for k in range(9):
        x, y = 4 + r.int(24), 4 + r.int(24)
        rect(c, x, y, x + 1, y, MID)
        c.set(x, y, LIGHT)
        c.set(x + 1, y + 1, OUTLINE)
    for k in range(4):
        c.set(11 + r.int(10), 12 + r.int(8), ORANGE if k % 2 else RED)
    return c


def spare():
    """The last block: never drawn by the game, so one byte wide and one line high."""
    return Canvas(8, 1, BLACK)


# ------------------------------------------------------------ assemble
def build():
    s = Sheet(352)
    idx = [0]

    def add(canvas, name, at=None):
        """name: the tile name the missions use, then a few words."""
        if at is not None:
            idx[0] = at
        s.add(idx[0], canvas, name)
        idx[0] += 1

    def filled(fn):
        c = Canvas(S, S)
        c.map(lambda x, y, v: fn(x, y))
        return c

    trans_names = {"N": "-n", "S": "-s", "W": "-w", "E": "-e"}
    for c4 in CORNERS:
        trans_names["in" + c4] = "-bay-" + c4.lower()
        trans_names["out" + c4] = "-cape-" + c4.lower()

    def trans_desc(kind, low, high):
        if kind in EDGES:
            return "%s to the %s" % (low, {"N": "north", "S": "south", "W": "west", "E": "east"}[kind])
        if kind.startswith("in"):
            return "%s only in the %s corner" % (low, kind[2:])
        return "%s only in the %s corner" % (high, kind[3:])

    # natural family
    add(ground_tile(0), "ground  plain ground (grass, sand, snow, ash ... by palette)")
    add(ground_tile(1), "ground2  ground with stones")
    add(ground_tile(2), "ground3  rough ground")
    add(filled(lambda x, y: liquid_tex(x, y, 0)), "liquid  open water (or lava, mud ... by palette)")
    add(filled(lambda x, y: liquid_tex(x, y, 1)), "liquid2  water with glints")
    for kind, _ in TRANS:
        add(natural_trans(kind), "shore%s  %s" % (trans_names[kind], trans_desc(kind, "liquid", "ground")))
    # plates family
    add(filled(lambda x, y: plate_tex(x, y, 0)), "plates  paved / plated floor")
    add(filled(lambda x, y: plate_tex(x, y, 1)), "plates2  floor with a vent")
    add(filled(lambda x, y: plate_tex(x, y, 2)), "plates3  floor with a hazard strip")
    add(filled(channel_tex), "channel  sunken channel (canal, sludge)")
    for kind, _ in TRANS:
        add(square_trans(kind, lambda x, y: plate_tex(x, y, 0), channel_tex),
            "quay%s  %s" % (trans_names[kind], trans_desc(kind, "channel", "floor")))
    # hull family
    add(filled(lambda x, y: hull_tex(x, y, 0)), "hull  station hull plating")
    add(filled(lambda x, y: hull_tex(x, y, 1)), "hull2  hull with an energy conduit")
    add(filled(lambda x, y: hull_tex(x, y, 2)), "hull3  hull with a grille")
    for kind, _ in TRANS:
        add(space_crop(kind, square_trans(kind, lambda x, y: hull_tex(x, y, 0), lambda x, y: BLACK, lamps=True)),
            "space%s  %s" % (trans_names[kind], trans_desc(kind, "open space", "hull")))
    assert idx[0] == 48
    # one-cell targets
    add(on_ground(t_bunker), "bunker  target: concrete bunker")
    add(on_ground(t_turret), "turret  target: gun turret")
    add(on_ground(t_flak), "flak  target: twin flak gun")
    add(on_ground(t_tank), "tank  target: tank")
    add(on_ground(t_radar), "radar  target: radar dome")
    add(on_ground(t_fuel), "fuel  target: fuel tanks")
    add(on_ground(t_hangar), "hangar  target: hangar (enemies come out)")
    add(on_ground(t_pillbox), "pillbox  target: pillbox")
    add(on_plate(t_turret), "p-turret  target: gun turret on plates")
    add(on_plate(t_hangar), "p-hangar  target: hangar on plates")
    add(on_plate(t_tank), "p-tank  target: tank on plates")
    add(on_hull(t_space_gun), "h-gun  target: gun on the hull")
    add(on_hull(t_dock), "h-dock  target: launch dock on the hull")
    assert idx[0] == 61
    # decor, by theme (the bank's data must fit 64 KiB: about 90 tiles in all)
    add(on_ground(d_trees(14, 3)), "woods  forest, coast, swamp: woods")
    add(on_ground(d_dunes(0)), "dunes  desert: dunes")
    add(on_ground(d_reeds(7)), "reeds  swamp: reeds")
    add(on_plate(d_buildings(11)), "houses2  city: buildings")
    add(on_plate(d_road(True)), "road-ns  city: road north-south")
    add(on_ground(d_trees(6, 14)), "pines  ice: pines")
    add(on_ground(d_rocks(5, 15, [OUTLINE, GND_D, GND_M, GND_L])), "rocks  canyon, ice: boulders")
    add(on_ground(d_rocks(4, 19, [OUTLINE, DARK, GND_D, GND_M])), "ash-rocks  volcanic: ash rocks")
    assert idx[0] == 69
    for i, ch in enumerate("ABCDEFGHIJKLMNOPQRSTUVWXYZ["):
        add(big_letter(ch), ("big-%s  big letter %s" % (ch, ch)) if ch != "[" else
            "big-dot  big full stop, character '['", at=69 + i)
    for i, ch in enumerate("0123456789"):
        add(big_letter(ch), "big-%s  big digit %s" % (ch, ch), at=96 + i)
    idx[0] = 106
    for name, desc, cells, wc in (("bighangar", "big hangar", m_hangar(), 2),
                                  ("depot", "fuel depot", m_depot(), 2),
                                  ("launcher", "rocket launcher", m_launcher(), 2),
                                  ("fortress", "fortress", m_fortress(), 3)):
        hc = len(cells) // wc
        for i, t in enumerate(cells):
            add(t, "%s-%d  %s %dx%d, row %d column %d" % (name, i + 1, desc, wc, hc, i // wc, i % wc))
    assert idx[0] == 125
    add(on_plate(d_rocks(4, 17, [OUTLINE, DARK, MID, LIGHT])), "slag  industrial: slag heaps")
    add(on_hull(d_solar()), "solar  orbital: solar panels on the hull")
    for name, desc, cells in (("factory", "works hall on plates", m_factory()),
                              ("reactor", "reactor on the hull", m_reactor())):
        for i, t in enumerate(cells):
            add(t, "%s-%d  %s 2x1, row 0 column %d" % (name, i + 1, desc, i))
    add(wreck(), "wreck  the shot-down target (count - 2)")
    add(spare(), "spare  spare block (last)")
    n = idx[0]
    header = ("# blocks.spr: INDEX X Y W H  # NAME description.  NAME is the tile name the\n"
              "# missions use.  Generated by data/art/make_blocks.py; tiles are 32 x 32, except\n"
              "# the hull edges space-s, -e, -cape-nw, -cape-ne, -cape-sw: only their hull part\n"
              "# is stored, the rest of the cell stays colour 0 (open space).\n"
              "# Families (tiles of one family join seamlessly; the palette sets the look):\n"
              "#   shore-*  ground against liquid: coast, forest, desert, swamp, ice, canyon, volcanic\n"
              "#   quay-*   plated floor against a sunken channel: city, industrial\n"
              "#   space-*  station hull against open space (colour 0; map tile 255 is open space)\n"
              "#   -n/-s/-w/-e: the low side (liquid, channel, space) lies to that side;\n"
              "#   -bay-nw: only the north-west corner is low; -cape-nw: only that corner is high.\n"
              "# Multi-cell targets: NAME-1 is the main (top-left) cell, then row by row;\n"
              "# data/art/targets.py lists every design and the themes it suits.\n"
              "# Big letters A..Z = 69..94, '[' (full stop) = 95, digits 0..9 = 96..105.\n"
              "# The wreck block is count - 2 = %d; the last block (%d) is a spare.\n" % (n - 2, n - 1))
    sheet = s.save(os.path.join(OUT, "blocks.png"), os.path.join(OUT, "blocks.txt"),
                   mission_palette(1), header)
    return sheet


if __name__ == "__main__":
    sheet = build()
    if len(sys.argv) > 1:
        preview(sheet, sys.argv[1], mission_palette(int(sys.argv[2]) if len(sys.argv) > 2 else 1), 2)
