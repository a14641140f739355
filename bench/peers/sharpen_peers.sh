#!/usr/bin/env bash
# Scores the RGB sharpener (zvvideo's sharpen mode, sharpenRgb at the mode's defaults)
# beside ffmpeg's unsharp mask at the best of a small sweep (matrix 3, 5 and 7, amount 0.5
# to 3). Each photograph is blurred by ffmpeg's Gaussian (gblur, sigma 1); ours and every
# unsharp setting sharpen that same file; every result is scored against the photograph
# with ffmpeg's psnr filter (RGB, whole image). One row per image: the blurred input, ours,
# and the best unsharp setting with its score.
#
#   bench/peers/sharpen_peers.sh [IMAGE.png ...]   (default: the 8-bit test photographs)
#
# Needs ffmpeg (scripts/deps.sh --bench installs it). ZV_BUILD_DIR picks the build folder
# (default build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
video=$build/bin/zvvideo
if [ ! -x "$video" ]; then
  echo "sharpen_peers: $video is missing; build first (scripts/build.sh)" >&2
  exit 1
fi
if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "sharpen_peers: ffmpeg is not installed (scripts/deps.sh --bench adds it)" >&2
  exit 1
fi
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

images=("$@")
[ ${#images[@]} -gt 0 ] || images=("$root/tests/data/astronaut.png" "$root/tests/data/chelsea.png")

# PSNR of an image file against the photograph, both as 8-bit RGB.
psnr() {
  ffmpeg -hide_banner -nostats -i "$1" -i "$2" \
    -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
    sed -n 's/.*average:\([0-9.]*\|inf\).*/\1/p' | tail -1 | xargs printf '%.2f'
}

printf '%-12s %10s %10s %10s  %s\n' image blurred ours unsharp "best unsharp setting"
for image in "${images[@]}"; do
  name=$(basename "$image" .png)
  ffmpeg -hide_banner -loglevel error -y -i "$image" -vf "gblur=sigma=1:steps=6" -pix_fmt rgb24 "$work/blurred.png"
  "$video" sharpen "$work/blurred.png" "$work/ours%d.png" >/dev/null
  best="" best_setting=""
  for size in 3 5 7; do
    for amount in 0.5 1.0 1.5 2.0 2.5 3.0; do
      setting="unsharp=$size:$size:$amount"
      ffmpeg -hide_banner -loglevel error -y -i "$work/blurred.png" -vf "$setting" -pix_fmt rgb24 "$work/peer.png"
      score=$(psnr "$work/peer.png" "$image")
      if [ -z "$best" ] || awk -v a="$score" -v b="$best" 'BEGIN { exit !(a > b) }'; then
        best=$score best_setting=$setting
      fi
    done
  done
  printf '%-12s %10s %10s %10s  %s\n' "$name" "$(psnr "$work/blurred.png" "$image")" "$(psnr "$work/ours0.png" "$image")" \
    "$best" "$best_setting"
done
