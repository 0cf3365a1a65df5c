"""Writes the smooth 256 x 256 terrain that the convert benchmarks time, into the folder named:
terrain.raw (16-bit little-endian samples, column by column, as the window reads a block) and
terrain.png (16-bit grey)."""
import sys

import numpy as np
from PIL import Image

y, x = np.mgrid[0:256, 0:256] / 256.0
terrain = 0.5 + 0.25 * np.sin(6 * x) * np.cos(4 * y) + 0.2 * np.sin(17 * x + 9 * y)
samples = np.clip(terrain * 65535, 0, 65535).astype(np.uint16)  # [y][x]
samples.T.astype("<u2").tofile(sys.argv[1] + "/terrain.raw")  # column by column
Image.fromarray(samples).save(sys.argv[1] + "/terrain.png")
