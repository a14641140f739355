#!/usr/bin/python3
"""Times and scores the closed-form matting reference in SciPy on the composites of
zvbench_matting (256, 1024 and 4096 kilopixels): the same 3x3 windows, epsilon 1e-7 and
constraint weight 255, solved by spsolve (tests/zvenhlib/matting/closed_form_reference.py).
Prints the seconds and the mean absolute alpha error over the pixels to compute, beside the
rows of zvbench_matting for our direct and conjugate gradient paths.

    bench/peers/matting_peers.py [KILOPIXELS ...]   (default 256 1024 4096;
                                                     ZV_BUILD_DIR picks the build folder)

GEGL's matting operation is not timed: Debian 12's gegl command has no way to hand it a
tri-map beside the image.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    sys.path.insert(0, os.path.join(root, "tests", "zvenhlib", "matting"))
    from closed_form_reference import closed_form_alpha

    build = os.environ.get("ZV_BUILD_DIR", os.path.join(root, "build"))
    bench = os.path.join(build, "bin", "zvbench_matting")
    if not os.access(bench, os.X_OK):
        sys.exit("matting_peers: %s is missing; build first (scripts/build.sh)" % bench)
    sizes = [int(k) for k in sys.argv[1:]] or [256, 1024, 4096]
    with tempfile.TemporaryDirectory() as work:
        listing = subprocess.run([bench, "--write-composites=" + work], check=True, capture_output=True, text=True)
        shapes = {int(k): (int(w), int(h)) for k, w, h in (line.split() for line in listing.stdout.split("\n") if line)}
        print("%-10s %-22s %10s %8s" % ("kilopixels", "solver", "seconds", "mae"))
        for k in sizes:
            width, height = shapes[k]

            def plane(name):
                path = os.path.join(work, "composite_%d_%s.raw" % (k, name))
                return np.fromfile(path, dtype=np.uint8).reshape(height, width)

            trimap, truth = plane("trimap"), plane("alpha").astype(np.float64)
            start = time.perf_counter()
            alpha = closed_form_alpha(plane("red"), plane("green"), plane("blue"), trimap)
            seconds = time.perf_counter() - start
            unknown = trimap == 127
            mae = np.abs(np.floor(alpha[unknown]) - truth[unknown]).mean()
            print("%-10d %-22s %10.3f %8.3f" % (k, "SciPy closed form", seconds, mae))
    subprocess.run([bench, "--benchmark_filter=/(%s)/" % "|".join(str(k) for k in sizes)], check=True)


if __name__ == "__main__":
    main()
