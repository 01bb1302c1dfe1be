#!/usr/bin/env python3
"""Draws the application icon (velmaro-32.png, velmaro-128.png) with no dependencies.

A rounded indigo square carrying a white "V" whose right arm ends in a handset-like dot.
Run it again only when the drawing changes; the PNG files are committed.
"""
import math
import struct
import zlib
from pathlib import Path

TOP = (76, 110, 245)
BOTTOM = (54, 79, 199)
SAMPLES = 4


def rounded_square(x: float, y: float, radius: float) -> bool:
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def glyph(x: float, y: float) -> bool:
    stroke = 0.075
    left = segment_distance(x, y, 0.27, 0.28, 0.5, 0.74) <= stroke
    right = segment_distance(x, y, 0.5, 0.74, 0.69, 0.36) <= stroke
    dot = math.hypot(x - 0.73, y - 0.27) <= 0.085
    return left or right or dot


def render(size: int) -> bytes:
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            body = mark = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x = (i + (si + 0.5) / SAMPLES) / size
                    y = (j + (sj + 0.5) / SAMPLES) / size
                    if rounded_square(x, y, 0.22):
                        body += 1
                        mark += glyph(x, y)
            total = SAMPLES * SAMPLES
            if body == 0:
                row += bytes(4)
                continue
            t = j / max(size - 1, 1)
            base = [round(TOP[k] + (BOTTOM[k] - TOP[k]) * t) for k in range(3)]
            share = mark / body
            colour = [round(base[k] + (255 - base[k]) * share) for k in range(3)]
            row += bytes(colour + [round(255 * body / total)])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    for size in (32, 128):
        (here / f"velmaro-{size}.png").write_bytes(render(size))
