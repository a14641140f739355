#!/usr/bin/python3
"""Times SciPy's sparse solvers on the band systems of zvbench_sparse.

zvbench_sparse --write-mtx=FOLDER writes each system (the 5x5-neighbour Laplacian of a
32-pixel strip plus 0.01 on the diagonal, 65536 to 1048576 unknowns) as Matrix Market
files; this script reads them and times scipy.sparse.linalg.spsolve (SuperLU, the direct
peer of the direct driver) and scipy.sparse.linalg.cg with a Jacobi preconditioner, run
twice with at most 500 steps as the matting solver runs its conjugate gradient. Prints
the seconds and the relative residual of each.

    bench/peers/sparse_peers.py [UNKNOWNS ...]   (default 65536 262144 1048576;
                                                  ZV_BUILD_DIR picks the build folder)

SciPy comes with scripts/deps.sh (python3-scipy).
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.io
import scipy.sparse
import scipy.sparse.linalg


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    build = os.environ.get("ZV_BUILD_DIR", os.path.join(root, "build"))
    bench = os.path.join(build, "bin", "zvbench_sparse")
    if not os.access(bench, os.X_OK):
        sys.exit("sparse_peers: %s is missing; build first (scripts/build.sh)" % bench)
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([bench, "--write-mtx=" + work], check=True)
        print("%-10s %-14s %10s %12s" % ("unknowns", "solver", "seconds", "residual"))
        for n in [int(a) for a in sys.argv[1:]] or [65536, 262144, 1048576]:
            a = scipy.sparse.csc_matrix(scipy.io.mmread(os.path.join(work, "band_%d.mtx" % n)))
            b = np.asarray(scipy.io.mmread(os.path.join(work, "band_%d_b.mtx" % n))).ravel()
            start = time.perf_counter()
            x = scipy.sparse.linalg.spsolve(a, b)
            seconds = time.perf_counter() - start
            print("%-10d %-14s %10.3f %12.3g" % (n, "spsolve", seconds,
                                                 np.linalg.norm(a @ x - b) / np.linalg.norm(b)))
            jacobi = scipy.sparse.diags(1.0 / a.diagonal())
            start = time.perf_counter()
            x = np.zeros(n)
            limit = min(n, 500)
            # SciPy's tolerance is on ||r|| / ||b||; the drivers' 1e-3 and 1e-5 are squared.
            for tol in (1e-3, 1e-5):
                x, _ = cg_run(a, b, x, jacobi, tol ** 0.5, limit)
            seconds = time.perf_counter() - start
            print("%-10d %-14s %10.3f %12.3g" % (n, "cg (Jacobi)", seconds,
                                                 np.linalg.norm(a @ x - b) / np.linalg.norm(b)))


def cg_run(a, b, x0, m, tol, limit):
    try:
        return scipy.sparse.linalg.cg(a, b, x0=x0, M=m, rtol=tol, maxiter=limit)
    except TypeError:  # SciPy before 1.12 names the tolerance tol
        return scipy.sparse.linalg.cg(a, b, x0=x0, M=m, tol=tol, maxiter=limit)


if __name__ == "__main__":
    main()
