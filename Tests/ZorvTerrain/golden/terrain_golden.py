#!/usr/bin/env python3
"""Golden values for the terrain tests, worked out from the written formulas alone.

Nothing here calls or reads the game's code: value noise in single precision, surface heights, the cave shape
hash and a smooth cave's signed distance (in double precision; the test allows 0.01 cm).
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
               (-200, -50, -1650), (450, 0, -1500)]:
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
                 (-5, 4000, 4000), (424242, -1000, 2500)]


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
