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
    """Returns (width, height, channels, rows) of an 8-bit, non-interlaced PNG. The whole image
    data is inflated and its layout checked at once; rows is a generator that unfilters the rows
    one by one, top first, so a judge that knows its verdict early stops early."""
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
    if len(raw) != height * (1 + stride):
        raise ValueError('image data of %d bytes, not %d' % (len(raw), height * (1 + stride)))
    if any(kind > 4 for kind in raw[0::1 + stride]):
        raise ValueError('a row with an unknown filter')
    return width, height, channels, unfiltered_rows(raw, height, stride, channels)


def unfiltered_rows(raw, height, stride, channels):
    prev, pos = bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 2:
            line = bytearray((x + y) & 255 for x, y in zip(line, prev))
        elif kind != 0:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                if kind == 1:
                    line[i] = (line[i] + a) & 255
                elif kind == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif kind == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        yield line
        prev = line


def spread(path):
    """The largest difference from the first pixel over the pixels and colour channels, read
    until it passes SAME_COLOUR (the verdict is known then) or over the whole frame; and the
    number of rows read."""
    width, height, channels, rows = decode(path)
    colour = min(channels, 3)
    first = None
    worst = 0
    read = 0
    for line in rows:
        read += 1
        if first is None:
            first = line[:colour]
        for c in range(colour):
            values = line[c::channels]
            worst = max(worst, max(values) - first[c], first[c] - min(values))
        if worst > SAME_COLOUR:
            break
    return width, height, worst, read


def main(paths):
    ok = True
    for path in paths:
        try:
            width, height, worst, read = spread(path)
        except (OSError, ValueError, zlib.error, TypeError) as error:
            print('shot %s: cannot be read (%s)' % (path, error))
            ok = False
            continue
        if worst <= SAME_COLOUR:
            print('shot %s: a frame of one colour (%dx%d, spread %d)' % (path, width, height, worst))
            ok = False
        else:
            print('shot %s: a picture (%dx%d, spread %d within the first %d rows)' % (path, width, height, worst, read))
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
    # A picture whose header promises a row more than its data holds cannot be read, though
    # its first rows already tell it from a frame of one colour.
    path = os.path.join(folder, 'short.png')
    write_png(path, 32, 18, cases[2][1])
    with open(path, 'r+b') as f:
        f.seek(20)
        f.write(struct.pack('>I', 19))
    if main([path]) != 1:
        print('selftest short: a picture with a row missing was judged readable')
        ok = False
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(selftest() if sys.argv[1:] == ['--selftest'] else main(sys.argv[1:]))
