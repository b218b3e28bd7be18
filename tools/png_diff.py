#!/usr/bin/env python3
"""Compares two screenshots of the same size: prints the share of pixels whose largest channel
difference exceeds a threshold, and writes the difference as a grey picture, amplified, optionally
cropped to X,Y,W,H (in pixels from the top left) so a detail can be looked at.

    tools/png_diff.py before.png after.png diff.png [--gain 4] [--threshold 8] [--crop X,Y,W,H]

Only what the game writes is read: 8-bit RGB or RGBA, not interlaced."""
import argparse
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: only 8-bit RGB or RGBA, not interlaced")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def write_grey(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("out")
    ap.add_argument("--gain", type=int, default=4)
    ap.add_argument("--threshold", type=int, default=8)
    ap.add_argument("--crop")
    a = ap.parse_args()
    w, h, bpa, ra = read_png(a.before)
    w2, h2, bpb, rb = read_png(a.after)
    if (w, h) != (w2, h2):
        sys.exit(f"sizes differ: {w}x{h} and {w2}x{h2}")
    x0, y0, cw, ch = map(int, a.crop.split(",")) if a.crop else (0, 0, w, h)
    over, out = 0, []
    for y in range(h):
        la, lb = ra[y], rb[y]
        line = bytearray(w)
        for x in range(w):
            d = max(abs(la[x * bpa + k] - lb[x * bpb + k]) for k in range(3))
            over += d > a.threshold
            line[x] = min(255, d * a.gain)
        if y0 <= y < y0 + ch:
            out.append(line[x0:x0 + cw])
    print(f"{100.0 * over / (w * h):.2f}% of the pixels differ by more than {a.threshold} levels")
    write_grey(a.out, cw, len(out), out)


main()
