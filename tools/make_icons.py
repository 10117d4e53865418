#!/usr/bin/env python3
"""Draws the program's icons and writes them as BMP-based .ico files:
resources/zirkonpack.ico (32x32 and 16x16, the large icon) and
resources/zirkonpack_small.ico (16x16 and 32x32, the small icon).

The picture: a blue box holding a white progress stripe, on a transparent
background. Python's standard library only."""
import os
import struct
import sys

BLUE = (32, 80, 170)
DARK = (16, 40, 96)
WHITE = (255, 255, 255)
GOLD = (240, 190, 40)


def pixel_colour(x, y, size):
    """RGBA of one pixel of the icon at the given size, or None (transparent)."""
    margin = max(1, size // 16)
    if x < margin or y < margin or x >= size - margin or y >= size - margin:
        return None
    border = max(1, size // 16)
    if (x < margin + border or y < margin + border or
            x >= size - margin - border or y >= size - margin - border):
        return DARK
    band_top = size * 5 // 16
    band_bottom = size * 11 // 16
    if band_top <= y < band_bottom:
        filled = margin + border + (size - 2 * (margin + border)) * 5 // 8
        return GOLD if x < filled else WHITE
    return BLUE


def icon_image(size):
    """One ICO image: BITMAPINFOHEADER, 32-bit BGRA rows bottom-up, AND mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(size):
            colour = pixel_colour(x, y, size)
            if colour is None:
                row += bytes((0, 0, 0, 0))
                mask[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = colour
                row += bytes((b, g, r, 255))
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    return header + b''.join(rows) + b''.join(mask_rows)


def ico_file(sizes):
    images = [icon_image(size) for size in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b''.join(images)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    with open(os.path.join(folder, 'zirkonpack.ico'), 'wb') as f:
        f.write(ico_file([32, 16]))
    with open(os.path.join(folder, 'zirkonpack_small.ico'), 'wb') as f:
        f.write(ico_file([16, 32]))


if __name__ == '__main__':
    main()
