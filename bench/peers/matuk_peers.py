#!/usr/bin/python3
"""Times and scores OpenCV's information-flow matting (cv2.alphamat.infoFlow) on the
composites of zvbench_matuk (a photograph tile with a known soft alpha repeated over 1, 6
and 24 megapixels), then runs zvbench_matuk's trimap-to-alpha rows (draft and high
quality) on the same images. Prints the seconds and the mean absolute alpha error over
the pixels to compute.

    bench/peers/matuk_peers.py [MEGAPIXELS ...]   (default 1; ZV_BUILD_DIR picks the build folder)

OpenCV's Python module is a peer tool only: scripts/deps.sh --bench installs it.
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from matting_peers import composite_plane, bench_program, unknown_mae, write_composites  # noqa: E402


def main():
    try:
        import cv2
    except ImportError:
        sys.exit("matuk_peers: OpenCV's Python module is missing (scripts/deps.sh --bench)")
    if not hasattr(cv2, "alphamat"):
        sys.exit("matuk_peers: this OpenCV has no alphamat module")
    program = bench_program("zvbench_matuk")
    sizes = [int(a) for a in sys.argv[1:]] or [1]
    with tempfile.TemporaryDirectory() as work:
        shapes = write_composites(program, work)
        print("%-10s %-28s %10s %8s" % ("megapixels", "solver", "seconds", "mae"))
        for k in sizes:
            plane = lambda n: composite_plane(work, k, shapes[k], n)  # noqa: E731
            trimap = plane("trimap")
            bgr = np.ascontiguousarray(np.dstack([plane("blue"), plane("green"), plane("red")]))
            start = time.perf_counter()
            # infoFlow rewrites the trimap it is given: hand it a copy.
            alpha = cv2.alphamat.infoFlow(bgr, trimap.copy())
            seconds = time.perf_counter() - start
            # infoFlow answers 0..255 bytes; the error is measured on the same scale as ours.
            alpha = np.asarray(alpha, dtype=np.float64).reshape(trimap.shape)
            print("%-10d %-28s %10.3f %8.3f" % (k, "OpenCV information flow", seconds,
                                               unknown_mae(alpha, plane("alpha"), trimap)))
    subprocess.run([program, "--benchmark_filter=BM_KeepCutComposite/megapixels:(%s)/" %
                    "|".join(str(k) for k in sizes)], check=True)


if __name__ == "__main__":
    main()
