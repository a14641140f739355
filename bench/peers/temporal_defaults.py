#!/usr/bin/python3
"""Sweeps the temporal filters' defaults (zvvideo `tempfilt`, `filter`, `filter-argb`, no sigma
given) over clips with and without motion and Gaussian noise of 0 to 20 levels.

Clips: frames of the opencv-doc sample clips (tree.avi frames 40-55, Megamind.avi 48-63,
vtest.avi 100-115), pans over the test photographs made by `zvvideo convert` (one pixel a
frame, three by two pixels a frame), and a still clip (one frame repeated). Each clip is decoded to
RGB; noise of each sigma is added to every RGB sample (seeded, rounded, clipped) and the noisy
clip stored losslessly (FFV1, planar RGB) for zvvideo to read. Every output is scored by the RGB
PSNR of all its frames against the clean frames ("input" is the noisy clip itself), and the
sigma the driver said it chose is listed beside it. With --sigmas the modes also run with
those sigmas given (--set sigma=S), to show what each noise level would take.

    /usr/bin/python3 bench/peers/temporal_defaults.py [--noise 0,2,3,5,7,10,15,20] [--sigmas 4,8,12]
        [--modes tempfilt,filter,filter-argb] [--jobs 4] [--check] [CLIP ...]

CLIP: PATH:FIRST:COUNT (a video file) or pan:PHOTO[:DX,DY] or still:PHOTO. --check exits 1 when a
default run ends below its noisy input, or leaves a clip with noise of 10 or more unfiltered.
Needs ffmpeg and opencv-doc (scripts/deps.sh --bench). ZV_BUILD_DIR picks the build folder
(default build/).
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
VIDEO = os.path.join(BUILD, "bin", "zvvideo")
DATA = "/usr/share/doc/opencv-doc/examples/data"
PHOTOS = os.path.join(ROOT, "tests", "data")
CLIPS = [f"{DATA}/tree.avi:40:16", f"{DATA}/Megamind.avi:48:16", f"{DATA}/vtest.avi:100:16",
         f"pan:{PHOTOS}/astronaut.png:1,1", f"pan:{PHOTOS}/chelsea.png:3,2", f"still:{PHOTOS}/chelsea.png"]
FRAMES = 16


def read_rgb_video(path, first, count):
    import cv2
    cap = cv2.VideoCapture(path)
    frames = []
    k = 0
    while len(frames) < count:
        ok, bgr = cap.read()
        if not ok:
            break
        if k >= first:
            frames.append(bgr[:, :, ::-1].copy())
        k += 1
    if len(frames) != count:
        raise SystemExit(f"{path}: {len(frames)} frames decoded, {count} asked")
    h, w = frames[0].shape[:2]
    return np.stack(frames)[:, : h & ~1, : w & ~1]


def read_pngs(folder, count):
    import cv2
    out = []
    for k in range(count):
        img = cv2.imread(os.path.join(folder, f"f{k:04d}.png"), cv2.IMREAD_COLOR)
        if img is None:
            raise RuntimeError(f"missing output frame {k} in {folder}")
        out.append(img[:, :, ::-1])
    return np.stack(out)


def clean_clip(spec, work):
    if spec.startswith("pan:"):
        folder = tempfile.mkdtemp(dir=work)
        subprocess.run([VIDEO, "convert", "-q", "--frames", str(FRAMES), spec, os.path.join(folder, "f%04d.png")],
                       check=True, stdin=subprocess.DEVNULL, capture_output=True)
        photo = spec.split(":")[1]
        return f"pan-{os.path.splitext(os.path.basename(photo))[0]}", read_pngs(folder, FRAMES)
    if spec.startswith("still:"):
        import cv2
        photo = spec[len("still:"):]
        img = cv2.imread(photo, cv2.IMREAD_COLOR)[:, :, ::-1]
        img = img[: 256, : 320]
        return f"still-{os.path.splitext(os.path.basename(photo))[0]}", np.stack([img] * FRAMES)
    path, first, count = spec.rsplit(":", 2)
    return os.path.splitext(os.path.basename(path))[0], read_rgb_video(path, int(first), int(count))


def write_lossless(path, frames):
    n, h, w, _ = frames.shape
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{w}x{h}",
                    "-r", "25", "-i", "-", "-c:v", "ffv1", "-pix_fmt", "gbrp", path],
                   input=frames.tobytes(), check=True, capture_output=True)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def run_mode(mode, src, folder, count, sigma):
    os.makedirs(folder, exist_ok=True)
    cmd = [VIDEO, mode]
    if sigma is not None:
        cmd += ["--set", f"sigma={sigma}"]
    cmd += [src, os.path.join(folder, "f%04d.png")]
    r = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)}: status {r.returncode}: {r.stderr}")
    said = re.search(r"zvvideo: sigma ([0-9.]+)", r.stderr)
    return read_pngs(folder, count), (float(said.group(1)) if said else sigma)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--noise", default="0,2,3,5,7,10,15,20")
    ap.add_argument("--sigmas", default="")
    ap.add_argument("--modes", default="tempfilt,filter,filter-argb")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("clips", nargs="*", default=CLIPS)
    args = ap.parse_args()
    noises = [float(s) for s in args.noise.split(",")]
    sigmas = [float(s) for s in args.sigmas.split(",") if s]
    modes = args.modes.split(",")
    failures = []
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        header = "| clip | noise | input | " + " | ".join(f"{m} (sigma)" for m in modes)
        header += "".join(f" | {m} s={s:g}" for m in modes for s in sigmas) + " |"
        print(header)
        print("|" + "---|" * (header.count("|") - 1))
        for spec in args.clips:
            name, clean = clean_clip(spec, work)
            for ni, noise in enumerate(noises):
                rng = np.random.default_rng(1000 + ni)
                noisy = np.clip(np.rint(clean + rng.normal(0.0, noise, clean.shape)), 0, 255).astype(np.uint8)
                src = os.path.join(work, f"{name}-{noise:g}.mkv")
                write_lossless(src, noisy)
                jobs = {}
                for m in modes:
                    for s in [None] + sigmas:
                        folder = os.path.join(work, f"{name}-{noise:g}-{m}-{s}")
                        jobs[(m, s)] = pool.submit(run_mode, m, src, folder, len(clean), s)
                base = psnr(noisy, clean)
                row = f"| {name} | {noise:g} | {base:.2f} |"
                for m in modes:
                    out, said = jobs[(m, None)].result()
                    score = psnr(out, clean)
                    row += f" {score:.2f} ({said:.1f}) |"
                    if score < base - 0.005:
                        failures.append(f"{name} noise {noise:g} {m}: {score:.2f} below the input {base:.2f}")
                    if noise >= 10 and said == 0.0:
                        failures.append(f"{name} noise {noise:g} {m}: left unfiltered")
                for m in modes:
                    for s in sigmas:
                        out, _ = jobs[(m, s)].result()
                        row += f" {psnr(out, clean):.2f} |"
                print(row, flush=True)
    for f in failures:
        print("FAIL", f)
    if args.check and failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
