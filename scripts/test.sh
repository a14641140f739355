#!/usr/bin/env bash
# Builds everything and runs every test through CTest; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
cd "$build"
# Tests run side by side: idle OpenMP workers sleep instead of spinning on the shared cores.
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
# The cores, counted before the thread count below is set (nproc reads OMP_NUM_THREADS).
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
# ctest runs one test per core: two threads a test keeps the parallel paths exercised
# without each test opening a team of every core on top of the others. Tests of thread
# independence name their own counts, which override this.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-2}
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$cores" --timeout 600
