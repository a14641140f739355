#!/usr/bin/env python3
"""Scores the detail engine's boost beside edge-aware base layers of OpenCV.

Every photograph gets the same boost, all three detail layers at 1 (gains 4, 3, 3 on
the luminance detail), from our decomposition (zvfinora_cli --DK 1 --DK1 1 --DK2 1)
and from base layers of OpenCV: a bilateral filter and a guided filter (detail gain 3
over the base), and OpenCV's own detailEnhance. Prints per result the halo index
(energy by which the output luminance leaves the [min, max] of the input's 7 x 7
window, within 6 pixels of strong edges), the PSNR against the photograph (how far the
boost moved it) and the wall time.

    bench/peers/finora_peers.py [IMAGE.png ...]   (default: the 8-bit test photographs)

OpenCV (python3-opencv) comes with scripts/deps.sh --bench; without it only our rows
are printed. ZV_BUILD_DIR picks the build folder (default build/).
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
CLI = os.path.join(BUILD, "bin", "zvfinora_cli")

try:
    import cv2
    import numpy as np
except ImportError:
    cv2 = None


def luma(rgb):
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def window_extremes(a, r=3):
    p = np.pad(a, r, mode="edge")
    lo, hi = a.copy(), a.copy()
    for dy in range(2 * r + 1):
        for dx in range(2 * r + 1):
            s = p[dy:dy + a.shape[0], dx:dx + a.shape[1]]
            lo, hi = np.minimum(lo, s), np.maximum(hi, s)
    return lo, hi


def halo_index(inp, out):
    gy, gx = np.gradient(inp)
    edges = np.hypot(2 * gx, 2 * gy) > 0.2
    near = window_extremes(edges.astype(np.float32), 6)[1] > 0
    lo, hi = window_extremes(inp)
    excess = np.maximum(out - hi, 0) + np.maximum(lo - out, 0)
    return float(np.mean(excess[near] ** 2)) if near.any() else 0.0


def psnr(a, b):
    mse = float(np.mean((a - b) ** 2))
    return 99.0 if mse == 0 else 10 * np.log10(1.0 / mse)


def read_png(path):
    return cv2.imread(path, cv2.IMREAD_COLOR)[..., ::-1].astype(np.float32) / 255.0


def boosted(rgb, base_luma, gain=3.0):
    y = luma(rgb)
    return np.clip(rgb + ((gain - 1.0) * (y - base_luma))[..., None], 0, 1)


def main(images):
    if not os.access(CLI, os.X_OK):
        sys.exit("finora_peers: %s is missing; build first (scripts/build.sh)" % CLI)
    if cv2 is None:
        print("(python3-opencv not installed: scripts/deps.sh --bench adds it)", file=sys.stderr)
    print("%-14s %-22s %12s %8s %8s" % ("image", "method", "halo index", "PSNR", "seconds"))
    with tempfile.TemporaryDirectory() as work:
        for image in images:
            name = os.path.basename(image)
            out = os.path.join(work, "ours.png")
            t0 = time.time()
            subprocess.run([CLI, "-q", "--DK", "1", "--DK1", "1", "--DK2", "1", image, out], check=True)
            ours_time = time.time() - t0
            if cv2 is None:
                print("%-14s %-22s %12s %8s %8.3f" % (name, "ours (three scales)", "-", "-", ours_time))
                continue
            rgb, result = read_png(image), read_png(out)
            y = luma(rgb)
            rows = [("ours (three scales)", result, ours_time)]
            t0 = time.time()
            base = cv2.bilateralFilter(y.astype(np.float32), 9, 0.1, 4)
            rows.append(("bilateral base", boosted(rgb, base), time.time() - t0))
            if hasattr(cv2, "ximgproc"):
                t0 = time.time()
                base = cv2.ximgproc.guidedFilter(y.astype(np.float32), y.astype(np.float32), 8, 0.01)
                rows.append(("guided base", boosted(rgb, base), time.time() - t0))
            t0 = time.time()
            enhanced = cv2.detailEnhance((rgb[..., ::-1] * 255).astype(np.uint8), sigma_s=10, sigma_r=0.15)
            rows.append(("detailEnhance", enhanced[..., ::-1].astype(np.float32) / 255.0, time.time() - t0))
            for method, img, seconds in rows:
                print("%-14s %-22s %12.3e %8.2f %8.3f" % (name, method, halo_index(y, luma(img)), psnr(img, rgb),
                                                          seconds))


if __name__ == "__main__":
    args = sys.argv[1:] or [os.path.join(ROOT, "tests", "data", f) for f in ("astronaut.png", "chelsea.png")]
    main(args)
