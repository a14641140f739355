#!/usr/bin/env bash
# Scores zvvideo's engine modes on video clips beside ffmpeg's filters, on luma (ffmpeg's
# psnr filter, Y average over the frames). zvvideo works on RGB frames, so its results are
# scored against the truth passed through the same conversions (zvvideo convert); ffmpeg's
# against the truth itself. Each output frame needs its neighbours: the first and last two
# frames of a deinterlaced run have fewer and pull the averages down.
#  - rez2x: each clip decimated co-sited (the even samples of the even rows) and doubled back
#    by the 2x engine, beside ffmpeg's Lanczos doubling of its own nearest-sample halving
#    (which takes the odd samples: the phase its centre-aligned doubling expects);
#  - rezdi: each clip's frames taken as field times and interlaced top field first (frames
#    2k and 2k + 1 make frame k), deinterlaced back to one frame per field time by the
#    deinterlacing engine, beside ffmpeg's bwdif and yadif (one frame per field).
# Clips default to the examples of Debian's opencv-doc package (read in place).
#
#   bench/peers/rez_quality.sh [--frames N] [CLIP ...]
#
# Needs ffmpeg (scripts/deps.sh --bench installs it). ZV_BUILD_DIR picks the build folder
# (default build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
video=$build/bin/zvvideo
frames=56
if [ "${1:-}" = "--frames" ]; then
  frames=$2
  shift 2
fi
if [ ! -x "$video" ]; then
  echo "rez_quality: $video is missing; build first (scripts/build.sh)" >&2
  exit 1
fi
if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "rez_quality: ffmpeg is not installed (scripts/deps.sh --bench adds it)" >&2
  exit 1
fi
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

clips=("$@")
if [ ${#clips[@]} -eq 0 ]; then
  data=/usr/share/doc/opencv-doc/examples/data
  clips=("$data/Megamind.avi" "$data/vtest.avi")
fi

# Luma PSNR of a against b (same size and frame count).
psnr() {
  ffmpeg -hide_banner -nostats -i "$1" -i "$2" -lavfi "[0:v]format=yuv444p[a];[1:v]format=yuv444p[b];[a][b]psnr" \
    -f null - 2>&1 | sed -n 's/.* y:\([0-9.]*\|inf\) .*/\1/p' | tail -1 | xargs printf '%.2f'
}

printf '%-10s %-7s %8s %14s %8s\n' clip mode ours lanczos/bwdif yadif
for clip in "${clips[@]}"; do
  [ -r "$clip" ] || { echo "rez_quality: cannot read $clip" >&2; continue; }
  name=$(basename "$clip" | sed 's/\.[^.]*$//')
  # Frames 2 .. 2 + frames - 1 of the clip, progressive, 4:4:4, even size.
  ffmpeg -hide_banner -loglevel error -y -i "$clip" \
    -vf "select='between(n,2,$((frames + 1)))',setpts=N/TB,crop=trunc(iw/4)*4:trunc(ih/4)*4,format=yuv444p" \
    -frames:v "$frames" -strict -1 "$work/truth.y4m"

  "$video" convert "$work/truth.y4m" "$work/ours_truth.y4m" >/dev/null

  # 2x: the co-sited half, doubled back.
  ffmpeg -hide_banner -loglevel error -y -i "$work/truth.y4m" \
    -vf "pad=iw+2:ih+2:1:1,scale=iw/2:ih/2:flags=neighbor,crop=iw-1:ih-1:0:0,format=yuv444p" -strict -1 "$work/half.y4m"
  "$video" rez2x "$work/half.y4m" "$work/rez2x.y4m" >/dev/null
  ffmpeg -hide_banner -loglevel error -y -i "$work/truth.y4m" \
    -vf "scale=iw/2:ih/2:flags=neighbor,scale=iw*2:ih*2:flags=lanczos,format=yuv444p" -strict -1 "$work/lanczos.y4m"
  printf '%-10s %-7s %8s %14s %8s\n' "$name" rez2x "$(psnr "$work/rez2x.y4m" "$work/ours_truth.y4m")" \
    "$(psnr "$work/lanczos.y4m" "$work/truth.y4m")" -

  # Deinterlacing: frames 2k (top field) and 2k + 1 (bottom field) make frame k.
  ffmpeg -hide_banner -loglevel error -y -i "$work/truth.y4m" -vf "tinterlace=mode=interleave_top,setfield=tff" \
    -strict -1 "$work/interlaced.y4m"
  "$video" rezdi --set fieldOrder=0 "$work/interlaced.y4m" "$work/rezdi.y4m" >/dev/null
  for peer in bwdif yadif; do
    ffmpeg -hide_banner -loglevel error -y -i "$work/interlaced.y4m" \
      -vf "$peer=mode=send_field:parity=tff,format=yuv444p" -strict -1 "$work/$peer.y4m"
  done
  printf '%-10s %-7s %8s %14s %8s\n' "$name" rezdi "$(psnr "$work/rezdi.y4m" "$work/ours_truth.y4m")" \
    "$(psnr "$work/bwdif.y4m" "$work/truth.y4m")" "$(psnr "$work/yadif.y4m" "$work/truth.y4m")"
done
