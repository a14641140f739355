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
  video   zvvideo on 720x576 clips (a pan over the astronaut photograph, a crop of opencv-doc's
          vtest where installed; 4:4:4 Y4M in and out, the threads through OMP_NUM_THREADS)
          against ffmpeg with -filter_threads: di and rezdi against bwdif at field rate, goal
          at least half its field rate; rez2x against scale=lanczos to 1440x1152, goal 25
          frames a second; filter-argb against dctdnoiz (sigma 15), goal its frame rate.
          --sizes does not apply; its table gives frame rates.

    bench/peers/engine_speed.py [--engines koblet,finora,video] [--sizes 6,24] [--reps 3]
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
        "video": {"measure": measure_video, "print": print_video_table, "missed": missed_video},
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
    print_cells(name, head, cells, markdown)


def print_cells(name, head, cells, markdown):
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


# --- video: zvvideo's modes against ffmpeg's filters on 720x576 clips ---------------------

VIDEO_SIZE = (720, 576)
VIDEO_FRAMES = 20
VTEST = "/usr/share/doc/opencv-doc/examples/data/vtest.avi"
# mode, the peer's label and filter, output frames per input frame, the goal: ("ratio", r)
# for our rate at least r times the peer's, ("fps", f) for f frames a second.
VIDEO_MODES = [
    ("di", "bwdif", "bwdif=mode=send_field:parity=tff", 2, ("ratio", 0.5)),
    ("rezdi", "bwdif", "bwdif=mode=send_field:parity=tff", 2, ("ratio", 0.5)),
    ("rez2x", "scale=lanczos", "scale=%d:%d:flags=lanczos" % (2 * VIDEO_SIZE[0], 2 * VIDEO_SIZE[1]), 1,
     ("fps", 25.0)),
    ("filter-argb", "dctdnoiz", "dctdnoiz=sigma=15", 1, ("ratio", 1.0)),
]


def video_clips(work):
    """(label, path) of the 720x576 interlaced-tagged 4:4:4 clips: the pan always, vtest if installed."""
    w, h = VIDEO_SIZE
    clips = []
    pan = os.path.join(work, "pan.y4m")
    subprocess.run([os.path.join(BUILD, "bin", "zvvideo"), "convert", "-q", "--frames", str(VIDEO_FRAMES),
                    "--size", "%dx%d" % (w, h), "pan:%s:1,1" % PHOTO, pan], check=True)
    clips.append(("pan-astronaut", pan))
    if os.path.exists(VTEST):
        path = os.path.join(work, "vtest.y4m")
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", VTEST, "-frames:v",
                        str(VIDEO_FRAMES), "-vf", "crop=%d:%d,format=yuv444p" % (w, h), "-f", "yuv4mpegpipe", path],
                       check=True)
        clips.append(("vtest", path))
    for _, path in clips:  # top field first, for both sides alike
        with open(path, "r+b") as f:
            header = f.readline()
            f.seek(0)
            f.write(header.replace(b" Ip ", b" It "))
    return clips


def measure_video(args, work):
    env = dict(os.environ, OMP_WAIT_POLICY="passive", OMP_NUM_THREADS=str(args.threads))
    video = os.path.join(BUILD, "bin", "zvvideo")
    rows = []
    for clip, src in video_clips(work):
        for mode, peer, vf, per_frame, goal in VIDEO_MODES:
            ours, peers, loads = [], [], []
            for _ in range(args.reps):
                wall, cpu, load, _ = timed([video, mode, "-q", src, os.path.join(work, "ours.y4m")], env)
                ours.append((wall, cpu))
                loads.append(load)
                wall, _, load, _ = timed(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-filter_threads", str(args.threads), "-i", src, "-vf", vf, "-pix_fmt",
                                          "yuv444p", "-f", "yuv4mpegpipe", os.path.join(work, "peer.y4m")], os.environ)
                peers.append(wall)
                loads.append(load)
            outputs = VIDEO_FRAMES * per_frame
            our_wall = statistics.median(w for w, _ in ours)
            peer_wall = statistics.median(peers)
            rows.append({"clip": clip, "mode": mode, "threads": args.threads, "ours": outputs / our_wall,
                         "peer": peer, "peer_fps": outputs / peer_wall, "ratio": peer_wall / our_wall,
                         "cores": statistics.median(c / w for w, c in ours), "load": statistics.mean(loads),
                         "goal": goal})
    return rows


def video_goal_text(goal):
    kind, value = goal
    return "goal >= %.2g" % value if kind == "ratio" else "goal %g fps" % value


def video_goal_missed(r):
    kind, value = r["goal"]
    have = r["ratio"] if kind == "ratio" else r["ours"]
    return have * GOAL_SLACK < value


def print_video_table(name, rows, markdown):
    head = ["clip", "size", "threads", "mode", "ours fps", "peer", "peer fps", "rate ratio", "our cores", "load"]
    cells = [[r["clip"], "%dx%d" % VIDEO_SIZE, str(r["threads"]), r["mode"], "%.1f" % r["ours"], r["peer"],
              "%.1f" % r["peer_fps"], "%.2f (%s)" % (r["ratio"], video_goal_text(r["goal"])), "%.1f" % r["cores"],
              "%.0f" % r["load"]] for r in rows]
    print_cells(name, head, cells, markdown)


def missed_video(rows):
    return ["video %s on %s against %s: %.1f fps, %.2f of its rate (%s)" %
            (r["mode"], r["clip"], r["peer"], r["ours"], r["ratio"], video_goal_text(r["goal"]))
            for r in rows if video_goal_missed(r)]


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
            engine = table[name]
            if "measure" in engine:  # an engine with its own inputs, table and goals
                rows = engine["measure"](args, work)
                engine["print"](name, rows, args.markdown)
                missed += engine["missed"](rows)
                continue
            rows = measure(name, engine, sizes, args.reps, args.threads, work)
            print_table(name, rows, args.markdown)
            missed += ["%s %d MP against %s: %.2f" % (name, r["size"], r["peer"], r["ratio"])
                       for r in rows if r["goal"] and r["ratio"] > GOAL_SLACK]
    if args.check and missed:
        print("\ngoals missed by more than 20 %:\n  " + "\n  ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
