#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (Debug, -O1, any finding fatal) in build-sanitize/ or $ZV_SANITIZE_BUILD_DIR. Tests that
# ask for impossible blocks on purpose get null from the allocator (HUGE_ALLOCATIONS in
# their CMakeLists); nothing else is excused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_SANITIZE_BUILD_DIR:-$root/build-sanitize}
bash "$root/scripts/deps.sh"
# A compiler warning fails the build (ZV_WERROR=OFF lets it pass).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_WERROR=${ZV_WERROR:-ON} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
# The cores, counted before the thread count below is set (nproc reads OMP_NUM_THREADS).
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
# ctest runs one test per core: two threads a test keeps the parallel paths exercised
# without each test opening a team of every core on top of the others. Tests of thread
# independence name their own counts, which override this.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-2}
# Leaks are findings too; a report names the test and the stack.
# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes a thread's dynamic TLS
# block for an old glibc layout whenever the block happens to start 16 bytes into a page
# and reads the words before it as a bound, so the leak checker's stop-the-world tracer
# crashes at exit now and then ("Tracer caught signal 11") with no finding at all. With the
# interception off, those blocks are still seen: this glibc allocates them on the heap, from
# the thread's own descriptor, where the checker looks anyway.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Outside libraries' own leaks, one library a line (scripts/lsan-suppressions.txt).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt}
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$cores" --timeout 900
