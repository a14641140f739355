#!/usr/bin/python3
"""Sweeps the temporal filters' defaults (zvvideo `tempfilt`, `filter`, `filter-argb`, no sigma
given) over clips with and without motion and the kinds of noise that recordings carry.

Clips: frames of the opencv-doc sample clips (tree.avi frames 40-55, Megamind.avi 48-63,
vtest.avi 100-115), pans over the test photographs made by `zvvideo convert` (one pixel a
frame, three by two pixels a frame), a still clip (one frame repeated) and a dark star field
zooming in 1 % a frame (stars, a few galaxies and a faint sky, drawn here). Each clip is decoded
to RGB and given each kind of noise at each level (seeded, rounded, clipped):

    gauss    Gaussian noise of sigma LEVEL on every RGB sample
    poisson  signal-dependent noise as a sensor's shot noise: LEVEL photons a sample at full
             scale, each sample drawn from the Poisson law of its own light (variance 255 v / LEVEL
             at level v)
    chroma   Gaussian noise on the Cb and Cr planes only, of RMS LEVEL over the RGB samples
    shadows  Gaussian noise of sigma LEVEL on every RGB sample where the clean luma is below 64,
             falling linearly to none at 128
    x264     Gaussian noise of sigma LEVEL, then coded by libx264 (crf 16, 4:2:0)
    mpeg2    Gaussian noise of sigma LEVEL, then coded by MPEG-2 at quantiser 4 (4:2:0)

The noisy clip is stored losslessly (FFV1, planar RGB; x264, mpeg2: the coded file itself) for zvvideo to
read. Every output is scored by the RGB PSNR of all its frames against the clean frames ("input"
is the noisy clip as zvvideo decodes it), the sigma the driver said it chose beside it. "eq" is
the noise the input carries, from the truth: the largest RMS error over the brightness bands of
the clean luma (0-63, 64-127, 128-191, 192-255, each holding at least 5 % of the pixels) and the
planes (Y, Cb, Cr, each over its RMS for Gaussian noise of 1 on every RGB sample), in levels of
noise on every RGB sample. With --sigmas the modes also run with those sigmas given
(--set sigma=S), to show what each noise would take; with --peer, ffmpeg's fftdnoiz (3 frames,
its sigma the eq of the input) beside them.

    /usr/bin/python3 bench/peers/temporal_defaults.py [--kinds gauss,poisson,chroma,shadows,x264,mpeg2]
        [--levels KIND=L1,L2,...] [--sigmas 4,8,12] [--modes tempfilt,filter,filter-argb]
        [--peer] [--jobs 4] [--check] [CLIP ...]

CLIP: PATH:FIRST:COUNT (a video file), pan:PHOTO[:DX,DY], still:PHOTO, stars, or starzoom (a slow
zoom, 0.5 % a frame, into a 1280 x 720 star-field photograph drawn here, 640 x 360). The last lines
give the least gain of each mode on inputs whose eq is 10 or more (clear noise); --check exits 1
when a default run ends below its noisy input, or gains less than 0.5 dB on clear noise. Needs
ffmpeg and opencv-doc (scripts/deps.sh --bench). ZV_BUILD_DIR picks the build folder (default
build/).

The kinds openings, cuts and falling make clips of several shots, or of noise that changes, from the
frames of the sample clips (tree, Megamind, vtest, 16 frames each; 24 for falling) with Gaussian noise
of each LEVEL (default 10, 15, 20; cuts 20), each run beside the footage alone:

    openings  the noisy footage behind 2, 3 or 4 frames of black, a 3-frame clean title, 8 frames of
              another clip clean, or faded in from black over its first 8 frames, or with its noise
              rising from none over its first 8 frames; the gain on the footage's frames (for the
              fade and the rise those from frame 11 on, whose filters read no faded frame) beside
              the footage alone's on the same frames
    cuts      12 frames of one clip with noise of LEVEL, then 12 frames of another clean: the noisy
              shot's gain and the clean shot's PSNR against itself
    falling   noise falling from LEVEL to none over 24 frames: the gain on each half

--check fails where an opening gains 0.5 dB less than the footage alone, a clean shot after a noisy
one comes out under 44 dB against itself, or a half of falling noise ends below its input.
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
         f"pan:{PHOTOS}/astronaut.png:1,1", f"pan:{PHOTOS}/chelsea.png:3,2", f"still:{PHOTOS}/chelsea.png", "stars",
         "starzoom"]
FRAMES = 16
LEVELS = {"gauss": "0,2,3,5,7,10,15,20", "poisson": "32,64,128,256,512", "chroma": "5,10,15,20",
          "shadows": "5,10,15,20", "x264": "5,7,9,10,11,13,15,20", "mpeg2": "5,10,15,20",
          "openings": "10,15,20", "cuts": "20", "falling": "10,20"}
SHOT_KINDS = ("openings", "cuts", "falling")
FOOTAGE = {"tree": f"{DATA}/tree.avi:40", "Megamind": f"{DATA}/Megamind.avi:48", "vtest": f"{DATA}/vtest.avi:100"}
# Full-range BT.601, as the filters' own conversions.
TO_YCC = np.array([[0.299, 0.587, 0.114], [-0.168736, -0.331264, 0.5], [0.5, -0.418688, -0.081312]])
FROM_CBCR = np.array([[0.0, 1.402], [-0.344136, -0.714136], [1.772, 0.0]])  # RGB of unit Cb, Cr
PLANE_GAIN = np.sqrt((TO_YCC ** 2).sum(axis=1))  # RMS of each plane for noise of 1 on every sample
CHROMA_RMS = np.sqrt((FROM_CBCR ** 2).sum() / 3.0)  # RGB RMS for noise of 1 on Cb and Cr
BANDS = [0, 64, 128, 192, 256]
# ffmpeg decoding as zvvideo decodes (video_decoder.cpp).
SWS_FLAGS = "bicubic+accurate_rnd+full_chroma_int"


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


def star_field(width=640, height=360, frames=FRAMES, seed=7, count=900, sky=9.0, psf=(0.7, 1.1), faintest=25.0, scale=40.0,
               galaxies=14, gsizes=(4.0, 22.0), gpeaks=(30.0, 140.0)):
    """A dark sky with stars and galaxies, zooming in 1 % a frame about the centre."""
    rng = np.random.default_rng(seed)
    reach = 0.6 * np.hypot(width, height)  # stars far enough out to come into view as it zooms
    px = rng.uniform(-reach, reach, count)
    py = rng.uniform(-reach, reach, count)
    flux = scale * rng.pareto(1.3, count) + faintest  # peak levels: most faint, a few saturated
    tint = np.clip(rng.normal(1.0, 0.12, (count, 3)), 0.7, 1.3)
    spread = rng.uniform(psf[0], psf[1], count)
    gx = rng.uniform(-0.5 * width, 0.5 * width, galaxies)
    gy = rng.uniform(-0.5 * height, 0.5 * height, galaxies)
    gsize = rng.uniform(gsizes[0], gsizes[1], galaxies)
    gpeak = rng.uniform(gpeaks[0], gpeaks[1], galaxies)
    gangle = rng.uniform(0, np.pi, galaxies)
    gratio = rng.uniform(0.3, 0.9, galaxies)
    gtint = np.clip(rng.normal(1.0, 0.1, (galaxies, 3)), 0.8, 1.2)
    yy, xx = np.mgrid[0:height, 0:width].astype(np.float64)
    sky = sky + 5.0 * np.exp(-(((xx - 0.3 * width) / (0.5 * width)) ** 2 + ((yy - 0.6 * height) / (0.4 * height)) ** 2))
    out = []
    for k in range(frames):
        z = 1.01 ** k
        img = np.repeat(sky[:, :, None], 3, axis=2)
        for g in range(galaxies):
            cx, cy = 0.5 * width + z * gx[g], 0.5 * height + z * gy[g]
            c, s = np.cos(gangle[g]), np.sin(gangle[g])
            u = ((xx - cx) * c + (yy - cy) * s) / (z * gsize[g])
            v = (-(xx - cx) * s + (yy - cy) * c) / (z * gsize[g] * gratio[g])
            profile = gpeak[g] * np.exp(-np.sqrt(u * u + v * v) * 3.0)
            img += profile[:, :, None] * gtint[g]
        for i in range(count):
            cx, cy = 0.5 * width + z * px[i], 0.5 * height + z * py[i]
            r = z * spread[i]
            x0, x1 = int(np.floor(cx - 4 * r)), int(np.ceil(cx + 4 * r)) + 1
            y0, y1 = int(np.floor(cy - 4 * r)), int(np.ceil(cy + 4 * r)) + 1
            if x1 <= 0 or y1 <= 0 or x0 >= width or y0 >= height:
                continue
            x0, y0, x1, y1 = max(x0, 0), max(y0, 0), min(x1, width), min(y1, height)
            blob = np.exp(-(((xx[y0:y1, x0:x1] - cx) ** 2 + (yy[y0:y1, x0:x1] - cy) ** 2) / (2 * r * r)))
            img[y0:y1, x0:x1] += (flux[i] * blob)[:, :, None] * tint[i]
        out.append(np.clip(np.rint(img), 0, 255).astype(np.uint8))
    return np.stack(out)


def zoomed(photo, frames, rate, width, height):
    """A zoom of `rate` a frame about the photograph's centre, each frame width x height (cubic)."""
    import cv2
    h, w = photo.shape[:2]
    out = []
    for k in range(frames):
        z = rate ** k
        half_w, half_h = w / 2 / z, h / 2 / z
        sx, sy = width / (2 * half_w), height / (2 * half_h)
        m = np.array([[sx, 0, -(w / 2 - half_w) * sx], [0, sy, -(h / 2 - half_h) * sy]])
        out.append(cv2.warpAffine(photo, m, (width, height), flags=cv2.INTER_CUBIC))
    return np.stack(out)


def clean_clip(spec, work):
    if spec == "stars":
        return "stars", star_field()
    if spec == "starzoom":
        photo = star_field(width=1280, height=720, frames=1, count=3600)[0]
        return "starzoom", zoomed(photo, FRAMES, 1.005, 640, 360)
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


def ffmpeg_encode(path, frames, codec_args):
    n, h, w, _ = frames.shape
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{w}x{h}",
                    "-r", "25", "-i", "-"] + codec_args + [path],
                   input=frames.tobytes(), check=True, capture_output=True)


def ffmpeg_decode(path, shape):
    n, h, w, _ = shape
    r = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-sws_flags", SWS_FLAGS, "-f", "rawvideo",
                        "-pix_fmt", "rgb24", "-"], check=True, capture_output=True)
    return np.frombuffer(r.stdout, np.uint8).reshape(shape)


def luma(frames):
    return frames.astype(np.float64) @ TO_YCC[0]


def noisy_clip(kind, level, clean, rng, path):
    """The noisy clip stored at path, and its frames as zvvideo reads them."""
    c = clean.astype(np.float64)
    if kind in ("gauss", "x264", "mpeg2"):
        noisy = c + rng.normal(0.0, level, c.shape)
    elif kind == "poisson":
        noisy = rng.poisson(c * (level / 255.0)) * (255.0 / level)
    elif kind == "chroma":
        cbcr = rng.normal(0.0, level / CHROMA_RMS, c.shape[:3] + (2,))
        noisy = c + cbcr @ FROM_CBCR.T
    elif kind == "shadows":
        sigma = level * np.clip((128.0 - luma(clean)) / 64.0, 0.0, 1.0)
        noisy = c + rng.normal(0.0, 1.0, c.shape) * sigma[..., None]
    else:
        raise SystemExit(f"unknown kind of noise {kind}")
    noisy = np.clip(np.rint(noisy), 0, 255).astype(np.uint8)
    if kind == "x264":
        ffmpeg_encode(path, noisy, ["-c:v", "libx264", "-crf", "16", "-pix_fmt", "yuv420p"])
        return ffmpeg_decode(path, noisy.shape)
    if kind == "mpeg2":
        ffmpeg_encode(path, noisy, ["-c:v", "mpeg2video", "-qscale:v", "4", "-pix_fmt", "yuv420p"])
        return ffmpeg_decode(path, noisy.shape)
    ffmpeg_encode(path, noisy, ["-c:v", "ffv1", "-pix_fmt", "gbrp"])
    return noisy


def equivalent_sigma(noisy, clean):
    """The largest RMS error over the clean luma's bands and the planes, in levels on every RGB sample."""
    err = noisy.astype(np.float64) - clean.astype(np.float64)
    planes = err @ TO_YCC.T / PLANE_GAIN
    y = luma(clean)
    worst = 0.0
    for lo, hi in zip(BANDS[:-1], BANDS[1:]):
        band = (y >= lo) & (y < hi)
        if band.mean() < 0.05:
            continue
        worst = max(worst, float(np.sqrt(np.mean(err[band] ** 2))))
        for p in range(3):
            worst = max(worst, float(np.sqrt(np.mean(planes[..., p][band] ** 2))))
    return worst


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


def run_peer(src, shape, sigma):
    r = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", src, "-vf", f"fftdnoiz=sigma={sigma:.2f}:prev=1:next=1",
                        "-sws_flags", SWS_FLAGS, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                       check=True, capture_output=True)
    return np.frombuffer(r.stdout, np.uint8).reshape(shape)


def with_noise(frames, sigmas, seed):
    """Gaussian noise of sigmas[k] on frame k (none where 0), rounded and clipped."""
    rng = np.random.default_rng(seed)
    out = [np.clip(np.rint(f + rng.normal(0.0, s, f.shape)), 0, 255).astype(np.uint8) if s > 0 else f.copy()
           for f, s in zip(frames, sigmas)]
    return np.stack(out)


def title_frames(shape, count):
    import cv2
    img = np.full(shape, 24, np.uint8)
    cv2.putText(img, "TITLE", (shape[1] // 6, shape[0] // 2), cv2.FONT_HERSHEY_SIMPLEX, 2.0, (235, 235, 235), 4,
                cv2.LINE_AA)
    return np.stack([img] * count)


def footage(name, count):
    path, first = FOOTAGE[name].rsplit(":", 1)
    return read_rgb_video(path, int(first), count)


def resized(frames, like):
    import cv2
    return np.stack([cv2.resize(f, (like.shape[2], like.shape[1]), interpolation=cv2.INTER_AREA) for f in frames])


# Frames of the fade and of the rise whose filters read no frame of the opening (n = 2).
SETTLED = 8 + 2


def openings(name, level):
    """(case, clip, clean, first frame compared, the same frames in the footage alone)."""
    clean = footage(name, FRAMES)
    other = resized(footage("vtest" if name != "vtest" else "tree", 8), clean)
    noisy = with_noise(clean, [level] * FRAMES, 1)
    cases = []
    for lead in (2, 3, 4):
        black = np.zeros((lead,) + clean.shape[1:], np.uint8)
        cases.append((f"black {lead}", np.concatenate([black, noisy]), np.concatenate([black, clean]), lead, 0))
    title = title_frames(clean.shape[1:], 3)
    cases.append(("title 3", np.concatenate([title, noisy]), np.concatenate([title, clean]), 3, 0))
    cases.append(("clean shot 8", np.concatenate([other, noisy]), np.concatenate([other, clean]), 8, 0))
    fade = np.array([(k + 1) / 9.0 for k in range(8)] + [1.0] * (FRAMES - 8))[:, None, None, None]
    cases.append(("fade-in 8", np.clip(np.rint(noisy * fade), 0, 255).astype(np.uint8),
                  np.clip(np.rint(clean * fade), 0, 255).astype(np.uint8), SETTLED, SETTLED))
    rise = with_noise(clean, [level * min(1.0, k / 8.0) for k in range(FRAMES)], 1)
    cases.append(("rising 8", rise, clean, SETTLED, SETTLED))
    return clean, noisy, cases


def lossless_runs(pool, modes, clip, src):
    """Each mode's run on the clip stored losslessly at src."""
    ffmpeg_encode(src, clip, ["-c:v", "ffv1", "-pix_fmt", "gbrp"])
    return {m: pool.submit(run_mode_said, m, src, src[:-4] + "-" + m, len(clip)) for m in modes}


def print_header(columns):
    print("\n| " + " | ".join(columns) + " |")
    print("|" + "---|" * len(columns))


def run_shots(kinds, levels, modes, work, pool, failures):
    said_shots = lambda err: err.count(" from frame ")
    for kind in kinds:
        for level in (float(v) for v in levels[kind].split(",")):
            if kind == "openings":
                print_header(["footage", "opening", "noise"] + [f"{m} alone / with it (shots)" for m in modes])
                for name in FOOTAGE:
                    clean, noisy, cases = openings(name, level)
                    alone = lossless_runs(pool, modes, noisy, os.path.join(work, f"alone-{name}-{level:g}.mkv"))
                    jobs = []
                    for case, clip, truth, first, first_alone in cases:
                        src = os.path.join(work, f"open-{name}-{case.replace(' ', '')}-{level:g}.mkv")
                        jobs.append((case, clip, truth, first, first_alone, lossless_runs(pool, modes, clip, src)))
                    for case, clip, truth, first, first_alone, runs in jobs:
                        row = f"| {name} | {case} | {level:g} |"
                        for m in modes:
                            out_alone, _ = alone[m].result()
                            out, err = runs[m].result()
                            gain_alone = psnr(out_alone[first_alone:], clean[first_alone:]) - psnr(noisy[first_alone:], clean[first_alone:])
                            gain = psnr(out[first:], truth[first:]) - psnr(clip[first:], truth[first:])
                            row += f" {gain_alone:+.2f} / {gain:+.2f} ({said_shots(err)}) |"
                            if gain < gain_alone - 0.5:
                                failures.append(f"{name} {case} noise {level:g} {m}: {gain:+.2f} dB where the footage alone gains {gain_alone:+.2f}")
                        print(row, flush=True)
            elif kind == "cuts":
                print_header(["noisy shot", "clean shot", "noise"] + [f"{m} noisy gain / clean vs itself" for m in modes])
                names = list(FOOTAGE)
                for i, name in enumerate(names):
                    after = names[(i + 1) % len(names)]
                    a = footage(name, 12)
                    b = resized(footage(after, 12), a)
                    clip = np.concatenate([with_noise(a, [level] * 12, 3), b])
                    runs = lossless_runs(pool, modes, clip, os.path.join(work, f"cut-{name}-{level:g}.mkv"))
                    row = f"| {name} | {after} | {level:g} |"
                    for m in modes:
                        out, _ = runs[m].result()
                        gain = psnr(out[:12], a) - psnr(clip[:12], a)
                        kept = psnr(out[12:], b)
                        row += f" {gain:+.2f} / {kept:.2f} |"
                        if kept < 44.0:
                            failures.append(f"cut {name} -> {after} {m}: the clean shot {kept:.2f} dB against itself")
                    print(row, flush=True)
            elif kind == "falling":
                print_header(["clip", "falling from"] + [f"{m} first half / second half (shots)" for m in modes])
                for name in FOOTAGE:
                    clean = footage(name, 24)
                    clip = with_noise(clean, [level * (1.0 - k / 23.0) for k in range(24)], 4)
                    runs = lossless_runs(pool, modes, clip, os.path.join(work, f"fall-{name}-{level:g}.mkv"))
                    row = f"| {name} | {level:g} |"
                    for m in modes:
                        out, err = runs[m].result()
                        halves = [psnr(out[h:h + 12], clean[h:h + 12]) - psnr(clip[h:h + 12], clean[h:h + 12]) for h in (0, 12)]
                        row += f" {halves[0]:+.2f} / {halves[1]:+.2f} ({said_shots(err)}) |"
                        if min(halves) < -0.005:
                            failures.append(f"falling {name} from {level:g} {m}: halves {halves[0]:+.2f} / {halves[1]:+.2f} dB")
                    print(row, flush=True)


def run_mode_said(mode, src, folder, count):
    """The mode's frames at its defaults and what it said on standard error."""
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run([VIDEO, mode, src, os.path.join(folder, "f%04d.png")], stdin=subprocess.DEVNULL, capture_output=True,
                       text=True)
    if r.returncode != 0:
        raise RuntimeError(f"{mode} {src}: status {r.returncode}: {r.stderr}")
    return read_pngs(folder, count), r.stderr


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kinds", default="gauss,poisson,chroma,shadows,x264,mpeg2")
    ap.add_argument("--levels", action="append", default=[], help="KIND=L1,L2,... (also --noise L1,L2,... for gauss)")
    ap.add_argument("--noise", default=None)
    ap.add_argument("--sigmas", default="")
    ap.add_argument("--modes", default="tempfilt,filter,filter-argb")
    ap.add_argument("--peer", action="store_true")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("clips", nargs="*", default=CLIPS)
    args = ap.parse_args()
    levels = dict(LEVELS)
    if args.noise is not None:
        levels["gauss"] = args.noise
    for given in args.levels:
        kind, _, values = given.partition("=")
        levels[kind] = values
    kinds = [k for k in args.kinds.split(",") if k not in SHOT_KINDS]
    shot_kinds = [k for k in args.kinds.split(",") if k in SHOT_KINDS]
    sigmas = [float(s) for s in args.sigmas.split(",") if s]
    modes = args.modes.split(",")
    failures = []
    least = {m: None for m in modes}  # the least gain on clear noise, and where
    with tempfile.TemporaryDirectory() as work, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        header = "| clip | noise | eq | input | " + " | ".join(f"{m} (sigma)" for m in modes)
        header += "".join(f" | {m} s={s:g}" for m in modes for s in sigmas) + (" | fftdnoiz" if args.peer else "") + " |"
        if kinds:
            print(header)
            print("|" + "---|" * (header.count("|") - 1))
        for spec in args.clips if kinds else []:
            name, clean = clean_clip(spec, work)
            for kind in kinds:
                for li, level in enumerate(float(v) for v in levels[kind].split(",")):
                    rng = np.random.default_rng(1000 + li + 100 * kinds.index(kind))
                    src = os.path.join(work, f"{name}-{kind}-{level:g}.mkv")
                    if kind == "gauss" and level == 0:
                        noisy = clean
                        ffmpeg_encode(src, noisy, ["-c:v", "ffv1", "-pix_fmt", "gbrp"])
                    else:
                        noisy = noisy_clip(kind, level, clean, rng, src)
                    jobs = {}
                    for m in modes:
                        for s in [None] + sigmas:
                            folder = os.path.join(work, f"{name}-{kind}-{level:g}-{m}-{s}")
                            jobs[(m, s)] = pool.submit(run_mode, m, src, folder, len(clean), s)
                    eq = equivalent_sigma(noisy, clean)
                    peer = pool.submit(run_peer, src, noisy.shape, max(eq, 1.0)) if args.peer else None
                    base = psnr(noisy, clean)
                    row = f"| {name} | {kind} {level:g} | {eq:.1f} | {base:.2f} |"
                    for m in modes:
                        out, said = jobs[(m, None)].result()
                        score = psnr(out, clean)
                        row += f" {score:.2f} ({said:.1f}) |"
                        what = f"{name} {kind} {level:g} {m}"
                        if eq >= 10 and (least[m] is None or score - base < least[m][0]):
                            least[m] = (score - base, f"{name} {kind} {level:g}")
                        if score < base - 0.005:
                            failures.append(f"{what}: {score:.2f} below the input {base:.2f}")
                        elif eq >= 10 and score < base + 0.5:
                            failures.append(f"{what}: {score:.2f} gains less than 0.5 dB on {base:.2f} (eq {eq:.1f})")
                    for m in modes:
                        for s in sigmas:
                            out, _ = jobs[(m, s)].result()
                            row += f" {psnr(out, clean):.2f} |"
                    if peer is not None:
                        row += f" {psnr(peer.result(), clean):.2f} |"
                    print(row, flush=True)
        run_shots(shot_kinds, levels, modes, work, pool, failures)
    for m in modes:
        if least[m] is not None:
            print(f"least gain of {m} on clear noise: {least[m][0]:.2f} dB ({least[m][1]})")
    for f in failures:
        print("FAIL", f)
    if args.check and failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
