#!/usr/bin/env bash
# scripts/run.sh from end to end without a display, one product a row, in a build folder of
# its own that borrows the built programs (a stand-in cmake on PATH builds nothing): with
# XDG_RUNTIME_DIR unset the programs get a private runtime folder, so that Qt says nothing
# about it, and the folder is gone after the run; a runtime folder of the user's is used
# as it is and left in place.
#   run_script_runtime_test.sh PATH/TO/run.sh BUILT_BIN_FOLDER REGISTRY_FILE
set -uo pipefail
run=$1
bin=$2
registry=$3
image=$(cd "$(dirname "$run")/.." && pwd)/tests/data/astronaut.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
mkdir -p "$build" "$work/stub" "$work/mine"
chmod 700 "$work/mine"
: > "$build/build.ninja"
ln -s "$bin" "$build/bin"
ln -s "$registry" "$build/registry.txt"
printf '#!/bin/sh\nexit 0\n' > "$work/stub/cmake"
chmod +x "$work/stub/cmake"
export ZV_BUILD_DIR=$build ZV_HEADLESS=1 OMP_NUM_THREADS=${OMP_NUM_THREADS:-2}
unset ZV_PARAMS DISPLAY WAYLAND_DISPLAY

# name | product | runtime folder given (empty: unset)
cases=(
  "brivoUnset|brivo|"
  "finoraUnset|finora|"
  "glemoUnset|glemo|"
  "hushelUnset|hushel|"
  "kobletUnset|koblet|"
  "matukUnset|matuk|"
  "brivoUsersOwn|brivo|$work/mine"
)
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name product given <<< "$row"
  out=$work/$name.png
  tmp=$work/tmp-$name  # each run's temporary files apart
  mkdir -p "$tmp"
  if [ -n "$given" ]; then
    text=$(PATH=$work/stub:$PATH TMPDIR=$tmp XDG_RUNTIME_DIR=$given bash "$run" --product "$product" "$image" "$out" 2>&1 </dev/null)
  else
    text=$(env -u XDG_RUNTIME_DIR PATH="$work/stub:$PATH" TMPDIR="$tmp" bash "$run" --product "$product" "$image" "$out" 2>&1 </dev/null)
  fi
  status=$?
  why=""
  [ $status -eq 0 ] || why="status $status"
  [ -s "$out" ] || why="$why, no result"
  case "$text" in *XDG_RUNTIME_DIR*|*QStandardPaths*|*"runtime directory"*) why="$why, Qt warned about the runtime folder" ;; esac
  left=$(ls -A "$tmp")
  [ -z "$left" ] || why="$why, left in the temporary folder: $left"
  if [ -n "$given" ] && [ ! -d "$given" ]; then why="$why, the user's runtime folder was removed"; fi
  if [ -n "$why" ]; then
    echo "FAIL $name:$why; output: $text"
    failed=1
  else
    echo "ok   $name"
  fi
done
exit $failed
