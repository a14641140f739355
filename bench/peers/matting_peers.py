#!/usr/bin/python3
"""Times and scores the closed-form matting reference in SciPy on the composites of
zvbench_matting (256, 1024 and 4096 kilopixels) or, with --matuk, of zvbench_matuk (1, 6
and 24 megapixels, where trimap to alpha is timed in draft and high quality): the same
3x3 windows, epsilon 1e-7 and constraint weight 255, solved by spsolve
(tests/zvenhlib/matting/closed_form_reference.py). Prints the seconds and the mean
absolute alpha error over the pixels to compute, then runs the benchmark's rows on the
same images.

    bench/peers/matting_peers.py [SIZE ...]           (default 256 1024 4096 kilopixels)
    bench/peers/matting_peers.py --matuk [SIZE ...]   (default 1 megapixel: SciPy needs
                                                       tens of GB beyond that)
    ZV_BUILD_DIR picks the build folder.

GEGL's matting operation is not timed: Debian 12's gegl command has no way to hand it a
tri-map beside the image.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The benchmark writing the composites, its default sizes, the unit of a size, and the
# filter of its rows on those sizes.
BENCHES = {
    "matting": ("zvbench_matting", [256, 1024, 4096], "kilopixels", "BM_Matting.*/(%s)/"),
    "matuk": ("zvbench_matuk", [1], "megapixels", "BM_KeepCutComposite/megapixels:(%s)/"),
}


def bench_program(name):
    build = os.environ.get("ZV_BUILD_DIR", os.path.join(ROOT, "build"))
    program = os.path.join(build, "bin", name)
    if not os.access(program, os.X_OK):
        sys.exit("%s is missing; build first (scripts/build.sh)" % program)
    return program


def write_composites(program, folder):
    """Has the benchmark write its composites; {size: (width, height)}."""
    listing = subprocess.run([program, "--write-composites=" + folder], check=True, capture_output=True, text=True)
    return {int(k): (int(w), int(h)) for k, w, h in (line.split() for line in listing.stdout.split("\n") if line)}


def composite_plane(folder, size, shape, name):
    width, height = shape
    path = os.path.join(folder, "composite_%d_%s.raw" % (size, name))
    return np.fromfile(path, dtype=np.uint8).reshape(height, width)


def unknown_mae(alpha, truth, trimap):
    """Mean absolute error (0..255) of alpha (floats, truncated as the exports do) over the
    pixels to compute."""
    unknown = trimap == 127
    return np.abs(np.floor(alpha[unknown]) - truth[unknown].astype(np.float64)).mean()


def parse_arguments(argv):
    bench = "matuk" if "--matuk" in argv else "matting"
    sizes = [int(a) for a in argv if a != "--matuk"]
    return BENCHES[bench], sizes


def main():
    sys.path.insert(0, os.path.join(ROOT, "tests", "zvenhlib", "matting"))
    from closed_form_reference import closed_form_alpha

    (name, defaults, unit, row_filter), sizes = parse_arguments(sys.argv[1:])
    program = bench_program(name)
    sizes = sizes or defaults
    with tempfile.TemporaryDirectory() as work:
        shapes = write_composites(program, work)
        print("%-10s %-22s %10s %8s" % (unit, "solver", "seconds", "mae"))
        for k in sizes:
            plane = lambda n: composite_plane(work, k, shapes[k], n)  # noqa: E731
            trimap = plane("trimap")
            start = time.perf_counter()
            alpha = closed_form_alpha(plane("red"), plane("green"), plane("blue"), trimap)
            seconds = time.perf_counter() - start
            print("%-10d %-22s %10.3f %8.3f" % (k, "SciPy closed form", seconds, unknown_mae(alpha, plane("alpha"), trimap)))
    subprocess.run([program, "--benchmark_filter=" + row_filter % "|".join(str(k) for k in sizes)], check=True)


if __name__ == "__main__":
    main()
