#!/usr/bin/env python3
"""Golden values for the terrain tests, worked out from the written formulas alone.

Nothing here calls or reads the game's code: value noise in single precision, surface heights, the cave shape
hash and a smooth cave's signed distance (in double precision; the test allows 0.001 cm); the generator's
random draws, fold and fault tables, folded strata, densities, materials and ground signatures (in single
precision step by step, so they come out exact).
Run: python3 Tests/ZorvTerrain/golden/terrain_golden.py (standard library only). Prints the C++ tables that ZorvTerrainGoldenTest.cpp holds; rerun and paste when a formula
is meant to change.
"""
import math
import struct
import zlib

M32 = 0xFFFFFFFF


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def finish(n):
    n &= M32
    n ^= n >> 13
    n = (n * 1540483477) & M32
    n ^= n >> 15
    return n & 0xFFFF


def corner(a, b, c):
    h = finish(((a * 73856093) ^ (b * 19349663) ^ (c * 83492791)) & M32)
    return f32(f32(float(h) * f32(3.0518044e-5)) - 1.0)


def value_noise(x, y, z):
    i, j, k = x // 2, y // 2, z // 2  # floor division: floor(x / 2)
    fx, fy, fz = f32((x - 2 * i) / 2), f32((y - 2 * j) / 2), f32((z - 2 * k) / 2)
    ui, uj, uk = i & M32, j & M32, k & M32
    cols = [(ui, uj, f32(1 - fx), f32(1 - fy)), ((ui + 1) & M32, uj, fx, f32(1 - fy)),
            (ui, (uj + 1) & M32, f32(1 - fx), fy), ((ui + 1) & M32, (uj + 1) & M32, fx, fy)]
    t = []
    for a, b, wx, wy in cols:
        w = f32(wy * wx)
        lo = f32(corner(a, b, uk) * f32(w * f32(1 - fz)))
        hi = f32(corner(a, b, (uk + 1) & M32) * f32(w * fz))
        t.append(f32(lo + hi))
    s = f32(f32(t[0] + t[2]) + f32(t[1] + t[3]))
    ux, uy, uz = x & M32, y & M32, z & M32
    white = finish(((ux * 73856093 + 750848211) ^ (uy * 19349663 + 753707385) ^ (uz * 83492791 - 311802917)) & M32)
    w = f32(float(white) * f32(7.629511e-6))
    r = f32(f32(w + f32(0.75 * s)) - 0.25)
    return min(max(r, -1.0), 1.0)


def str_crc32(text):
    data = b"".join(bytes([ord(c) & 0xFF, ord(c) >> 8, 0, 0]) for c in text)
    return zlib.crc32(data) & M32


def shape_hash(tag, i, seed):
    h = ((i * 0x9E3779B1) ^ str_crc32(tag) ^ (seed & M32)) & M32
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & M32
    h ^= h >> 12
    h = (h * 0x297A2D39) & M32
    h ^= h >> 15
    return h


def box_dist(qx, qy, qz):
    ox, oy, oz = max(qx, 0), max(qy, 0), max(qz, 0)
    return math.sqrt(ox * ox + oy * oy + oz * oz) + min(max(qx, qy, qz), 0)


def cave_distance(center, half, tag, seed, p):
    hx, hy, hz = half
    dx, dy, dz = p[0] - center[0], p[1] - center[1], p[2] - center[2]
    ax, ay, az = abs(dx), abs(dy), abs(dz)
    pad = min(hx, hy) * 0.55
    bound = box_dist(ax - (hx + pad), ay - (hy + pad), az - (hz + pad))
    if bound > 150:
        return bound
    r = 0.45 * min(hx, hy, hz)
    e = (math.sqrt((dx / (1.08 * hx)) ** 2 + (dy / (1.08 * hy)) ** 2 + ((dz + 0.3 * hz) / (1.3 * hz)) ** 2) - 1) * min(
        1.08 * hx, 1.08 * hy, 1.3 * hz)
    b = box_dist(ax - (hx - r), ay - (hy - r), az - (hz - r)) - r
    l = max(e, b)
    for i in range(1, 5):
        h = shape_hash(tag, i, seed)
        theta = (h & 0xFFFFFF) * 3.74507096e-7
        o = (((h >> 7) & 0xFFFFFF) * 1.31130236e-8 + 0.28) * min(hx, hy) + 60
        v = ((h >> 19) * 1.4901163e-8 + 0.45) * hz
        z0 = ((h >> 13) * 1.78813959e-8 + 0.45) * hz - hz
        u = (math.sqrt(((dx - 0.92 * hx * math.cos(theta)) / o) ** 2 + ((dy - 0.92 * hy * math.sin(theta)) / o) ** 2 +
                       ((dz - z0) / v) ** 2) - 1) * min(v, o)
        w = min(max((u - l) / 140 + 0.5, 0), 1)
        l = (l - u) * w + u - 70 * w * (1 - w)
    return max(-hz - dz, l)


NOISE_POINTS = [(0, 0, 0), (1, 0, 0), (0, 1, 1), (1, 1, 1), (-1, 0, 0), (-1, -1, -1), (7, -3, 12), (-40, 25, -9),
                (123, 456, -789), (2147483647, -2147483648, 5), (-100000, 99999, 31), (64, 65, -66)]
HASH_CASES = [("None", 1, 0), ("None", 9, 0), ("Hall", 1, 11), ("Hall", 2, 11), ("Hall", 3, 11), ("Hall", 4, 11),
              ("Hall", 1, 13), ("Gallery", 1, -7), ("Gallery", 9, 123456), ("Grotto", 4, 2147483647)]
CAVE = ((100.0, 200.0, -1500.0), (400.0, 300.0, 250.0))
CAVE_CASES = [("Hall", 11, (100, 200, -1500)), ("Hall", 11, (300, 200, -1500)), ("Hall", 11, (100, 400, -1400)),
              ("Hall", 11, (-250, 0, -1600)), ("Hall", 11, (520, 380, -1300)), ("Hall", 11, (100, 200, -1760)),
              ("Hall", 11, (700, 200, -1500)), ("Gallery", 5, (-150, 480, -1650)), ("Hall", 11, (-330, 100, -1740)),
              ("Hall", 11, (-330, 100, -1680))]
for _point in [(500, 200, -1550), (100, 520, -1550), (-300, 200, -1550), (100, -120, -1550), (420, 450, -1600),
               (-200, -50, -1650), (450, 0, -1500),
               # two bulges only partly blended in
               (20, -100, -1600), (60, -60, -1700), (260, -100, -1450)]:
    CAVE_CASES += [("Hall", 11, _point), ("Hall", 13, _point), ("Gallery", 11, _point)]

# --- Surface heights: the reference improved noise (Ken Perlin's permutation), the seed's
# noise offset from the linear congruential stream, and the two-octave height with the flat
# area's blend. Inputs reach the noise in single precision; the rest is done in double and the
# test allows 0.001 cm.
PERM = [151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37,
        240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177,
        33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146,
        158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25,
        63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100,
        109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206,
        59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153,
        101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246,
        97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192,
        214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,
        67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]
P2 = PERM + PERM


def fade(t):
    return t * t * t * (t * (t * 6 - 15) + 10)


def grad2(h, x, y):
    return [x + y, -x + y, x - y, -x - y, x, -x, y, -y][h & 7]


def perlin2(x, y):
    x, y = f32(x), f32(y)
    fx, fy = math.floor(x), math.floor(y)
    xi, yi = int(fx) & 255, int(fy) & 255
    xf, yf = x - fx, y - fy
    u, v = fade(xf), fade(yf)
    a, b = P2[xi] + yi, P2[xi + 1] + yi
    lerp = lambda t, p, q: p + t * (q - p)
    return lerp(v, lerp(u, grad2(P2[a], xf, yf), grad2(P2[b], xf - 1, yf)),
                lerp(u, grad2(P2[a + 1], xf, yf - 1), grad2(P2[b + 1], xf - 1, yf - 1)))


def fractions(seed, n):
    state = seed & M32
    out = []
    for _ in range(n):
        state = (state * 196314165 + 907633515) & M32
        out.append(struct.unpack("<f", struct.pack("<I", 0x3F800000 | (state >> 9)))[0] - 1.0)
    return out


def noise_offset(seed):
    f1, f2, f3 = fractions(seed, 3)
    return (-10000.0 + 20000.0 * f3, -10000.0 + 20000.0 * f2, -10000.0 + 20000.0 * f1)


def surface_height(seed, x, y, flat=((-6400.0, -2000.0), (-3200.0, 2000.0)), blend=800.0, amp=150.0, scale_m=40.0,
                   base=0.0):
    off = noise_offset(seed)
    k = f32(1.0 / max(scale_m * 100.0, 1.0))
    u = k * x + off[0] * 0.001
    v = k * y + off[1] * 0.001
    h = (0.7 * perlin2(u, v) + 0.3 * perlin2(3.1 * u + 17.3, 3.1 * v - 4.1)) * amp
    if flat:
        dx = max(flat[0][0] - x, 0.0, x - flat[1][0])
        dy = max(flat[0][1] - y, 0.0, y - flat[1][1])
        t = min(max(math.sqrt(dx * dx + dy * dy) / max(blend, 1.0), 0.0), 1.0)
        h *= t * t * (3 - 2 * t)
    return base + h


SURFACE_CASES = [(1337, 0, 0), (1337, 1250, -775), (1337, -2900, 300), (1337, -3600, 0), (1337, -3000, 1800),
                 (1337, 4000, 4000), (1337, -6000, -3000), (1337, 275, 6350), (-5, 0, 0), (-5, 1250, -775),
                 (-5, 4000, 4000), (424242, -1000, 2500),
                 # the flat area's blend band: 500, 700 and 850 cm from the box
                 (1337, -6800, 2300), (1337, -5000, -2700), (1337, -5000, -2850)]


# --- Everything below works in single precision where the ground is quantised: each float
# operation is rounded to single precision on its own (no fused multiply-add), so densities,
# materials and the ground signature come out exact.

def hash_combine(a, c):
    a &= M32
    b = 0x9E3779B9
    c &= M32
    for s1, s2, s3 in ((13, 8, 13), (12, 16, 5), (3, 10, 15)):
        a = (a - b - c) & M32
        a ^= c >> s1
        b = (b - c - a) & M32
        b = (b ^ (a << s2)) & M32
        c = (c - a - b) & M32
        c ^= b >> s3
    return c


class Stream:
    def __init__(self, seed):
        self.state = seed & M32

    def frac(self):
        self.state = (self.state * 196314165 + 907633515) & M32
        return struct.unpack("<f", struct.pack("<I", 0x3F800000 | (self.state >> 9)))[0] - 1.0

    def range(self, lo, hi):
        n = hi - lo + 1
        return lo + int(self.frac() * n) if n > 0 else lo


def fadef(t):
    return f32(f32(f32(t * t) * t) * f32(f32(t * f32(f32(t * 6.0) - 15.0)) + 10.0))


def lerpf(t, a, b):
    return f32(a + f32(t * f32(b - a)))


def perlin2f(x, y):
    x, y = f32(x), f32(y)
    fx, fy = float(math.floor(x)), float(math.floor(y))
    xi, yi = int(fx) & 255, int(fy) & 255
    xf, yf = f32(x - fx), f32(y - fy)
    u, v = fadef(xf), fadef(yf)
    a, b = P2[xi] + yi, P2[xi + 1] + yi
    g = lambda h, px, py: f32(grad2(h, px, py))
    return lerpf(v, lerpf(u, g(P2[a], xf, yf), g(P2[b], f32(xf - 1), yf)),
                 lerpf(u, g(P2[a + 1], xf, f32(yf - 1)), g(P2[b + 1], f32(xf - 1), f32(yf - 1))))


def grad3(h, x, y, z):
    h &= 15
    u = x if h < 8 else y
    v = y if h < 4 else (x if h in (12, 14) else z)
    return f32((-u if h & 1 else u) + (-v if h & 2 else v))


def perlin3f(x, y, z):
    x, y, z = f32(x), f32(y), f32(z)
    fx, fy, fz = float(math.floor(x)), float(math.floor(y)), float(math.floor(z))
    xi, yi, zi = int(fx) & 255, int(fy) & 255, int(fz) & 255
    xf, yf, zf = f32(x - fx), f32(y - fy), f32(z - fz)
    x1, y1, z1 = f32(xf - 1), f32(yf - 1), f32(zf - 1)
    u, v, w = fadef(xf), fadef(yf), fadef(zf)
    a = P2[xi] + yi
    aa, ab = P2[a] + zi, P2[a + 1] + zi
    b = P2[xi + 1] + yi
    ba, bb = P2[b] + zi, P2[b + 1] + zi
    return lerpf(w, lerpf(v, lerpf(u, grad3(P2[aa], xf, yf, zf), grad3(P2[ba], x1, yf, zf)),
                          lerpf(u, grad3(P2[ab], xf, y1, zf), grad3(P2[bb], x1, y1, zf))),
                 lerpf(v, lerpf(u, grad3(P2[aa + 1], xf, yf, z1), grad3(P2[ba + 1], x1, yf, z1)),
                       lerpf(u, grad3(P2[ab + 1], xf, y1, z1), grad3(P2[bb + 1], x1, y1, z1))))


def smooth01f(t):
    return f32(f32(t * t) * f32(3.0 - f32(2.0 * t)))


def clamp(v, lo, hi):
    return min(max(v, lo), hi)


def box_distance_2d(x, y, lo, hi):
    dx = max(lo[0] - x, 0.0, x - hi[0])
    dy = max(lo[1] - y, 0.0, y - hi[1])
    return math.sqrt(dx * dx + dy * dy)


F_07, F_03, F_004, F_PI = f32(0.7), f32(0.3), f32(0.04), f32(math.pi)
DEFAULT_AMPLITUDES = [(0, 0.3), (1.5, 0.45), (5, 0.9), (12, 1.5), (25, 2.5), (40, 3.5), (90, 6), (160, 9), (240, 12),
                      (300, 14), (400, 16), (600, 18)]


def interpolate_amplitude(points, x):
    if not points:
        return 0.0
    x = f32(x)
    if x <= points[0][0]:
        return f32(points[0][1])
    for k in range(1, len(points)):
        if x <= points[k][0]:
            x0, y0 = f32(points[k - 1][0]), f32(points[k - 1][1])
            x1, y1 = f32(points[k][0]), f32(points[k][1])
            t = f32(f32(x - x0) / max(f32(x1 - x0), f32(0.001)))
            return f32(y0 + f32(f32(y1 - y0) * t))
    return f32(points[-1][1])


class Site:
    """A site's generator, from the configuration's fields (defaults as the configuration's)."""

    def __init__(self, seed=1337, surface_material=0, strata=(), deep=1, veins=(), layer_m=0.35, claim_half=192,
                 claim_center=(0, 0), site_min=(-256, -256, -384), site_max=(256, 256, 64), border=1, max_faults=2,
                 min_faults=0, throw_m=4.0, fault_start_m=10.0, dip_max=3.5, wavelength=85.0, stretch=2.2, swell=0.2,
                 amplitudes=DEFAULT_AMPLITUDES):
        self.seed, self.surface_material, self.deep, self.layer_m = seed, surface_material, deep, f32(layer_m)
        self.strata = [(m, f32(b), f32(r)) for m, b, r in strata]
        self.veins = list(veins)
        self.site_min, self.site_max = site_min, site_max
        self.flat = ((-6400.0, -2000.0), (-3200.0, 2000.0))
        self.off = noise_offset(seed)
        self.wavelength, self.stretch = f32(wavelength), f32(stretch)
        r = Stream(hash_combine(seed & M32, 0x5F0D2A17) & 0x7FFFFFFF)
        a = r.frac()
        rad = f32(f32(a * 180.0) * (math.pi / 180.0))
        self.fold_cos, self.fold_sin = f32(math.cos(rad)), f32(math.sin(rad))
        b = r.frac()
        rad = f32(f32(b * 360.0) * (math.pi / 180.0))
        self.dip_cos, self.dip_sin = f32(math.cos(rad)), f32(math.sin(rad))
        c = r.frac()
        self.tan_dip = f32(math.tan(f32(f32(f32(f32(c * F_07) + F_03) * f32(dip_max)) * f32(F_PI / f32(180.0)))))
        d, e, f = r.frac(), r.frac(), r.frac()
        self.fold_offset = (f * 120.0 - 60.0, e * 120.0 - 60.0, d * 120.0 - 60.0)
        self.chamber_seed = int(r.frac() * 2147483648.0) | 1
        lo, hi = max(0, min(min_faults, max_faults)), max(0, max_faults)
        half_w, cx, cy = 0.25 * claim_half, 0.25 * claim_center[0], 0.25 * claim_center[1]
        self.cx, self.cy = cx, cy
        self.faults = []
        for _ in range(r.range(lo, hi)):
            dr = [r.frac() for _ in range(8)]
            py = (1.6 * dr[0] - 0.8) * half_w + cy
            px = (1.6 * dr[1] - 0.8) * half_w + cx
            theta = 180.0 * dr[2] * (math.pi / 180.0)
            mag = f32(f32(max(f32(throw_m - 1.5), 0.0) * dr[3]) + 1.5)
            throw = -mag if dr[4] < 0.5 else mag
            sign = 1.0 if dr[5] >= 0.5 else -1.0
            cot = f32(sign / f32(math.tan(f32(f32(f32(16.0 * dr[6]) + 72.0) * f32(F_PI / f32(180.0))))))
            self.faults.append(dict(PX=px, PY=py, NX=-math.sin(theta), NY=math.cos(theta), Throw=throw, DipCot=cot,
                                    RefDepthM=f32(f32(260.0 * dr[7]) + 40.0)))
        rx = max(abs(site_min[0]), abs(site_max[0])) + 32.0 * border + 32.0
        ry = max(abs(site_min[1]), abs(site_max[1])) + 32.0 * border + 32.0
        reach = f32(0.25 * math.sqrt(rx * rx + ry * ry) + 0.25 * math.sqrt(claim_center[0] ** 2 + claim_center[1] ** 2))
        amp600 = interpolate_amplitude(amplitudes, 600.0)
        inv = f32(1.0 / max(amp600, f32(0.01)))
        fault_sum = 0.0
        for fl in self.faults:
            fault_sum = f32(fault_sum + f32(0.5 * abs(fl["Throw"])))
        self.shapes = []
        n = len(self.strata)
        for i, (_, base, rise) in enumerate(self.strata):
            amp = interpolate_amplitude(amplitudes, base)
            above = f32(base - (self.strata[i - 1][1] if i > 0 else 0.0))
            below = f32((self.strata[i + 1][1] if i + 1 < n else f32(base + 100.0)) - base)
            swell_m = min(f32(f32(swell) * max(0.0, min(below, above))), f32(F_06 * amp))
            dip_w = f32(f32(amp * self.tan_dip) * inv)
            fault_w = smooth01f(clamp(f32(f32(base - f32(fault_start_m)) * 0.125), 0.0, 1.0))
            bias = 0.0 if rise >= 100.0 else max(min(f32(f32(F_06 * amp) - rise), amp), 0.0)
            dev = f32(f32(f32(f32(f32(f32(1.3) * f32(amp + swell_m)) + f32(reach * dip_w)) + bias) + 0.5) +
                      f32(fault_sum * fault_w))
            min_depth = f32(self.layer_m + f32(0.3)) if i == 0 else 0.5
            self.shapes.append(dict(BaseM=base, AmpM=amp, SwellM=swell_m, FaultWeight=fault_w, DipWeight=dip_w,
                                    MaxDevM=dev, MaxRiseM=rise, MinDepthM=min_depth, RiseBiasM=bias))

    def surface(self, x, y):
        x, y = f32(x), f32(y)
        k = f32(1.0 / 4000.0)
        u = k * x + self.off[0] * 0.001
        v = k * y + self.off[1] * 0.001
        p = perlin2f(u, v)
        q = perlin2f(3.1 * u + 17.3, 3.1 * v - 4.1)
        h = f32(f32(f32(F_07 * p) + f32(F_03 * q)) * 150.0)
        t = clamp(f32(f32(box_distance_2d(x, y, *self.flat)) / 800.0), 0.0, 1.0)
        h = f32(h * smooth01f(t))
        return f32(0.0 + h)

    def bottom(self, xcm, ycm, i):
        s = self.shapes[i]
        xm, ym = 0.01 * xcm, 0.01 * ycm
        w = max(self.wavelength, 1.0)
        fo = self.fold_offset
        a = (ym * self.fold_sin + xm * self.fold_cos) / (max(self.stretch, 0.1) * w) + fo[0]
        b = (ym * self.fold_cos - xm * self.fold_sin) / w + fo[1]
        c = s["BaseM"] / 150.0 + fo[2]
        n = f32(f32(f32(f32(1.364) * perlin3f(a, b, c)) + f32(f32(0.616) * perlin3f(2.3 * a + 5.1, 2.3 * b - 3.7, 2.3 * c + 1.3))) +
                f32(f32(0.22) * perlin3f(5.3 * a - 2.2, 5.3 * b + 8.1, 5.3 * c - 4.4)))
        n = clamp(n, f32(-1.3), f32(1.3))
        shift = ((ym - self.cy) * self.dip_sin + (xm - self.cx) * self.dip_cos) * s["DipWeight"] + n * s["AmpM"]
        if s["FaultWeight"] > 0:
            for fl in self.faults:
                t = clamp(((ym - fl["PY"]) * fl["NY"] + (xm - fl["PX"]) * fl["NX"] + (s["BaseM"] - fl["RefDepthM"]) * fl["DipCot"]) * 2.5 + 0.5,
                          0.0, 1.0)
                shift += (t * t * (3.0 - 2.0 * t) - 0.5) * fl["Throw"] * s["FaultWeight"]
        if s["SwellM"] > 0:
            k = 1.0 / (0.4 * w)
            q = perlin2f(xm * k + 7.31 * i + 0.7 * fo[1], ym * k - 4.17 * i + 0.7 * fo[2])
            shift += clamp(f32(2.0 * q), f32(-1.3), f32(1.3)) * s["SwellM"]
        shift += s["RiseBiasM"]
        bottom = s["BaseM"] + clamp(shift, -s["MaxDevM"], s["MaxDevM"])
        return f32(max(bottom, s["MinDepthM"]))

    def find_stratum(self, cache, d):
        def cached(i):
            if i not in cache:
                cache[i] = self.bottom(cache["x"], cache["y"], i)
            return cache[i]
        n, k = len(self.shapes), 0
        while k < n:
            s = self.shapes[k]
            if d >= f32(s["BaseM"] - s["MaxDevM"]) and (d >= f32(s["BaseM"] + s["MaxDevM"]) or d >= cached(k)):
                k += 1
            else:
                break
        a = b = 0.0
        if k >= 1:
            a, b = self.shapes[k - 1]["BaseM"], min(cached(k - 1), d)
        if k < n:
            t = clamp(f32(f32(d - b) / max(f32(max(cached(k), f32(d + f32(0.001))) - b), f32(0.01))), 0.0, 1.0)
            return k, f32(a + f32(f32(self.shapes[k]["BaseM"] - a) * t))
        return k, f32(f32(d - b) + a)

    def top_layer_shown(self, x, y):
        px, py = 25.0 * x, 25.0 * y
        c = f32(f32(260.0) * perlin2f(self.off[0] * 0.0011 + px / 700.0, self.off[1] * 0.0011 + py / 700.0))
        e = f32(box_distance_2d(px, py, *self.flat))
        g = perlin2f(px / 520.0 + 31.7 + self.off[1] * 0.0009, self.off[0] * 0.0009 + py / 520.0 - 12.9)
        return e > f32(c + 150.0) and g < f32(0.42)

    def sample(self, x, y, z, col=None):
        """Density and material of voxel (x, y, z); col is the column's (height, cache)."""
        if col is None:
            col = self.column(x, y)
        h, cache = col
        below = f32(h - f32(25.0 * z))
        f = f32(below * F_004)
        dens = clamp(math.floor(f32(f32(32.0 * f) + 0.5)), -127, 127)
        if dens <= -64:
            return dens, 0
        return dens, self.geology(x, y, z, max(f32(below * f32(0.01)), 0.0), cache)

    def column(self, x, y):
        return self.surface(25.0 * x, 25.0 * y), {"x": f32(25.0 * x), "y": f32(25.0 * y)}

    def geology(self, x, y, z, d, cache):
        if z < self.site_min[2]:
            return 255
        if self.surface_material and d < self.layer_m:
            if "top" not in cache:
                cache["top"] = self.top_layer_shown(x, y)
            if cache["top"]:
                return self.surface_material
        k, u = self.find_stratum(cache, d)
        px, py = 25.0 * x, 25.0 * y
        for vein in reversed(self.veins):
            if u < vein["MinDepthM"] or u > vein["MaxDepthM"]:
                continue
            s = float(max(f32(vein["ScaleM"] * 100.0), 1.0))
            o = float(vein["SeedOffset"])
            nx = (py * self.fold_sin + px * self.fold_cos) / (f32(max(vein["Elongate"], 0.1)) * s) + self.off[0] * 0.0013 + 7.31 * o
            ny = (py * self.fold_cos - px * self.fold_sin) / s + self.off[1] * 0.0013 - 3.17 * o
            nz = f32(max(vein["Flatten"], 0.1)) * 100.0 * u / s + self.off[2] * 0.0013 + 1.93 * o
            if f32(f32(perlin3f(nx, ny, nz) + 1.0) * 0.5) > f32(vein["Threshold"]):
                return vein["PaletteIndex"]
        return self.strata[k][0] if k < len(self.strata) else self.deep

    def signature(self):
        a = 0x9E3779B9
        top = math.floor(f32(f32(0.0 / 25.0) + 12.0))
        for y in range(self.site_min[1], self.site_max[1], 32):
            for x in range(self.site_min[0], self.site_max[0], 32):
                col = self.column(x, y)
                for z in range(top, self.site_min[2] - 1, -8):
                    dens, mat = self.sample(x, y, z, col)
                    a = hash_combine(a, mat * 256 + (dens & 0xFF))
        return a - (1 << 32) if a >= 1 << 31 else a


F_06 = f32(0.6)


def layered_site(seed):
    vein = dict(PaletteIndex=6, MinDepthM=0.0, MaxDepthM=30.0, ScaleM=6.0, Threshold=0.75, SeedOffset=0, Flatten=1.0,
                Elongate=1.0)
    return Site(seed, surface_material=8, strata=[(1, 1.0, 1000.0), (2, 4.0, 1000.0), (3, 12.0, 1000.0), (4, 40.0, 1000.0)],
                deep=5, veins=[vein, dict(vein, SeedOffset=3, PaletteIndex=7)])


BOTTOM_POINTS = [(0.0, 0.0), (1250.0, -775.0), (-4800.0, 3100.0), (5300.0, 6100.0), (-2500.0, -5000.0),
                 # across seed 1337's fault, where the deepest stratum's bottom is half blended
                 (2283.5, -3079.2), (2274.6, -3071.1), (2265.7, -3063.0)]
MATERIAL_VOXELS = [(0, 0, -2), (0, 0, -9), (0, 0, -30), (40, -31, -3), (40, -31, -20), (40, -31, -70), (-150, 60, -1),
                   (-150, 60, -14), (-150, 60, -50), (-150, 60, -180), (200, 200, -6), (200, 200, -40), (-240, -10, -120),
                   (17, 93, -260), (17, 93, -390), (90, -200, -25), (-60, 170, -160), (120, 40, -45),
                   (-200, 46, -7), (-200, 87, -28), (-163, 128, -46), (-126, -159, -4), (-200, -159, -67),
                   (-163, -36, -25), (-163, 87, -4), (-250, 98, -2), (-250, -163, 0), (-227, -250, -2),
                   # the top layer's margin round the flat area and its patches' threshold
                   (-260, -37, 0), (-260, -2, 0), (-262, 13, -1), (-262, 15, -1), (-155, -110, -3), (-100, -30, -2)]


def print_generator_tables():
    print("// seed, fold axis cos, sin, dip dir cos, sin, fold offset x, y, z, chamber seed, faults (default folds)")
    for seed in (1337, -5, 424242):
        s = Site(seed)
        fo = s.fold_offset
        print("{%d, %.7f, %.7f, %.7f, %.7f, %.5f, %.5f, %.5f, %d, %d}," % (
            seed, s.fold_cos, s.fold_sin, s.dip_cos, s.dip_sin, fo[0], fo[1], fo[2], s.chamber_seed, len(s.faults)))
    print("// seed, fault index, PX, PY, NX, NY, Throw, DipCot, RefDepthM (MaxFaults 4, FaultThrowM 6)")
    for seed in (1337, -5):
        s = Site(seed, min_faults=2, max_faults=4, throw_m=6.0)
        for i, fl in enumerate(s.faults):
            print("{%d, %d, %.6f, %.6f, %.7f, %.7f, %.6f, %.7f, %.5f}," % (
                seed, i, fl["PX"], fl["PY"], fl["NX"], fl["NY"], fl["Throw"], fl["DipCot"], fl["RefDepthM"]))
    print("// seed, stratum, BaseM, AmpM, SwellM, FaultWeight, DipWeight, MaxDevM, MinDepthM (layered site)")
    for seed in (1337, -5):
        s = layered_site(seed)
        for i, sh in enumerate(s.shapes):
            print("{%d, %d, %.6f, %.6f, %.6f, %.6f, %.7f, %.6f, %.6f}," % (
                seed, i, sh["BaseM"], sh["AmpM"], sh["SwellM"], sh["FaultWeight"], sh["DipWeight"], sh["MaxDevM"], sh["MinDepthM"]))
    print("// seed, x cm, y cm, stratum, GetStratumBottomM (layered site)")
    for seed in (1337, -5):
        s = layered_site(seed)
        for x, y in BOTTOM_POINTS:
            for i in range(len(s.shapes)):
                print("{%d, %.1f, %.1f, %d, %.5f}," % (seed, x, y, i, s.bottom(x, y, i)))
    print("// seed, voxel x, y, z, density, material (layered site)")
    for seed in (1337, -5):
        s = layered_site(seed)
        for x, y, z in MATERIAL_VOXELS:
            d, m = s.sample(x, y, z)
            print("{%d, %d, %d, %d, %d, %d}," % (seed, x, y, z, d, m))
    print("// seed, ComputeGroundSignature of the default site, of the layered site")
    for seed in (1337, -5):
        print("{%d, %d, %d}," % (seed, Site(seed).signature(), layered_site(seed).signature()))


# --- The chunk mesher on a fixture block: chunk (0, 0, 0) of the default site (seed 1337), its
# generated ground raised by max(x - 6, 0) and lowered by 2 max(y - 22, 0) density units (so the
# freshness runs from none to full across the chunk), five materials in diagonal stripes, the
# site's surface material 2 and wet bands (0.02, 0.16) and (3.8, 4.3) m. Palette entry m has
# hardness 10 m and class m mod 2. Single precision step by step, as the generator above.

MESH_SEED = 1337
MESH_BANDS = [(0.02, 0.16), (3.8, 4.3)]
MESH_SURFACE_MATERIAL = 2


def fixture_block(site):
    dens, mats = {}, {}
    for x in range(-2, 34):
        for y in range(-2, 34):
            col = site.column(x, y)
            for z in range(-2, 34):
                g, _ = site.sample(x, y, z, col)
                dens[(x, y, z)] = clamp(g + max(x - 6, 0) - 2 * max(y - 22, 0), -127, 127)
                mats[(x, y, z)] = 1 + (x + 2 * y + 3 * z) % 5
    return dens, mats


def roundf(v):
    return math.floor(f32(v + 0.5))


def smoothstepf(t):
    return f32(f32(t * t) * f32(3.0 - f32(2.0 * t)))


EDGES = [(0, 1), (2, 3), (4, 5), (6, 7), (0, 2), (1, 3), (4, 6), (5, 7), (0, 4), (1, 5), (2, 6), (3, 7)]


def mesh_fixture():
    site = Site(MESH_SEED)
    dens, mats = fixture_block(site)
    hardness = {m: f32(10.0 * m) for m in range(1, 6)}
    klass = {m: m % 2 for m in range(1, 6)}
    counts = {}
    for key, d in dens.items():
        if -39 <= d <= 99 and mats[key] != 0:
            counts[mats[key]] = counts.get(mats[key], 0) + 1
    ranked = sorted(((c, m) for m, c in counts.items()), key=lambda p: (-p[0], p[1]))
    look = sorted(m for _, m in ranked[:4]) or [1]
    slots = {m: i for i, m in enumerate(look)}
    remapped = 0
    for m, c in counts.items():
        if m in slots:
            continue
        best, best_cost = 0, None
        for i, lm in enumerate(look):
            cost = f32(abs(f32(hardness[m] - hardness[lm])) + (1000.0 if klass[m] != klass[lm] else 0.0))
            if best_cost is None or cost < best_cost:
                best, best_cost = i, cost
        slots[m] = best
        remapped += c
    table = {(x, y): site.surface(25.0 * x, 25.0 * y) for x in range(-2, 34) for y in range(-2, 34)}
    verts = []
    cell_index = {}
    for z in range(-1, 32):
        for y in range(-1, 32):
            for x in range(-1, 32):
                cd = [dens[(x + (c & 1), y + ((c >> 1) & 1), z + (c >> 2))] for c in range(8)]
                solid = [d > 0 for d in cd]
                if all(solid) or not any(solid):
                    continue
                cell_index[(x, y, z)] = len(verts)
                corner = lambda c: (c & 1, (c >> 1) & 1, c >> 2)
                sx = sy = sz = 0.0
                n = 0
                for a, b in EDGES:
                    if solid[a] == solid[b]:
                        continue
                    da, db = float(cd[a]), float(cd[b])
                    t = 0.5 if abs(da - db) <= 0.0001 else clamp(f32(da / f32(da - db)), 0.0, 1.0)
                    pa, pb = corner(a), corner(b)
                    pt = [f32(pa[k] + f32(f32(pb[k] - pa[k]) * t)) for k in range(3)]
                    sx, sy, sz, n = sx + pt[0], sy + pt[1], sz + pt[2], n + 1
                pos = ((sx / n + x) * 25.0, (sy / n + y) * 25.0, (sz / n + z) * 25.0)
                weights, total, surf = [0.0] * 4, 0.0, 0.0
                nsum = 0
                for k in range(-1, 3):
                    for j in range(-1, 3):
                        for i in range(-1, 3):
                            d = dens[(x + i, y + j, z + k)]
                            nsum += d
                            s = 1.0 if (0 <= i <= 1 and 0 <= j <= 1 and 0 <= k <= 1) else f32(0.35)
                            w = f32((48 - clamp(d, 0, 48)) * s) if d > -8 else 0.0
                            m = mats[(x + i, y + j, z + k)]
                            if w > 0 and m in slots:
                                weights[slots[m]] = f32(weights[slots[m]] + w)
                                total = f32(total + w)
                                if m == MESH_SURFACE_MATERIAL:
                                    surf = f32(surf + w)
                if total > 0:
                    col = [clamp(roundf(f32(f32(255.0 * weights[i]) / total)), 0, 255) for i in range(4)]
                    big = max(range(4), key=lambda i: (weights[i], -i))
                    col[big] = clamp(col[big] + 255 - sum(col), 0, 255)
                else:
                    dc = max(range(8), key=lambda c: (cd[c], -c))
                    col = [0] * 4
                    col[slots.get(mats[(x + (dc & 1), y + ((dc >> 1) & 1), z + (dc >> 2))], 0)] = 255
                curv = clamp(f32(f32(sum(cd) / 128.0) - f32(nsum / 1024.0)), -1.0, 1.0)
                dev = 0
                for c in range(8):
                    cx_, cy_, cz_ = x + (c & 1), y + ((c >> 1) & 1), z + (c >> 2)
                    g = f32(f32(table[(cx_, cy_)] - f32(25.0 * cz_)) * F_004)
                    gd = clamp(roundf(f32(32.0 * g)), -127, 127)
                    dev = max(dev, abs(gd - cd[c]))
                fresh = smoothstepf(clamp(f32((dev - 5) / 15.0), 0.0, 1.0))
                vx = clamp(f32(pos[0] * 0.04), -2.0, f32(32.999))
                vy = clamp(f32(pos[1] * 0.04), -2.0, f32(32.999))
                lx, ly = math.floor(vx), math.floor(vy)
                ux, uy = min(lx + 1, 33), min(ly + 1, 33)
                fx, fy = vx - lx, vy - ly
                h = (table[(lx, ly)] * (1 - fx) + table[(ux, ly)] * fx) * (1 - fy) + (table[(lx, uy)] * (1 - fx) + table[(ux, uy)] * fx) * fy
                depth = (h - pos[2]) * 0.01
                wet = 0.0
                if fresh > 0:
                    best = 0.0
                    for top, bot in MESH_BANDS:
                        rise = smoothstep(clamp((depth - (top - 0.15)) * 4, 0.0, 1.0))
                        fall = smoothstep(clamp((depth - (bot - 0.1)) * 4, 0.0, 1.0))
                        best = max(best, (1 - fall) * rise)
                    wet = best * fresh
                uv0 = surf / total * (1 - fresh) if total > 0 else 0.0
                verts.append(dict(cell=(x, y, z), pos=pos, col=col, uv0=uv0, curv=curv, fresh=fresh, depth=clamp(depth, 0.0, 5.0), wet=wet))
    tris = []
    axes = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, 0, 1), (1, 0, 0), (0, 1, 0))]
    sub = lambda p, q: (p[0] - q[0], p[1] - q[1], p[2] - q[2])
    for z in range(32):
        for y in range(32):
            for x in range(32):
                p = (x, y, z)
                for a, e1, e2 in axes:
                    q = (x + a[0], y + a[1], z + a[2])
                    if (dens[p] > 0) == (dens[q] > 0):
                        continue
                    n_, b_, c_, d_ = (cell_index[sub(sub(p, e1), e2)], cell_index[sub(p, e2)], cell_index[p], cell_index[sub(p, e1)])
                    tris += [n_, b_, c_, n_, c_, d_] if dens[p] <= 0 else [n_, c_, b_, n_, d_, c_]
    return look, remapped, verts, tris


def smoothstep(t):
    return t * t * (3 - 2 * t)


def print_mesh_tables():
    look, remapped, verts, tris = mesh_fixture()
    print("// fixture chunk: look, remapped voxels, vertices, triangle indices, first six indices")
    print("{%s}, %d, %d, %d, {%s}" % (", ".join(map(str, look)), remapped, len(verts), len(tris), ", ".join(map(str, tris[:6]))))
    print("// vertex, position cm, colour R G B A, UV0.X, curvature, freshness, depth m, wetness")
    picks = sorted(set([0, 1, len(verts) // 2, len(verts) - 1] + [i for i in range(0, len(verts), max(len(verts) // 14, 1))]))
    # and the wettest and the freshest-but-not-full vertices
    picks += [max(range(len(verts)), key=lambda i: verts[i]["wet"])]
    picks += [min((i for i in range(len(verts)) if 0 < verts[i]["fresh"] < 1), key=lambda i: abs(verts[i]["fresh"] - 0.5))]
    for i in sorted(set(picks)):
        v = verts[i]
        print("{%d, FVector(%.5f, %.5f, %.5f), {%d, %d, %d, %d}, %.6f, %.6f, %.6f, %.6f, %.6f}," % (
            i, v["pos"][0], v["pos"][1], v["pos"][2], *v["col"], v["uv0"], v["curv"], v["fresh"], v["depth"], v["wet"]))


# --- The rake's pull on a fixture: level ground at 0 (surface amplitude 0, default palette)
# with a bump and a dip written into the voxels, density clamp(16 + B(x, y) - 32 z) with B 48 at
# column (16, 16), 24 at its four edge neighbours, -40 at (18, 15); material 1 where the density
# is above -64. A Smooth op of radius 70 cm at (412, 395, 10), strength 40, power 20.

RAKE_CENTER, RAKE_RADIUS, RAKE_STRENGTH, RAKE_POWER = (412.0, 395.0, 10.0), 70.0, 40.0, 20.0


def rake_bump(x, y):
    if (x, y) == (16, 16):
        return 48
    if (x, y) in ((15, 16), (17, 16), (16, 15), (16, 17)):
        return 24
    return -40 if (x, y) == (18, 15) else 0


def rake_ground(x, y, z):
    d = clamp(16 + rake_bump(x, y) - 32 * z, -127, 127)
    return d, (1 if d > -64 else 0)


def fillf(d):
    return clamp(f32(f32(d * f32(1.0 / 64.0)) + 0.5), 0.0, 1.0)


def rake_fixture(center=RAKE_CENTER, radius=RAKE_RADIUS):
    cx, cy, cz = center
    RAKE_RADIUS_ = radius
    s_lim = clamp(RAKE_STRENGTH, 1, 254)
    reach = max(RAKE_RADIUS_, 1.0)
    vhalf = max(f32(reach / 2), 50.0)
    falloff = max(f32(f32(0.3) * reach), 25.0)
    rate = f32(f32(f32(100 * f32(0.01)) * RAKE_POWER) / f32(f32(1.5 * 10.0) + RAKE_POWER))
    px0, px1 = math.floor(f32(f32(cx * F_004) - f32(reach * F_004))), math.ceil(f32(f32(cx * F_004) + f32(reach * F_004)))
    py0, py1 = math.floor(f32(f32(cy * F_004) - f32(reach * F_004))), math.ceil(f32(f32(cy * F_004) + f32(reach * F_004)))
    v = f32(vhalf * F_004)
    pz0, pz1 = math.floor(f32(f32(cz * F_004) - v)), math.ceil(f32(f32(cz * F_004) + v))
    bx0, bx1, by0, by1, bz0, bz1 = px0 - 5, px1 + 5, py0 - 5, py1 + 5, pz0 - 4, pz1 + 4
    dens = {(x, y, z): rake_ground(x, y, z)[0] for x in range(bx0, bx1 + 1) for y in range(by0, by1 + 1) for z in range(bz0, bz1 + 1)}
    mats = {k: (1 if d > -64 else 0) for k, d in dens.items()}
    gx0, gx1, gy0, gy1 = bx0 + 1, bx1 - 1, by0 + 1, by1 - 1
    height, valid = {}, {}
    for y in range(gy0, gy1 + 1):
        for x in range(gx0, gx1 + 1):
            height[(x, y)], valid[(x, y)] = 0.0, False
            if dens[(x, y, bz1)] > 0:
                continue
            for z in range(bz1 - 1, bz0, -1):
                di = dens[(x, y, z)]
                if di <= 0:
                    continue
                h = f32(z + f32(di / float(di - dens[(x, y, z + 1)])))
                if pz0 - 1 <= h <= pz1 + 1:
                    height[(x, y)], valid[(x, y)] = h, True
                break
    smooth = dict(height)
    for _ in range(3):
        nxt = dict(smooth)
        for y in range(gy0, gy1 + 1):
            for x in range(gx0, gx1 + 1):
                if not valid[(x, y)]:
                    continue
                s = ws = 0.0
                for j in (-1, 0, 1):
                    for i in (-1, 0, 1):
                        q = (x + i, y + j)
                        if q not in valid or not valid[q]:
                            continue
                        w = 4.0 if i == 0 and j == 0 else (2.0 if i == 0 or j == 0 else 1.0)
                        s, ws = f32(s + f32(w * smooth[q])), f32(ws + w)
                nxt[(x, y)] = f32(s / ws)
        smooth = nxt
    moves, sum_w, sum_c = [], 0.0, 0.0
    for y in range(py0, py1 + 1):
        for x in range(px0, px1 + 1):
            if not valid[(x, y)]:
                continue
            dx, dy = f32(f32(25.0 * x) - cx), f32(f32(25.0 * y) - cy)
            dist = f32(f32(math.sqrt(f32(f32(dx * dx) + f32(dy * dy)))) - RAKE_RADIUS_)
            t = clamp(f32(-dist / falloff), 0.0, 1.0)
            w = smoothstepf(t)
            if w <= 0:
                continue
            h = height[(x, y)]
            m = mats[(x, y, clamp(math.floor(h), bz0, bz1))]
            r = 1.0 if m == 0 else rate
            weight = f32(min(r, 1.0) * w)
            change = f32(f32(smooth[(x, y)] - h) * weight)
            moves.append((x, y, h, weight, change))
            sum_w, sum_c = sum_w + weight, sum_c + change
    cuts, fills = [], []

    def pick_fill(x, y, z):
        best, best_d = 0, 0
        for k in (-1, 0, 1):
            for j in (-1, 0, 1):
                for i in (-1, 0, 1):
                    q = (x + i, y + j, z + k)
                    if q in dens and dens[q] > 0 and mats[q] not in (0, 255) and dens[q] > best_d:
                        best, best_d = mats[q], dens[q]
        return best

    def propose(x, y, z, wanted):
        d, m = dens[(x, y, z)], mats[(x, y, z)]
        a = f32(wanted - d)
        if abs(a) < 1 or m == 255:
            return
        n = m
        if a > 0 and d <= 0:
            n = pick_fill(x, y, z)
            if n == 0:
                a = min(a, float(-d))
                if a < 1:
                    return
        (fills if a > 0 else cuts).append((x, y, z, d, f32(d + a), m, n))

    mean = sum_c / sum_w
    small = 0
    for x, y, h, weight, change in moves:
        f = clamp(f32(change - mean * weight), -f32(s_lim / 32.0), f32(s_lim / 32.0))
        if abs(f) < 1.0 / 64.0:
            continue
        small += abs(f) < 1.0 / 32.0
        for z in range(max(math.floor(f32(h - abs(f))) - 3, bz0 + 1), min(math.ceil(f32(h + abs(f))) + 3, bz1 - 1) + 1):
            p = clamp(f32(z - f), float(bz0), float(bz1))
            i = min(math.floor(p), bz1 - 1)
            di = float(dens[(x, y, i)])
            shifted = f32(di + f32(f32(p - i) * f32(dens[(x, y, i + 1)] - di)))
            if abs(f32(shifted - dens[(x, y, z)])) < 1:
                continue
            propose(x, y, z, shifted)

    def blended(rec, b):
        return clamp(rec[3] + int((rec[4] - rec[3]) * b), -127, 127)

    def volume(lst, b, cut):
        return sum(15.625 * ((fillf(r[3]) - fillf(blended(r, b))) if cut else (fillf(blended(r, b)) - fillf(r[3]))) for r in lst)

    def balance(lst, target, cut):
        if not lst or volume(lst, 1.0, cut) <= target:
            return 1.0
        lo, hi = 0.0, 1.0
        for _ in range(24):
            mid = (lo + hi) * 0.5
            if volume(lst, mid, cut) > target:
                hi = mid
            else:
                lo = mid
        return lo

    cut_b = balance(cuts, volume(fills, 1.0, False), True) if volume(cuts, 1.0, True) > volume(fills, 1.0, False) else 1.0
    c_l = volume(cuts, cut_b, True)
    fill_b = balance(fills, c_l, False)
    d_l = volume(fills, fill_b, False)
    after = dict(dens)
    changed = 0
    for lst, b in ((cuts, cut_b), (fills, fill_b)):
        for r in lst:
            d1 = blended(r, b)
            if d1 != r[3]:
                after[r[:3]] = d1
                changed += 1
    return c_l, d_l, changed, after, (cut_b, fill_b, small)


RAKE_CASES = [((412.0, 395.0, 10.0), 70.0), ((462.0, 390.0, 5.0), 50.0), ((450.0, 375.0, 10.0), 90.0),
              ((455.0, 365.0, 0.0), 70.0)]


def rake_checksum(after):
    total = 0
    for z in range(-6, 8):
        for y in range(4, 29):
            for x in range(4, 29):
                d = after.get((x, y, z), rake_ground(x, y, z)[0])
                total += d * (1 + (x * 7 + y * 13 + z * 31) % 101)
    return total


def print_rake_tables():
    c_l, d_l, changed, after, _ = rake_fixture()
    print("// rake pull: cut litres, fill litres, voxels written")
    print("%.6f, %.6f, %d" % (c_l, d_l, changed))
    print("// column x, y: densities z = -2 .. 2 after the pull")
    for x, y in ((16, 16), (15, 16), (16, 17), (17, 17), (18, 15), (14, 14), (19, 16)):
        print("{%d, %d, {%s}}," % (x, y, ", ".join(str(after[(x, y, z)]) for z in range(-2, 3))))
    print("// rake centre, radius: cut litres, fill litres, voxels written, checksum of the densities")
    for center, radius in RAKE_CASES:
        c_l, d_l, changed, after, _ = rake_fixture(center, radius)
        print("{FVector(%g, %g, %g), %.1ff, %.6f, %.6f, %d, %d}," % (center + (radius, c_l, d_l, changed, rake_checksum(after))))


if __name__ == "__main__":
    print("// x, y, z, ValueNoise")
    for x, y, z in NOISE_POINTS:
        print("{%d, %d, %d, %.9gf}," % (x, y, z, value_noise(x, y, z)))
    print("// tag, i, seed, ShapeHash")
    for tag, i, seed in HASH_CASES:
        print('{"%s", %d, %d, 0x%08Xu},' % (tag, i, seed, shape_hash(tag, i, seed)))
    print("// tag, seed, point, SignedDistance (cave at (100, 200, -1500), half (400, 300, 250))")
    for tag, seed, p in CAVE_CASES:
        print('{"%s", %d, FVector(%d, %d, %d), %.4f},' % (tag, seed, p[0], p[1], p[2], cave_distance(*CAVE, tag, seed, p)))
    print("// seed, x cm, y cm, GetSurfaceHeightCm (default site: flat area (-6400, -2000) to (-3200, 2000))")
    for seed, x, y in SURFACE_CASES:
        print("{%d, %.1f, %.1f, %.4f}," % (seed, x, y, surface_height(seed, x, y)))
    print_generator_tables()
    print_mesh_tables()
    print_rake_tables()
