#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the run command need.
# Idempotent: asks apt only for what is missing, and updates the lists only then.
#   scripts/deps.sh [--bench]   --bench adds the peer tools that the scripts under
#                               bench/peers/ score and time us against (never needed to
#                               build or test; opencv-doc for its sample clips)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-tools-dev qt6-l10n-tools
  libboost-dev liblcms2-dev libfftw3-dev libflann-dev libturbojpeg0-dev libjpeg62-turbo-dev
  libsuitesparse-dev libblas-dev libopenblas0-openmp libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libtiff-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  xvfb
  python3-scipy
  clang libclang-rt-dev libomp-dev
  g++-multilib
)
bench_packages=(ffmpeg libopencv-imgproc-dev libopencv-photo-dev python3-opencv opencv-doc)
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=("${bench_packages[@]}") ;;
    *) echo "deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# libblas-dev ships cblas.h, the declarations of the BLAS products the direct solver calls
# itself (libsuitesparse-dev would also take another BLAS's development package in its place).
# CHOLMOD factors through libblas.so.3, which must be OpenBLAS's OpenMP build: it runs on
# the caller's OpenMP threads and is safe inside our parallel loops. Debian ranks its
# pthread build higher (100 against 95), so installing that one (or libopenblas-dev,
# which brings it) would move the suite onto it silently: the alternatives are pinned.
multiarch=x86_64-linux-gnu
for lib in libblas.so.3 liblapack.so.3; do
  target=/usr/lib/$multiarch/openblas-openmp/$lib
  name=$lib-$multiarch
  [ -e "$target" ] || continue
  query=$(update-alternatives --query "$name" 2>/dev/null || true)
  if ! grep -qx "Value: $target" <<<"$query" || ! grep -qx "Status: manual" <<<"$query"; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" update-alternatives --set "$name" "$target"
  fi
done
