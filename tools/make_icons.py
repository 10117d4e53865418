#!/usr/bin/env python3
"""Draws the programs' icons and writes them as BMP-based .ico files:
resources/zirkonpack.ico (32x32 first, the large icon),
resources/zirkonpack_small.ico (16x16 first, the small icon) and
stub/stub.ico (the self-extractor's icon, 32x32 first).

Every size comes in 32-bit colour (with alpha, for XP), 256 colours and
16 colours (what Windows 95 and NT 4 show on 8-bit and 4-bit screens and in
their own icon cache). Python's standard library only.
Run: python3 tools/make_icons.py [REPOSITORY-ROOT]"""
import os
import struct
import sys

BLUE = (32, 80, 170)
DARK = (16, 40, 96)
WHITE = (255, 255, 255)
GOLD = (240, 190, 40)

# The 16 colours of the standard VGA palette, in the system's order.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


# The 16-colour stand-ins of the pictures' colours where the nearest VGA
# colour would change the picture's character (orange turning grey).
VGA_STAND_INS = {
    BLUE: (0, 0, 255), DARK: (0, 0, 128), GOLD: (255, 255, 0),
    (40, 160, 40): (0, 128, 0),      # arrow
    (240, 200, 30): (255, 0, 0),     # band
    (110, 60, 20): (128, 0, 0),      # parcel edge
    (190, 130, 60): (128, 128, 0),   # lid
    (220, 160, 80): (255, 255, 0),   # parcel
}


def archiver_pixel(x, y, size):
    """RGB of one pixel of the archiver's icon, or None (transparent): a blue
    box holding a white progress stripe."""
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


def stub_pixel(x, y, n):
    """RGB of one pixel of the self-extractor's icon, or None: a parcel with a
    band and an arrow out of it."""
    s = n / 32.0
    inside = 3 * s <= x < 29 * s and 9 * s <= y < 29 * s
    lid = 2 * s <= x < 30 * s and 6 * s <= y < 11 * s
    band = 14 * s <= x < 18 * s
    arrow = (14 * s <= x < 18 * s and 0 <= y < 6 * s) or (
        abs(x + 0.5 - 16 * s) < (6 * s - y) and 0 <= y < 4 * s)
    if arrow and y < 6 * s:
        return (40, 160, 40)
    if lid or inside:
        edge = not (4 * s <= x < 28 * s and 10 * s <= y < 28 * s) and not lid
        if band:
            return (240, 200, 30)
        if edge:
            return (110, 60, 20)
        return (190, 130, 60) if lid else (220, 160, 80)
    return None


def picture(draw, size):
    """The picture as rows top-down of RGB tuples or None."""
    return [[draw(x, y, size) for x in range(size)] for y in range(size)]


def nearest(colour, palette):
    colour = VGA_STAND_INS.get(colour, colour)
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def and_mask(rows):
    """The transparency mask: one bit a pixel, rows bottom-up, 32-bit aligned."""
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for row in reversed(rows):
        mask = bytearray(stride)
        for x, colour in enumerate(row):
            if colour is None:
                mask[x // 8] |= 0x80 >> (x % 8)
        out += mask
    return bytes(out)


def pack_indices(indices, bits):
    """One row of palette indices at 4 or 8 bits a pixel, 32-bit aligned."""
    if bits == 8:
        row = bytearray(indices)
    else:
        row = bytearray((indices[i] << 4) | (indices[i + 1] if i + 1 < len(indices) else 0)
                        for i in range(0, len(indices), 2))
    while len(row) % 4:
        row.append(0)
    return bytes(row)


def icon_image(rows, bits):
    """One ICO image (BITMAPINFOHEADER, palette, colour rows bottom-up, AND
    mask) at 32, 8 or 4 bits a pixel."""
    size = len(rows)
    if bits == 32:
        palette = []
    elif bits == 4:
        palette = VGA16
    else:
        # The picture's own colours first; the rest of the 256 black.
        palette = []
        for row in rows:
            for colour in row:
                if colour is not None and colour not in palette:
                    palette.append(colour)
        palette += [(0, 0, 0)] * (256 - len(palette))
    pixels = bytearray()
    for row in reversed(rows):
        if bits == 32:
            for colour in row:
                pixels += bytes((0, 0, 0, 0)) if colour is None else bytes(
                    (colour[2], colour[1], colour[0], 255))
        else:
            # Transparent pixels are black in the colour bits: the AND mask
            # keeps the screen there and XOR with 0 leaves it unchanged.
            indices = [0 if c is None else (palette.index(c) if bits == 8 else nearest(c, palette))
                       for c in row]
            pixels += pack_indices(indices, bits)
    mask = and_mask(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0,
                         len(pixels) + len(mask), 0, 0, len(palette), 0)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + bytes(pixels) + mask


def ico_file(draw, sizes):
    """An .ico with every size in 32-bit, 256-colour and 16-colour form."""
    entries = [(size, bits) for size in sizes for bits in (32, 8, 4)]
    images = [icon_image(picture(draw, size), bits) for size, bits in entries]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bits), image in zip(entries, images):
        colours = 16 if bits == 4 else 0
        out += struct.pack('<BBBBHHII', size % 256, size % 256, colours, 0, 1, bits,
                           len(image), offset)
        offset += len(image)
    return out + b''.join(images)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..')
    icons = [
        (os.path.join('resources', 'zirkonpack.ico'), archiver_pixel, [32, 16]),
        (os.path.join('resources', 'zirkonpack_small.ico'), archiver_pixel, [16, 32]),
        (os.path.join('stub', 'stub.ico'), stub_pixel, [32, 16]),
    ]
    for path, draw, sizes in icons:
        with open(os.path.join(root, path), 'wb') as f:
            f.write(ico_file(draw, sizes))


if __name__ == '__main__':
    main()
