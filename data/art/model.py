# SPDX-License-Identifier: GPL-2.0-or-later
"""A tiny top-down renderer: craft are built from shaded parts in their own
frame (u across, v along the nose, nose at -v) and drawn at any heading, so
every heading keeps the same top-left light."""

import math

from artlib import Canvas, T, LX, LY, LZ, clamp, point_in_poly, outline, OUTLINE


def _light(nx, ny, nz):
    n = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
    return max(0.0, (nx * LX + ny * LY + nz * LZ) / n)


class Part:
    """Base: hit(u, v) -> (z, nx, ny, nz) in the part's frame or None."""

    def __init__(self, ramp, z=0.0, lift=0.0, colour=None):
        self.ramp, self.z, self.lift, self.colour = ramp, z, lift, colour


class Ellipsoid(Part):
    def __init__(self, cu, cv, ru, rv, ramp, h=1.0, **kw):
        super().__init__(ramp, **kw)
        self.cu, self.cv, self.ru, self.rv, self.h = cu, cv, ru, rv, h

    def hit(self, u, v):
        du = (u - self.cu) / self.ru
        dv = (v - self.cv) / self.rv
        d = du * du + dv * dv
        if d > 1.0:
            return None
        nz = math.sqrt(1.0 - d)
        return (self.z + self.h * nz, du * self.h, dv * self.h, nz + 0.2)


class Plate(Part):
    """Flat polygon, optionally tilted (normal nx, ny), bevelled edges."""

    def __init__(self, pts, ramp, nx=0.0, ny=0.0, bevel=0.9, **kw):
        super().__init__(ramp, **kw)
        self.pts, self.nx, self.ny, self.bevel = pts, nx, ny, bevel

    def hit(self, u, v):
        if not point_in_poly(u, v, self.pts):
            return None
        return (self.z, self.nx, self.ny, 1.0)


class Ring(Part):
    def __init__(self, cu, cv, r0, r1, ramp, h=0.6, **kw):
        super().__init__(ramp, **kw)
        self.cu, self.cv, self.r0, self.r1, self.h = cu, cv, r0, r1, h

    def hit(self, u, v):
        du, dv = u - self.cu, v - self.cv
        d = math.sqrt(du * du + dv * dv)
        if not (self.r0 <= d <= self.r1):
            return None
        m = (self.r0 + self.r1) / 2.0
        w = (self.r1 - self.r0) / 2.0 or 1.0
        s = (d - m) / w  # -1 inner .. 1 outer
        nz = math.sqrt(max(0.0, 1 - s * s))
        k = s / (d or 1.0)
        return (self.z + self.h * nz, du * k * self.h, dv * k * self.h, nz + 0.2)


class Capsule(Part):
    """Rounded bar from (u0, v0) to (u1, v1), radius r."""

    def __init__(self, u0, v0, u1, v1, r, ramp, h=1.0, **kw):
        super().__init__(ramp, **kw)
        self.a, self.b, self.r, self.h = (u0, v0), (u1, v1), r, h

    def hit(self, u, v):
        ax, ay = self.a
        bx, by = self.b
        dx, dy = bx - ax, by - ay
        L = dx * dx + dy * dy or 1.0
        t = clamp(((u - ax) * dx + (v - ay) * dy) / L, 0.0, 1.0)
        px, py = ax + t * dx, ay + t * dy
        ex, ey = (u - px) / self.r, (v - py) / self.r
        d = ex * ex + ey * ey
        if d > 1.0:
            return None
        nz = math.sqrt(1 - d)
        return (self.z + self.h * nz, ex * self.h, ey * self.h, nz + 0.2)


class Solid(Part):
    """A fixed colour region (lights, markings)."""

    def __init__(self, inside, colour, z=5.0):
        super().__init__(None, z=z, colour=colour)
        self.inside = inside

    def hit(self, u, v):
        return (self.z, 0, 0, 1) if self.inside(u, v) else None


def render(parts, w=16, h=16, angle=0.0, scale=1.0, cx=None, cy=None,
           outline_colour=OUTLINE, samples=1):
    """Draw parts at heading angle (radians, clockwise from up)."""
    cx = w / 2.0 if cx is None else cx
    cy = h / 2.0 if cy is None else cy
    ca, sa = math.cos(angle), math.sin(angle)
    c = Canvas(w, h)
    offs = [(0.5, 0.5)] if samples == 1 else [(0.5, 0.5), (0.25, 0.25), (0.75, 0.25),
                                               (0.25, 0.75), (0.75, 0.75)]
    for y in range(h):
        for x in range(w):
            hits = []
            for (ox, oy) in offs:
                wx, wy = (x + ox - cx) / scale, (y + oy - cy) / scale
                # screen -> local (inverse rotation)
                u = ca * wx + sa * wy
                v = -sa * wx + ca * wy
                best = None
                for p in parts:
                    r = p.hit(u, v)
                    if r is None:
                        continue
                    if best is None or r[0] >= best[0][0]:
                        best = (r, p)
                if best is not None:
                    hits.append(best)
            if not hits or (samples > 1 and len(hits) < 3):
                continue
            (z, nx, ny, nz), p = hits[0]
            if p.colour is None:
                for hh in hits:  # a marking seen by most samples wins
                    if hh[1].colour is not None and sum(1 for k in hits if k[1] is hh[1]) >= 3:
                        (z, nx, ny, nz), p = hh
                        break
            if p.colour is not None:
                c.p[y][x] = p.colour
                continue
            # local normal -> screen normal
            sx = ca * nx - sa * ny
            sy = sa * nx + ca * ny
            t = clamp(_light(sx, sy, nz) * 1.1 + p.lift, 0.0, 1.0)
            ramp = p.ramp
            c.p[y][x] = ramp[clamp(int(t * len(ramp)), 0, len(ramp) - 1)]
    if outline_colour is not None:
        outline(c, outline_colour)
    return c
