#!/usr/bin/python3
"""Scores zvvideo's `filter` mode (the candidate filter's whole-frame RGB driver) beside
ffmpeg's hqdn3d and atadenoise on the opencv-doc sample clips with Gaussian noise.

Each clip's frames (Megamind 65-94, vtest 105-134 by default) are decoded by ffmpeg into
4:4:4 studio-range YUV; noise of sigma 10 and 20 levels is added to the three planes
(seeded, rounded, clipped). The peers filter that noisy YUV as it is; ours reads it as a
4:4:4 Y4M file, filters it through RGB and writes Y4M back (the round trip alone is
scored as "round trip": it shows what the RGB detour costs). Every result is scored by
the PSNR of its luma against the clean luma, averaged over the frames. Each tool is run
at a small sweep of settings and its best is reported beside its settings.

    /usr/bin/python3 bench/peers/candidate_filter_peers.py [--sigmas 10,20] [CLIP:FIRST:COUNT ...]

Needs ffmpeg and opencv-doc (scripts/deps.sh --bench). ZV_BUILD_DIR picks the build
folder (default build/).
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
VIDEO = os.path.join(BUILD, "bin", "zvvideo")
DATA = "/usr/share/doc/opencv-doc/examples/data"
CLIPS = [f"{DATA}/Megamind.avi:65:30", f"{DATA}/vtest.avi:105:30"]

HQDN3D = ["4:3:6:4.5", "8:6:12:9", "16:12:24:24", "24:18:36:36", "32:24:48:48"]
ATADENOISE = ["s=9:0a=0.2:0b=0.4", "s=15:0a=0.3:0b=0.5", "s=15:0a=0.3:0b=0.8", "s=25:0a=0.3:0b=0.5"]


def run(cmd):
    subprocess.run(cmd, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def probe_size(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height", "-of", "csv=p=0", path], check=True, capture_output=True, text=True)
    w, h = out.stdout.strip().split(",")[:2]
    return int(w), int(h)


def decode(path, first, count, w, h):
    """count frames from `first` as an array (count, 3, h, w) of studio-range YUV 4:4:4."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                          f"select='between(n\\,{first}\\,{first + count - 1})',setpts=N/TB", "-vsync", "0",
                          "-pix_fmt", "yuv444p", "-f", "rawvideo", "-"], check=True, capture_output=True).stdout
    frames = np.frombuffer(raw, np.uint8).reshape(-1, 3, h, w)
    if len(frames) != count:
        raise SystemExit(f"{path}: {len(frames)} frames decoded, {count} asked")
    return frames


def write_y4m(path, frames):
    n, _, h, w = frames.shape
    with open(path, "wb") as f:
        f.write(f"YUV4MPEG2 W{w} H{h} F25:1 Ip A1:1 C444\n".encode())
        for fr in frames:
            f.write(b"FRAME\n")
            f.write(fr.tobytes())


def read_y4m(path, w, h):
    data = open(path, "rb").read()
    body = data[data.index(b"\n") + 1:]
    size = 3 * w * h
    frames = []
    while body:
        header_end = body.index(b"\n")
        frames.append(np.frombuffer(body[header_end + 1:header_end + 1 + size], np.uint8).reshape(3, h, w))
        body = body[header_end + 1 + size:]
    return np.stack(frames)


def luma_psnr(frames, clean):
    scores = []
    for a, b in zip(frames, clean):
        mse = np.mean((a[0].astype(np.float64) - b[0].astype(np.float64)) ** 2)
        scores.append(99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse))
    return float(np.mean(scores))


def peer(noisy_raw, w, h, vf, work):
    out = os.path.join(work, "peer.yuv")
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv444p", "-s", f"{w}x{h}", "-i", noisy_raw,
         "-vf", vf, "-pix_fmt", "yuv444p", "-f", "rawvideo", out])
    return np.fromfile(out, np.uint8).reshape(-1, 3, h, w)


def ours(noisy_y4m, w, h, settings, work):
    out = os.path.join(work, "ours.y4m")
    cmd = [VIDEO, "filter"]
    for s in settings:
        cmd += ["--set", s]
    run(cmd + [noisy_y4m, out])
    return read_y4m(out, w, h)


def best(results):
    return max(results, key=lambda r: r[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sigmas", default="10,20")
    parser.add_argument("clips", nargs="*", default=CLIPS)
    args = parser.parse_args()
    if not os.access(VIDEO, os.X_OK):
        sys.exit(f"candidate_filter_peers: {VIDEO} is missing; build first")
    os.environ.setdefault("OMP_WAIT_POLICY", "passive")
    print(f"{'clip':<10} {'sigma':>5} {'input':>7} {'trip':>7} {'ours':>7} {'hqdn3d':>7} {'atadn':>7}  best settings")
    for spec in args.clips:
        path, first, count = spec.rsplit(":", 2)
        w, h = probe_size(path)
        clean = decode(path, int(first), int(count), w, h)
        for sigma in [float(s) for s in args.sigmas.split(",")]:
            rng = np.random.default_rng(int(sigma) * 7 + 1)
            noisy = np.clip(np.rint(clean + rng.normal(0.0, sigma, clean.shape)), 0, 255).astype(np.uint8)
            with tempfile.TemporaryDirectory() as work:
                raw = os.path.join(work, "noisy.yuv")
                noisy.tofile(raw)
                y4m = os.path.join(work, "noisy.y4m")
                write_y4m(y4m, noisy)
                trip = luma_psnr(ours(y4m, w, h, ["sigma=0.4"], work), clean)
                mine = best([(luma_psnr(ours(y4m, w, h, [f"n={n}", f"sigma={f * sigma:g}", f"errSigma={e:g}"], work),
                                        clean), f"n={n} sigma={f * sigma:g} errSigma={e:g}")
                             for n in (2, 3) for f in (1.5, 2.0, 2.5) for e in (1.5, 2.5)])
                hq = best([(luma_psnr(peer(raw, w, h, f"hqdn3d={s}", work), clean), s) for s in HQDN3D])
                ata = best([(luma_psnr(peer(raw, w, h, f"atadenoise={s}", work), clean), s) for s in ATADENOISE])
            name = os.path.splitext(os.path.basename(path))[0]
            print(f"{name:<10} {sigma:>5g} {luma_psnr(noisy, clean):>7.2f} {trip:>7.2f} {mine[0]:>7.2f} {hq[0]:>7.2f} "
                  f"{ata[0]:>7.2f}  ours {mine[1]}; hqdn3d={hq[1]}; atadenoise={ata[1]}", flush=True)


if __name__ == "__main__":
    main()
