#!/usr/bin/python3
"""The peer that heightconv-cli's tiles is timed beside: a straightforward vectorised numpy
script that cuts a raw map (listed row by row) into 256 x 256 blocks and writes one conversion
file per block, with the default raw base and header bytes, named as tiles names them.

usage: numpy_tiles_peer.py INPUT OUTDIR WIDTH HEIGHT
"""
import os
import sys

import numpy as np

BLOCK = 256
RAW_BASE = -8192
HEADER = np.array([22 + 23 * 256, 128, 16, 0, 0, 0, 1, 0, 1], dtype="<u2").tobytes()


def conversion_file(block):
    """The conversion file of a block of samples indexed [y][x]."""
    grid = block.astype(np.uint32)
    quotient = grid >> 6
    quotient += ((grid & 63) + 31 + (quotient & 1)) >> 6  # round half to even
    upper = ((RAW_BASE + 8 * quotient.astype(np.int64)) & 0xFFFF).ravel()  # cell y * 256 + x
    records = np.zeros((BLOCK * BLOCK, 3), dtype="<u2")
    records[:, 1] = upper
    records[:, 2] = (upper - 32) & 0xFFFF
    return HEADER + records.tobytes()


def main():
    source, folder = sys.argv[1], sys.argv[2]
    width, height = int(sys.argv[3]), int(sys.argv[4])
    samples = np.fromfile(source, dtype="<u2").reshape(height, width)
    os.makedirs(folder, exist_ok=True)
    for by in range(height // BLOCK):
        for bx in range(width // BLOCK):
            block = samples[by * BLOCK:(by + 1) * BLOCK, bx * BLOCK:(bx + 1) * BLOCK]
            with open(os.path.join(folder, f"{bx}_{by}.conv"), "wb") as out:
                out.write(conversion_file(block))


if __name__ == "__main__":
    main()
