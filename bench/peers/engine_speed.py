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
          against ffmpeg with -filter_threads: di, di-core, di-argb and rezdi against bwdif at
          field rate, goal at least half its field rate; rez2x against scale=lanczos to
          1440x1152, goal 25 frames a second; filter-argb against dctdnoiz (sigma 15), goal
          its frame rate; tempfilt beside atadenoise, single2x, sr2x and sr2x-argb beside
          scale=lanczos to 1440x1152, rates without a goal.
          --sizes does not apply; its table gives frame rates.

  brivo   the adjustment export zvBrivoRgb4 with every stage on (zvbench_brivo, in
          process, 24 megapixels at 16 bits) at --threads against itself on one thread;
          goal: 5 times faster (a time ratio of 0.2). The product's defaults beside it.
  primitives  the primitive layer on one thread against OpenCV 4.6 on 4096 x 4096
          (zvbench_ipp_core, zvbench_ipp_filters: copy, 3x3 median, the 5x5 Gaussian
          against GaussianBlur, the separable 7-tap float filter, 8u -> 32f, the benchmark
          repetitions interleaved, CPU time); goal: no slower than OpenCV.
          --sizes and --threads do not apply.

    bench/peers/engine_speed.py [--engines koblet,finora,hushel,video,brivo,primitives]
                                [--sizes 6,24] [--reps 3] [--threads 8] [--modes di,...]
                                [--markdown] [--check]

(--engines: default every engine above.)

ffmpeg and python3-opencv come with scripts/deps.sh --bench. ZV_BUILD_DIR picks the
build folder (default build/). Our programs run with OMP_WAIT_POLICY=passive, as they
are shipped.
"""
import argparse
import json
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
        # In-process blocks: their own measurement instead of whole commands, the common table.
        "brivo": {"measure": lambda args, work: measure_brivo_scaling(max(args.reps, 5), threads),
                  "print": print_table, "missed": missed_rows("brivo")},
        "primitives": {"measure": lambda args, work: measure_primitives(args.reps),
                       "print": print_table, "missed": missed_rows("primitives")},
    }


def benchmark_runs(program, pattern, reps, env, interleaved=False):
    """Per benchmark row of one of our Google Benchmark programs: the wall and CPU
    milliseconds of every repetition, the counters of the last, and the mean load."""
    exe = os.path.join(BUILD, "bin", program)
    if not os.path.exists(exe):
        sys.exit("engine_speed: %s is missing (scripts/build.sh)" % exe)
    rows, loads = {}, []
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "runs.json")
        # Repetitions in one process, interleaved by the benchmark library, or (for rows
        # that take seconds) one process per repetition.
        runs = [["--benchmark_repetitions=%d" % reps, "--benchmark_enable_random_interleaving=true"]] \
            if interleaved else [[] for _ in range(reps)]
        for extra in runs:
            done = subprocess.run([exe, "--benchmark_filter=" + pattern, "--benchmark_out=" + out,
                                   "--benchmark_out_format=json"] + extra, env=env, capture_output=True, text=True)
            if done.returncode != 0:
                sys.exit("engine_speed: %s failed:\n%s" % (program, done.stderr))
            loads.append(os.getloadavg()[0])
            for b in json.load(open(out))["benchmarks"]:
                if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                    continue
                row = rows.setdefault(b["run_name"], {"real": [], "cpu": [], "counters": {}})
                row["real"].append(b["real_time"])
                row["cpu"].append(b["cpu_time"])
                row["counters"] = b
    return rows, statistics.mean(loads)


def measure_brivo_scaling(reps, threads):
    """zvBrivoRgb4 at `threads` against one thread, per settings: median and best."""
    env = dict(os.environ, OMP_WAIT_POLICY="passive")
    pattern = "settings:[01]/threads:(1|%d)/" % threads
    runs, load = benchmark_runs("zvbench_brivo", pattern, reps, env)
    rows = []
    for kind, label in ((1, "every stage"), (0, "defaults")):
        def times(t):
            name = next(n for n in runs if n.startswith("BM_BrivoRgb4/settings:%d/threads:%d/" % (kind, t)))
            return runs[name]["real"]
        one, many = times(1), times(threads)
        rows.append({"size_text": "24 MP, " + label, "threads": threads, "ours": statistics.median(many) / 1e3,
                     "inside": None, "peer": "ours on 1 thread (speed-up %.1f, best %.1f)" % (
                         statistics.median(one) / statistics.median(many), min(one) / min(many)),
                     "peer_s": statistics.median(one) / 1e3,
                     "ratio": statistics.median(many) / statistics.median(one), "cores": None, "load": load,
                     "goal": kind == 1, "goal_ratio": 0.2})
    return rows


# Our primitive rows beside OpenCV's: (program, our row, OpenCV's row, with a goal).
PRIMITIVE_PAIRS = [
    ("zvbench_ipp_core", "Copy_8u/zv", "Copy_8u/cv", True),
    ("zvbench_ipp_core", "Copy_32f/zv", "Copy_32f/cv", True),
    ("zvbench_ipp_core", "Convert_8u32f/zv", "Convert_8u32f/cv", True),
    ("zvbench_ipp_filters", "Median8u/zv/3", "Median8u/cv/3", True),
    ("zvbench_ipp_filters", "Median16s/zv/3", "Median16s/cv/3", True),
    ("zvbench_ipp_filters", "Gauss5x5_8u/zv", "Gauss5x5_8u/cv@GaussianBlur", True),
    ("zvbench_ipp_filters", "Gauss5x5_16s/zv", "Gauss5x5_16s/cv@GaussianBlur", False),
    ("zvbench_ipp_filters", "Gauss5x5_32f/zv", "Gauss5x5_32f/cv@GaussianBlur", False),
    ("zvbench_ipp_filters", "Gauss5x5_8u/zv", "Gauss5x5_8u/cv", False),
    ("zvbench_ipp_filters", "Separable7_32f/zv", "Separable7_32f/cv", True),
]


def measure_primitives(reps):
    """The primitive pairs, median CPU time of the interleaved repetitions."""
    rows = []
    for program in sorted({p for p, _, _, _ in PRIMITIVE_PAIRS}, reverse=True):
        pairs = [(o, c, g) for p, o, c, g in PRIMITIVE_PAIRS if p == program]
        names = sorted({n for o, c, _ in pairs for n in (o, c)})
        pattern = "^(" + "|".join(re.escape(n) for n in names) + ")$"
        runs, load = benchmark_runs(program, pattern, max(reps, 3), os.environ, interleaved=True)
        for ours, peer, goal in pairs:
            if ours not in runs or peer not in runs:
                sys.exit("engine_speed: %s gave no %s or %s (built without OpenCV? scripts/deps.sh --bench)"
                         % (program, ours, peer))
            mine, theirs = statistics.median(runs[ours]["cpu"]), statistics.median(runs[peer]["cpu"])
            label = peer.split("@")[1] if "@" in peer else "OpenCV"
            rows.append({"size_text": "4096x4096 " + ours.split("/")[0], "threads": 1, "ours": mine / 1e3,
                         "inside": None, "peer": label, "peer_s": theirs / 1e3, "ratio": mine / theirs,
                         "cores": None, "load": load, "goal": goal, "goal_ratio": 1.0})
    return rows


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


def size_of(row):
    return row.get("size_text") or "%d MP" % row["size"]


def missed_goal(row):
    return row["goal"] and row["ratio"] > row.get("goal_ratio", 1.0) * GOAL_SLACK


def missed_rows(name):
    """The goals an engine's rows of the common table missed, as lines of the --check summary."""
    return lambda rows: ["%s %s against %s: %.2f" % (name, size_of(r), r["peer"], r["ratio"])
                         for r in rows if missed_goal(r)]


def print_table(name, rows, markdown):
    head = ["size", "threads", "ours s", "of it engine s", "peer", "peer s", "ratio", "our cores", "load"]
    seconds = lambda v: "%.2f ms" % (v * 1e3) if v < 0.1 else "%.2f" % v
    cells = [[size_of(r), str(r["threads"]), seconds(r["ours"]),
              "-" if r["inside"] is None else "%.2f" % r["inside"], r["peer"], seconds(r["peer_s"]),
              "%.2f%s" % (r["ratio"], " (goal < %g)" % r.get("goal_ratio", 1.0) if r["goal"] else ""),
              "-" if r["cores"] is None else "%.1f" % r["cores"], "%.0f" % r["load"]] for r in rows]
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
# for our rate at least r times the peer's, ("fps", f) for f frames a second, None for a
# rate recorded without a goal.
LANCZOS_2X = "scale=%d:%d:flags=lanczos" % (2 * VIDEO_SIZE[0], 2 * VIDEO_SIZE[1])
VIDEO_MODES = [
    ("di", "bwdif", "bwdif=mode=send_field:parity=tff", 2, ("ratio", 0.5)),
    ("di-core", "bwdif", "bwdif=mode=send_field:parity=tff", 2, ("ratio", 0.5)),
    ("di-argb", "bwdif", "bwdif=mode=send_field:parity=tff", 2, ("ratio", 0.5)),
    ("rezdi", "bwdif", "bwdif=mode=send_field:parity=tff", 2, ("ratio", 0.5)),
    ("rez2x", "scale=lanczos", LANCZOS_2X, 1, ("fps", 25.0)),
    ("filter-argb", "dctdnoiz", "dctdnoiz=sigma=15", 1, ("ratio", 1.0)),
    ("tempfilt", "atadenoise", "atadenoise", 1, None),
    ("single2x", "scale=lanczos", LANCZOS_2X, 1, None),
    ("sr2x", "scale=lanczos", LANCZOS_2X, 1, None),
    ("sr2x-argb", "scale=lanczos", LANCZOS_2X, 1, None),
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
            if args.modes and mode not in args.modes.split(","):
                continue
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
    if goal is None:
        return "no goal"
    kind, value = goal
    return "goal >= %.2g" % value if kind == "ratio" else "goal %g fps" % value


def video_goal_missed(r):
    if r["goal"] is None:
        return False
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
    parser.add_argument("--engines", default="", help="default: every engine of the table")
    parser.add_argument("--sizes", default="6,24", help="megapixels, of " + ",".join(map(str, SIZES)))
    parser.add_argument("--reps", type=int, default=3)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--modes", default="", help="video: these zvvideo modes only (default: all)")
    parser.add_argument("--markdown", action="store_true")
    parser.add_argument("--check", action="store_true", help="exit 1 when a goal is missed by more than 20 %%")
    args = parser.parse_args()

    chosen = [e for e in args.engines.split(",") if e] or list(engines(args.threads))
    if not shutil.which("ffmpeg") and any(e in ("koblet", "finora", "hushel", "video") for e in chosen):
        sys.exit("engine_speed: ffmpeg is missing (scripts/deps.sh --bench)")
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
            missed += missed_rows(name)(rows)
    if args.check and missed:
        print("\ngoals missed by more than 20 %:\n  " + "\n  ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
