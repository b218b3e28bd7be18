#!/usr/bin/env python3
"""Writes the font fuzzer's seed: a TrueType font of four glyphs (.notdef, space, A, V) with a
kerning pair, about a kilobyte, so every table FreeType reads is small enough to mutate well."""
import struct
import sys


def glyph(points):
    """A one-contour simple glyph of on-curve points."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    data += struct.pack(">HH", len(points) - 1, 0)  # end point of the contour, no instructions
    data += bytes([0x01] * len(points))  # on curve, long coordinates
    px = py = 0
    for x, _ in points:
        data += struct.pack(">h", x - px)
        px = x
    for _, y in points:
        data += struct.pack(">h", y - py)
        py = y
    return data + (b"\0" if len(data) % 2 else b"")


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


glyphs = [glyph([(50, 0), (50, 700), (450, 700), (450, 0)]), b"",
          glyph([(0, 0), (300, 700), (600, 0)]), glyph([(0, 700), (300, 0), (600, 700)])]
advances = [(500, 50), (250, 0), (600, 0), (600, 0)]
loca, offset = [], 0
for g in glyphs:
    loca.append(offset // 2)
    offset += len(g)
loca.append(offset // 2)

tables = {
    b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                         0, 0, 600, 700, 0, 8, 2, 0, 0),
    b"hhea": struct.pack(">Ihhh" + "H" + "hhh" + "hhh" + "hhhh" + "hH", 0x10000, 800, -200, 90, 600, 0, 0, 600,
                         1, 0, 0, 0, 0, 0, 0, 0, 4),
    b"maxp": struct.pack(">IHHHHHHHHHHHHHH", 0x10000, 4, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0),
    b"hmtx": b"".join(struct.pack(">Hh", a, l) for a, l in advances),
    b"loca": struct.pack(">%dH" % len(loca), *loca),
    b"glyf": b"".join(glyphs),
    b"post": struct.pack(">IIhhIIIII", 0x30000, 0, -100, 50, 0, 0, 0, 0, 0),
    b"kern": struct.pack(">HHHHHHHHHHHh", 0, 1, 0, 20, 0x0001, 1, 6, 0, 0, 2, 3, -80),
}
# cmap format 4: space -> 1, A -> 2, V -> 3, and the closing segment.
ends, starts, deltas = [32, 65, 86, 0xFFFF], [32, 65, 86, 0xFFFF], [(1 - 32) & 0xFFFF, (2 - 65) & 0xFFFF,
                                                                     (3 - 86) & 0xFFFF, 1]
seg = len(ends)
sub = struct.pack(">HHHHHHH", 4, 16 + seg * 8, 0, seg * 2, 4, 1, seg * 2 - 4)
sub += struct.pack(">%dH" % seg, *ends) + b"\0\0" + struct.pack(">%dH" % seg, *starts)
sub += struct.pack(">%dH" % seg, *deltas) + struct.pack(">%dH" % seg, *([0] * seg))
tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
name = "Seed".encode("utf-16-be")
tables[b"name"] = struct.pack(">HHHHHHHHH", 0, 1, 18, 3, 1, 0x409, 1, len(name), 0) + name

tags = sorted(tables)
out = struct.pack(">IHHHH", 0x10000, len(tags), 128, 3, len(tags) * 16 - 128)
offset = 12 + 16 * len(tags)
body = b""
for tag in tags:
    data = tables[tag]
    out += tag + struct.pack(">III", checksum(data), offset + len(body), len(data))
    body += data + b"\0" * (-len(data) % 4)
sys.stdout.buffer.write(out + body)
