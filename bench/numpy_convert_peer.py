#!/usr/bin/python3
"""The peer that heightconv-cli's convert is timed beside: a straightforward vectorised numpy
conversion of a raw file or a 16-bit grey PNG into a conversion file, with the default raw base
and header bytes.

usage: numpy_convert_peer.py INPUT OUTPUT
"""
import sys

import numpy as np
from PIL import Image

BLOCK = 256
RAW_BASE = -8192
HEADER = [22 + 23 * 256, 128, 16, 0, 0, 0, 1, 0, 1]


def samples_by_column(path):
    """Samples indexed [x][y]."""
    if path.lower().endswith(".png"):
        pixels = np.asarray(Image.open(path), dtype=np.uint16)  # [y][x]
        grid = np.zeros((BLOCK, BLOCK), dtype=np.uint16)
        height, width = min(pixels.shape[0], BLOCK), min(pixels.shape[1], BLOCK)
        grid[:width, :height] = pixels[:height, :width].T
        return grid
    samples = np.fromfile(path, dtype="<u2", count=BLOCK * BLOCK)
    if samples.size < BLOCK * BLOCK:
        sys.exit("Read beyond end of file")
    return samples.reshape(BLOCK, BLOCK)  # the file lists the block column by column


def main():
    source, target = sys.argv[1], sys.argv[2]
    grid = samples_by_column(source).astype(np.uint32)
    quotient = grid >> 6
    quotient += ((grid & 63) + 31 + (quotient & 1)) >> 6  # round half to even
    upper = ((RAW_BASE + 8 * quotient.astype(np.int64)) & 0xFFFF).T.ravel()  # cell y * 256 + x
    records = np.zeros((BLOCK * BLOCK, 3), dtype="<u2")
    records[:, 1] = upper
    records[:, 2] = (upper - 32) & 0xFFFF
    with open(target, "wb") as out:
        out.write(np.array(HEADER, dtype="<u2").tobytes())
        out.write(records.tobytes())


if __name__ == "__main__":
    main()
