# SPDX-License-Identifier: GPL-2.0-or-later
"""The multi-cell ground targets of the free data set: each design's size and the block names
of its cells, and which designs suit each mission's theme.  data/missions/make_missions.py
reads this table; make_blocks.py draws the blocks it names.

A design covers W x H cells from its main (top-left) cell, rows listed top first.  Some are
drawn as one picture over all their cells (their blocks are NAME-1, NAME-2, ... row by row);
the others group one-cell target blocks into a base.  The drawn ones on a concrete apron
(bighangar, depot, launcher, fortress) look the same on every theme; factory needs plates and
reactor the station hull."""


def _drawn(name, w, h):
    return [[name + "-" + str(1 + y * w + x) for x in range(w)] for y in range(h)]


DESIGNS = {
    # drawn over all their cells
    "bighangar": _drawn("bighangar", 2, 2),       # hangar hall on an apron
    "depot": _drawn("depot", 2, 2),               # four fuel domes on an apron
    "launcher": _drawn("launcher", 2, 1),         # three rocket racks
    "fortress": _drawn("fortress", 3, 3),         # walled keep with four gun towers
    "factory": _drawn("factory", 2, 1),           # works hall with stacks (plates)
    "reactor": _drawn("reactor", 2, 1),           # reactor ring and coolant tank (hull)
    # bases of one-cell targets, natural ground
    "battery": [["turret", "bunker", "turret"]],
    "convoy": [["tank"], ["tank"], ["tank"]],
    "flak-nest": [["flak", "pillbox"], ["pillbox", "flak"]],
    "radar-post": [["radar", "fuel"]],
    # bases on plates
    "p-battery": [["p-turret", "p-tank", "p-turret"]],
    "p-yard": [["p-hangar", "p-turret"], ["p-tank", "p-tank"]],
    # bases on the station hull
    "h-battery": [["h-gun", "h-dock", "h-gun"]],
    "h-array": [["h-gun", "h-dock"], ["h-dock", "h-gun"]],
}

_ANY = ["bighangar", "depot", "launcher"]
_GROUND = _ANY + ["battery", "convoy", "flak-nest", "radar-post"]

# Mission -> the designs that suit its theme (at least three each).
THEME_DESIGNS = {
    1: _GROUND,                                   # coast
    2: _GROUND,                                   # forest
    3: _GROUND,                                   # desert
    4: _GROUND,                                   # swamp
    5: _ANY + ["factory", "p-battery", "p-yard"],  # city
    6: _GROUND,                                   # ice
    7: _GROUND,                                   # canyon
    8: _ANY + ["factory", "p-battery", "p-yard"],  # works
    9: _GROUND + ["fortress"],                    # volcano
    10: ["depot", "launcher", "fortress", "reactor", "h-battery", "h-array"],  # station
}


def size(name):
    """(columns, rows) of a design."""
    rows = DESIGNS[name]
    return len(rows[0]), len(rows)


def tiles(name):
    """The block names of a design's cells, a list of rows."""
    return [list(r) for r in DESIGNS[name]]


def check():
    for name, rows in DESIGNS.items():
        w = len(rows[0])
        assert all(len(r) == w for r in rows), name
        assert 1 <= w <= 3 and 1 <= len(rows) <= 3 and w * len(rows) > 1, name
    for n, names in THEME_DESIGNS.items():
        assert len(set(names)) >= 3 and all(d in DESIGNS for d in names), n


check()
