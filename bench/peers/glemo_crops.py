#!/usr/bin/env python3
"""Side-by-side crops of the edge-smoothing engine beside a Gaussian blur and a bilateral filter.

Rows: a crop of astronaut.png with Gaussian noise of sigma 8 added, shown at 200 %; a
nearest-neighbour 3x enlargement of chelsea.png's eye (jagged edges), at 200 %; aliased
line art (coloured lines and a circle drawn without anti-aliasing), at 300 %; a line chart
(dark lines 1, 2 and 3 pixels wide and lettering, 60 levels of contrast, over a grey
gradient with grain of sigma 6), at 200 %. Columns: the input, OpenCV's Gaussian blur of
sigma 1, OpenCV's bilateral filter (diameter 9, colour sigma 25, space sigma 8), OpenCV's
edgePreservingFilter (recursive, space sigma 60, range sigma 0.4), and the engine at the run
command's demonstration setting (four cleaning passes, the program's other defaults) called
through its export. Writes the picture (default bench/glemo_crops.png) and prints, for the
noisy photograph, each column's RMS difference to the clean photograph over the crop: it
counts the grain left and the fine detail taken away alike, and the engine at four passes
takes away the skin's and hair's fine texture on purpose (a simplification, not a noise
reducer); for the line chart, each column's weakest line (the share of its drawn contrast
left where it was drawn) and the grain left in its flat areas (RMS about the gradient).

    bench/peers/glemo_crops.py [OUTPUT.png]

Needs python3-opencv (scripts/deps.sh --bench). ZV_BUILD_DIR picks the build folder.
"""
import ctypes
import os
import sys

import cv2
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
ENGINE = os.path.join(BUILD, "bin", "libzviglemo30.so")
DATA = os.path.join(ROOT, "tests", "data")


class PSJob(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int32), ("pad0", ctypes.c_int32), ("src", ctypes.c_void_p),
                ("srcRowBytes", ctypes.c_int32), ("pad1", ctypes.c_int32), ("dst", ctypes.c_void_p),
                ("dstRowBytes", ctypes.c_int32), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("decimation", ctypes.c_int32), ("alloc", ctypes.c_void_p), ("free", ctypes.c_void_p),
                ("progress", ctypes.c_void_p), ("user", ctypes.c_void_p)]


def engine():
    lib = ctypes.CDLL(ENGINE)
    f = lib.zvGlemoRGB2
    f.argtypes = [ctypes.POINTER(PSJob), ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_float), ctypes.c_float,
                  ctypes.POINTER(ctypes.c_float), ctypes.c_float, ctypes.c_float, ctypes.c_int, ctypes.c_float,
                  ctypes.c_float, ctypes.c_float, ctypes.c_float]
    return f


def ours(f, bgr, passes=4):
    """The program's arguments for CIT = passes and the other sliders at their defaults."""
    src = np.ascontiguousarray(bgr[:, :, ::-1])
    dst = src.copy()
    h, w, _ = src.shape
    job = PSJob(1, 0, src.ctypes.data, w * 3, 0, dst.ctypes.data, w * 3, w, h, 1, None, None, None, None)
    thresholds = (ctypes.c_float * 3)(0.05, 0.05, 0.05)
    weights = (ctypes.c_float * 3)(1, 1, 1)
    rc = f(ctypes.byref(job), 1, passes, thresholds, 8.0, weights, 1.5, 1.0, 0, 0.025, 0.0, 1.0, 2.0)
    if rc != 1:
        sys.exit(f"zvGlemoRGB2 answered {rc}")
    return dst[:, :, ::-1].copy()


def rms(a, b):
    return float(np.sqrt(np.mean((a.astype(float) - b.astype(float)) ** 2)))


def flat_noise(img, clean, box):
    y0, y1, x0, x1 = box
    return rms(img[y0:y1, x0:x1], clean[y0:y1, x0:x1])


def line_art():
    art = np.full((240, 320, 3), 255, np.uint8)
    for k in range(6):
        cv2.line(art, (10, 20 + k * 35), (310, 60 + k * 40), (40 * k, 100, 200 - 30 * k), 2, lineType=cv2.LINE_8)
    cv2.circle(art, (160, 120), 80, (0, 0, 255), 2, lineType=cv2.LINE_8)
    return art


def line_chart():
    """Lines 1-3 px wide and lettering 60 levels below a grey gradient, grain of sigma 6; with
    the clean gradient and the drawn mask."""
    h, w = 200, 320
    background = np.repeat((80 + 100 * np.linspace(0, 1, w))[None, :, None], h, 0).repeat(3, 2)
    mask = np.zeros((h, w), np.uint8)
    for i, t in enumerate((1, 2, 3)):
        cv2.line(mask, (10, 20 + 30 * i), (310, 35 + 30 * i), 255, t, lineType=cv2.LINE_8)
        cv2.line(mask, (40 + 40 * i, 110), (60 + 40 * i, 190), 255, t, lineType=cv2.LINE_8)
    cv2.putText(mask, "FIN 42", (170, 175), cv2.FONT_HERSHEY_SIMPLEX, 1.0, 255, 2, cv2.LINE_8)
    clean = np.where(mask[..., None] > 0, background - 60, background)
    rng = np.random.default_rng(5)
    noisy = np.clip(clean + rng.normal(0, 6, clean.shape), 0, 255).round().astype(np.uint8)
    return noisy, background, mask


def chart_measures(img, background, mask):
    """Weakest share of a line's or letter's contrast kept, and the flat areas' grain."""
    out = img.astype(float) - background
    count, labels = cv2.connectedComponents((mask > 0).astype(np.uint8), connectivity=8)
    kept = []
    for k in range(1, count):
        near = cv2.dilate((labels == k).astype(np.uint8), np.ones((5, 5), np.uint8)) > 0
        drawn = np.where(labels == k, -60.0, 0.0)[..., None].repeat(3, 2)
        kept.append((out[near] * drawn[near]).sum() / (drawn[near] ** 2).sum())
    flat = cv2.dilate(mask, np.ones((9, 9), np.uint8)) == 0
    flat[:8], flat[-8:], flat[:, :8], flat[:, -8:] = False, False, False, False
    return min(kept), float(np.sqrt(np.mean(out[flat] ** 2)))


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "bench", "glemo_crops.png")
    f = engine()
    astronaut = cv2.imread(os.path.join(DATA, "astronaut.png"))
    chelsea = cv2.imread(os.path.join(DATA, "chelsea.png"))
    rng = np.random.default_rng(1)
    noisy = np.clip(astronaut.astype(float) + rng.normal(0, 8, astronaut.shape), 0, 255).astype(np.uint8)

    ours_noisy = ours(f, noisy)
    chart = line_chart()
    rows = [
        ("noisy photograph", noisy, astronaut, (40, 240, 120, 320), 2),
        ("jagged enlargement", cv2.resize(chelsea[80:180, 100:220], None, fx=3, fy=3,
                                          interpolation=cv2.INTER_NEAREST), None, (60, 160, 100, 250), 2),
        ("aliased line art", line_art(), None, (20, 120, 40, 180), 3),
        ("line chart", chart[0], None, (0, 200, 0, 320), 2),
    ]
    picture = []
    for name, img, clean, (y0, y1, x0, x1), zoom in rows:
        columns = [img, cv2.GaussianBlur(img, (0, 0), 1.0), cv2.bilateralFilter(img, 9, 25.0, 8.0),
                   cv2.edgePreservingFilter(img, flags=1, sigma_s=60, sigma_r=0.4),
                   ours_noisy if img is noisy else ours(f, img)]
        names = ("input", "Gaussian 1", "bilateral", "edgePreserving", "ours")
        if clean is not None:
            errors = ", ".join(f"{column} {flat_noise(c, clean, (y0, y1, x0, x1)):.2f}" for column, c in
                               zip(names, columns))
            print(f"{name}, RMS difference to the clean photograph over the crop: {errors}")
        if img is chart[0]:
            for column, c in zip(names, columns):
                kept, grain = chart_measures(c, chart[1], chart[2])
                print(f"line chart, {column}: weakest line kept {kept:.2f}, flat grain {grain:.2f}")
        crops = [cv2.resize(c[y0:y1, x0:x1], None, fx=zoom, fy=zoom, interpolation=cv2.INTER_NEAREST)
                 for c in columns]
        row = np.hstack([np.pad(c, ((2, 2), (2, 2), (0, 0)), constant_values=255) for c in crops])
        picture.append(row)
    width = max(r.shape[1] for r in picture)
    picture = [np.pad(r, ((0, 0), (0, width - r.shape[1]), (0, 0)), constant_values=255) for r in picture]
    cv2.imwrite(out_path, np.vstack(picture), [cv2.IMWRITE_PNG_COMPRESSION, 9])
    print(f"wrote {out_path}")


if __name__ == "__main__":
    main()
