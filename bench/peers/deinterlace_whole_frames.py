#!/usr/bin/python3
"""Scores zvvideo's deinterlacing modes on whole frames of files interlaced and labelled by ffmpeg.

Each input is a progressive sequence of field times (4:4:4 studio-range YUV): the opencv-doc
clips at full size (Megamind, one still frame of it looped, tree, vtest) and pans over the test
photographs that shift by fractions of a pixel, turn and zoom a little every field time. ffmpeg
interlaces it (`tinterlace=mode=interleave_top`: frame k holds the top field of field time 2k and
the bottom field of 2k + 1) and stores it as ffmpeg stores it, FFV1 in Matroska (labelled `tb`).
Every zvvideo deinterlacing mode at its defaults (the field order read from the file; rezdi2x,
which doubles as well, scored on its co-sited half: output pixel 2i on input pixel i) and
ffmpeg's bwdif, yadif, w3fdif and estdif at field rate (parity read from the file) turn it back
into one frame per field time. Each output is scored against the progressive frames
themselves: luma PSNR of the mean squared error over all field times and the whole frame.

Beside them: "line-avg", the luma line average of each field; "lavg-trip", the line average
that zvvideo's drivers would give: the frames as zvvideo decodes them into RGB, taken to
8-bit studio YCbCr (the drivers' conversion), each field's missing rows the rounded mean of the
rows above and below on all three planes, back to RGB, and written as zvvideo writes its
output. "ends" gives each mode's figure over the first two and last two field times alone,
beside lavg-trip's there.

    /usr/bin/python3 bench/peers/deinterlace_whole_frames.py [--check] [--frames N] [--modes LIST]
        [--set MODE:NAME=VALUE ...] [--no-peers] [INPUT ...]

Beside rezdi2x, whose 2x engine rewrites the co-sited samples as well, "lavg-2x": lavg-trip
doubled by the same engine (zvvideo rez2x), on its co-sited half. --check exits 1 when a zvvideo
mode falls below its line average (lavg-trip; rezdi2x lavg-2x) on any input, over all field
times or at the ends (rezdi and rezdi2x over all field times only). Needs ffmpeg, python3-opencv and opencv-doc (scripts/deps.sh --bench);
ZV_BUILD_DIR picks the build folder (default build/).
"""
import argparse
import glob
import math
import os
import subprocess
import sys
import tempfile

import cv2
import numpy as np

from candidate_filter_peers import decode, probe_size, read_y4m

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
VIDEO = os.path.join(BUILD, "bin", "zvvideo")
DATA = "/usr/share/doc/opencv-doc/examples/data"
PHOTOS = os.path.join(ROOT, "tests", "data")

# A clip: (file, first frame, still); a pan: (photo, output w, h, dx, dy pixels, turn degrees
# and zoom factor a field time).
INPUTS = {
    "still": ("clip", f"{DATA}/Megamind.avi", 34, True),
    "megamind": ("clip", f"{DATA}/Megamind.avi", 60, False),
    "tree": ("clip", f"{DATA}/tree.avi", 0, False),
    "vtest": ("clip", f"{DATA}/vtest.avi", 100, False),
    "turn-astronaut": ("pan", "astronaut.png", 384, 288, 0.7, 0.3, 0.4, 1.0),
    "zoom-astronaut": ("pan", "astronaut.png", 384, 288, 0.2, -0.4, 0.0, 1.006),
    "turn-zoom-chelsea": ("pan", "chelsea.png", 320, 208, -0.6, 0.45, -0.3, 0.996),
    # Turning about the centre alone, slowly (0.4 degree a frame) and fast (2 degrees a frame).
    "turn-slow-astronaut": ("pan", "astronaut.png", 384, 288, 0.0, 0.0, 0.2, 1.0),
    "turn-slow-chelsea": ("pan", "chelsea.png", 320, 208, 0.0, 0.0, 0.2, 1.0),
    "turn-fast-astronaut": ("pan", "astronaut.png", 384, 288, 0.0, 0.0, 1.0, 1.0),
    # The same turns on the photograph magnified 2x and 4x in a 720 x 576 frame.
    "turn-slow-astronaut-2x": ("pan", "astronaut.png", 720, 576, 0.0, 0.0, 0.2, 1.0, 2.0),
    "turn-fast-astronaut-2x": ("pan", "astronaut.png", 720, 576, 0.0, 0.0, 1.0, 1.0, 2.0),
    "turn-slow-astronaut-4x": ("pan", "astronaut.png", 720, 576, 0.0, 0.0, 0.2, 1.0, 4.0),
    "turn-slow-chelsea-4x": ("pan", "chelsea.png", 720, 576, 0.0, 0.0, 0.2, 1.0, 4.0),
}
OURS = ["di", "di-core", "di-argb", "rezdi", "rezdi2x"]
DOUBLED = {"rezdi2x"}
# The deinterlacing engine takes its spatial candidates alone where a source frame is missing
# (its frame graph fixes that): at the clip ends these modes are shown, not checked.
ENDS_FIXED = {"rezdi", "rezdi2x"}
# Field rate; the parity of each filter left to the file.
PEERS = {"bwdif": "bwdif=mode=send_field", "yadif": "yadif=mode=send_field", "w3fdif": "w3fdif=mode=field",
         "estdif": "estdif=mode=field"}
ENDS = 2  # field times at each end scored apart


def run(cmd):
    """Runs cmd; its standard error."""
    done = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"deinterlace_whole_frames: {' '.join(cmd)} failed: {done.stderr.decode(errors='replace').strip()}")
    return done.stderr.decode(errors="replace")


def pan_frames(spec, count):
    """count RGB frames (count, h, w, 3) of a photo turning and zooming about its centre while
    its centre moves by (dx, dy) a field time (bicubic, edges mirrored)."""
    _, photo, w, h, dx, dy, turn, zoom = spec[:8]
    image = cv2.cvtColor(cv2.imread(os.path.join(PHOTOS, photo), cv2.IMREAD_COLOR), cv2.COLOR_BGR2RGB)
    if len(spec) > 8:  # the photograph magnified first: smooth detail, as in a large frame
        image = cv2.resize(image, None, fx=spec[8], fy=spec[8], interpolation=cv2.INTER_CUBIC)
    ph, pw = image.shape[:2]
    out = []
    for t in range(count):
        m = cv2.getRotationMatrix2D((pw / 2 + dx * t, ph / 2 + dy * t), turn * t, zoom ** t)
        # the moving centre onto the middle of the output
        m[0, 2] += w / 2 - (pw / 2 + dx * t)
        m[1, 2] += h / 2 - (ph / 2 + dy * t)
        out.append(cv2.warpAffine(image, m, (w, h), flags=cv2.INTER_CUBIC, borderMode=cv2.BORDER_REFLECT_101))
    return np.stack(out)


def truth_of(spec, count, work):
    """The progressive field times (count, 3, h, w) as YUV 4:4:4 and their Y4M file."""
    path = os.path.join(work, "truth.y4m")
    if spec[0] == "pan":
        rgb = pan_frames(spec, count)
        h, w = rgb.shape[1:3]
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
                        "-s", f"{w}x{h}", "-r", "50", "-i", "-", "-pix_fmt", "yuv444p", "-strict", "-1", path],
                       input=rgb.tobytes(), check=True)
    else:
        _, clip, first, still = spec
        w, h = probe_size(clip)
        frames = decode(clip, first, 1 if still else count, w, h)
        if still:
            frames = np.repeat(frames, count, axis=0)
        with open(path, "wb") as f:
            f.write(f"YUV4MPEG2 W{w} H{h} F50:1 Ip A1:1 C444\n".encode())
            for fr in frames:
                f.write(b"FRAME\n" + fr.tobytes())
    return read_y4m(path, w, h), path


def psnr(luma, truth_luma):
    """PSNR of the mean squared error over the frames given (whole frames)."""
    d = luma.astype(np.float64) - truth_luma.astype(np.float64)
    mse = np.mean(d * d)
    return 99.0 if mse == 0 else 10 * math.log10(255.0 ** 2 / mse)


def scores(luma, truth_luma):
    """(all field times, the first and last ENDS together)."""
    n = len(truth_luma)
    ends = list(range(ENDS)) + list(range(n - ENDS, n))
    return psnr(luma[:n], truth_luma), psnr(luma[ends], truth_luma[ends])


def line_average_rows(frames):
    """Field time 2k + p of (k, ..., h, w, ...) frames with rows on axis 1: field p's rows kept,
    the others the rounded mean of the rows above and below (the one row there at an edge)."""
    out = []
    for frame in frames.astype(np.int32):
        for p in (0, 1):
            f = frame.copy()
            for r in range(1 - p, f.shape[0], 2):
                above = frame[r - 1] if r > 0 else frame[r + 1]
                below = frame[r + 1] if r + 1 < f.shape[0] else frame[r - 1]
                f[r] = (above + below + 1) // 2
            out.append(f)
    return np.stack(out)


def studio_ycbcr(rgb):
    """8-bit RGB (..., 3) to studio YCbCr, 16 fraction bits, rounded half up, saturated."""
    r, g, b = (rgb[..., c].astype(np.int64) for c in range(3))
    def rnd(n):
        return np.floor_divide(2 * n + 65536, 2 * 65536)
    y = 16 + rnd(16843 * r + 33030 * g + 6423 * b)
    cb = 128 + rnd(-9699 * r - 19071 * g + 28770 * b)
    cr = 128 + rnd(28770 * r - 24117 * g - 4653 * b)
    return np.clip(np.stack([y, cb, cr], axis=-1), 0, 255)


def studio_rgb(ycc):
    """Studio YCbCr (..., 3) back to 8-bit RGB, rounded down, saturated."""
    y, cb, cr = (ycc[..., c].astype(np.int64) for c in range(3))
    luma = 76284 * (y - 16)
    r = np.floor_divide(luma + 104595 * (cr - 128), 65536)
    g = np.floor_divide(luma - 53281 * (cr - 128) - 25690 * (cb - 128), 65536)
    b = np.floor_divide(luma + 132186 * (cb - 128), 65536)
    return np.clip(np.stack([r, g, b], axis=-1), 0, 255).astype(np.uint8)


def line_average_trip(interlaced_file, w, h, work):
    """The line average through zvvideo's decoding, the drivers' YCbCr and zvvideo's writer."""
    decoded = os.path.join(work, "decoded")
    os.mkdir(decoded)
    run([VIDEO, "convert", "-q", interlaced_file, os.path.join(decoded, "f%05d.png")])
    names = sorted(glob.glob(os.path.join(decoded, "f*.png")))
    rgb = np.stack([cv2.cvtColor(cv2.imread(n, cv2.IMREAD_COLOR), cv2.COLOR_BGR2RGB) for n in names])
    averaged = studio_rgb(line_average_rows(studio_ycbcr(rgb)))
    trip = os.path.join(work, "trip")
    os.mkdir(trip)
    for i, f in enumerate(averaged):
        cv2.imwrite(os.path.join(trip, f"a{i:05d}.png"), cv2.cvtColor(f, cv2.COLOR_RGB2BGR))
    out = os.path.join(work, "trip.y4m")
    run([VIDEO, "convert", "-q", os.path.join(trip, "a%05d.png"), out])
    return read_y4m(out, w, h), out


def score(spec, count, work, modes=OURS, settings=None, peers=PEERS):
    truth, truth_file = truth_of(spec, count, work)
    n, _, h, w = truth.shape
    tl = truth[:, 0]
    src = os.path.join(work, "interlaced.mkv")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", truth_file, "-vf", "tinterlace=mode=interleave_top",
         "-c:v", "ffv1", src])
    label = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=field_order",
                            "-of", "csv=p=0", src], check=True, capture_output=True, text=True).stdout.strip()
    interlaced = decode(src, 0, n // 2, w, h)
    results = {"line-avg": scores(line_average_rows(interlaced[:, 0]), tl),
               }
    trip, trip_file = line_average_trip(src, w, h, work)
    results["lavg-trip"] = scores(trip[:, 0], tl)
    # rezdi2x's 2x engine rewrites the co-sited samples too: beside it, the line average
    # doubled by the same engine (rez2x).
    doubled = os.path.join(work, "trip-2x.y4m")
    run([VIDEO, "rez2x", "-q", trip_file, doubled])
    results["lavg-2x"] = scores(read_y4m(doubled, 2 * w, 2 * h)[:, 0, ::2, ::2], tl)
    orders = set()
    for mode in modes:
        out = os.path.join(work, f"{mode}.y4m")
        given = [a for name, value in (settings or {}).get(mode, []) for a in ("--set", f"{name}={value}")]
        said = run([VIDEO, mode] + given + [src, out])
        orders.update(line for line in said.splitlines() if "field order" in line)
        if mode in DOUBLED:
            results[mode] = scores(read_y4m(out, 2 * w, 2 * h)[:, 0, ::2, ::2], tl)
        else:
            results[mode] = scores(read_y4m(out, w, h)[:, 0], tl)
    for peer, vf in peers.items():
        out = os.path.join(work, f"{peer}.yuv")
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", src, "-vf", vf, "-pix_fmt", "yuv444p", "-f", "rawvideo",
             out])
        results[peer] = scores(np.fromfile(out, np.uint8).reshape(-1, 3, h, w)[:, 0], tl)
    return results, w, h, label, orders


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when a mode is below lavg-trip")
    parser.add_argument("--frames", type=int, default=40, help="field times per input (default 40)")
    parser.add_argument("--modes", default=",".join(OURS), help="zvvideo modes run (default: all)")
    parser.add_argument("--set", action="append", default=[], metavar="MODE:NAME=VALUE",
                        help="a setting given to one mode (repeatable)")
    parser.add_argument("--no-peers", action="store_true", help="leave ffmpeg's filters out")
    parser.add_argument("inputs", nargs="*", default=list(INPUTS))
    args = parser.parse_args()
    modes = args.modes.split(",")
    settings = {}
    for given in args.set:
        mode, _, pair = given.partition(":")
        settings.setdefault(mode, []).append(tuple(pair.split("=", 1)))
    peers = {} if args.no_peers else PEERS
    if not os.access(VIDEO, os.X_OK):
        sys.exit(f"deinterlace_whole_frames: {VIDEO} is missing; build first")
    unknown = [i for i in args.inputs if i not in INPUTS]
    if unknown:
        sys.exit(f"deinterlace_whole_frames: no input {' '.join(unknown)} (inputs: {' '.join(INPUTS)})")
    os.environ.setdefault("OMP_WAIT_POLICY", "passive")
    columns = ["lavg-trip"] + [m for m in modes if m not in DOUBLED] + ["lavg-2x"] + \
        [m for m in modes if m in DOUBLED] + ["line-avg"] + list(peers)
    print(f"luma PSNR (dB) against the progressive frames, whole frames, {args.frames} field times; "
          f"in brackets the first and last {ENDS}")
    print("| input | label | " + " | ".join(columns) + " |")
    print("|---|---|" + "---|" * len(columns))
    failures = []
    for name in args.inputs:
        with tempfile.TemporaryDirectory() as work:
            results, w, h, label, orders = score(INPUTS[name], args.frames, work, modes, settings, peers)
        print(f"| {name} ({w}x{h}) | {label} | " +
              " | ".join(f"{results[c][0]:.2f} ({results[c][1]:.2f})" for c in columns) + " |", flush=True)
        for line in sorted(orders):
            if "top field first (as the file declares)" not in line:
                failures.append(f"{name}: {line.strip()}")
        for mode in modes:
            baseline = "lavg-2x" if mode in DOUBLED else "lavg-trip"
            for which, part in ((0, "all field times"), (1, "the ends")):
                if which == 1 and mode in ENDS_FIXED:
                    continue
                if results[mode][which] < results[baseline][which]:
                    failures.append(f"{mode} on {name}, {part}: {results[mode][which]:.2f} dB, "
                                    f"{baseline} {results[baseline][which]:.2f}")
    for f in failures:
        print(f"deinterlace_whole_frames: {f}", file=sys.stderr)
    if args.check and failures:
        sys.exit(1)


if __name__ == "__main__":
    main()
