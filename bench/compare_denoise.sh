#!/usr/bin/env bash
# Scores the noise-reduction export beside ffmpeg's dctdnoiz (a sliding 2-D DCT hard
# threshold). Each photograph gets Gaussian noise of sigma 10 and 25 (zvhushel_cli
# --add-noise, fixed seeds); zvhushel_cli denoises it with the noise its own estimate
# measures (its defaults, the export's own cap of 4 threads), dctdnoiz is given the true
# sigma and 8 filter threads. Both results are scored against the clean photograph with the
# driver's --reference; each command is timed whole (reading, filtering, writing), best of
# three. One row per image and sigma: PSNR of each, margin, time of each, time ratio.
#
#   bench/compare_denoise.sh [--check] [IMAGE.png ...]   (default: the 8-bit test photographs)
#
# --check exits 1 when a margin is below 0.5 dB; the time ratio is reported, never failed
# (machines differ). Runs scripts/deps.sh --bench first (ffmpeg). ZV_BUILD_DIR picks the
# build folder (default build/). Idle OpenMP workers wait passively unless OMP_WAIT_POLICY
# says otherwise: on a busy machine spinning workers took the cores from the working thread
# and a call on a small photograph took twice as long.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
cli=$build/bin/zvhushel_cli
min_margin=0.5

check=0
images=()
for arg in "$@"; do
  case "$arg" in
    --check) check=1 ;;
    -*) echo "compare_denoise: unknown option $arg" >&2; exit 2 ;;
    *) images+=("$arg") ;;
  esac
done
[ ${#images[@]} -gt 0 ] || images=("$root/tests/data/astronaut.png" "$root/tests/data/chelsea.png")
if [ ! -x "$cli" ]; then
  echo "compare_denoise: $cli is missing; build first (scripts/build.sh)" >&2
  exit 1
fi
"$root/scripts/deps.sh" --bench
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time of a command in seconds, best of three; the command's output goes to $work/last.
best_of_three() {
  local best="" start took
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >"$work/last" 2>/dev/null
    took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
    best=$(awk -v a="$best" -v b="$took" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}

# PSNR of an image file against the clean photograph: the "input" figure of --reference.
score() { "$cli" --reference "$2" "$1" "$work/scored.png" 2>/dev/null | awk '/^psnr/ { print $2 }'; }

row() { printf '%-12s %5s  %9s %9s %7s  %8s %8s %6s\n' "$@"; }
row image sigma "ours dB" "peer dB" margin "ours s" "peer s" ratio
failed=0
for image in "${images[@]}"; do
  name=$(basename "$image" .png)
  for sigma in 10 25; do
    noisy=$work/noisy.png
    "$cli" --add-noise "$sigma" --seed "$((4000 + sigma))" "$image" "$noisy"
    ours_s=$(best_of_three "$cli" --reference "$image" "$noisy" "$work/ours.png")
    ours_db=$(awk '/^psnr/ { print $3 }' "$work/last")
    peer_s=$(best_of_three ffmpeg -hide_banner -loglevel error -y -filter_threads 8 -i "$noisy" \
      -vf "dctdnoiz=sigma=$sigma" "$work/peer.png")
    peer_db=$(score "$work/peer.png" "$image")
    margin=$(awk -v a="$ours_db" -v b="$peer_db" 'BEGIN { printf "%+.2f", a - b }')
    ratio=$(awk -v a="$ours_s" -v b="$peer_s" 'BEGIN { printf "%.2f", a / b }')
    row "$name" "$sigma" "$ours_db" "$peer_db" "$margin" "$ours_s" "$peer_s" "$ratio"
    if awk -v m="$margin" -v t="$min_margin" 'BEGIN { exit !(m < t) }'; then failed=1; fi
  done
done
if [ "$check" = 1 ] && [ "$failed" = 1 ]; then
  echo "compare_denoise: a margin is below $min_margin dB" >&2
  exit 1
fi
