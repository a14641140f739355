#!/usr/bin/env python3
"""Wall time of our engines' command-line drivers beside the free tools users would pick.

Runs ours and the peer interleaved (ours, peer, ours, peer, ...) on the same photograph
scaled to each size, whole commands on both sides (reading and writing PNG included),
and prints one table per engine: size, threads, our median wall time, the peer's, their
ratio, how many cores our process kept busy (CPU time over wall time) and the machine's
load average during the runs; where our driver prints the engine's own time, that too. With --check it exits 1 when a goal below is missed by
more than 20 % (machines differ: the figure, not this script, decides).

Engines and goals:
  hushel  zvhushel_cli (its defaults, its own noise estimate) at the export's cap of 4
          threads against ffmpeg dctdnoiz given the true sigma at --threads filter threads,
          on the photograph with Gaussian noise of sigma 10 (as bench/compare_denoise.sh);
          goal: below dctdnoiz at 6 and 24 megapixels.
  koblet  zvkoblet_cli (zvEnhJpegRGB at its defaults) against ffmpeg spp at its default
          8 shifts (quality 3); goal: below spp at 6 and 24 megapixels.
  finora  zvfinora_cli (first-run settings) against OpenCV's detailEnhance and
          edgePreservingFilter (defaults); goal: below both at 24 megapixels.

    bench/peers/engine_speed.py [--engines koblet,finora] [--sizes 6,24] [--reps 3]
                                [--threads 8] [--markdown] [--check]

ffmpeg and python3-opencv come with scripts/deps.sh --bench. ZV_BUILD_DIR picks the
build folder (default build/). Our programs run with OMP_WAIT_POLICY=passive, as they
are shipped.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
PHOTO = os.path.join(ROOT, "tests", "data", "astronaut.png")
SIZES = {6: (3000, 2000), 24: (6000, 4000), 48: (8480, 5660)}
GOAL_SLACK = 1.2  # a goal ratio may be missed by this factor before --check fails

# The re-compression quality of zvEnhJpegRGB's default strength 0.5 is 55; spp's quantiser
# on the MPEG scale is half the JPEG's luminance DC step at that quality.
SPP_QP = 7

OPENCV_RUN = (
    "import cv2, sys\n"
    "img = cv2.imread(sys.argv[2])\n"
    "out = getattr(cv2, sys.argv[1])(img)\n"
    "cv2.imwrite(sys.argv[3], out)\n"
)


def opencv_python():
    """An interpreter that has OpenCV (the system one when this one lacks it), or None."""
    for exe in (sys.executable, "/usr/bin/python3"):
        if exe and os.path.exists(exe) and subprocess.run([exe, "-c", "import cv2"], capture_output=True).returncode == 0:
            return exe
    return None


def our_command(tool, threads, src, dst):
    return [os.path.join(BUILD, "bin", tool), "-q", "--threads", str(threads), src, dst]


# The noise reducer: noise of sigma 10 on the 8-bit scale with compare_denoise.sh's seed;
# the export caps its team at 4 threads, dctdnoiz is given the true sigma.
HUSHEL_SIGMA = 10
HUSHEL_THREADS = 4


def hushel_input(work, size):
    clean = make_input(work, size)
    path = os.path.join(work, "noisy%d_%dmp.png" % (HUSHEL_SIGMA, size))
    if not os.path.exists(path):
        subprocess.run([os.path.join(BUILD, "bin", "zvhushel_cli"), "--add-noise", str(HUSHEL_SIGMA), "--seed",
                        str(4000 + HUSHEL_SIGMA), clean, path], check=True)
    return path


def hushel_engine(threads):
    return {
        "ours": lambda s, d: [os.path.join(BUILD, "bin", "zvhushel_cli"), "--threads", str(HUSHEL_THREADS), s, d],
        "threads": HUSHEL_THREADS,
        "input": hushel_input,
        "peers": [("ffmpeg dctdnoiz (%d threads)" % threads,
                   lambda s, d: ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-filter_threads", str(threads),
                                 "-i", s, "-vf", "dctdnoiz=sigma=%d" % HUSHEL_SIGMA, d])],
        "goal_sizes": {6, 24},
    }


def engines(threads, python=None):
    """Per engine: ours, the peers (label, command maker) and the sizes with a goal."""
    return {
        "hushel": hushel_engine(threads),
        "koblet": {
            "ours": lambda s, d: our_command("zvkoblet_cli", threads, s, d),
            "peers": [("ffmpeg spp", lambda s, d: ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", s,
                                                   "-vf", "spp=quality=3:qp=%d" % SPP_QP, d])],
            "goal_sizes": {6, 24},
        },
        "finora": {
            "ours": lambda s, d: our_command("zvfinora_cli", threads, s, d),
            "peers": [(name, lambda s, d, n=name: [python, "-c", OPENCV_RUN, n, s, d])
                      for name in ("detailEnhance", "edgePreservingFilter")],
            "goal_sizes": {24},
        },
    }


def timed(cmd, env):
    """Wall seconds, CPU seconds (user + system of the child), the 1-minute load and the
    engine's own seconds where the driver prints them ("zvEnhJpegRGB: 1.234 s"), else None."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(cmd, env=env, capture_output=True, text=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit("engine_speed: %s failed:\n%s" % (" ".join(cmd), done.stderr))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    engine = re.search(r"^zv\w+: ([0-9.]+) s$", done.stdout, re.M)
    return wall, cpu, os.getloadavg()[0], float(engine.group(1)) if engine else None


def make_input(work, size):
    w, h = SIZES[size]
    path = os.path.join(work, "photo_%dmp.png" % size)
    if not os.path.exists(path):
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", PHOTO, "-vf",
                        "scale=%d:%d:flags=lanczos,format=rgb24" % (w, h), path], check=True)
    return path


def measure(name, engine, sizes, reps, threads, work):
    env = dict(os.environ, OMP_WAIT_POLICY="passive")
    rows = []
    for size in sizes:
        src = engine.get("input", make_input)(work, size)
        ours, peers = [], {label: [] for label, _ in engine["peers"]}
        loads = []
        for _ in range(reps):
            wall, cpu, load, inside = timed(engine["ours"](src, os.path.join(work, "ours.png")), env)
            ours.append((wall, cpu, inside))
            loads.append(load)
            for label, make in engine["peers"]:
                wall, _, load, _ = timed(make(src, os.path.join(work, "peer.png")), os.environ)
                peers[label].append(wall)
                loads.append(load)
        our_wall = statistics.median(w for w, _, _ in ours)
        cores = statistics.median(c / w for w, c, _ in ours)
        insides = [i for _, _, i in ours if i is not None]
        inside = statistics.median(insides) if insides else None
        for label, walls in peers.items():
            peer_wall = statistics.median(walls)
            rows.append({"engine": name, "size": size, "threads": engine.get("threads", threads), "ours": our_wall,
                         "inside": inside,
                         "peer": label,
                         "peer_s": peer_wall, "ratio": our_wall / peer_wall, "cores": cores,
                         "load": statistics.mean(loads), "goal": size in engine["goal_sizes"]})
    return rows


def print_table(name, rows, markdown):
    head = ["size", "threads", "ours s", "of it engine s", "peer", "peer s", "ratio", "our cores", "load"]
    cells = [["%d MP" % r["size"], str(r["threads"]), "%.2f" % r["ours"],
              "-" if r["inside"] is None else "%.2f" % r["inside"], r["peer"], "%.2f" % r["peer_s"],
              "%.2f%s" % (r["ratio"], " (goal < 1)" if r["goal"] else ""), "%.1f" % r["cores"],
              "%.0f" % r["load"]] for r in rows]
    print("\n%s" % name)
    if markdown:
        print("| " + " | ".join(head) + " |")
        print("|" + "|".join("---" for _ in head) + "|")
        for c in cells:
            print("| " + " | ".join(c) + " |")
        return
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(head)]
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    for c in cells:
        print("  ".join(v.ljust(w) for v, w in zip(c, widths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engines", default="koblet,finora,hushel")
    parser.add_argument("--sizes", default="6,24", help="megapixels, of " + ",".join(map(str, SIZES)))
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--check", action="store_true", help="exit 1 when a goal is missed by more than 20 %%")
    args = parser.parse_args()

    if not shutil.which("ffmpeg"):
        sys.exit("engine_speed: ffmpeg is missing (scripts/deps.sh --bench)")
    chosen = [e for e in args.engines.split(",") if e]
    python = opencv_python() if "finora" in chosen else None
    if "finora" in chosen and not python:
        sys.exit("engine_speed: python3-opencv is missing (scripts/deps.sh --bench)")
    table = engines(args.threads, python)
    for e in chosen:
        if e not in table:
            sys.exit("engine_speed: unknown engine %s (of %s)" % (e, ", ".join(table)))
    sizes = [int(s) for s in args.sizes.split(",") if s]
    for s in sizes:
        if s not in SIZES:
            sys.exit("engine_speed: no size of %d megapixels (of %s)" % (s, ", ".join(map(str, SIZES))))

    missed = []
    with tempfile.TemporaryDirectory() as work:
        for name in chosen:
            rows = measure(name, table[name], sizes, args.reps, args.threads, work)
            print_table(name, rows, args.markdown)
            missed += ["%s %d MP against %s: %.2f" % (name, r["size"], r["peer"], r["ratio"])
                       for r in rows if r["goal"] and r["ratio"] > GOAL_SLACK]
    if args.check and missed:
        print("\ngoals missed by more than 20 %:\n  " + "\n  ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
