#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Writes data/palettes/mission1.txt .. mission10.txt from the colour roles
and mission themes in artlib.py."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artlib import *  # noqa

HERE = os.path.dirname(os.path.abspath(__file__))

ROLE = {BLACK: "black: space, shadows", OUTLINE: "outline", DARK: "dark metal, deep shade",
        GLOW: "theme glow/accent", MID: "mid metal, font default", GND_D: "theme ground dark",
        STEEL: "steel blue, panel fill", WHITE: "white: stars, shots, text", LIGHT: "light metal",
        GND_M: "theme ground mid", GND_L: "theme ground light", SEC_L: "theme secondary light",
        ORANGE: "orange", RED: "red", YELLOW: "yellow: super gun, highlights",
        SEC_D: "theme secondary dark"}


def build():
    out = os.path.join(HERE, "..", "palettes")
    os.makedirs(out, exist_ok=True)
    for n in range(1, 11):
        name = THEMES[n - 1][0]
        lines = ["# mission %d palette: %s" % (n, name),
                 "# INDEX R G B (8-bit components); the roles are in README.md"]
        for i, (r, g, b) in enumerate(mission_palette(n)):
            lines.append("%2d %3d %3d %3d   # %s" % (i, r, g, b, ROLE[i]))
        with open(os.path.join(out, "mission%d.txt" % n), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    build()
