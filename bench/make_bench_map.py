#!/usr/bin/python3
"""Writes a SIDE x SIDE map of smooth terrain for the tiles benchmark, 256 rows at a time so
that even 16,384 x 16,384 needs little memory: a raw file of little-endian samples listed row
by row, and, when asked, the same samples as a 16-bit grey PNG (written by hand, unfiltered).

usage: make_bench_map.py SIDE RAW_PATH [PNG_PATH]
"""
import struct
import sys
import zlib

import numpy as np

BAND = 256


def bands(side):
    x = np.arange(side, dtype=np.float32) / 1024
    for top in range(0, side, BAND):
        y = (np.arange(top, min(top + BAND, side), dtype=np.float32) / 1024)[:, None]
        terrain = 0.5 + 0.25 * np.sin(6 * x) * np.cos(4 * y) + 0.2 * np.sin(17 * x + 9 * y)
        yield np.clip(terrain * 65535, 0, 65535).astype(np.uint16)  # [y][x]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main():
    side = int(sys.argv[1])
    png = open(sys.argv[3], "wb") if len(sys.argv) > 3 else None
    if png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 16, 0, 0, 0, 0)))
        packer = zlib.compressobj(1)
    with open(sys.argv[2], "wb") as raw:
        for band in bands(side):
            band.astype("<u2").tofile(raw)
            if png:
                rows = np.zeros((band.shape[0], 1 + 2 * side), dtype=np.uint8)  # filter 0
                rows[:, 1:] = band.astype(">u2").view(np.uint8).reshape(band.shape[0], -1)
                png.write(chunk(b"IDAT", packer.compress(rows.tobytes())))
    if png:
        png.write(chunk(b"IDAT", packer.flush()))
        png.write(chunk(b"IEND", b""))
        png.close()


if __name__ == "__main__":
    main()
