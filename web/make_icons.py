#!/usr/bin/env python3
"""Draws Countersteer's icon and writes the PNGs the page and its manifest name.

    python3 web/make_icons.py OUT_DIR

writes icon-192.png, icon-512.png (rounded tiles), icon-maskable-512.png (full bleed, the picture
inside the 80 % safe circle) and apple-touch-icon.png (180, full bleed: iOS rounds it itself).

The picture: a car seen from above, caught in a drift round a right-hand bend, its front wheels
countersteering, the rear tyres laying two dark arcs behind it through their smoke. Every shape is
a distance field, so edges are anti-aliased at any size without supersampling; the standard library
alone writes the PNG (zlib + struct), as the build runs it on a bare machine.
"""
import math
import os
import struct
import sys
import zlib


# ---- small helpers

def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def hexcolour(h):
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def sd_round_box(px, py, hx, hy, r):
    """Signed distance to a box of half size hx, hy with corners of radius r, centred at 0."""
    qx = abs(px) - hx + r
    qy = abs(py) - hy + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def hash_noise(x, y):
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


# ---- the scene, in picture units (0..1 across, y down)

BEND_CENTRE = (0.88, 0.94)      # the bend turns right round this point
CAR_ANGLE = math.radians(236)    # where on the bend the car is
PATH_RADIUS = 0.60
DRIFT = math.radians(38)         # the body points this far into the bend
COUNTERSTEER = math.radians(-24) # front wheels against the slide
SCENE_TURN = math.radians(28)
TURN_COS, TURN_SIN = math.cos(SCENE_TURN), math.sin(SCENE_TURN)
CAR_LENGTH = 0.52
CAR_WIDTH = 0.25

ORANGE = hexcolour('#ff7a1a')
ORANGE_DEEP = hexcolour('#d8480e')
ORANGE_LIGHT = hexcolour('#ffb04a')
GLASS = hexcolour('#151b26')
GLASS_SHINE = hexcolour('#4a5a72')
TYRE = hexcolour('#0b0c0f')
MARK = hexcolour('#020203')
SMOKE = hexcolour('#e8e4de')
HEADLIGHT = hexcolour('#fff3c9')
TAILLIGHT = hexcolour('#ff2a2a')
BG_CENTRE = hexcolour('#3b414d')
BG_EDGE = hexcolour('#0f1115')


def car_pose():
    cx = BEND_CENTRE[0] + PATH_RADIUS * math.cos(CAR_ANGLE)
    cy = BEND_CENTRE[1] + PATH_RADIUS * math.sin(CAR_ANGLE)
    # Moving with the angle growing: clockwise on screen, a right-hand bend.
    travel = math.atan2(math.cos(CAR_ANGLE), -math.sin(CAR_ANGLE))
    return cx, cy, travel + DRIFT


CAR_X, CAR_Y, HEADING = car_pose()
COS_H, SIN_H = math.cos(HEADING), math.sin(HEADING)


def to_car(x, y):
    """Picture point to car space: u forward, v to the car's right, in car lengths."""
    dx, dy = x - CAR_X, y - CAR_Y
    return (dx * COS_H + dy * SIN_H) / CAR_LENGTH, (-dx * SIN_H + dy * COS_H) / CAR_LENGTH


def from_car(u, v):
    u *= CAR_LENGTH
    v *= CAR_LENGTH
    return CAR_X + u * COS_H - v * SIN_H, CAR_Y + u * SIN_H + v * COS_H


HALF_W = CAR_WIDTH / CAR_LENGTH / 2   # in car lengths
WHEEL_U = 0.31
WHEEL_V = HALF_W * 0.84
REAR_WHEELS = [from_car(-WHEEL_U, -WHEEL_V), from_car(-WHEEL_U, WHEEL_V)]


def polar(x, y):
    dx, dy = x - BEND_CENTRE[0], y - BEND_CENTRE[1]
    return math.hypot(dx, dy), math.atan2(dy, dx) % (2 * math.pi)


MARKS = []  # (radius, end angle) of each rear tyre's arc
for wx, wy in REAR_WHEELS:
    MARKS.append(polar(wx, wy))
MARK_START = math.radians(160)
MARK_WIDTH = 0.042

# Smoke puffs: bigger and fainter the further back along the marks.
PUFFS = []
for i in range(11):
    t = i / 10.0
    for k, (r, end) in enumerate(MARKS):
        a = end - math.radians(2 + 24 * t ** 1.4) - k * 0.03
        rr = r + 0.012 * math.sin(i * 2.3 + k)
        PUFFS.append((BEND_CENTRE[0] + rr * math.cos(a), BEND_CENTRE[1] + rr * math.sin(a),
                      0.045 + 0.075 * t, 0.45 * (1 - t) ** 1.1 + 0.06))


# ---- painting one pixel

def background(bx, by, x, y, noise):
    d = math.hypot(bx - 0.52, by - 0.45) / 0.78
    c = mix(BG_CENTRE, BG_EDGE, smoothstep(0.0, 1.0, d))
    # warm light spilling from the car onto the tarmac
    glow = math.exp(-((x - CAR_X) ** 2 + (y - CAR_Y) ** 2) / 0.045) * 0.22
    c = mix(c, ORANGE_DEEP, glow)
    g = (noise - 0.5) * 0.025
    return (c[0] + g, c[1] + g, c[2] + g)


def over(dst, colour, alpha):
    if alpha <= 0:
        return dst
    return mix(dst, colour, clamp(alpha))


def tyre_marks(c, x, y, aa):
    r, a = polar(x, y)
    for mr, end in MARKS:
        d = abs(r - mr) - MARK_WIDTH / 2
        if d > aa:
            continue
        if a < MARK_START - 0.3 or a > end:
            continue
        # fade in from the start of the slide, strongest near the car
        t = clamp((a - MARK_START) / (end - MARK_START))
        strength = smoothstep(0.0, 0.22, t)
        # rubber is laid unevenly: faint streaks along the arc
        streak = 0.9 + 0.1 * math.sin(r * 900.0)
        cov = clamp(0.5 - d / aa)
        # the tyre sits on the arc's end: round it off there
        tail = clamp((end - a) * mr / aa * 0.6 + 0.5)
        c = over(c, MARK, cov * strength * streak * tail * 0.95)
    return c


CURB_RADIUS = 0.31
CURB_WIDTH = 0.05
CURB_RED = hexcolour('#e0302a')
GRASS = hexcolour('#24382a')
GRASS_DARK = hexcolour('#142019')
CURB_WHITE = hexcolour('#ece8e2')


def curb(c, x, y, aa):
    """Red and white kerb stones on the inside of the bend, dark grass inside them."""
    r, a = polar(x, y)
    grass = clamp(0.5 - (r - CURB_RADIUS) / aa)
    if grass > 0:
        c = over(c, mix(GRASS, GRASS_DARK, smoothstep(0.0, CURB_RADIUS, CURB_RADIUS - r)), grass)
    d = abs(r - CURB_RADIUS) - CURB_WIDTH / 2
    if d > aa:
        return c
    blocks = a * CURB_RADIUS / 0.052
    phase = blocks - math.floor(blocks)
    colour = CURB_RED if int(math.floor(blocks)) % 2 else CURB_WHITE
    # a hairline gap between stones, shaded on the outer edge
    gap = clamp(min(phase, 1 - phase) * 0.052 / aa - 0.3)
    shade = 1.0 - 0.25 * smoothstep(0.0, CURB_WIDTH / 2, r - CURB_RADIUS)
    colour = tuple(ch * shade for ch in colour)
    return over(c, colour, clamp(0.5 - d / aa) * gap * 0.95)


def smoke(c, x, y):
    for px, py, radius, alpha in PUFFS:
        d2 = (x - px) ** 2 + (y - py) ** 2
        if d2 > (radius * 2.2) ** 2:
            continue
        c = over(c, SMOKE, alpha * math.exp(-d2 / (radius * radius)))
    return c


def car(c, x, y, aa):
    u, v = to_car(x, y)
    if abs(u) > 0.75 or abs(v) > 0.6:
        return c
    a = aa / CAR_LENGTH  # a pixel, in car lengths

    # shadow, offset down-right and soft
    su, sv = to_car(x - 0.018, y - 0.026)
    ds = sd_round_box(su, sv, 0.5, HALF_W, 0.1)
    c = over(c, (0, 0, 0), 0.55 * (1 - smoothstep(-0.05, 0.09, ds)))

    # wheels, under the body; the front pair turned against the slide
    for wu, wv, steer in ((WHEEL_U, -WHEEL_V, COUNTERSTEER), (WHEEL_U, WHEEL_V, COUNTERSTEER),
                          (-WHEEL_U, -WHEEL_V, 0.0), (-WHEEL_U, WHEEL_V, 0.0)):
        lu, lv = u - wu, v - wv
        cs, sn = math.cos(steer), math.sin(steer)
        ru, rv = lu * cs + lv * sn, -lu * sn + lv * cs
        dw = sd_round_box(ru, rv, 0.095, 0.045, 0.02)
        c = over(c, TYRE, clamp(0.5 - dw / a))

    # body: a rounded wedge, narrower at the nose, with wheel-arch flares
    taper = 1.0 - 0.10 * clamp((u + 0.1) / 0.6)
    db = sd_round_box(u, v / taper, 0.5, HALF_W * 0.93, 0.11)
    for wu in (WHEEL_U, -WHEEL_U):
        db = min(db, sd_round_box(u - wu, v, 0.13, HALF_W, 0.06))
    body_cov = clamp(0.5 - db / a)
    if body_cov <= 0:
        return c
    side = clamp(abs(v) / HALF_W)
    paint = mix(ORANGE_LIGHT, ORANGE, smoothstep(0.0, 0.55, side))
    paint = mix(paint, ORANGE_DEEP, smoothstep(0.55, 1.0, side))
    # the nose and tail fall away from the light
    paint = mix(paint, ORANGE_DEEP, 0.45 * smoothstep(0.36, 0.5, abs(u)))
    # a rim of darker paint where the body turns under
    paint = mix(paint, ORANGE_DEEP, 0.6 * (1 - smoothstep(-0.035, -0.008, db)))
    c = over(c, paint, body_cov)

    # twin stripes over bonnet, roof and boot
    for sv in (-0.035, 0.035):
        dst = abs(v - sv) - 0.014
        c = over(c, (0.98, 0.95, 0.90), 0.85 * clamp(0.5 - dst / a) * body_cov * (1 - smoothstep(0.44, 0.49, abs(u))))

    # the glasshouse: a raked windscreen, thin side windows and a small rear window round the roof
    gv = v / (1.0 - 0.12 * clamp((0.1 - u) / 0.3))
    dg = sd_round_box(u + 0.02, gv, 0.2, HALF_W * 0.74, 0.07)
    if dg < a:
        shine = 0.5 * smoothstep(0.05, 0.0, abs(u - 0.11 + v * 0.5))
        c = over(c, mix(GLASS, GLASS_SHINE, shine), clamp(0.5 - dg / a))
        dr = sd_round_box(u + 0.075, gv, 0.1, HALF_W * 0.68, 0.05)
        roof = mix(ORANGE, ORANGE_DEEP, 0.25 + 0.5 * smoothstep(0.0, 0.8, side))
        c = over(c, roof, clamp(0.5 - dr / a))
        for sv in (-0.035, 0.035):
            dst = abs(v - sv) - 0.014
            c = over(c, (0.98, 0.95, 0.90), 0.85 * clamp(0.5 - dst / a) * clamp(0.5 - dr / a))

    # lamps
    for lv in (-1, 1):
        dh = sd_round_box(u - 0.455, v - lv * HALF_W * 0.62, 0.03, 0.055, 0.025)
        c = over(c, HEADLIGHT, clamp(0.5 - dh / a))
        dt = sd_round_box(u + 0.485, v - lv * HALF_W * 0.6, 0.014, 0.06, 0.012)
        c = over(c, TAILLIGHT, clamp(0.5 - dt / a))
    return c


def headlight_beams(c, x, y):
    """A soft wash of light ahead of the car, where it is heading."""
    u, v = to_car(x, y)
    if u < 0.45 or u > 1.8:
        return c
    spread = 0.12 + (u - 0.45) * 0.45
    t = math.exp(-(v / spread) ** 2) * math.exp(-(u - 0.45) * 1.6) * 0.18
    return over(c, HEADLIGHT, t)


def render(size, maskable=False, rounded=True):
    aa = 1.0 / size
    scale = 0.80 if maskable else 1.0
    corner = 0.19
    rows = []
    for j in range(size):
        row = bytearray()
        py = (j + 0.5) / size
        for i in range(size):
            px = (i + 0.5) / size
            # picture space: the maskable icon keeps everything inside its safe circle
            x = (px - 0.5) / scale + 0.5
            y = (py - 0.5) / scale + 0.5
            bx, by = x, y
            # the scene is laid out level and turned as a whole, for a nose-up diagonal
            x, y = (0.5 + (bx - 0.5) * TURN_COS - (by - 0.5) * TURN_SIN,
                    0.5 + (bx - 0.5) * TURN_SIN + (by - 0.5) * TURN_COS)
            a = aa / scale
            c = background(bx, by, x, y, hash_noise(i, j))
            c = headlight_beams(c, x, y)
            c = curb(c, x, y, a)
            c = tyre_marks(c, x, y, a)
            c = smoke(c, x, y)
            c = car(c, x, y, a)
            # a faint vignette keeps the edge of the tile calm
            vig = smoothstep(0.35, 0.75, math.hypot(px - 0.5, py - 0.5))
            c = mix(c, BG_EDGE, 0.35 * vig)
            alpha = 1.0
            if rounded:
                d = sd_round_box(px - 0.5, py - 0.5, 0.5, 0.5, corner)
                alpha = clamp(0.5 - d / aa)
            row += bytes((int(clamp(c[0]) * 255 + 0.5), int(clamp(c[1]) * 255 + 0.5),
                          int(clamp(c[2]) * 255 + 0.5), int(alpha * 255 + 0.5)))
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b''.join(b'\x00' + r for r in rows)
    png = (b'\x89PNG\r\n\x1a\n'
           + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(raw, 9))
           + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(png)


ICONS = [
    ('icon-192.png', 192, False, True),
    ('icon-512.png', 512, False, True),
    ('icon-maskable-512.png', 512, True, False),
    ('apple-touch-icon.png', 180, False, False),
]


def main(argv):
    if len(argv) != 2:
        print('usage: make_icons.py OUT_DIR', file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    for name, size, maskable, rounded in ICONS:
        write_png(os.path.join(out, name), size, render(size, maskable, rounded))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
