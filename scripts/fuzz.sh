#!/usr/bin/env bash
# Runs every libFuzzer target of tests/fuzz for SECONDS each (default 60), built with
# clang in build-fuzz/ (or $ZV_FUZZ_BUILD_DIR) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Each target starts from its seed corpus in
# tests/fuzz/corpus/<name>/ (left unchanged); what it learns goes to a work corpus in the
# build folder. A finding stops the script with status 1 and leaves its input in
# build-fuzz/findings/<name>/ (the script names the file); once mended, that input becomes
# a fixture of the nearest test table.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
shift || true
case "$seconds" in ''|*[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number" >&2; exit 2 ;; esac
bash "$root/scripts/deps.sh"
# A compiler warning fails the build (ZV_WERROR=OFF lets it pass).
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_FUZZ=ON \
  -DZV_WERROR=${ZV_WERROR:-ON} >/dev/null
cmake --build "$build" --target zv_fuzzers -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/fuzz/*_fuzzer; do targets+=("$(basename "$f" _fuzzer)"); done
fi
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive} OMP_NUM_THREADS=${OMP_NUM_THREADS:-2}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
failed=0
for name in "${targets[@]}"; do
  # A reader handed a small input must not allocate much: one block of 512 MB or more
  # is a finding (inputs are at most 64 KB). The engine exports take their sizes from
  # the fuzzed arguments and keep only the overall limit.
  limits=(-rss_limit_mb=3072)
  [ "$name" = engine_exports ] || limits+=(-malloc_limit_mb=512)
  seeds="$root/tests/fuzz/corpus/$name"
  work="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  [ -d "$seeds" ] || { echo "fuzz.sh: no seed corpus $seeds" >&2; exit 2; }
  echo "== $name: ${seconds}s"
  log="$build/findings/$name.log"
  if ! "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=60 "${limits[@]}" \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz.sh: $name found a fault; input kept in $findings/:" >&2
    ls -1 "$findings" >&2
    failed=1
  else
    grep -E "^stat::(number_of_executed_units|average_exec_per_sec)|cov: " "$log" | tail -n 3
  fi
done
exit $failed
