#!/usr/bin/env python3
"""Daily market multipliers worked out from the price rule alone, for the pinned table in
ZorvMarketTest.cpp. Run it and paste its lines there when the rule itself changes.

Rule: h = (crc32 of the lower-case id, each character as four little-endian bytes) mod 1000
times 0.0137; A, B = 0.26, 0.09 (Common, Industrial) or 1.3 times that (Rare, Processed);
m = 1 + A N(0.37 d + h + 0.5) + B N(3.1 h + 1.9 d + 0.25), clamped to 0.6 .. 1.6, all in single
precision, N the improved one-dimensional Perlin noise (values in -1 .. 1).
"""
import struct
import zlib

PERMUTATION = [
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142,
    8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203,
    117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165,
    71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41,
    55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89,
    18, 169, 200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250,
    124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189,
    28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228, 251, 34,
    242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31,
    181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114,
    67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def noise(x):
    x = f32(x)
    cell = int(x // 1)
    xf = f32(x - cell)
    fade = f32(xf * xf * xf * (xf * (xf * 6 - 15) + 10))
    grad = lambda h, v: -v if h & 1 else v
    a = grad(PERMUTATION[cell & 255], xf)
    b = grad(PERMUTATION[(cell + 1) & 255], f32(xf - 1))
    return f32(2 * f32(a + f32(fade * f32(b - a))))


def multiplier(resource_id, wide, day):
    data = b"".join(struct.pack("<I", ord(c)) for c in resource_id.lower())
    h = f32((zlib.crc32(data) % 1000) * f32(0.0137))
    a = f32(0.26 * 1.3) if wide else f32(0.26)
    b = f32(0.09 * 1.3) if wide else f32(0.09)
    d = float(day)
    n1 = noise(f32(f32(f32(0.37) * d + h) + 0.5))
    n2 = noise(f32(f32(f32(f32(3.1) * h) + f32(f32(1.9) * d)) + 0.25))
    m = f32(f32(1 + f32(a * n1)) + f32(b * n2))
    return min(max(m, 0.6), 1.6)


for resource, category, wide in [("IronOre", "Industrial", False), ("Clay", "Common", False), ("Gold", "Rare", True),
                                 ("CopperIngot", "Processed", True)]:
    for day in (1, 2, 3, 7, 12, 30):
        print('{"%s", EZorvResourceCategory::%s, %d, %.6ff},' % (resource, category, day, multiplier(resource, wide, day)))
