#!/usr/bin/env python3
"""Draws the self-extractor's icon (stub.ico): a parcel with a band and an
arrow out of it, in 32 x 32 and 16 x 16, 32-bit colour. Standard library only.
Run: python3 stub/make_icon.py stub/stub.ico"""
import struct
import sys


def pixel(x, y, n):
    """Colour (b, g, r, a) of the pixel x, y (0 at the top) of an n x n image."""
    s = n / 32.0
    inside = 3 * s <= x < 29 * s and 9 * s <= y < 29 * s
    lid = 2 * s <= x < 30 * s and 6 * s <= y < 11 * s
    band = 14 * s <= x < 18 * s
    arrow = (14 * s <= x < 18 * s and 0 <= y < 6 * s) or (
        abs(x + 0.5 - 16 * s) < (6 * s - y) and 0 <= y < 4 * s and y >= 0)
    if arrow and y < 6 * s:
        return (40, 160, 40, 255)
    if lid or inside:
        edge = not (4 * s <= x < 28 * s and 10 * s <= y < 28 * s) and not lid
        if band:
            return (30, 200, 240, 255)
        if edge:
            return (20, 60, 110, 255)
        return (60, 130, 190, 255) if lid else (80, 160, 220, 255)
    return (0, 0, 0, 0)


def image(n):
    rows = []
    for y in range(n - 1, -1, -1):  # bitmaps are stored bottom-up
        rows.append(b"".join(struct.pack("4B", *pixel(x, y, n)) for x in range(n)))
    colour = b"".join(rows)
    mask_row = ((n + 31) // 32) * 4
    mask = b""
    for y in range(n - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(n):
            if pixel(x, y, n)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def main(path):
    images = [image(32), image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "stub.ico")
