#!/usr/bin/python3
"""Draws tests/data/astronaut-trimap.png, the trimap of tests/data/astronaut.png (512 x 512):
the astronaut (hair, face, neck ring, suit and the helmet she holds) is KEEP (255), the
background (flag, wall, shuttle model, table) is CUT (0), and a band of 20 pixels
straddling the outline is COMPUTE (127). The outline is a polygon traced by hand on the
photograph (pixel coordinates below); the band is wide enough to hold the tracing's
few-pixel slips and the soft edges of the hair.

    tools/matuk_cli/draw_astronaut_trimap.py [OUT]   (default tests/data/astronaut-trimap.png)

Needs NumPy and SciPy only (python3-scipy).
"""
import os
import struct
import sys
import zlib

import numpy as np
from scipy import ndimage

SIZE = 512
HALF_BAND = 10  # pixels on each side of the outline

# Clockwise from the left of the hair; points on the image's left, bottom or right edge
# close the figure along the border (no band there: the border is not an outline).
OUTLINE = [
    (157, 95), (155, 75), (159, 55), (170, 35), (190, 24), (215, 17), (235, 15), (255, 18),
    (276, 30), (293, 50), (301, 75), (300, 95), (293, 110), (284, 121), (274, 135), (266, 152),
    (285, 160), (298, 178), (305, 205), (306, 235), (312, 248), (330, 262), (345, 278),
    (352, 300), (358, 320), (363, 340), (365, 349), (380, 346), (400, 344), (420, 347),
    (446, 358), (466, 372), (480, 390), (492, 412), (500, 435), (505, 455), (512, 462),
    (512, 512), (18, 512), (20, 470), (21, 420), (22, 360), (25, 310), (33, 275), (45, 250),
    (65, 230), (90, 215), (112, 203), (116, 188), (125, 170), (140, 158), (160, 150),
    (180, 148), (178, 133), (162, 127),
]


def inside_polygon(points, size):
    """Even-odd test of every pixel centre against the polygon."""
    ys, xs = np.mgrid[0:size, 0:size] + 0.5
    inside = np.zeros((size, size), dtype=bool)
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if y0 == y1:
            continue
        crosses = (ys >= min(y0, y1)) & (ys < max(y0, y1))
        x_at = x0 + (ys - y0) * (x1 - x0) / (y1 - y0)
        inside ^= crosses & (xs < x_at)
    return inside


def trimap(points, size, half_band):
    keep = inside_polygon(points, size)
    # Distance of each pixel to the nearest pixel of the other side (within the image).
    to_background = ndimage.distance_transform_edt(keep)
    to_foreground = ndimage.distance_transform_edt(~keep)
    out = np.where(keep, 255, 0).astype(np.uint8)
    band = (keep & (to_background <= half_band)) | (~keep & (to_foreground <= half_band))
    out[band] = 127
    return out


def write_grey_png(path, plane):
    height, width = plane.shape
    raw = b"".join(b"\x00" + plane[y].tobytes() for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "data", "astronaut-trimap.png")
    plane = trimap(OUTLINE, SIZE, HALF_BAND)
    write_grey_png(out, plane)
    counts = {v: int((plane == v).sum()) for v in (0, 127, 255)}
    print("%s: cut %d, compute %d, keep %d" % (out, counts[0], counts[127], counts[255]))


if __name__ == "__main__":
    main()
