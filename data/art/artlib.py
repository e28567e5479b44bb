# SPDX-License-Identifier: GPL-2.0-or-later
"""Small pixel-art toolkit shared by the generators of the free data set.

Images hold colour INDICES (0..15 game colours, 16 = transparent).  The
shading helpers light everything from the top left, as the game's shadows
fall 3 px right and down.  Pure Python + Pillow, so the generators run on a
bare Debian with python3-pil; the build itself only reads the PNGs.
"""

import math
import os

from PIL import Image

T = 16  # transparent index in sprite sheets

# Light direction (towards the light), top-left and a little above.
LX, LY, LZ = -0.55, -0.6, 0.58
_n = math.sqrt(LX * LX + LY * LY + LZ * LZ)
LX, LY, LZ = LX / _n, LY / _n, LZ / _n

# ---------------------------------------------------------------- roles
# The colour number of each role. The game fixes some: 0 (the empty map, shadows), 3 (mission 9
# pulses it), 4 (the font's default), 6 and 7 (the pause panel), 7 (shots, stars, text) and 14
# (super-gun shots, highlighted text). The others are chosen for the EGA path, where the game shows
# every number in the title's fixed colours (EGA_REGS below): the ground in the greys (2, 12) over
# black shade (10, 11), liquids blue (9, 5), fire red (13, 15), light metal light cyan (8).
BLACK, OUTLINE, DARK, GLOW, MID, GND_D, STEEL, WHITE = 0, 1, 11, 3, 4, 10, 6, 7
LIGHT, GND_M, GND_L, SEC_L, ORANGE, RED, YELLOW, SEC_D = 8, 2, 12, 5, 13, 15, 14, 9

METAL = [OUTLINE, DARK, MID, LIGHT, WHITE]       # dark -> light
FIRE = [RED, ORANGE, YELLOW, WHITE]
BLUE = [OUTLINE, STEEL, LIGHT, WHITE]
GROUND = [DARK, GND_D, GND_M, GND_L]
SECOND = [OUTLINE, SEC_D, SEC_L, GLOW]

FIXED = {
    BLACK: (0, 0, 0),
    OUTLINE: (24, 26, 36),
    DARK: (66, 70, 86),
    MID: (116, 122, 138),
    STEEL: (40, 84, 148),
    WHITE: (240, 240, 232),
    LIGHT: (176, 184, 198),
    ORANGE: (236, 128, 28),
    RED: (188, 34, 24),
    YELLOW: (252, 224, 64),
}

# Theme colours per mission: glow, ground dark/mid/light, secondary dark/light. The ground keeps
# to the middle and dark tones (its mid tone at a luminance of about 120 at most), so that the
# white enemy shots and the enemies' light bodies stand apart from it (tcdata playtest measures it).
THEMES = [
    ("coast and sea", {GND_D: (62, 104, 40), GND_M: (98, 146, 54), GND_L: (154, 190, 86),
                       SEC_D: (22, 62, 128), SEC_L: (44, 116, 186), GLOW: (196, 232, 244)}),
    ("forest", {GND_D: (22, 62, 26), GND_M: (40, 100, 36), GND_L: (86, 146, 48),
                SEC_D: (28, 66, 84), SEC_L: (48, 118, 128), GLOW: (176, 214, 96)}),
    ("desert", {GND_D: (112, 72, 36), GND_M: (156, 110, 52), GND_L: (204, 160, 96),
                SEC_D: (36, 98, 104), SEC_L: (72, 160, 146), GLOW: (255, 244, 200)}),
    ("swamp", {GND_D: (46, 56, 28), GND_M: (76, 88, 40), GND_L: (118, 122, 62),
               SEC_D: (28, 48, 40), SEC_L: (58, 88, 60), GLOW: (176, 212, 76)}),
    ("city", {GND_D: (58, 62, 72), GND_M: (94, 98, 108), GND_L: (142, 146, 150),
              SEC_D: (30, 78, 52), SEC_L: (62, 132, 72), GLOW: (255, 220, 120)}),
    ("ice", {GND_D: (56, 76, 112), GND_M: (96, 120, 156), GND_L: (160, 184, 214),
             SEC_D: (18, 40, 84), SEC_L: (42, 92, 146), GLOW: (168, 232, 255)}),
    ("canyon", {GND_D: (118, 58, 38), GND_M: (178, 100, 60), GND_L: (222, 146, 92),
                SEC_D: (66, 38, 38), SEC_L: (106, 66, 50), GLOW: (252, 204, 144)}),
    ("industrial", {GND_D: (78, 60, 42), GND_M: (120, 90, 62), GND_L: (164, 132, 92),
                    SEC_D: (40, 70, 30), SEC_L: (92, 142, 40), GLOW: (255, 196, 40)}),
    ("volcanic", {GND_D: (48, 40, 40), GND_M: (80, 66, 62), GND_L: (122, 102, 92),
                  SEC_D: (150, 30, 10), SEC_L: (230, 98, 20), GLOW: (255, 220, 80)}),
    ("orbital base", {GND_D: (50, 60, 92), GND_M: (82, 96, 132), GND_L: (130, 150, 192),
                      SEC_D: (18, 52, 80), SEC_L: (40, 158, 192), GLOW: (120, 255, 236)}),
]


def mission_palette(n):
    """16 (r, g, b) tuples of mission n (1..10)."""
    pal = dict(FIXED)
    pal.update(THEMES[n - 1][1])
    return [pal[i] for i in range(16)]


# EGA title palette registers, as rgbRGB values.
EGA_REGS = [0x00, 0x00, 0x38, 0x3C, 0x38, 0x39, 0x03, 0x3F,
            0x3B, 0x01, 0x00, 0x00, 0x38, 0x04, 0x3E, 0x04]


def ega_rgb(v):
    r = ((v >> 2) & 1) * 170 + ((v >> 5) & 1) * 85
    g = ((v >> 1) & 1) * 170 + ((v >> 4) & 1) * 85
    b = (v & 1) * 170 + ((v >> 3) & 1) * 85
    return (r, g, b)


EGA_PALETTE = [ega_rgb(v) for v in EGA_REGS]


# ---------------------------------------------------------------- canvas
class Canvas:
    def __init__(self, w, h, fill=T):
        self.w, self.h = w, h
        self.p = [[fill] * w for _ in range(h)]

    def get(self, x, y, default=T):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.p[y][x]
        return default

    def set(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h and c is not None:
            self.p[y][x] = c

    def copy(self):
        c = Canvas(self.w, self.h)
        c.p = [row[:] for row in self.p]
        return c

    def blit(self, src, ox, oy, transparent=T):
        for y in range(src.h):
            for x in range(src.w):
                v = src.p[y][x]
                if v != transparent:
                    self.set(ox + x, oy + y, v)

    def map(self, fn):
        for y in range(self.h):
            row = self.p[y]
            for x in range(self.w):
                row[x] = fn(x, y, row[x])

    def flip_h(self):
        c = Canvas(self.w, self.h)
        c.p = [row[::-1] for row in self.p]
        return c

    def flip_v(self):
        c = Canvas(self.w, self.h)
        c.p = [row[:] for row in self.p[::-1]]
        return c

    def transpose(self):
        c = Canvas(self.h, self.w)
        c.p = [[self.p[x][y] for x in range(self.w)] for y in range(self.h)]
        return c

    def rot90(self):  # clockwise
        return self.transpose().flip_h()

    def opaque(self, x, y):
        return self.get(x, y) != T


# ---------------------------------------------------------------- helpers
def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def ramp_pick(ramp, t):
    """t in 0..1 -> entry of ramp (dark..light)."""
    i = int(t * len(ramp))
    return ramp[clamp(i, 0, len(ramp) - 1)]


def dither_pick(ramp, t, x, y):
    """Ordered 2x2 dither between neighbouring ramp entries."""
    b = [[0.125, 0.625], [0.875, 0.375]][y & 1][x & 1]
    f = t * (len(ramp) - 1)
    i = int(f)
    if f - i > b:
        i += 1
    return ramp[clamp(i, 0, len(ramp) - 1)]


def lambert(nx, ny, nz):
    return max(0.0, nx * LX + ny * LY + nz * LZ)


def ellipsoid(c, cx, cy, rx, ry, ramp, highlight=True, dither=False, inside=None, lift=0.0):
    """Shaded ellipsoid (sphere when rx == ry) centred at (cx, cy)."""
    for y in range(int(cy - ry - 1), int(cy + ry + 2)):
        for x in range(int(cx - rx - 1), int(cx + rx + 2)):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            d = dx * dx + dy * dy
            if d > 1.0:
                continue
            if inside and not inside(x, y):
                continue
            nz = math.sqrt(1.0 - d)
            t = clamp(lambert(dx, dy, nz) * 1.05 + lift, 0, 1)
            if highlight and t > 0.97:
                t = 1.0
            col = dither_pick(ramp, t, x, y) if dither else ramp_pick(ramp, t)
            c.set(x, y, col)


def disc(c, cx, cy, r, col):
    for y in range(int(cy - r - 1), int(cy + r + 2)):
        for x in range(int(cx - r - 1), int(cx + r + 2)):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                c.set(x, y, col)


def ring(c, cx, cy, r0, r1, col):
    for y in range(int(cy - r1 - 1), int(cy + r1 + 2)):
        for x in range(int(cx - r1 - 1), int(cx + r1 + 2)):
            d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if r0 * r0 <= d <= r1 * r1:
                c.set(x, y, col)


def rect(c, x0, y0, x1, y1, col):
    """Filled rectangle, both corners included."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            c.set(x, y, col)


def bevel_rect(c, x0, y0, x1, y1, base, light, dark, edge=None):
    """Raised box lit from the top left: light top/left, dark bottom/right."""
    rect(c, x0, y0, x1, y1, base)
    for x in range(x0, x1 + 1):
        c.set(x, y0, light)
        c.set(x, y1, dark)
    for y in range(y0, y1 + 1):
        c.set(x0, y, light)
        c.set(x1, y, dark)
    if edge is not None:
        for x in range(x0 - 1, x1 + 2):
            c.set(x, y0 - 1, edge)
            c.set(x, y1 + 1, edge)
        for y in range(y0 - 1, y1 + 2):
            c.set(x0 - 1, y, edge)
            c.set(x1 + 1, y, edge)


def line(c, x0, y0, x1, y1, col):
    n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
    for i in range(n + 1):
        t = i / n
        c.set(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), col)


def point_in_poly(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y):
            xc = (xj - xi) * (y - yi) / (yj - yi) + xi
            if x < xc:
                inside = not inside
        j = i
    return inside


def poly(c, pts, col):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    for y in range(int(min(ys)) - 1, int(max(ys)) + 2):
        for x in range(int(min(xs)) - 1, int(max(xs)) + 2):
            if point_in_poly(x + 0.5, y + 0.5, pts):
                c.set(x, y, col)


def poly_mask(w, h, pts):
    return [[point_in_poly(x + 0.5, y + 0.5, pts) for x in range(w)] for y in range(h)]


def shade_mask(c, mask, base, light, dark, hi=None):
    """Fill a boolean mask; pixels whose upper-left neighbour is outside get
    the light colour, lower-right edge pixels the dark one."""
    h, w = len(mask), len(mask[0])

    def m(x, y):
        return 0 <= x < w and 0 <= y < h and mask[y][x]

    for y in range(h):
        for x in range(w):
            if not mask[y][x]:
                continue
            col = base
            if not m(x + 1, y) or not m(x, y + 1) or not m(x + 1, y + 1):
                col = dark
            if not m(x - 1, y) or not m(x, y - 1) or not m(x - 1, y - 1):
                col = light if hi is None or (m(x + 1, y) and m(x, y + 1)) else hi
            c.set(x, y, col)


def outline(c, col=OUTLINE, diagonal=False):
    """Ring the opaque pixels with an outer outline (inside the canvas)."""
    src = c.copy()
    for y in range(c.h):
        for x in range(c.w):
            if src.p[y][x] != T:
                continue
            nb = [(1, 0), (-1, 0), (0, 1), (0, -1)]
            if diagonal:
                nb += [(1, 1), (-1, -1), (1, -1), (-1, 1)]
            for dx, dy in nb:
                v = src.get(x + dx, y + dy)
                if v != T and v != col:
                    c.p[y][x] = col
                    break


def inner_outline(c, col=OUTLINE):
    """Recolour the opaque boundary pixels (keeps the sprite's size)."""
    src = c.copy()
    for y in range(c.h):
        for x in range(c.w):
            if src.p[y][x] == T:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if src.get(x + dx, y + dy) == T:
                    c.p[y][x] = col
                    break


def recolour(c, table):
    c.map(lambda x, y, v: table.get(v, v))


def rotate(src, ang, cx=None, cy=None, w=None, h=None):
    """Nearest-neighbour rotation about (cx, cy); angle in radians, clockwise
    on screen."""
    w = w or src.w
    h = h or src.h
    cx = (src.w / 2.0) if cx is None else cx
    cy = (src.h / 2.0) if cy is None else cy
    out = Canvas(w, h)
    ca, sa = math.cos(ang), math.sin(ang)
    for y in range(h):
        for x in range(w):
            dx, dy = x + 0.5 - w / 2.0, y + 0.5 - h / 2.0
            sx = ca * dx + sa * dy + cx
            sy = -sa * dx + ca * dy + cy
            out.p[y][x] = src.get(int(math.floor(sx)), int(math.floor(sy)))
    return out


class Rand:
    """Tiny deterministic generator (same art on every run)."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s

    def int(self, n):
        return (self.next() >> 8) % n if n > 0 else 0

    def float(self):
        return (self.next() >> 8) / float(1 << 23)


# ---------------------------------------------------------------- output
def save_indexed(canvas, path, palette, transparent=True):
    img = Image.new("P", (canvas.w, canvas.h))
    flat = []
    for rgb in palette:
        flat += list(rgb)
    if transparent:
        while len(flat) < 16 * 3:
            flat += [0, 0, 0]
        flat += [255, 0, 255]  # index 16: transparent
    img.putpalette(flat)
    img.putdata([v for row in canvas.p for v in row])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if transparent:
        img.save(path, transparency=T, optimize=False)
    else:
        img.save(path, optimize=False)


def preview(canvas, path, palette, scale=4, bg=(255, 0, 255)):
    """Enlarged RGB preview for looking at the art (not part of the data)."""
    img = Image.new("RGB", (canvas.w, canvas.h))
    px = []
    for row in canvas.p:
        for v in row:
            px.append(bg if v == T or v >= len(palette) else palette[v])
    img.putdata(px)
    img = img.resize((canvas.w * scale, canvas.h * scale), Image.NEAREST)
    img.save(path)


class Sheet:
    """Packs sprites into one PNG and writes the INDEX X Y W H list."""

    def __init__(self, width):
        self.width = width
        self.items = {}  # index -> (canvas, name)

    def add(self, index, canvas, name):
        assert canvas.w % 8 == 0, (index, name, canvas.w)
        assert index not in self.items, index
        self.items[index] = (canvas, name)

    def layout(self):
        x = y = rowh = 0
        pos = {}
        for i in sorted(self.items):
            c, _ = self.items[i]
            if x + c.w > self.width:
                x, y, rowh = 0, y + rowh + 1, 0
            pos[i] = (x, y)
            x += c.w + 8
            rowh = max(rowh, c.h)
        return pos, y + rowh

    def save(self, png, txt, palette, header):
        n = len(self.items)
        assert sorted(self.items) == list(range(n)), "sprite indices must be 0..N-1"
        pos, h = self.layout()
        out = Canvas(self.width, h)
        lines = [header.rstrip("\n"), ""]
        for i in range(n):
            c, name = self.items[i]
            x, y = pos[i]
            out.blit(c, x, y)
            lines.append("%d %d %d %d %d  # %s" % (i, x, y, c.w, c.h, name))
        save_indexed(out, png, palette)
        with open(txt, "w") as f:
            f.write("\n".join(lines) + "\n")
        return out
