#!/usr/bin/env python3
"""Judges scenario screenshots: each PNG named must decode and must not be a frame of one colour
(every pixel within a few steps of the first on every channel), which is what a frame drawn
before the world or with the camera inside the ground looks like.
    ShotIsNotBlank.py <png> [<png> ...]     exit 0 when every shot holds a picture
    ShotIsNotBlank.py --selftest            judges made-up frames of known verdicts
"""
import struct
import sys
import zlib

# Steps of 0..255 within which two pixels count as one colour (dither and grain stay under it).
SAME_COLOUR = 6


def decode(path):
    """Returns (width, height, channels, rows) of an 8-bit, non-interlaced PNG."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError('unsupported PNG layout (depth %d, colour %d, interlace %d)' % (depth, colour, interlace))
    raw = zlib.decompress(b''.join(idat))
    stride = width * channels
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def spread(path):
    """The largest difference from the first pixel over all pixels and colour channels."""
    width, height, channels, rows = decode(path)
    colour = min(channels, 3)
    first = rows[0][:colour]
    worst = 0
    for line in rows:
        for c in range(colour):
            values = line[c::channels]
            worst = max(worst, max(values) - first[c], first[c] - min(values))
    return width, height, worst


def main(paths):
    ok = True
    for path in paths:
        try:
            width, height, worst = spread(path)
        except (OSError, ValueError, zlib.error, TypeError) as error:
            print('shot %s: cannot be read (%s)' % (path, error))
            ok = False
            continue
        if worst <= SAME_COLOUR:
            print('shot %s: a frame of one colour (%dx%d, spread %d)' % (path, width, height, worst))
            ok = False
        else:
            print('shot %s: a picture (%dx%d, spread %d)' % (path, width, height, worst))
    return 0 if ok else 1


def write_png(path, width, height, pixel):
    """Writes an RGB PNG whose pixel (x, y) is pixel(x, y), each row with its own filter."""
    raw = bytearray()
    for y in range(height):
        kind = y % 5
        line = bytearray(c for x in range(width) for c in pixel(x, y))
        prev = bytearray(c for x in range(width) for c in pixel(x, y - 1)) if y else bytearray(len(line))
        raw.append(kind)
        for i, value in enumerate(line):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            guess = [0, a, b, (a + b) // 2, a if pa <= pb and pa <= pc else b if pb <= pc else c][kind]
            raw.append((value - guess) & 255)

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b''))


def selftest():
    import os
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        return judge_cases(folder)


def judge_cases(folder):
    import os
    cases = [
        ('flat', lambda x, y: (90, 120, 60), 1),
        ('grain', lambda x, y: (90 + (x * 7 + y * 3) % 5, 120, 60), 1),
        ('sky and ground', lambda x, y: (200, 210, 220) if y < 9 else (110, 95, 80), 0),
        ('one speck', lambda x, y: (255, 255, 255) if (x, y) == (17, 3) else (0, 0, 0), 0),
    ]
    ok = True
    for name, pixel, expected in cases:
        path = os.path.join(folder, name.replace(' ', '_') + '.png')
        write_png(path, 32, 18, pixel)
        got = main([path])
        if got != expected:
            print('selftest %s: judged %d, expected %d' % (name, got, expected))
            ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(selftest() if sys.argv[1:] == ['--selftest'] else main(sys.argv[1:]))
