#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Draws the 320 x 200 pictures: intro.png (256 colours), intro16.png (the
same scene in the EGA title colours), back.png (status panel, lines
150..199) and final.png (final screen with its own 16 colours).

The game reads each packed file into a 32000-byte buffer, so every picture
is drawn to pack well: sky gradients run along whole lines, shading comes in
bands, and dithering (EGA form only) uses 2 x 2 patterns that repeat along
a line.  The sizes are checked here with the game's own packing rules."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image

from artlib import (EGA_PALETTE, FIXED, mission_palette, clamp, Rand, Canvas, T,
                    LX, LY, LZ, BLACK, OUTLINE, WHITE, ORANGE, YELLOW, RED)  # noqa
import make_font
import make_ships
from model import render

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")
W, H = 320, 200


# ------------------------------------------------------------ packing checks
def pak_size(px):
    """Bytes of the title's run-length stream (literal, or FF count value)."""
    n = i = 0
    while i < len(px):
        j = i
        while j < len(px) and px[j] == px[i] and j - i < 255:
            j += 1
        run = j - i
        if px[i] == 0xFF or run >= 4:
            n += 3
            i = j
        else:
            n += 1
            i += 1
    return n


def byterun1_size(data):
    n = i = 0
    while i < len(data):
        j = i
        while j < len(data) and data[j] == data[i] and j - i < 128:
            j += 1
        if j - i >= 3:
            n += 2
            i = j
        else:
            k = i
            while k < len(data) and k - i < 128:
                if k + 2 < len(data) and data[k] == data[k + 1] == data[k + 2]:
                    break
                k += 1
            n += 1 + (k - i)
            i = k
    return n


def vzk_size(px):
    total = 0
    for y in range(H):
        for plane in range(4):
            row = []
            for xb in range(40):
                b = 0
                for bit in range(8):
                    b = (b << 1) | ((px[y * W + xb * 8 + bit] >> plane) & 1)
                row.append(b)
            total += byterun1_size(row)  # rows are packed one plane-row at a time
    return total + 100  # FORM, BMHD, CMAP, BODY headers


def save(px, palette, name):
    img = Image.new("P", (W, H))
    flat = []
    for rgb in palette:
        flat += list(rgb)
    img.putpalette(flat)
    img.putdata(px)
    os.makedirs(OUT, exist_ok=True)
    img.save(os.path.join(OUT, name), optimize=False)


# ------------------------------------------------------------ helpers
def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def grad(stops, t):
    t = clamp(t, 0.0, 1.0)
    for i in range(len(stops) - 1):
        t0, c0 = stops[i]
        t1, c1 = stops[i + 1]
        if t <= t1:
            return lerp(c0, c1, (t - t0) / ((t1 - t0) or 1))
    return stops[-1][1]


def title_mask(text, scale, gap):
    """Boolean mask of text built from the 8 x 8 font glyphs, scaled."""
    wch = 7 * scale + gap
    mw, mh = wch * len(text), 7 * scale
    m = [[False] * mw for _ in range(mh)]
    for i, ch in enumerate(text):
        rows = make_font.G[ch]
        for y in range(7):
            for x in range(7):
                if rows[y][x] == "#":
                    for sy in range(scale):
                        for sx in range(scale):
                            m[y * scale + sy][i * wch + x * scale + sx] = True
    return m, mw, mh


# ------------------------------------------------------------ the scene
class Scene:
    """RGB scene description shared by the 256- and the 16-colour forms."""

    def __init__(self):
        self.rgb = [[(0, 0, 0)] * W for _ in range(H)]

    def put(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.rgb[y][x] = c


SKY = [(0.0, (2, 2, 12)), (0.45, (10, 8, 40)), (0.75, (44, 18, 70)), (1.0, (120, 40, 70))]
PLANET = [(0.0, (6, 10, 24)), (0.35, (20, 46, 90)), (0.7, (60, 120, 170)), (0.92, (150, 210, 230)),
          (1.0, (230, 250, 255))]
CHROME = [(0.0, (255, 255, 255)), (0.3, (190, 205, 230)), (0.48, (70, 90, 140)),
          (0.52, (250, 200, 90)), (0.75, (220, 120, 40)), (1.0, (120, 40, 20))]


def build_scene(levels):
    """levels(kind, t) quantises a gradient parameter into bands."""
    sc = Scene()
    r = Rand(2024)
    for y in range(H):
        c = grad(SKY, levels("sky", y / (H - 1.0)))
        for x in range(W):
            sc.rgb[y][x] = c
    for k in range(140):  # stars
        x, y = r.int(W), r.int(150)
        b = 120 + r.int(135)
        sc.put(x, y, (b, b, min(255, b + 30)))
    # planet, lower right, lit from the top left
    pcx, pcy, pr = 250, 250, 140
    for y in range(110, H):
        for x in range(90, W):
            dx, dy = (x - pcx) / pr, (y - pcy) / pr
            d = dx * dx + dy * dy
            if d > 1:
                continue
            nz = math.sqrt(1 - d)
            t = max(0.0, dx * LX + dy * LY + nz * LZ) * 0.85
            rim = 1.0 - nz
            if rim > 0.88 and dx + dy < 0:
                t = 1.0
            # cloud bands
            band = math.sin(dy * 18 + math.sin(dx * 6) * 1.5)
            if band > 0.6:
                t = min(1.0, t + 0.12)
            sc.put(x, y, grad(PLANET, levels("planet", t)))
    # comets: bright heads with long tails towards the upper right
    for (hx, hy, L, ang) in ((70, 150, 120, -0.42), (180, 128, 70, -0.42), (34, 105, 45, -0.42)):
        ca, sa = math.cos(ang), math.sin(ang)
        for i in range(L):
            t = i / float(L)
            w = 1 + int((1 - t) * 0 + t * 5)
            for j in range(-w, w + 1):
                x = int(hx + ca * i - sa * j * 0.6)
                y = int(hy + sa * i + ca * j * 0.6)
                if not (0 <= x < W and 0 <= y < H):
                    continue
                a = (1 - t) * (1 - abs(j) / (w + 1.0))
                base = sc.rgb[y][x]
                col = grad([(0, (255, 255, 255)), (0.4, (255, 220, 120)), (1, (255, 110, 40))], t)
                sc.put(x, y, lerp(base, col, levels("tail", a)))
        for y in range(hy - 4, hy + 5):
            for x in range(hx - 4, hx + 5):
                d = math.sqrt((x - hx) ** 2 + (y - hy) ** 2)
                if d < 4.2:
                    sc.put(x, y, grad([(0, (255, 255, 255)), (1, (255, 200, 100))], levels("head", d / 4.2)))
    # title in chrome letters: THUNDER over COMETS
    for text, top, scale in (("THUNDER", 16, 6), ("COMETS", 66, 6)):
        m, mw, mh = title_mask(text, scale, 4)
        left = (W - mw) // 2
        # drop shadow
        for y in range(mh):
            for x in range(mw):
                if m[y][x]:
                    sc.put(left + x + 4, top + y + 4, (0, 0, 0))
        for y in range(mh):
            for x in range(mw):
                if not m[y][x]:
                    continue
                t = levels("chrome", y / (mh - 1.0))
                col = grad(CHROME, t)
                up = y == 0 or not m[y - 1][x]
                lf = x == 0 or not m[y][x - 1]
                dn = y == mh - 1 or not m[y + 1][x]
                rt = x == mw - 1 or not m[y][x + 1]
                if up or lf:
                    col = (255, 255, 255)
                elif dn or rt:
                    col = (40, 20, 30)
                sc.put(left + x, top + y, col)
    # the player's craft, large, climbing past the planet
    pal = mission_palette(1)
    ship = render(make_ships.player_parts(), 64, 64, 0.32, scale=3.8)
    for y in range(64):
        for x in range(64):
            v = ship.p[y][x]
            if v != T:
                sc.put(40 + x, 120 + y, pal[v])
    # engine glow
    return sc


def quantise256(sc):
    img = Image.new("RGB", (W, H))
    img.putdata([c for row in sc.rgb for c in row])
    q = img.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    flat = q.getpalette()[:255 * 3]
    pal = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
    px = list(q.getdata())
    # The title's reveal blanks lines with colour 0, so entry 0 is the darkest colour.  The first
    # fade dims colours 16..254 only; colours 0..15 follow in a slow fade of their own, so they
    # hold the sixteen darkest colours: whatever lingers is already near black.
    order = sorted(range(len(pal)), key=lambda i: (luma(pal[i]), i))
    order = order[:DARK_ENTRIES] + sorted(order[DARK_ENTRIES:])
    where = {old: new for new, old in enumerate(order)}
    return [where[v] for v in px], [pal[i] for i in order]


DARK_ENTRIES = 16  # colours 0..15: the title's slow fade


def luma(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def band(n):
    return lambda kind, t: round(clamp(t, 0, 1) * n) / float(n)


LEVELS256 = {"sky": 48, "planet": 20, "tail": 6, "head": 3, "chrome": 24}


def intro():
    best = None
    for shrink in (1.0, 0.75, 0.55, 0.4):
        lv = lambda kind, t: round(clamp(t, 0, 1) * max(2, int(LEVELS256[kind] * shrink))) / \
            float(max(2, int(LEVELS256[kind] * shrink)))
        sc = build_scene(lv)
        px, pal = quantise256(sc)
        if len(pal) <= 255 and pak_size(px) <= 31000:
            best = (px, pal)
            break
    assert best, "title picture does not pack into the file buffer"
    px, pal = best
    # keep entry 255 free: the 0xFF byte costs a 3-byte run in the stream
    while len(pal) < 256:
        pal.append((0, 0, 0))
    save(px, pal, "intro.png")
    return sc


def nearest(pal, c, allowed):
    best, bd = 0, 1e9
    for i in allowed:
        p = pal[i]
        d = (p[0] - c[0]) ** 2 * 3 + (p[1] - c[1]) ** 2 * 4 + (p[2] - c[2]) ** 2 * 2
        if d < bd:
            best, bd = i, d
    return best


def intro16(sc):
    pal = EGA_PALETTE
    allowed = [0, 2, 3, 5, 6, 7, 8, 9, 13, 14]
    px = []
    bay = [[0.0, 0.5], [0.75, 0.25]]
    for y in range(H):
        for x in range(W):
            c = sc.rgb[y][x]
            # 2 x 2 ordered dither between the two nearest colours
            a = nearest(pal, c, allowed)
            pa = pal[a]
            rest = [i for i in allowed if i != a]
            b = nearest(pal, c, rest)
            pb = pal[b]
            da = sum((pa[i] - c[i]) ** 2 for i in range(3)) ** 0.5
            db = sum((pb[i] - c[i]) ** 2 for i in range(3)) ** 0.5
            f = da / ((da + db) or 1)
            px.append(b if f > 0.25 and f - 0.25 > bay[y & 1][x & 1] * 0.5 else a)
    size = vzk_size(px)
    assert size <= 32000, size
    save(px, pal, "intro16.png")
    return size


# ------------------------------------------------------------ backdrop
def back():
    """Status panel in the game's colour roles (the mission palette shows it)."""
    from artlib import OUTLINE, DARK, MID, LIGHT, WHITE, STEEL, RED, ORANGE, YELLOW, GLOW, BLACK
    c = Canvas(W, H, BLACK)
    y0 = 150
    for y in range(y0, H):
        for x in range(W):
            col = MID
            if (x + y) % 2 == 0 and (y - y0) > 3:
                col = MID if x % 4 else DARK
            c.set(x, y, col)
    for x in range(W):  # top rim, lit
        c.set(x, y0, LIGHT)
        c.set(x, y0 + 1, WHITE)
        c.set(x, y0 + 2, LIGHT)
        c.set(x, y0 + 3, DARK)
        c.set(x, H - 1, OUTLINE)
    # recessed screens
    for (x0, x1) in ((8, 92), (228, 311)):
        for y in range(y0 + 9, y0 + 42):
            for x in range(x0, x1 + 1):
                col = BLACK
                if y == y0 + 9 or x == x0:
                    col = OUTLINE
                if y == y0 + 41 or x == x1:
                    col = LIGHT
                c.set(x, y, col)
        for x in range(x0 + 4, x1 - 3, 6):  # readout bars
            hgt = 4 + (x * 7) % 20
            for y in range(y0 + 38 - hgt, y0 + 38):
                c.set(x, y, GLOW if y < y0 + 38 - hgt + 2 else STEEL)
                c.set(x + 1, y, STEEL)
    # centre console with lamps
    for y in range(y0 + 8, y0 + 44):
        for x in range(104, 216):
            col = DARK
            if y == y0 + 8 or x == 104:
                col = LIGHT
            if y == y0 + 43 or x == 215:
                col = OUTLINE
            c.set(x, y, col)
    for i, col in enumerate((RED, ORANGE, YELLOW, GLOW, STEEL, GLOW, YELLOW, ORANGE, RED)):
        cx = 114 + i * 11
        for y in range(y0 + 14, y0 + 20):
            for x in range(cx - 3, cx + 4):
                if (x - cx) ** 2 + (y - y0 - 17) ** 2 <= 9:
                    c.set(x, y, col)
        c.set(cx - 1, y0 + 15, WHITE)
    for x in range(112, 208):  # grille
        for y in range(y0 + 26, y0 + 39):
            if y % 3 == 0:
                c.set(x, y, OUTLINE)
            elif y % 3 == 1:
                c.set(x, y, MID)
    # rivets
    for x in range(4, W, 20):
        c.set(x, y0 + 6, WHITE)
        c.set(x + 1, y0 + 7, OUTLINE)
        c.set(x, H - 4, WHITE)
        c.set(x + 1, H - 3, OUTLINE)
    px = [v for row in c.p for v in row]
    size = vzk_size(px)
    assert size <= 32000, size
    save(px, mission_palette(1), "back.png")
    return size


# ------------------------------------------------------------ final picture
# The final screen's own palette. The big letters drawn over it keep their colours (outline,
# white, orange, yellow, red: the FIXED colours at their role numbers); the sky, the sun and the
# mountains use the other numbers.
SKY_NIGHT = 12  # the darkest sky
FINAL_PAL = [
    (0, 0, 0), (24, 26, 36), (20, 18, 52), (36, 28, 84), (70, 40, 110), (120, 60, 120),
    (40, 84, 148), (240, 240, 232), (200, 110, 110), (250, 170, 110), (255, 220, 160),
    (90, 140, 200), (12, 10, 30), (236, 128, 28), (252, 224, 64), (188, 34, 24),
]
for _role in (BLACK, OUTLINE, WHITE, ORANGE, YELLOW, RED):
    assert FINAL_PAL[_role] == FIXED[_role], _role


def final():
    """A calm sunrise over the freed world: the texts go over lines 0..149."""
    px = [0] * (W * H)
    r = Rand(7)
    sky = [SKY_NIGHT, 2, 3, 4, 5, 8, 9, 10]
    for y in range(H):
        t = y / 199.0
        f = clamp((t - 0.05) / 0.8, 0, 0.999) * (len(sky) - 1)
        i = int(f)
        for x in range(W):
            b = [[0.2, 0.7], [0.95, 0.45]][y & 1][x & 1]
            px[y * W + x] = sky[min(len(sky) - 1, i + (1 if f - i > b else 0))]
    for k in range(60):
        x, y = r.int(W), r.int(90)
        px[y * W + x] = 7 if k % 3 else 11
    # sun rising behind the mountains
    for y in range(96, 170):
        for x in range(120, 200):
            d = math.sqrt((x - 160) ** 2 + (y - 140) ** 2)
            if d < 30:
                px[y * W + x] = 10 if d < 23 else 14 if d < 27 else 9
    # mountain ridges, lit from the left
    for layer, (base, amp, col, lit) in enumerate(((132, 14, 4, 5), (146, 10, 2, 3), (160, 8, 1, 2))):
        for x in range(W):
            h = base + amp * math.sin(x * 0.03 + layer * 2) + amp * 0.5 * math.sin(x * 0.11 + layer)
            top = int(h)
            for y in range(top, H):
                slope = math.cos(x * 0.03 + layer * 2) * 0.03 * amp + math.cos(x * 0.11 + layer) * 0.055 * amp
                px[y * W + x] = lit if (slope > 0.3 and y - top < 6) else col
    size = vzk_size(px)
    assert size <= 32000, size
    save(px, FINAL_PAL, "final.png")
    return size


def build():
    sc = intro()
    s16 = intro16(sc)
    sb = back()
    sf = final()
    return s16, sb, sf


if __name__ == "__main__":
    print("packed sizes (EGA title, backdrop, final):", build())
