#!/usr/bin/env python3
"""Draws the tools' icon and writes it as a Windows icon file with 16, 32
and 48 pixel images (32-bit, alpha): a blue rounded square with a white
arrow pointing down. Both window front ends show this file (icon 128 of
oVertaUpdate.rc; the Qt windows read it from the program's resources).

    python3 resources/make-tool-icon.py resources/oVertaUpdate.ico

Each pixel's coverage is sampled on a 16 x 16 grid, so the edges are
smooth at every size. Standard library only."""
import struct
import sys

BLUE = (0, 0, 255)
WHITE = (255, 255, 255)
GRID = 16
ARROW = [(0.40, 0.18), (0.60, 0.18), (0.60, 0.50), (0.76, 0.50), (0.50, 0.80), (0.24, 0.50), (0.40, 0.50)]


def in_rounded_square(x, y):
    left, right, radius = 0.06, 0.94, 0.16
    if not (left <= x <= right and left <= y <= right):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, left + radius), right - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_arrow(x, y):
    inside = False
    for (x1, y1), (x2, y2) in zip(ARROW, ARROW[1:] + ARROW[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def draw(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            square = arrow = 0
            for sy in range(GRID):
                for sx in range(GRID):
                    x = (px + (sx + 0.5) / GRID) / size
                    y = (py + (sy + 0.5) / GRID) / size
                    if in_rounded_square(x, y):
                        square += 1
                        if in_arrow(x, y):
                            arrow += 1
            samples = GRID * GRID
            alpha = square / samples
            white = arrow / square if square else 0.0
            colour = tuple(round(b * (1 - white) + w * white) for b, w in zip(BLUE, WHITE))
            row.append(colour + (round(alpha * 255),))
        rows.append(row)
    return rows


def dib(rows):
    """The image as an icon's bitmap: header, BGRA pixels bottom row first,
    and the (unused, all clear) AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def icon(sizes):
    images = [dib(draw(size)) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make-tool-icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as f:
        f.write(icon([16, 32, 48]))
