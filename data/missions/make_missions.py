#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes data/missions/mapl1.txt .. mapl10.txt, the ten missions of the free data set.

Each mission is made of three things:
  terrain   a field of "high" (ground, plates, hull) and "low" (liquid, channel, open space)
            over the CORNERS of the 32 x 10 cells; every cell then takes the tile of its four
            corners, so coastlines, quays and hull edges always join (a cell whose diagonal
            corners differ has no tile and is smoothed away first);
  targets   ground targets, their guns and hangars, placed by the mission's table below on
            high cells (the terrain is raised under them);
  scripts   the enemies' movement scripts.
Difficulty rises with the mission number: more and tougher targets, more guns, faster and aimed
fire, more hangars whose enemies take more hits and fly real patterns. Each mission's `calm` is
added to the period of every gun and its `lull` to the period of every hangar (flyers too): the
two numbers that tune a mission to the curve `tcdata playtest` measures (data/README.md).

The output is plain mission text (data/README.md); edit it by hand or change this file and run
it again. The random choices come from a fixed seed per mission, so a run gives the same files.
"""

import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))
import targets  # noqa: E402  the multi-cell target designs and the themes they suit
ROWS, COLS = 32, 10

# ---------------------------------------------------------------- tile families
# Corner order: NW, NE, SW, SE; True = high.
FAMILIES = {
    "shore": dict(high=["ground", "ground2", "ground3"], low=["liquid", "liquid2"], edge="shore"),
    "quay": dict(high=["plates", "plates2", "plates3"], low=["channel"], edge="quay"),
    "space": dict(high=["hull", "hull2", "hull3"], low=["--"], edge="space"),
}


def transition(edge, corners):
    nw, ne, sw, se = corners
    lows = [not c for c in corners]
    n = sum(lows)
    names = ["nw", "ne", "sw", "se"]
    if n == 2:
        if not nw and not ne:
            return edge + "-n"
        if not sw and not se:
            return edge + "-s"
        if not nw and not sw:
            return edge + "-w"
        if not ne and not se:
            return edge + "-e"
        return None  # diagonal: no tile
    if n == 1:
        return edge + "-bay-" + names[lows.index(True)]
    if n == 3:
        return edge + "-cape-" + names[lows.index(False)]
    return None


class Terrain:
    def __init__(self, family, high_fn):
        self.family = FAMILIES[family]
        self.v = [[bool(high_fn(i, j)) for j in range(COLS + 1)] for i in range(ROWS + 1)]

    def corners(self, r, k):
        v = self.v
        return (v[r][k], v[r][k + 1], v[r + 1][k], v[r + 1][k + 1])

    def high(self, r, k):
        return all(self.corners(r, k))

    def low(self, r, k):
        return not any(self.corners(r, k))

    def raise_cell(self, r, k):
        for i in (r, r + 1):
            for j in (k, k + 1):
                self.v[i][j] = True

    def smooth(self):
        """Raises one low corner of every diagonal cell until none is left (raising never makes
        a high cell low, so it ends)."""
        changed = True
        while changed:
            changed = False
            for r in range(ROWS):
                for k in range(COLS):
                    nw, ne, sw, se = self.corners(r, k)
                    if nw == se and ne == sw and nw != ne:
                        if not nw:
                            self.v[r][k] = True
                        else:
                            self.v[r][k + 1] = True
                        changed = True


# ---------------------------------------------------------------- noise
def value_noise(seed):
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(16)] for _ in range(48)]

    def at(y, x):
        y0, x0 = int(math.floor(y)), int(math.floor(x))
        fy, fx = y - y0, x - x0
        fy, fx = fy * fy * (3 - 2 * fy), fx * fx * (3 - 2 * fx)
        g = lambda a, b: grid[a % 48][b % 16]
        top = g(y0, x0) * (1 - fx) + g(y0, x0 + 1) * fx
        bot = g(y0 + 1, x0) * (1 - fx) + g(y0 + 1, x0 + 1) * fx
        return top * (1 - fy) + bot * fy

    return at


# ---------------------------------------------------------------- terrain shapes
# Each returns high(i, j) over corner rows i = 0..32 (0 = top of the map) and columns j = 0..10.
def coast(seed):
    n = value_noise(seed)

    def high(i, j):
        shore = 6.6 + 1.6 * math.sin(i / 4.5) + 1.2 * (n(i / 3.0, 0.5) - 0.5)
        lagoon = (i - 12) ** 2 / 6.0 + (j - 2.0) ** 2 < 1.6
        return j < shore and not lagoon

    return high


def river(seed):
    n = value_noise(seed)

    def high(i, j):
        centre = 5.0 + 2.6 * math.sin(i / 5.0 + 0.7) + 0.8 * (n(i / 3.0, 3.5) - 0.5)
        pond = (i - 22) ** 2 + (j - 1.5) ** 2 < 1.2
        return abs(j - centre) > 0.9 and not pond

    return high


def oases(seed):
    lakes = [(24, 2.5, 1.6), (15, 7.5, 1.9), (7, 2.0, 1.3), (19, 4.5, 0.9)]

    def high(i, j):
        return all((i - y) ** 2 + (j - x) ** 2 > r * r for y, x, r in lakes)

    return high


def marsh(seed):
    n = value_noise(seed)

    def high(i, j):
        return n(i / 2.3, j / 2.3) < 0.62 or i >= 30

    return high


def canals(seed):
    def high(i, j):
        if i in (9, 21):  # cross canals
            return False
        if j == 8 and 4 <= i <= 26:  # a canal along the east side
            return False
        if 13 <= i <= 15 and 2 <= j <= 4:  # a basin
            return False
        return True

    return high


def polar(seed):
    n = value_noise(seed)

    def high(i, j):
        west = 1.2 + 1.3 * math.sin(i / 3.7) + 1.2 * n(i / 2.5, 0.3)
        east = 8.4 + 1.2 * math.sin(i / 4.3 + 2.0) - 1.0 * n(i / 2.5, 5.3)
        lead = (i == 17 or i == 16) and 3 <= j <= 6
        return west < j < east and not lead

    return high


def chasm(seed):
    n = value_noise(seed)

    def high(i, j):
        centre = 4.5 + 2.8 * math.sin(i / 3.6) + 0.6 * (n(i / 2.0, 7.5) - 0.5)
        width = 0.8 + 0.5 * n(i / 4.0, 2.0)
        return abs(j - centre) > width or i >= 29

    return high


def sludge(seed):
    def high(i, j):
        if i == 5 and j >= 3:
            return False
        if i == 17 and j <= 6:
            return False
        if j == 2 and 5 <= i <= 17:
            return False
        if j == 7 and 17 <= i <= 27:
            return False
        if 10 <= i <= 12 and 5 <= j <= 7:
            return False
        return True

    return high


def lava(seed):
    n = value_noise(seed)

    def high(i, j):
        a = 2.5 + 1.5 * math.sin(i / 3.1) + 0.6 * n(i / 2.0, 1.0)
        b = 7.5 + 1.3 * math.sin(i / 2.7 + 1.5) - 0.6 * n(i / 2.0, 4.0)
        in_a = abs(j - a) < 0.8 and i < 26
        in_b = abs(j - b) < 0.8 and i > 4
        pool = (i - 14) ** 2 / 2.0 + (j - 5) ** 2 < 1.1
        return not (in_a or in_b or pool)

    return high


def station(seed):
    modules = [(1, 1, 6, 9), (8, 3, 11, 7), (12, 0, 17, 10), (19, 1, 23, 5), (19, 6, 25, 10),
               (25, 2, 30, 7)]
    spines = [(6, 4, 8, 6), (11, 4, 12, 6), (17, 2, 19, 3), (17, 7, 19, 8), (23, 3, 25, 4),
              (29, 0, 33, 11)]

    def high(i, j):
        for r0, c0, r1, c1 in modules + spines:
            if r0 <= i <= r1 and c0 <= j <= c1:
                return True
        return False

    return high


# ---------------------------------------------------------------- scripts
# Enemy movement scripts, by name. Text in the mission syntax; the kit checks their size. An
# enemy fires early in its flight and never at the player: a hangar in view may release it
# right beside the ship, where an aimed shot (or a shot and the enemy after it) could not be
# dodged. The enemies of ground hangars first wait over their hangar for a moment, so that a ship
# nearby sees them before they fly.
SCRIPTS = {
    "drift-fire": """
  move 16 0 0
  move 12 0 1
  fire down speed 2 delay 30
  hold""",
    "dive": """
  move 16 0 0
  move 40 0 4
  hold""",
    "slow-dive": """
  move 16 0 0
  move 30 0 2
  move 60 0 3
  hold""",
    "swoop-left": """
  move 16 0 0
  move 14 0 4
  move 10 -1 3
  move 60 -3 1
  hold""",
    "swoop-right": """
  move 16 0 0
  move 14 0 4
  move 10 1 3
  move 60 3 1
  hold""",
    "zigzag": """
  move 16 0 0
  move 10 0 3
again:
  move 18 2 2
  move 18 -2 2
  jump again""",
    "zigzag-fire": """
  move 16 0 0
  move 10 0 3
  fire down speed 3 delay 4
again:
  move 16 2 2
  move 16 -2 2
  jump again""",
    "circle": """
  move 16 0 0
  move 16 0 4
  turn cw 2 -2 rate 3 for 90
  move 60 0 4
  hold""",
    "circle-fire": """
  move 16 0 0
  move 14 0 4
  turn ccw 2 2 rate 3 for 40
  fire down speed 2 delay 2
again:
  turn ccw 2 2 rate 3 for 40
  jump again""",
    "hunter": """
  move 16 0 0
  move 12 0 4
  fire down speed 2 delay 12
again:
  move 20 2 3
  move 20 -2 3
  jump again""",
    "weaver": """
  move 16 0 0
  move 8 0 5
  turn cw 3 3 rate 2 for 24
  fire down-left,down-right speed 2 delay 2
again:
  turn ccw -3 3 rate 2 for 24
  turn cw 3 3 rate 2 for 24
  jump again""",
    "spinner": """
  move 16 0 0
  move 20 0 3
  fire down-left,down-right speed 2 delay 10
  turn cw 2 2 rate 3 forever""",
    # Flyers: enemies of the air, released by cells without a ground target as their row comes
    # into view at the top of the screen. Pincers come in pairs from both edges.
    "pincer-left": """
  move 26 2 3
  move 80 0 3
  hold""",
    "pincer-right": """
  move 26 -2 3
  move 80 0 3
  hold""",
    "drift-left": """
  move 40 1 1
  move 80 0 1
  hold""",
    "drift-right": """
  move 40 -1 1
  move 80 0 1
  hold""",
    "pincer-fire-left": """
  move 20 2 3
  fire down speed 2 delay 6
  move 80 1 3
  hold""",
    "pincer-fire-right": """
  move 20 -2 3
  fire down speed 2 delay 6
  move 80 -1 3
  hold""",
    "loop-left": """
  move 10 1 3
  turn cw 3 3 rate 3 for 84
  move 80 1 3
  hold""",
    "loop-right": """
  move 10 -1 3
  turn ccw -3 3 rate 3 for 84
  move 80 -1 3
  hold""",
    "loop-fire": """
  move 10 1 3
  turn cw 3 3 rate 3 for 42
  fire down speed 2 delay 2
  turn cw -3 -3 rate 3 for 42
  move 80 0 3
  hold""",
    "sweep-right": """
  move 6 0 2
  move 90 3 0
  hold""",
    "sweep-left": """
  move 6 0 2
  move 90 -3 0
  hold""",
    "sweep-fire-right": """
  move 6 0 2
  move 30 3 0
  fire down speed 2 delay 0
  move 30 3 0
  fire down speed 2 delay 0
  move 60 3 0
  hold""",
    "sweep-fire-left": """
  move 6 0 2
  move 30 -3 0
  fire down speed 2 delay 0
  move 30 -3 0
  fire down speed 2 delay 0
  move 60 -3 0
  hold""",
}


# ---------------------------------------------------------------- missions
# Per mission: theme words, tile family and terrain, decoration, the target tiles, and the
# placements. A placement is (row, col, tile name or multi-cell name, hp, gun, hangar):
#   gun    None or a dict of gun settings (dirs, speed, kind, aimed, period)
#   hangar None or (enemy kind, enemy hp, period, script)
# Rows count from 0 at the top of the map (the end of the level); the player starts at row 31.
MULTI = {name: targets.size(name) for name in targets.DESIGNS}


# A gun: its directions, their speed and shot kind, an aimed shot (only for a gun without
# directions) and its period before the mission's calm is added. No two directions of a gun are
# neighbours (45 degrees apart): their shots leave the cell close together and would reach a ship
# beside the gun together, a burst of hits no player can dodge.
COMPASS = ["up", "up-right", "right", "down-right", "down", "down-left", "left", "up-left"]


def G(dirs=None, speed=2, kind=2, aimed=False, period=0):
    turns = [COMPASS.index(d) for d in dirs.split(",")] if dirs else []
    for a in turns:
        for b in turns:
            if (a - b) % 8 in (1, 7):
                raise SystemExit("gun directions %s: %s and %s are neighbours" % (dirs, COMPASS[a], COMPASS[b]))
    return dict(dirs=dirs, speed=speed, kind=kind, aimed=aimed, period=period)


MISSIONS = {
    1: dict(
        title="the coast", family="shore", terrain=coast, seed=11, calm=32, lull=24,
        decor_high=[("bushes", 0.18)], decor_low=[("sea-rocks", 0.06)],
        place=[
            (27, 2, "bunker", 6, None, None),
            (26, 5, "tank", 2, None, None),
            (25, 3, "pillbox", 4, None, None),
            (24, 1, "hangar", 6, None, (5, 1, 7, "slow-dive")),
            (23, 4, "turret", 4, G("down", 1, 2, period=4), None),
            (21, 0, "crates", 2, None, None),
            (20, 3, "fuel", 6, None, None),
            (18, 5, "bunker", 6, G("down", 1, 3, period=5), None),
            (17, 1, "tank", 2, None, None),
            (16, 0, "crates", 2, None, None),
            (19, 1, "bunker", 4, None, None),
            (15, 3, "launcher", 28, None, None),
            (13, 3, "battery", 32, None, None),
            (13, 0, "radar", 4, None, None),
            (12, 5, "turret", 4, G("down-left,down-right", 1, 2, period=5), None),
            (10, 2, "hangar", 6, None, (6, 1, 8, "swoop-right")),
            (9, 6, "crates", 2, None, None),
            (11, 4, "fuel", 4, None, None),
            (8, 3, "bunker", 4, G("down", 1, 2, period=5), None),
            (5, 6, "hangar", 6, None, (7, 1, 8, "slow-dive")),
            (7, 1, "pillbox", 4, G("down", 1, 4, period=4), None),
            (6, 4, "fuel", 4, None, None),
            (3, 2, "depot", 48, None, None),
            (2, 5, "bunker", 6, G("down", 1, 2, period=3), None),
            (27, 7, "tank", 2, None, None),
            (22, 3, "crates", 2, None, None),
            (19, 7, "fuel", 4, None, None),
            (16, 6, "tank", 2, None, None),
            (11, 8, "crates", 2, None, None),
            (7, 7, "tank", 2, None, None),
            (4, 5, "crates", 2, None, None),
            (1, 2, "fuel", 4, None, None),
        ],
        flyers=[
            (28, 0, 5, 1, 0, "drift-left"), (28, 9, 5, 1, 0, "drift-right"),
            (25, 9, 7, 1, 0, "loop-right"),
            (22, 9, 6, 1, 0, "loop-right"),
            (20, 0, 5, 1, 0, "drift-left"), (20, 9, 5, 1, 0, "drift-right"),
            (18, 0, 6, 1, 0, "loop-left"),
            (14, 0, 7, 1, 0, "drift-left"), (14, 9, 7, 1, 0, "drift-right"),
            (11, 0, 7, 1, 0, "loop-left"),
            (9, 0, 6, 1, 0, "loop-left"),
            (7, 9, 5, 1, 0, "drift-right"), (7, 0, 5, 1, 0, "drift-left"),
            (5, 9, 5, 1, 0, "loop-right"),
        ]),
    2: dict(
        title="the forest", family="shore", terrain=river, seed=23, calm=6, lull=24,
        decor_high=[("woods", 0.25), ("dense-woods", 0.15), ("clearing", 0.08)], decor_low=[],
        place=[
            (27, 1, "bunker", 2, G("down", 1, 2, period=4), None),
            (26, 8, "tank", 2, None, None),
            (24, 3, "hangar", 3, None, (7, 1, 6, "zigzag")),
            (23, 8, "turret", 2, G("down-left", 1, 2, period=3), None),
            (21, 0, "pillbox", 3, G("down-right", 2, 3, period=4), None),
            (20, 6, "generator", 2, None, None),
            (18, 1, "bighangar", 10, None, None),
            (17, 7, "flak", 3, G("down-left,down-right", 1, 2, period=3), None),
            (14, 9, "hangar", 3, None, (5, 2, 6, "swoop-left")),
            (13, 5, "tank", 2, None, None),
            (12, 0, "convoy", 2, None, None),
            (10, 7, "bunker", 3, G("down", 2, 2, period=3), None),
            (9, 2, "crates", 1, None, None),
            (8, 9, "hangar", 3, None, (8, 2, 5, "zigzag")),
            (7, 5, "turret", 3, G(None, aimed=True, period=5), None),
            (6, 0, "fuel", 2, None, None),
            (4, 8, "radar", 2, None, None),
            (3, 3, "launcher", 8, G("down", 2, 3, period=4), None),
            (1, 7, "bunker", 3, G("down,left", 2, 2, period=3), None),
        ],
        flyers=[
            (25, 0, 8, 1, 0, "loop-left"), (19, 9, 7, 1, 0, "loop-right"),
            (28, 0, 7, 1, 0, "pincer-left"), (28, 9, 7, 1, 0, "pincer-right"),
            (22, 9, 8, 1, 0, "loop-right"),
            (16, 0, 7, 1, 0, "loop-left"),
            (11, 0, 8, 1, 0, "pincer-left"), (11, 9, 8, 1, 0, "pincer-right"),
            (5, 0, 7, 1, 0, "sweep-right"),
        ]),
    3: dict(
        title="the desert", family="shore", terrain=oases, seed=37, calm=9, lull=24,
        decor_high=[("dunes", 0.18), ("dunes2", 0.14), ("boulders", 0.07)], decor_low=[],
        place=[
            (27, 6, "tank", 2, G("down", 1, 2, period=3), None),
            (26, 0, "bunker", 3, None, None),
            (25, 8, "hangar", 4, None, (8, 2, 5, "zigzag")),
            (23, 5, "flak", 3, G("down-left,down-right", 2, 2, period=3), None),
            (22, 0, "tank", 2, None, None),
            (20, 2, "depot", 12, None, None),
            (19, 7, "turret", 3, G("down", 2, 3, aimed=True, period=4), None),
            (17, 9, "silo", 3, None, None),
            (16, 4, "pillbox", 3, G("left,right,down", 2, 4, period=3), None),
            (13, 0, "hangar", 4, None, (9, 2, 5, "hunter")),
            (12, 5, "tank", 2, G("down", 2, 2, period=3), None),
            (11, 8, "crates", 2, None, None),
            (9, 4, "launcher", 8, G("down-right", 2, 3, period=3), None),
            (8, 0, "turret", 3, G(None, aimed=True, period=4), None),
            (7, 3, "hangar", 4, None, (10, 2, 5, "swoop-right")),
            (5, 6, "battery", 12, None, None),
            (4, 2, "bunker", 3, G("down", 2, 2, period=2), None),
            (2, 8, "flak", 3, G("down-left", 2, 2, aimed=True, period=3), None),
            (1, 4, "fuel", 3, None, None),
        ],
        flyers=[
            (26, 9, 10, 1, 0, "loop-right"), (21, 0, 9, 1, 0, "pincer-left"), (21, 9, 9, 1, 0, "pincer-right"),
            (14, 9, 10, 1, 0, "loop-right"), (7, 0, 9, 1, 0, "loop-left"),
            (29, 0, 9, 1, 0, "pincer-left"), (29, 9, 9, 1, 0, "pincer-right"),
            (24, 0, 10, 1, 0, "loop-left"),
            (18, 0, 9, 1, 0, "pincer-fire-left"), (18, 9, 9, 1, 0, "pincer-fire-right"),
            (10, 9, 10, 1, 0, "loop-right"),
            (3, 0, 9, 1, 0, "sweep-right"),
        ]),
    4: dict(
        title="the swamp", family="shore", terrain=marsh, seed=41, calm=4, lull=24,
        decor_high=[("reeds", 0.2), ("bog-trees", 0.18)], decor_low=[("water-reeds", 0.15)],
        place=[
            (27, 4, "pillbox", 3, G("down-left", 2, 2, period=3), None),
            (26, 8, "hangar", 4, None, (10, 2, 4, "swoop-left")),
            (24, 1, "tank", 3, G("down", 2, 3, period=3), None),
            (23, 6, "generator", 3, None, None),
            (21, 3, "bighangar", 14, None, (11, 3, 5, "circle")),
            (20, 8, "turret", 3, None, None),
            (18, 0, "bunker", 4, G("down,right", 2, 2, period=3), None),
            (17, 6, "fuel", 3, None, None),
            (15, 4, "flak", 3, G("down-left,down-right", 2, 3, period=2), None),
            (14, 9, "antenna", 3, None, None),
            (12, 1, "hangar", 4, None, (12, 2, 4, "zigzag-fire")),
            (11, 6, "tank", 3, None, None),
            (9, 3, "launcher", 10, G("down", 3, 3, period=3), None),
            (8, 8, "crates", 2, None, None),
            (6, 0, "turret", 3, G("down,right", 2, 4, period=3), None),
            (5, 5, "flak-nest", 14, None, None),
            (3, 8, "pillbox", 4, None, None),
            (2, 2, "bunker", 4, G("down-left,down-right", 2, 2, period=3), None),
        ],
        flyers=[
            (25, 0, 12, 1, 0, "loop-left"), (19, 0, 11, 1, 0, "pincer-left"), (19, 9, 11, 1, 0, "pincer-right"),
            (13, 9, 12, 1, 0, "loop-right"), (7, 0, 11, 1, 0, "pincer-fire-left"),
            (29, 0, 11, 1, 0, "pincer-fire-left"), (29, 9, 11, 1, 0, "pincer-fire-right"),
            (22, 9, 12, 2, 0, "loop-right"),
            (16, 0, 11, 1, 0, "loop-fire"),
            (10, 0, 12, 1, 0, "pincer-left"), (10, 9, 12, 1, 0, "pincer-right"),
            (4, 9, 11, 1, 0, "sweep-fire-left"),
        ]),
    5: dict(
        title="the city", family="quay", terrain=canals, seed=53, calm=6, lull=15,
        decor_high=[("houses", 0.3), ("houses2", 0.25)], decor_low=[], roads=True,
        place=[
            (27, 3, "p-turret", 3, G("down-left", 2, 2, period=3), None),
            (26, 7, "p-tank", 3, G("down", 2, 3, period=3), None),
            (24, 0, "p-hangar", 4, None, (17, 2, 4, "swoop-right")),
            (23, 5, "p-bunker", 4, None, None),
            (20, 2, "p-battery", 14, G("down", 2, 2, period=3), None),
            (19, 6, "p-fuel", 3, None, None),
            (17, 9, "p-hangar", 4, None, (18, 2, 4, "hunter")),
            (16, 0, "p-turret", 3, G("down,right", 2, 3, aimed=True, period=3), None),
            (15, 6, "factory", 10, None, None),
            (12, 3, "p-tank", 3, G("down", 3, 4, period=2), None),
            (11, 9, "p-bunker", 4, G(None, aimed=True, period=2), None),
            (8, 1, "p-hangar", 4, None, (19, 3, 4, "circle-fire")),
            (7, 5, "bighangar", 16, None, (20, 2, 5, "zigzag-fire")),
            (6, 9, "p-fuel", 3, None, None),
            (4, 0, "p-turret", 4, None, None),
            (3, 6, "p-tank", 4, G(None, aimed=True, period=2), None),
            (2, 3, "p-bunker", 4, G("up,down,left,right", 2, 2, period=4), None),
        ],
        flyers=[
            (25, 9, 18, 1, 0, "loop-right"), (20, 0, 17, 1, 0, "pincer-left"), (20, 9, 17, 1, 0, "pincer-right"),
            (9, 0, 18, 1, 0, "loop-fire"), (7, 9, 17, 1, 0, "pincer-fire-right"),
            (29, 0, 17, 1, 0, "pincer-fire-left"), (29, 9, 17, 1, 0, "pincer-fire-right"),
            (22, 9, 18, 2, 0, "loop-fire"),
            (18, 0, 17, 1, 0, "sweep-fire-right"),
            (13, 0, 18, 2, 0, "pincer-fire-left"), (13, 9, 18, 2, 0, "pincer-fire-right"),
            (5, 9, 17, 1, 0, "loop-right"),
        ]),
    6: dict(
        title="the ice", family="shore", terrain=polar, seed=67, calm=2, lull=24,
        decor_high=[("mounds", 0.2), ("pines", 0.22)], decor_low=[("floes", 0.3)],
        place=[
            (27, 5, "turret", 3, G("down-left,down-right", 2, 2, period=3), None),
            (26, 2, "hangar", 4, None, (21, 2, 4, "weaver")),
            (24, 7, "tank", 3, G(None, aimed=True, period=3), None),
            (23, 4, "radar", 3, None, None),
            (21, 2, "depot", 16, None, None),
            (20, 7, "flak", 4, G("down-left,down-right", 2, 2, period=2), None),
            (18, 5, "hangar", 4, None, (22, 1, 4, "dive")),
            (16, 8, "hangar", 4, None, (12, 3, 4, "zigzag-fire")),
            (15, 3, "pillbox", 4, G(None, aimed=True, period=2), None),
            (14, 6, "silo", 3, None, None),
            (12, 4, "launcher", 12, None, None),
            (11, 7, "hangar", 4, None, (6, 3, 4, "circle-fire")),
            (9, 3, "tank", 3, G("down", 3, 2, aimed=True, period=2), None),
            (8, 6, "generator", 3, None, None),
            (5, 3, "radar-post", 16, G(None, aimed=True, period=2), None),
            (4, 6, "turret", 4, None, None),
            (2, 4, "bunker", 4, G("down,left,right", 2, 2, aimed=True, period=2), None),
            (1, 7, "fuel", 3, None, None),
        ],
        flyers=[
            (25, 9, 20, 1, 0, "loop-right"), (19, 0, 19, 1, 0, "pincer-left"), (19, 9, 19, 1, 0, "pincer-right"),
            (13, 0, 20, 2, 0, "loop-left"), (7, 9, 19, 2, 0, "pincer-fire-right"),
            (29, 0, 19, 2, 0, "pincer-fire-left"), (29, 9, 19, 2, 0, "pincer-fire-right"),
            (22, 0, 20, 2, 0, "loop-fire"),
            (17, 9, 19, 2, 0, "sweep-fire-left"),
            (10, 0, 20, 2, 0, "pincer-fire-left"), (10, 9, 20, 2, 0, "pincer-fire-right"),
            (3, 0, 19, 2, 0, "loop-left"),
        ]),
    7: dict(
        title="the canyon", family="shore", terrain=chasm, seed=71, calm=8, lull=12,
        decor_high=[("rocks", 0.22), ("fissure", 0.08)], decor_low=[],
        place=[
            (27, 1, "pillbox", 4, G("down-right", 2, 3, period=2), None),
            (26, 8, "hangar", 5, None, (7, 3, 4, "hunter")),
            (24, 0, "turret", 4, G(None, aimed=True, period=2), None),
            (23, 9, "flak", 4, None, None),
            (21, 7, "bighangar", 18, None, (8, 3, 4, "weaver")),
            (20, 0, "tank", 3, G("down,right", 3, 2, period=2), None),
            (18, 9, "silo", 4, None, None),
            (16, 0, "launcher", 12, G("down-right", 3, 3, aimed=True, period=2), None),
            (15, 8, "turret", 4, None, None),
            (13, 1, "hangar", 5, None, (9, 3, 3, "circle")),
            (12, 8, "depot", 16, G("down-left", 2, 4, period=2), None),
            (9, 0, "flak", 4, G("up,down,left,right", 2, 2, period=3), None),
            (10, 5, "hangar", 5, None, (21, 3, 4, "zigzag-fire")),
            (8, 8, "tank", 4, None, None),
            (5, 1, "convoy", 18, G("down", 3, 3, aimed=True, period=2), None),
            (4, 8, "pillbox", 4, G("down,left", 3, 2, period=2), None),
            (2, 0, "turret", 4, None, None),
            (1, 8, "bunker", 5, G("up,down,left,right", 2, 3, period=2), None),
        ],
        flyers=[
            (25, 4, 21, 1, 0, "loop-right"), (19, 3, 20, 2, 0, "pincer-left"), (19, 6, 20, 2, 0, "pincer-right"),
            (14, 5, 21, 2, 0, "loop-fire"), (8, 4, 20, 2, 0, "sweep-fire-left"),
            (29, 0, 20, 2, 0, "pincer-fire-left"), (29, 9, 20, 2, 0, "pincer-fire-right"),
            (22, 4, 21, 2, 0, "loop-fire"),
            (17, 4, 20, 2, 0, "sweep-fire-right"),
            (11, 9, 21, 2, 0, "pincer-fire-right"), (11, 3, 21, 2, 0, "pincer-fire-left"),
            (6, 5, 20, 2, 0, "loop-fire"),
        ]),
    8: dict(
        title="the works", family="quay", terrain=sludge, seed=83, calm=5, lull=12,
        decor_high=[("pipes-ns", 0.1), ("pipes-ew", 0.1), ("slag", 0.15)], decor_low=[],
        place=[
            (27, 2, "p-turret", 4, G("down-left,down-right", 2, 3, period=2), None),
            (26, 8, "p-hangar", 5, None, (10, 3, 4, "zigzag-fire")),
            (24, 4, "p-tank", 4, G(None, aimed=True, period=2), None),
            (22, 1, "p-yard", 18, None, None),
            (21, 8, "p-fuel", 4, None, None),
            (19, 4, "p-hangar", 5, None, (11, 3, 3, "weaver")),
            (18, 8, "p-turret", 4, G("up,down,left,right", 2, 4, aimed=True, period=2), None),
            (15, 0, "factory", 14, G("down,right", 3, 3, period=1), None),
            (14, 5, "p-bunker", 5, None, None),
            (13, 9, "p-hangar", 5, None, (12, 4, 3, "spinner")),
            (9, 3, "bighangar", 20, None, (17, 3, 2, "hunter")),
            (8, 8, "p-tank", 4, G(None, aimed=True, period=1), None),
            (7, 0, "p-turret", 4, None, None),
            (3, 3, "p-battery", 20, G("down", 3, 3, aimed=True, period=1), None),
            (3, 7, "p-bunker", 5, G("down,left", 3, 4, aimed=True, period=2), None),
            (1, 0, "p-fuel", 4, None, None),
            (1, 9, "p-turret", 5, None, None),
        ],
        flyers=[
            (26, 0, 10, 2, 0, "loop-left"), (20, 0, 9, 2, 0, "pincer-left"), (20, 9, 9, 2, 0, "pincer-right"),
            (14, 0, 10, 2, 0, "loop-fire"), (8, 9, 9, 2, 0, "pincer-fire-right"),
            (29, 0, 9, 2, 0, "pincer-fire-left"), (29, 9, 9, 2, 0, "pincer-fire-right"),
            (23, 0, 10, 3, 0, "loop-fire"),
            (17, 9, 9, 2, 0, "sweep-fire-left"),
            (11, 0, 10, 3, 0, "pincer-fire-left"), (11, 9, 10, 3, 0, "pincer-fire-right"),
            (5, 5, 9, 2, 0, "loop-fire"),
        ]),
    9: dict(
        title="the volcano", family="shore", terrain=lava, seed=97, calm=6, lull=18,
        decor_high=[("cone", 0.08), ("lava-crack", 0.08), ("ash-rocks", 0.2)], decor_low=[],
        place=[
            (27, 5, "flak", 4, G("down-left,down-right", 3, 2, period=2), None),
            (26, 0, "hangar", 5, None, (18, 3, 3, "weaver")),
            (24, 5, "turret", 5, G(None, aimed=True, period=1), None),
            (23, 9, "tank", 4, None, None),
            (21, 4, "bighangar", 22, None, (19, 3, 2, "spinner")),
            (19, 0, "pillbox", 5, G("up,down,left,right", 3, 2, period=2), None),
            (18, 8, "silo", 4, None, None),
            (16, 4, "generator", 4, None, None),
            (15, 9, "hangar", 5, None, (20, 4, 3, "circle-fire")),
            (12, 0, "flak-nest", 20, G("down,right", 3, 3, aimed=True, period=1), None),
            (12, 6, "flak", 5, G("up,down,left,right", 3, 2, period=2), None),
            (9, 4, "battery", 16, None, None),
            (8, 9, "turret", 5, G(None, aimed=True, period=1), None),
            (6, 1, "tank", 5, G("down,right", 3, 3, aimed=True, period=1), None),
            (2, 3, "fortress", 40, None, (21, 4, 1, "hunter")),
            (2, 8, "bunker", 5, G(None, aimed=True, period=1), None),
            (1, 0, "pillbox", 5, G("down,right", 3, 4, period=1), None),
        ],
        flyers=[
            (25, 9, 20, 2, 0, "loop-right"), (20, 0, 21, 2, 0, "pincer-left"), (20, 9, 21, 2, 0, "pincer-right"),
            (14, 0, 20, 2, 0, "loop-fire"), (7, 9, 21, 2, 0, "pincer-fire-right"),
            (29, 0, 21, 3, 0, "pincer-fire-left"), (29, 9, 21, 3, 0, "pincer-fire-right"),
            (22, 0, 20, 3, 0, "loop-fire"),
            (17, 0, 21, 3, 0, "sweep-fire-right"),
            (10, 0, 20, 3, 0, "pincer-fire-left"), (10, 9, 20, 3, 0, "pincer-fire-right"),
            (4, 5, 21, 3, 0, "loop-fire"),
        ]),
    10: dict(
        title="the station", family="space", terrain=station, seed=101, calm=5, lull=15,
        decor_high=[("solar", 0.15)], decor_low=[("space-solar", 0.06)],
        place=[
            (27, 3, "h-gun", 5, G("down-left,down-right", 3, 2, aimed=True, period=1), None),
            (26, 6, "h-dock", 5, None, (22, 2, 3, "weaver")),
            (24, 7, "h-gun", 5, G("down-left,down-right", 3, 3, period=1), None),
            (22, 2, "h-reactor", 5, None, None),
            (20, 7, "h-array", 22, G("down-left", 3, 4, aimed=True, period=1), None),
            (20, 2, "h-dock", 6, None, (21, 4, 3, "spinner")),
            (18, 2, "h-gun", 5, G("down", 3, 2, aimed=True, period=1), None),
            (15, 0, "h-battery", 22, None, None),
            (14, 6, "h-dome", 5, G(None, aimed=True, period=1), None),
            (13, 9, "h-dock", 6, None, (20, 4, 3, "circle-fire")),
            (9, 3, "reactor", 18, G("down-left,down-right", 3, 2, aimed=True, period=1), None),
            (9, 6, "h-gun", 6, None, None),
            (4, 2, "h-dock", 6, None, (19, 4, 3, "hunter")),
            (2, 4, "fortress", 60, G("up,down,left,right", 3, 3, period=1), None),
            (3, 8, "h-reactor", 6, G(None, aimed=True, period=1), None),
            (2, 1, "h-gun", 6, None, None),
        ],
        flyers=[
            (25, 9, 19, 2, 0, "loop-right"), (21, 0, 22, 2, 0, "pincer-left"), (21, 9, 22, 2, 0, "pincer-right"),
            (15, 9, 19, 2, 0, "loop-fire"), (8, 0, 22, 2, 0, "pincer-fire-left"),
            (29, 0, 22, 3, 0, "pincer-fire-left"), (29, 9, 22, 3, 0, "pincer-fire-right"),
            (23, 0, 19, 3, 0, "loop-fire"),
            (17, 9, 22, 3, 0, "sweep-fire-left"),
            (11, 0, 19, 3, 0, "pincer-fire-left"), (11, 9, 19, 3, 0, "pincer-fire-right"),
            (6, 5, 22, 3, 0, "loop-fire"),
        ]),
}


def multi_tiles(name):
    return targets.tiles(name)


def check_designs(n, m):
    """Every multi-cell target suits the mission's theme, and the mission shows at least three
    different designs."""
    used = {p[2] for p in m["place"] if p[2] in MULTI}
    allowed = targets.THEME_DESIGNS[n]
    for name in sorted(used - set(allowed)):
        raise SystemExit("mission %d: target design %s does not suit the theme (use %s)" %
                         (n, name, ", ".join(allowed)))
    if len(used) < 3:
        raise SystemExit("mission %d: %d target designs (%s); show at least three of %s" %
                         (n, len(used), ", ".join(sorted(used)), ", ".join(allowed)))


def build(n):
    m = MISSIONS[n]
    check_designs(n, m)
    rnd = random.Random(m["seed"])
    fam = FAMILIES[m["family"]]
    terrain = Terrain(m["family"], m["terrain"](m["seed"]))
    # The player's start: keep the bottom rows high and calm.
    for r in range(29, ROWS):
        for k in range(COLS):
            terrain.raise_cell(r, k)
    occupied = {}
    for (r, k, tile, hp, gun, hangar) in m["place"]:
        w, h = MULTI.get(tile, (1, 1))
        for y in range(h):
            for x in range(w):
                if (r + y, k + x) in occupied:
                    raise SystemExit("mission %d: cell %d,%d used twice" % (n, r + y, k + x))
                occupied[(r + y, k + x)] = tile
                terrain.raise_cell(r + y, k + x)
    terrain.smooth()

    grid = [[None] * COLS for _ in range(ROWS)]
    for r in range(ROWS):
        for k in range(COLS):
            corners = terrain.corners(r, k)
            if all(corners):
                grid[r][k] = rnd.choice(fam["high"][:1] * 4 + fam["high"][1:])
                roll = rnd.random()
                for name, p in m["decor_high"]:
                    if roll < p:
                        grid[r][k] = name
                        break
                    roll -= p
            elif not any(corners):
                grid[r][k] = rnd.choice(fam["low"][:1] * 3 + fam["low"][1:])
                roll = rnd.random()
                for name, p in m["decor_low"]:
                    if roll < p:
                        grid[r][k] = name
                        break
                    roll -= p
            else:
                grid[r][k] = transition(fam["edge"], corners)
    if m.get("roads"):
        for r in range(ROWS):
            for k in (1, 6):
                if terrain.high(r, k):
                    grid[r][k] = "road-ns"
    for (r, k, tile, hp, gun, hangar) in m["place"]:
        if tile in MULTI:
            for y, line in enumerate(multi_tiles(tile)):
                for x, name in enumerate(line):
                    grid[r + y][k + x] = name
        else:
            grid[r][k] = tile
    return m, grid


def statements(n, m):
    out = []
    used = []
    targets_at = {(r, k) for (r, k, tile, hp, gun, hangar) in m["place"]}
    for (r, k, kind, hp, period, script) in m.get("flyers", []):
        if (r, k) in targets_at:
            raise SystemExit("mission %d: flyer cell %d,%d holds a target" % (n, r, k))
        period += m.get("lull", 0)
        out.append("hangar %d,%d enemy %d hp %d period %d script %s   # flyers" % (r, k, kind, hp, period, script))
        if script not in used:
            used.append(script)
    for (r, k, tile, hp, gun, hangar) in m["place"]:
        cell = "%d,%d" % (r, k)
        if tile in MULTI:
            w, h = MULTI[tile]
            out.append("target %-6s hp %-3d size %dx%d      # %s" % (cell, hp, w, h, tile))
        else:
            out.append("target %-6s hp %-3d               # %s" % (cell, hp, tile))
        if gun:
            words = ["gun", cell]
            if gun["dirs"]:
                words += ["dirs", gun["dirs"], "speed", str(gun["speed"]), "kind", str(gun["kind"])]
            # A gun fires along its directions or at the player, never both on one pass: two of
            # its shots would reach the ship together, a burst no player can dodge.
            if gun["aimed"] and not gun["dirs"]:
                words.append("aimed")
            words += ["period", str(gun["period"] + m.get("calm", 0))]
            out.append("  " + " ".join(words))
        if hangar:
            kind, ehp, period, script = hangar
            if gun:
                # An enemy let out beside a volley: the two come at the ship together.
                raise SystemExit("mission %d: the target at %s has a gun and a hangar" % (n, cell))
            period += m.get("lull", 0)
            out.append("  hangar %s enemy %d hp %d period %d script %s" % (cell, kind, ehp, period, script))
            if script not in used:
                used.append(script)
    return out, used


def write(n):
    m, grid = build(n)
    body, scripts = statements(n, m)
    lines = [
        "# Mission %d: %s." % (n, m["title"]),
        "# Written by make_missions.py (terrain, placements and scripts are set there); the map's",
        "# row 0 is the end of the level, the player starts at the bottom.",
        "palette mission%d" % n,
        "",
        "map",
    ]
    for r in range(ROWS):
        lines.append("%02d: " % r + " ".join("%-14s" % t for t in grid[r]).rstrip())
    lines.append("end")
    lines.append("")
    lines += body
    for name in scripts:
        lines.append("")
        lines.append("script " + name)
        lines += [l for l in SCRIPTS[name].strip("\n").split("\n")]
        lines.append("end")
    path = os.path.join(HERE, "mapl%d.txt" % n)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    for item in os.environ.get("CALM", "").split(","):
        if item:
            k, v = item.split("=")
            MISSIONS[int(k)]["calm"] = int(v)
    for n in sorted(MISSIONS):
        write(n)
