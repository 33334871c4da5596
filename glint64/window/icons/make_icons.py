#!/usr/bin/env python3
"""Draws the Glint64 program icon: a little C64 screen in its light-blue
border with a rainbow of C64 colours and a glint in the corner. Writes
glint64-16.png and glint64-32.png (the same art at twice the size) into
the folder of this script. Each letter of the art is a C64 colour number
(0-9, a-f); '.' is transparent."""
import os
import struct
import zlib

PALETTE = [
    (0, 0, 0), (255, 255, 255), (206, 26, 36), (48, 230, 198),
    (180, 26, 226), (31, 210, 30), (33, 27, 174), (229, 246, 10),
    (184, 65, 4), (106, 51, 4), (254, 74, 87), (66, 66, 66),
    (113, 113, 113), (89, 254, 89), (95, 83, 254), (165, 165, 165),
]

ART = [
    "................",
    ".eeeeeeeeeeeeee.",
    ".e666666666676e.",
    ".e666666666717e.",
    ".e666666667111e.",
    ".e666666666717e.",
    ".e666666666676e.",
    ".e666666666666e.",
    ".e222222222222e.",
    ".e888888888888e.",
    ".e777777777777e.",
    ".e555555555555e.",
    ".eeeeeeeeeeeeee.",
    "......cccc......",
    "...bbbbbbbbbb...",
    "................",
]


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(scale):
    rows = []
    for line in ART:
        row = []
        for ch in line:
            if ch == ".":
                pixel = [0, 0, 0, 0]
            else:
                pixel = list(PALETTE[int(ch, 16)]) + [255]
            row += pixel * scale
        rows += [row] * scale
    return png(16 * scale, 16 * scale, rows)


here = os.path.dirname(os.path.abspath(__file__))
for scale in (1, 2):
    with open(os.path.join(here, "glint64-%d.png" % (16 * scale)), "wb") as f:
        f.write(render(scale))
