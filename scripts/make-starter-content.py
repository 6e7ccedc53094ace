#!/usr/bin/env python3
"""Makes the starter pictures the program offers on first start: logos with transparency (data/Example),
tileable textures (data/Texture) and pattern frames with a transparent middle (data/Pattern).

Everything is drawn here from shapes and formulas (signed distances for smooth edges, seeded noise for the
textures), so the pictures are our own and are licensed with the project (GPL-3.0-or-later). Plain Python,
no libraries: the PNG files are written with zlib. Deterministic: running it again gives the same bytes.
The results are checked in; run this only to change them:  python3 scripts/make-starter-content.py
"""

import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


# ------------------------------------------------------------------------------------------ PNG writing

def write_png(path, width, height, pixels, alpha=True):
    """pixels: a function (x, y) -> (r, g, b, a) with components 0 ... 255."""
    channels = 4 if alpha else 3
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # no filter
        for x in range(width):
            p = pixels(x, y)
            raw.extend(bytes(max(0, min(255, int(round(c)))) for c in p[:channels]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{os.path.relpath(path, ROOT)}: {width} x {height}, {len(data)} bytes")


# ------------------------------------------------------------------------------------- shape distances
# Signed distances in pixels: negative inside. coverage() turns one into a smooth edge one pixel wide.

def coverage(d):
    return max(0.0, min(1.0, 0.5 - d))


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def ring(x, y, cx, cy, r, width):
    return abs(math.hypot(x - cx, y - cy) - r) - width / 2


def rounded_rect(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - hw + r, abs(y - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def polygon(x, y, points):
    """Distance to a closed polygon (even-odd inside test)."""
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


def star(cx, cy, outer, inner, spikes, turn=-math.pi / 2):
    pts = []
    for i in range(spikes * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / spikes
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def over(base, colour, cover):
    """Lays colour (r, g, b, a) with coverage over base (r, g, b, a), straight alpha."""
    a = colour[3] / 255 * cover
    ba = base[3] / 255
    out_a = a + ba * (1 - a)
    if out_a <= 0:
        return (0, 0, 0, 0)
    rgb = [(colour[i] * a + base[i] * ba * (1 - a)) / out_a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], out_a * 255)


def layered(*layers):
    """A pixel function from (distance function, colour) pairs, drawn in order."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        p = (255, 255, 255, 0)
        for dist, colour in layers:
            c = coverage(dist(px, py))
            if c > 0:
                p = over(p, colour, c)
        return p
    return pixel


# ----------------------------------------------------------------------------------------------- logos

NAVY = (29, 78, 137, 255)
GOLD = (214, 162, 60, 255)
WHITE = (255, 255, 255, 255)
PLATE = (255, 255, 255, 200)
INK = (40, 40, 48, 255)


def logos():
    out = os.path.join(ROOT, "Example")

    # A round seal with a star: navy ring, soft white plate, gold star.
    write_png(os.path.join(out, "star-seal.png"), 160, 160, layered(
        (lambda x, y: circle(x, y, 80, 80, 74), PLATE),
        (lambda x, y: ring(x, y, 80, 80, 70, 6), NAVY),
        (lambda x, y: ring(x, y, 80, 80, 58, 2), NAVY),
        (lambda x, y: polygon(x, y, star(80, 80, 44, 18, 5)), GOLD),
    ))

    # Mountains under a sun on a rounded plate.
    mountains = [(30, 112), (78, 48), (104, 82), (126, 58), (178, 112)]
    write_png(os.path.join(out, "mountain-sun.png"), 208, 140, layered(
        (lambda x, y: rounded_rect(x, y, 104, 70, 100, 66, 18), PLATE),
        (lambda x, y: circle(x, y, 150, 42, 16), GOLD),
        (lambda x, y: polygon(x, y, mountains), NAVY),
        (lambda x, y: polygon(x, y, [(78, 48), (90, 65), (82, 61), (74, 68), (68, 62)]), WHITE),
        (lambda x, y: abs(rounded_rect(x, y, 104, 70, 98, 64, 16)) - 2, NAVY),
    ))

    # A camera aperture: six blades around an open hexagon.
    def aperture(x, y):
        px, py = x + 0.5, y + 0.5
        p = (255, 255, 255, 0)
        p = over(p, PLATE, coverage(circle(px, py, 80, 80, 76)))
        d_outer = circle(px, py, 80, 80, 68)
        hexagon = [(80 + 26 * math.cos(a), 80 + 26 * math.sin(a)) for a in [math.pi / 6 + k * math.pi / 3 for k in range(6)]]
        d_hole = polygon(px, py, hexagon)
        blade = max(d_outer, -d_hole)
        # Blade seams: thin white spokes from the hexagon's corners.
        angle = math.atan2(py - 80, px - 80)
        seam = (angle - math.pi / 6) % (math.pi / 3)
        seam_d = min(seam, math.pi / 3 - seam) * math.hypot(px - 80, py - 80) - 1.2
        shade = 0.75 + 0.25 * math.cos(3 * angle)
        colour = (NAVY[0] * shade, NAVY[1] * shade, NAVY[2] * shade, 255)
        p = over(p, colour, coverage(blade))
        if blade < 0 and seam_d < 0:
            p = over(p, WHITE, coverage(seam_d) * 0.8)
        return p
    write_png(os.path.join(out, "aperture.png"), 160, 160, aperture)

    # A leaf: two circle arcs meeting at the tips, with a centre vein.
    def leaf(x, y):
        px, py = x + 0.5, y + 0.5
        p = (255, 255, 255, 0)
        d = max(circle(px, py, 70, 140, 100), circle(px, py, 130, 20, 100))
        green = (46, 125, 70, 255)
        p = over(p, green, coverage(d))
        # The vein along the diagonal between the tips.
        vx, vy = px - 100, py - 80
        vein = abs((vx - vy) / math.sqrt(2)) - 1.2
        if d < -2:
            p = over(p, (220, 240, 220, 255), coverage(vein))
        return p
    write_png(os.path.join(out, "leaf.png"), 200, 160, leaf)

    # A corner ribbon for the top-right corner of a photo.
    write_png(os.path.join(out, "corner-ribbon.png"), 160, 160, layered(
        (lambda x, y: abs((x - y) / math.sqrt(2) - 56) - 18, (178, 34, 52, 235)),
        (lambda x, y: abs(abs((x - y) / math.sqrt(2) - 56) - 13) - 1, (255, 255, 255, 200)),
    ))


# -------------------------------------------------------------------------------------------- textures

def smooth_noise(seed, size, cells):
    """Tileable value noise: a cells × cells lattice of random values, smoothly interpolated."""
    rnd = random.Random(seed)
    lattice = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x / size * cells, y / size * cells
        x0, y0 = int(fx) % cells, int(fy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        tx, ty = fx - int(fx), fy - int(fy)
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        top = lattice[y0][x0] * (1 - tx) + lattice[y0][x1] * tx
        bottom = lattice[y1][x0] * (1 - tx) + lattice[y1][x1] * tx
        return top * (1 - ty) + bottom * ty
    return at


def textures():
    out = os.path.join(ROOT, "Texture")
    size = 128

    # Linen: fine warp and weft threads over a soft cloud.
    cloud = smooth_noise(31, size, 8)
    fine = random.Random(32)
    grain = [[fine.random() for _ in range(size)] for _ in range(size)]

    def linen(x, y):
        warp = 0.5 + 0.5 * math.sin(2 * math.pi * x / 4)
        weft = 0.5 + 0.5 * math.sin(2 * math.pi * y / 4)
        v = 0.55 * cloud(x, y) + 0.2 * warp * weft + 0.25 * grain[y][x]
        return (200 + 40 * v, 190 + 38 * v, 165 + 35 * v, 255)
    write_png(os.path.join(out, "linen.png"), size, size, linen, alpha=False)

    # Marble: veins from a sine of the position bent by noise.
    bend = smooth_noise(41, size, 4)
    bend2 = smooth_noise(42, size, 16)

    def marble(x, y):
        t = math.sin(2 * math.pi * (x + y) / size * 2 + 6 * bend(x, y) + 1.5 * bend2(x, y))
        v = 1 - abs(t) ** 0.3
        return (235 - 90 * v, 235 - 85 * v, 238 - 70 * v, 255)
    write_png(os.path.join(out, "marble.png"), size, size, marble, alpha=False)

    # Brushed metal: horizontal streaks.
    streak_rnd = random.Random(51)
    rows = [streak_rnd.random() for _ in range(size)]
    wave = smooth_noise(52, size, 4)

    def metal(x, y):
        v = 0.6 * rows[y] + 0.4 * wave(x, y)
        return (150 + 70 * v, 154 + 70 * v, 160 + 72 * v, 255)
    write_png(os.path.join(out, "brushed-metal.png"), size, size, metal, alpha=False)

    # Dark wood: rings around a far centre, bent by noise.
    wood_bend = smooth_noise(61, size, 4)

    def wood(x, y):
        r = math.hypot(x - size / 2, (y - size / 2) * 0.15) / 6 + 3 * wood_bend(x, y)
        v = 0.5 + 0.5 * math.sin(2 * math.pi * r)
        return (92 + 60 * v, 56 + 38 * v, 30 + 20 * v, 255)
    write_png(os.path.join(out, "wood.png"), size, size, wood, alpha=False)


# ------------------------------------------------------------------------------------- pattern frames

def patterns():
    out = os.path.join(ROOT, "Pattern")
    W, H = 600, 400

    # A white mat with a thin gold line, the photo showing through a rounded window.
    def mat(x, y):
        px, py = x + 0.5, y + 0.5
        window = rounded_rect(px, py, W / 2, H / 2, W / 2 - 40, H / 2 - 40, 12)
        p = over((0, 0, 0, 0), (250, 248, 240, 255), coverage(-window))
        line = abs(rounded_rect(px, py, W / 2, H / 2, W / 2 - 28, H / 2 - 28, 18)) - 1.5
        return over(p, GOLD, coverage(line))
    write_png(os.path.join(out, "white-mat.png"), W, H, mat)

    # A film strip: black bands with sprocket holes at top and bottom.
    def film(x, y):
        px, py = x + 0.5, y + 0.5
        band = min(py - 44, H - 44 - py)  # negative inside the bands
        p = over((0, 0, 0, 0), (18, 18, 18, 255), coverage(band))
        if band < 2:
            hole_y = 22 if py < H / 2 else H - 22
            k = round((px - 15) / 30)
            hole = rounded_rect(px, py, 15 + 30 * k, hole_y, 8, 9, 2.5)
            p = (p[0], p[1], p[2], p[3] * (1 - coverage(hole)))
        return p
    write_png(os.path.join(out, "film-strip.png"), W, H, film)

    # A soft dark vignette: transparent middle fading to black at the edges.
    def vignette(x, y):
        u, v = (x + 0.5) / W * 2 - 1, (y + 0.5) / H * 2 - 1
        r = math.sqrt(u * u * 0.9 + v * v * 0.9)
        a = max(0.0, min(1.0, (r - 0.75) / 0.55))
        return (0, 0, 0, 255 * a * a)
    write_png(os.path.join(out, "vignette.png"), W, H, vignette)

    # A double gold line inset from the edge, the corners marked with small diamonds.
    def double_line(x, y):
        px, py = x + 0.5, y + 0.5
        p = (0, 0, 0, 0)
        for inset, width in ((16, 3), (26, 1.5)):
            d = abs(rounded_rect(px, py, W / 2, H / 2, W / 2 - inset, H / 2 - inset, 0)) - width / 2
            p = over(p, GOLD, coverage(d))
        for cx, cy in ((21, 21), (W - 21, 21), (21, H - 21), (W - 21, H - 21)):
            d = (abs(px - cx) + abs(py - cy)) / math.sqrt(2) - 7
            p = over(p, GOLD, coverage(d))
        return p
    write_png(os.path.join(out, "double-gold-line.png"), W, H, double_line)


if __name__ == "__main__":
    logos()
    textures()
    patterns()
