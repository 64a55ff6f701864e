#!/usr/bin/env python3
"""Compares two PNGs as a person sees them: png_pixels.py TOLERANCE A.png B.png.

Exits 0 when both are the same size and every pixel's premultiplied red, green, blue and alpha
differ by at most TOLERANCE (of 255); else 1, saying how many pixels differ and the worst one.
Premultiplied, so that the colour under a fully transparent pixel, which nobody sees and
renderers leave as they like, does not count. The files' bytes may differ freely: zlib's level and
the encoder's filters change between versions without changing a pixel.

Reads the 8-bit RGBA (and RGB) non-interlaced PNGs that rsvg-convert writes, with Python's own zlib.
"""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def pixels(path):
    """(width, height, [premultiplied (r, g, b, a) per pixel, row by row])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        sys.exit(f"{path}: {depth}-bit colour type {colour} interlace {interlace} is not read here")
    channels = 4 if colour == 6 else 3
    stride = width * channels
    raw = zlib.decompress(idat)
    above = bytearray(stride)
    out = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, up_left = above[x], above[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[x] = (line[x] + paeth(left, up, up_left)) & 0xFF
        for x in range(0, stride, channels):
            alpha = line[x + 3] if channels == 4 else 255
            out.append(tuple((line[x + k] * alpha + 127) // 255 for k in range(3)) + (alpha,))
        above = line
    return width, height, out


def main():
    tolerance, first, second = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    w1, h1, a = pixels(first)
    w2, h2, b = pixels(second)
    if (w1, h1) != (w2, h2):
        print(f"{first} is {w1}x{h1}, {second} is {w2}x{h2}")
        return 1
    worst, where, differ = 0, 0, 0
    for i, (p, q) in enumerate(zip(a, b)):
        d = max(abs(x - y) for x, y in zip(p, q))
        if d > tolerance:
            differ += 1
        if d > worst:
            worst, where = d, i
    if differ:
        x, y = where % w1, where // w1
        print(f"{differ} of {w1 * h1} pixels differ by more than {tolerance}; the most at "
              f"({x}, {y}): premultiplied RGBA {a[where]} against {b[where]}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
