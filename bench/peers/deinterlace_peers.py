#!/usr/bin/python3
"""Scores zvvideo's deinterlacing modes beside ffmpeg's bwdif, yadif and w3fdif and the line average.

Each input is a short progressive sequence (4:4:4 studio-range YUV): crops of the opencv-doc
clips, one still frame of Megamind looped, and pans over the test photographs resampled so that
they move by fractions of a pixel a frame. Its frames are taken as field times and interlaced top
field first (frame k: rows 0, 2, ... of frame 2k, rows 1, 3, ... of frame 2k + 1), then
deinterlaced back to one frame per field time by every zvvideo deinterlacing mode (di, di-core,
di-argb, rezdi) and by ffmpeg's filters at field rate (mode=send_field, parity=tff). Each field
time is scored against its progressive frame: luma PSNR of the mean squared error over the
field times, 8 pixels along every edge left out. zvvideo works on RGB frames, so its results
are scored against the truth passed through the same conversions (zvvideo convert) and beside
the line average of all three planes passed through them too ("ours-lavg": the estimate of
every plane reaches the luma written back); the peers' against the truth itself, beside the
plain luma line average ("line-avg"). Frames per second are output frames over the wall time
of one run (decoding and writing included).

    /usr/bin/python3 bench/peers/deinterlace_peers.py [--check] [--frames N] [INPUT ...]

INPUT names one of the built-in inputs (still, megamind, tree, vtest, pan-astronaut,
pan-chelsea; default all). --check exits 1 when the default `di` or `rezdi` falls below the
line average through zvvideo's conversions on any input. Every mode runs at its defaults:
zvvideo reads the field order from the input (top field first). Needs ffmpeg and opencv-doc (scripts/deps.sh
--bench); ZV_BUILD_DIR picks the build folder (default build/).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

from candidate_filter_peers import decode, probe_size, read_y4m, write_y4m

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
VIDEO = os.path.join(BUILD, "bin", "zvvideo")
DATA = "/usr/share/doc/opencv-doc/examples/data"
PHOTOS = os.path.join(ROOT, "tests", "data")
BORDER = 8

# name: (clip, first frame, crop w, h (centred); or a pan: photo, motion, output size)
INPUTS = {
    "still": ("clip", f"{DATA}/Megamind.avi", 34, 320, 240, True),
    "megamind": ("clip", f"{DATA}/Megamind.avi", 60, 352, 288, False),
    "tree": ("clip", f"{DATA}/tree.avi", 0, 320, 240, False),
    "vtest": ("clip", f"{DATA}/vtest.avi", 100, 384, 288, False),
    "pan-astronaut": ("pan", "astronaut.png", "1,1", 256, 256, False),
    "pan-chelsea": ("pan", "chelsea.png", "2,1", 256, 170, False),
}
OURS = [("di", []), ("di-core", []), ("di-argb", []), ("rezdi", [])]
# Field rate, top field first (w3fdif names its field-rate mode "field").
PEERS = {"bwdif": "bwdif=mode=send_field:parity=tff", "yadif": "yadif=mode=send_field:parity=tff",
         "w3fdif": "w3fdif=mode=field:parity=tff"}


def run(cmd):
    """Runs cmd; its wall time in seconds."""
    start = time.monotonic()
    done = subprocess.run(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"deinterlace_peers: {' '.join(cmd)} failed: {done.stderr.decode(errors='replace').strip()}")
    return time.monotonic() - start


def truth_of(spec, frames, work):
    """The progressive frames (n, 3, h, w) of one input."""
    kind = spec[0]
    if kind == "pan":
        _, photo, motion, w, h, _ = spec
        path = os.path.join(work, "pan.y4m")
        run([VIDEO, "convert", "--frames", str(frames), "--size", f"{w}x{h}",
             f"pan:{os.path.join(PHOTOS, photo)}:{motion}", path])
        return read_y4m(path, w, h)
    _, clip, first, w, h, still = spec
    full_w, full_h = probe_size(clip)
    x, y = (full_w - w) // 2, (full_h - h) // 2
    decoded = decode(clip, first, 1 if still else frames, full_w, full_h)[:, :, y:y + h, x:x + w]
    return np.repeat(decoded, frames, axis=0) if still else decoded


def interlace(truth):
    """Frame k: the top field of field time 2k, the bottom field of 2k + 1."""
    frames = truth[: len(truth) // 2 * 2].copy()
    out = frames[0::2].copy()
    out[:, :, 1::2, :] = frames[1::2, :, 1::2, :]
    return out


def line_average(interlaced):
    """Field time 2k + p: the rows of field p of frame k, the others the rounded mean of the
    rows above and below (the one row there at the frame's edge), on all three planes."""
    out = []
    for frame in interlaced.astype(np.int32):
        for p in (0, 1):
            f = frame.copy()
            for r in range(1 - p, f.shape[1], 2):
                above = frame[:, r - 1] if r > 0 else frame[:, r + 1]
                below = frame[:, r + 1] if r + 1 < f.shape[1] else frame[:, r - 1]
                f[:, r] = (above + below + 1) // 2
            out.append(f.astype(np.uint8))
    return np.stack(out)


def luma_psnr(luma, truth):
    """PSNR of the mean squared error over the field times, BORDER samples in from each edge."""
    b = BORDER
    d = luma[:, b:-b, b:-b].astype(np.float64) - truth[: len(luma), 0, b:-b, b:-b].astype(np.float64)
    mse = np.mean(d * d)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def through_conversions(frames, work, name):
    """frames written as Y4M and read back through zvvideo convert (4:4:4 YUV -> RGB -> YUV)."""
    n, _, h, w = frames.shape
    path, converted = os.path.join(work, f"{name}.y4m"), os.path.join(work, f"{name}-converted.y4m")
    write_y4m(path, frames)
    run([VIDEO, "convert", path, converted])
    return read_y4m(converted, w, h)


def score(spec, frames, work):
    truth = truth_of(spec, frames, work)
    n, _, h, w = truth.shape
    interlaced = interlace(truth)
    src = os.path.join(work, "interlaced.y4m")
    write_y4m(src, interlaced)
    with open(src, "r+b") as f:  # label it top field first
        header = f.readline()
        f.seek(0)
        f.write(header.replace(b" Ip ", b" It "))
    averaged = line_average(interlaced)
    results = {"line-avg": (luma_psnr(averaged[:, 0], truth), None)}
    # The truth and the line average through zvvideo's conversions: what ours is scored against
    # and beside (its RGB frames carry every plane's estimate into the luma written back).
    trip = through_conversions(truth, work, "truth")
    results["ours-lavg"] = (luma_psnr(through_conversions(averaged, work, "averaged")[:, 0], trip), None)
    for mode, extra in OURS:
        out = os.path.join(work, f"{mode}.y4m")
        seconds = run([VIDEO, mode] + extra + [src, out])
        frames_out = read_y4m(out, w, h)
        results[mode] = (luma_psnr(frames_out[:, 0], trip), len(frames_out) / seconds)
    for peer in PEERS:
        out = os.path.join(work, f"{peer}.yuv")
        seconds = run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", src, "-vf",
                       PEERS[peer], "-pix_fmt", "yuv444p", "-f", "rawvideo", out])
        frames_out = np.fromfile(out, np.uint8).reshape(-1, 3, h, w)
        results[peer] = (luma_psnr(frames_out[:, 0], truth), len(frames_out) / seconds)
    return results, n, w, h


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when di or rezdi is below the line average")
    parser.add_argument("--frames", type=int, default=40, help="field times per input (default 40)")
    parser.add_argument("inputs", nargs="*", default=list(INPUTS))
    args = parser.parse_args()
    if not os.access(VIDEO, os.X_OK):
        sys.exit(f"deinterlace_peers: {VIDEO} is missing; build first")
    unknown = [i for i in args.inputs if i not in INPUTS]
    if unknown:
        sys.exit(f"deinterlace_peers: no input {' '.join(unknown)} (inputs: {' '.join(INPUTS)})")
    os.environ.setdefault("OMP_WAIT_POLICY", "passive")
    columns = ["ours-lavg"] + [m for m, _ in OURS] + ["line-avg"] + list(PEERS)
    print("luma PSNR (dB) of each field time against its progressive frame, border 8 left out")
    print(f"{'input':<14} {'size':>9} " + " ".join(f"{c:>9}" for c in columns))
    rates = []
    failures = []
    for name in args.inputs:
        with tempfile.TemporaryDirectory() as work:
            results, n, w, h = score(INPUTS[name], args.frames, work)
        print(f"{name:<14} {f'{w}x{h}':>9} " + " ".join(f"{results[c][0]:>9.2f}" for c in columns), flush=True)
        rates.append((name, f"{w}x{h}", results))
        for mode in ("di", "rezdi"):
            if not results[mode][0] > results["ours-lavg"][0]:
                failures.append(f"{mode} on {name}: {results[mode][0]:.2f} dB, line average {results['ours-lavg'][0]:.2f}")
    print("frames per second (output frames over the wall time of the run)")
    for name, size, results in rates:
        print(f"{name:<14} {size:>9} " + " ".join(f"{results[c][1]:>9.1f}" if results[c][1] else f"{'-':>9}"
                                                 for c in columns))
    if args.check and failures:
        for f in failures:
            print(f"deinterlace_peers: below the line average: {f}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
