#!/usr/bin/env bash
# Configures and builds everything (Release, Ninja) into build/ or $ZV_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
bash "$root/scripts/deps.sh"
# A compiler warning fails the build (ZV_WERROR=OFF scripts/build.sh lets it pass).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} -DZV_WERROR=${ZV_WERROR:-ON} >/dev/null
cmake --build "$build" -j"$(nproc)"
