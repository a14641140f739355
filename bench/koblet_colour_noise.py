#!/usr/bin/python3
"""JPEG artefacts: "Color Noise" on noisy JPEGs and clean ones, before and after.

Photographs (the two test photographs and opencv-doc's), noise added before the coding, coded by
cjpeg at 4:2:0 and 4:4:4; each JPEG through zvkoblet_cli at the JPEG-artefact product's settings
("Reduce Artifacts" R, "Color Noise" C, every other slider at its default or the first run's) and
scored against the clean photograph by zvphoto_compare colournoise: the fine colour noise
(testkit/fine_colour_noise.h, the measure of zvkoblet_real_engine_test's colour-noise sweep) and
the PSNR. Each row prints the JPEG's measure and PSNR, then per build "measure/PSNR" for every C,
the top's change and the worst step's.

  bench/koblet_colour_noise.py [--before BIN] [--after BIN] [--set noisy|clean|small|shrunk|all]
      [--base defaults|firstrun] [--artefacts R,...] [--colour C,...] [--filter TEXT] [--jobs N]

BIN is a build's bin folder (its zvkoblet_cli); --after defaults to this worktree's build/bin,
whose zvphoto_compare scores every row. The codings and the "before" results are kept in
$ZV_KOBLET_WORK (default /tmp/zv_koblet_colour_noise). Needs cjpeg and djpeg
(libjpeg-turbo-progs), python3-opencv and opencv-doc (scripts/deps.sh --bench).
"""
import argparse
import concurrent.futures
import hashlib
import os
import subprocess
import sys

import cv2
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = "/usr/share/doc/opencv-doc/examples/data"
TESTS = os.path.join(HERE, "..", "tests", "data")
WORK = os.environ.get("ZV_KOBLET_WORK", "/tmp/zv_koblet_colour_noise")

PHOTOS = {
    "astronaut": os.path.join(TESTS, "astronaut.png"),
    "chelsea": os.path.join(TESTS, "chelsea.png"),
    "fruits": os.path.join(DATA, "fruits.jpg"),
    "squirrel": os.path.join(DATA, "squirrel_cls.jpg"),
    "orange": os.path.join(DATA, "orange.jpg"),
}
MORE_PHOTOS = {n: os.path.join(DATA, n + ".jpg") for n in ("baboon", "messi5", "building", "home", "aloeL",
                                                           "HappyFish")}

# The product's slider values as the driver's arguments (frontends/koblet/koblet_record.cpp): its
# defaults (Sharpen 1, so no edge step; Smooth Color 2, Color Edge Radius 0.5, Edge Treshold 0.05)
# or the first run's (Sharpen 1.01 at radius 0.3: the edge step, whose chroma blur and realignment
# at sigma 1.5 run whatever "Color Noise" says).
BASES = {
    "defaults": ["--subsampling", "2", "--edgeGain1", "1", "--radius", "0.8", "--chromaScale", "0.2",
                 "--chromaRadius", "1.5", "--chromaThreshold", "0.01"],
    "firstrun": ["--subsampling", "2", "--edgeGain1", "1.01", "--radius", "0.3", "--chromaScale", "0.2",
                 "--chromaRadius", "1.5", "--chromaThreshold", "0.01"],
}
BASE = "defaults"


def settings_args(artefacts, colour):
    shrink = "%g" % (colour / 10.0)
    return ["--strength", "%g" % artefacts] + BASES[BASE] + ["--chroma1Shrink", shrink, "--chroma2Shrink", shrink,
                                                            "--guideShrink", shrink]


def load(path):
    image = cv2.imread(path, cv2.IMREAD_COLOR)
    if image is None:
        sys.exit("cannot read " + path)
    return image[:, :, ::-1].astype(np.float64)  # RGB


def colour_noise(rgb, sigma, seed, grain=1):
    """Colour noise of sigma levels on red and blue, green moved so that the luma stays; each draw
    covers grain x grain pixels (as the sweep's withColourNoise)."""
    rng = np.random.default_rng(seed)
    h, w = rgb.shape[:2]
    d = rng.normal(0.0, sigma, ((h + grain - 1) // grain, (w + grain - 1) // grain, 2))
    d = np.repeat(np.repeat(d, grain, 0), grain, 1)[:h, :w]
    out = rgb.copy()
    out[:, :, 0] += d[:, :, 0]
    out[:, :, 2] += d[:, :, 1]
    out[:, :, 1] -= (0.299 * d[:, :, 0] + 0.114 * d[:, :, 1]) / 0.587
    return out


def camera_noise(rgb, sigma, seed):
    """Noise of sigma levels drawn for each sample: a noisy photograph, luma and colour alike."""
    return rgb + np.random.default_rng(seed).normal(0.0, sigma, rgb.shape)


def shot_noise(rgb, seed, light=0.25, electrons=150.0):
    """The photograph darkened to `light`, each sample a Poisson count of electrons at full scale."""
    rng = np.random.default_rng(seed)
    mean = rgb * light / 255.0 * electrons
    return rng.poisson(mean) / electrons * 255.0


def as_bytes(rgb):
    return np.clip(np.rint(rgb), 0, 255).astype(np.uint8)


def write_png(path, rgb8):
    cv2.imwrite(path, np.ascontiguousarray(rgb8[:, :, ::-1]))


def code(ppm, quality, subsampling, out_png):
    jpg = out_png[:-4] + ".jpg"
    sample = "2x2" if subsampling == "420" else "1x1"
    subprocess.run(["cjpeg", "-quality", str(quality), "-sample", sample, "-outfile", jpg, ppm], check=True)
    decoded = out_png[:-4] + ".ppm"
    subprocess.run(["djpeg", "-outfile", decoded, jpg], check=True)
    cv2.imwrite(out_png, cv2.imread(decoded, cv2.IMREAD_COLOR))
    os.remove(decoded)


def shrunk(rgb, width, height):
    return cv2.resize(rgb, (width, height), interpolation=cv2.INTER_AREA)


class Case:
    def __init__(self, photo, noise, quality, subsampling, size=None, crop=None):
        self.photo, self.noise, self.quality, self.subsampling = photo, noise, quality, subsampling
        self.size, self.crop = size, crop

    @property
    def name(self):
        extra = ""
        if self.size:
            extra = " %dx%d" % self.size
        if self.crop:
            extra = " crop %dx%d+%d+%d" % self.crop
        return "%s%s %s %s q%d" % (self.photo, extra, self.noise or "clean", self.subsampling, self.quality)

    def key(self):
        return hashlib.sha1(self.name.encode()).hexdigest()[:12]

    def prepare(self):
        """The clean photograph and its noisy JPEG as PNG files."""
        folder = os.path.join(WORK, self.key())
        clean_png, jpeg_png = os.path.join(folder, "clean.png"), os.path.join(folder, "jpeg.png")
        if os.path.exists(jpeg_png):
            return clean_png, jpeg_png
        os.makedirs(folder, exist_ok=True)
        rgb = load((PHOTOS | MORE_PHOTOS)[self.photo])
        if self.size:
            rgb = shrunk(rgb, *self.size)
        if self.crop:
            w, h, x, y = self.crop
            rgb = rgb[y:y + h, x:x + w]
        clean = as_bytes(rgb)
        seed = int(self.key(), 16) % (1 << 31)
        kind = self.noise
        if kind == "colour6":
            noisy = colour_noise(clean.astype(np.float64), 6.0, seed)
        elif kind == "colour10":
            noisy = colour_noise(clean.astype(np.float64), 10.0, seed)
        elif kind == "blotchy8":
            noisy = colour_noise(clean.astype(np.float64), 8.0, seed, grain=3)
        elif kind == "camera8":
            noisy = camera_noise(clean.astype(np.float64), 8.0, seed)
        elif kind == "dark":
            clean = as_bytes(clean.astype(np.float64) * 0.25)
            noisy = shot_noise(clean.astype(np.float64) * 4.0, seed)
        else:
            noisy = clean
        write_png(clean_png, clean)
        ppm = os.path.join(folder, "noisy.ppm")
        cv2.imwrite(ppm, np.ascontiguousarray(as_bytes(noisy)[:, :, ::-1]))
        code(ppm, self.quality, self.subsampling, jpeg_png)
        return clean_png, jpeg_png


SCORER = os.path.join(HERE, "..", "build", "bin", "zvphoto_compare")


def score(clean_png, image_png):
    out = subprocess.run([SCORER, "colournoise", clean_png, image_png],
                         check=True, capture_output=True, text=True).stdout.split()
    return float(out[3]), float(out[5])


def run_one(bin_dir, tag, case, artefacts, colour):
    clean_png, jpeg_png = case.prepare()
    out_png = os.path.join(WORK, case.key(), "%s_%s_%g_%g.png" % (tag, BASE, artefacts, colour))
    if tag == "after" or not os.path.exists(out_png):
        env = dict(os.environ, OMP_NUM_THREADS="2", OMP_WAIT_POLICY="passive")
        subprocess.run([os.path.join(bin_dir, "zvkoblet_cli"), "-q"] + settings_args(artefacts, colour) +
                       [jpeg_png, out_png], check=True, env=env, capture_output=True)
    return score(clean_png, out_png)


def cases_for(which):
    cases = []
    if which in ("noisy", "all"):
        for p in PHOTOS:
            for q in (30, 50, 80):
                for s in ("420", "444"):
                    cases.append(Case(p, "colour6", q, s))
            cases.append(Case(p, "colour6", 95, "444"))
        for p in ("chelsea", "fruits"):
            for q in (15, 30, 50):
                for s in ("420", "444"):
                    cases.append(Case(p, "camera8", q, s))
        for q in (30, 50, 80):
            for s in ("420", "444"):
                cases.append(Case("astronaut", "dark", q, s))
                cases.append(Case("orange", "blotchy8", q, s))
    if which in ("clean", "all"):
        for p in PHOTOS:
            for q in (15, 30, 50, 80, 95):
                for s in ("420", "444"):
                    cases.append(Case(p, "", q, s))
        for p in MORE_PHOTOS:
            for q in (15, 30, 50):
                for s in ("420", "444"):
                    cases.append(Case(p, "", q, s))
    if which in ("small", "all"):
        for p in PHOTOS:
            for size in ((100, 80), (257, 255), (65, 130), (33, 47)):
                for q in (15, 50):
                    for s in ("420", "444"):
                        cases.append(Case(p, "", q, s, size=size))
                cases.append(Case(p, "colour6", 50, "444", size=size))
            for q in (80, 95):
                for s in ("420", "444"):
                    cases.append(Case(p, "", q, s, size=(256, 256)))
        for crop in ((48, 36, 0, 300), (70, 50, 200, 40), (33, 47, 120, 60)):
            for s in ("420", "444"):
                cases.append(Case("astronaut", "", 30, s, crop=crop))
    if which in ("shrunk", "all"):
        # Every photograph shrunk to 128 to 512 pixels along its longer side, plain at q80-95.
        for p in PHOTOS | MORE_PHOTOS:
            height, width = cv2.imread((PHOTOS | MORE_PHOTOS)[p], cv2.IMREAD_COLOR).shape[:2]
            for longer in (128, 256, 384, 512):
                size = (longer, max(1, round(longer * height / width))) if width >= height else \
                       (max(1, round(longer * width / height)), longer)
                for q in (80, 90, 95):
                    for s in ("420", "444"):
                        cases.append(Case(p, "", q, s, size=size))
    return cases


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--before")
    parser.add_argument("--after", default=os.path.join(HERE, "..", "build", "bin"))
    parser.add_argument("--set", default="noisy", choices=("noisy", "clean", "small", "shrunk", "all"))
    parser.add_argument("--artefacts", default="0,0.5")
    parser.add_argument("--colour", default="0,0.25,0.5,1")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--filter", default="")
    parser.add_argument("--base", default="defaults", choices=sorted(BASES))
    args = parser.parse_args()
    global BASE
    BASE = args.base
    artefacts = [float(v) for v in args.artefacts.split(",")]
    colours = [float(v) for v in args.colour.split(",")]
    # The "before" results are kept between runs (one per build folder); the "after" ones are made anew.
    builds = [("after", args.after)]
    if args.before:
        builds.append(("before" + hashlib.sha1(os.path.realpath(args.before).encode()).hexdigest()[:8], args.before))
    cases = [c for c in cases_for(args.set) if args.filter in c.name]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        list(pool.map(lambda c: c.prepare(), cases))
        jobs = {}
        for c in cases:
            for tag, b in builds:
                for r in artefacts:
                    for v in colours:
                        jobs[(c.name, tag, r, v)] = pool.submit(run_one, b, tag, c, r, v)
        for c in cases:
            clean_png, jpeg_png = c.prepare()
            m, p = score(clean_png, jpeg_png)
            for r in artefacts:
                line = "%-34s JPEG %.3f %.2f dB | R %.2g" % (c.name, m, p, r)
                for tag, _ in reversed(builds):
                    vals = [jobs[(c.name, tag, r, v)].result() for v in colours]
                    base = vals[0][0]
                    worst = max(v[0] / base - 1 for v in vals[1:]) * 100
                    line += " | %s " % tag[:6] + " ".join("%.3f/%.2f" % v for v in vals)
                    line += " top %+.1f%% worst %+.1f%%" % ((vals[-1][0] / base - 1) * 100, worst)
                print(line, flush=True)


if __name__ == "__main__":
    main()
