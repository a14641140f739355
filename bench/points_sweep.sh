#!/usr/bin/env bash
# Scores the noise-reduction driver's point stage as zvhushel_cli runs it, beside other
# builds of the driver: every case at sigma 2, 5, 10, 15, 25 and 40 (of 255; noise seed 1;
# ZV_SIGMAS="2 5" picks others), each build twice (the engine's block matching is seeded
# randomly, so a second run shows the spread). Cases: the test photographs (and opencv-doc's
# fruits, baboon and building where installed), star-rich photographs (zvphoto_compare
# starry: a photograph at half its levels with a spot every 20 pixels), the star fields of
# testkit/star_field.h (zvphoto_compare starfield 0..3) and hot pixels laid over the noisy
# photographs (zvphoto_compare hot; the case hot-one:PHOTO lays them in one channel each,
# zvphoto_compare hot-one). Prints one row per case, sigma and build: PSNR of the
# input, of each run, the share of the points' colour a result keeps (stars) or of the hot
# pixels' excess (hot), and the processor seconds of a run.
#   bench/points_sweep.sh NAME=BUILD_DIR ...   (default: this tree's build/ as "now")
# zvphoto_compare comes from ZV_BUILD_DIR (default build/); ZV_CASES="photo:chelsea field:0"
# picks cases.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=${ZV_BUILD_DIR:-$root/build}/bin
compare=$tools/zvphoto_compare
[ -x "$compare" ] || { echo "points_sweep.sh: $compare is missing; build first (scripts/build.sh)" >&2; exit 1; }
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("now=$root/build")
for b in "${builds[@]}"; do
  [ -x "${b#*=}/bin/zvhushel_cli" ] || { echo "points_sweep.sh: no ${b#*=}/bin/zvhushel_cli" >&2; exit 1; }
done
export OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

doc=/usr/share/doc/opencv-doc/examples/data
photo_path() {
  case "$1" in
    astronaut | chelsea) echo "$root/tests/data/$1.png" ;;
    *) echo "$doc/$1.jpg" ;;
  esac
}
cases=${ZV_CASES:-}
if [ -z "$cases" ]; then
  cases="photo:astronaut photo:chelsea"
  for p in fruits baboon building; do [ -f "$doc/$p.jpg" ] && cases="$cases photo:$p"; done
  cases="$cases starry:astronaut starry:chelsea field:0 field:1 field:2 field:3 hot:astronaut hot:chelsea"
fi

printf '%-16s %5s %-8s %7s %15s %13s %7s\n' case sigma build input "run 1 / 2 dB" "kept 1 / 2" "cpu s"
for c in $cases; do
  kind=${c%%:*} name=${c#*:}
  clean=$work/clean.png
  case "$kind" in
    photo | hot | hot-one) "$tools/zvhushel_cli" --add-noise 0 "$(photo_path "$name")" "$clean" ;;
    starry) "$compare" starry "$(photo_path "$name")" "$clean" ;;
    field) "$compare" starfield "$name" "$clean" ;;
    *) echo "points_sweep.sh: unknown case $c" >&2; exit 2 ;;
  esac
  for sigma in ${ZV_SIGMAS:-2 5 10 15 25 40}; do
    input=$work/input.png
    "$tools/zvhushel_cli" --add-noise "$sigma" --seed 1 "$clean" "$input"
    case "$kind" in hot | hot-one) "$compare" "$kind" "$input" "$work/hot.png" && mv "$work/hot.png" "$input" ;; esac
    for b in "${builds[@]}"; do
      cli=${b#*=}/bin/zvhushel_cli
      db=() kept=() cpu=0 in=
      for r in 1 2; do
        out=$work/out$r.png
        /usr/bin/time -f '%U %S' -o "$work/time" "$cli" --reference "$clean" "$input" "$out" >"$work/printed" 2>/dev/null
        in=$(awk '/^psnr/ { print $2 }' "$work/printed")
        db+=("$(awk '/^psnr/ { print $3 }' "$work/printed")")
        cpu=$(awk -v c="$cpu" '{ printf "%.2f", c + ($1 + $2) / 2 }' "$work/time")
        case "$kind" in
          starry) kept+=("$("$compare" starry-kept "$(photo_path "$name")" "$out" | awk '{ print $2 }')") ;;
          field) kept+=("$("$compare" stars "$name" "$out" | awk '{ print $2 }')") ;;
          hot | hot-one) kept+=("$("$compare" hot-kept "$clean" "$input" "$out" | awk '{ print $2 }')") ;;
          *) kept+=("-") ;;
        esac
      done
      printf '%-16s %5s %-8s %7s %7s/%-7s %6s/%-6s %7s\n' "$c" "$sigma" "${b%%=*}" "$in" "${db[0]}" "${db[1]}" \
        "${kept[0]}" "${kept[1]}" "$cpu"
    done
  done
done
