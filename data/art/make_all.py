#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Regenerates every art file of the free data set (needs python3-pil).

    /usr/bin/python3 data/art/make_all.py

The PNGs and text files it writes are committed; the build reads only those."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_blocks  # noqa: E402
import make_font  # noqa: E402
import make_palettes  # noqa: E402
import make_pictures  # noqa: E402
import make_ships  # noqa: E402

if __name__ == "__main__":
    make_palettes.build()
    make_font.build()
    make_ships.build()
    make_blocks.build()
    print("packed picture sizes (EGA title, backdrop, final):", make_pictures.build())
