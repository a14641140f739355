#!/usr/bin/env bash
# Scores settings of the noise-reduction (hushel) or detail (finora) product the way the
# run command runs them (zvhost -> filter module -> program -> engine, played back without
# the window) on the 8-bit test photographs made worse as the product's job needs: Gaussian
# noise of sigma 2, 5, 10, 25 and 40 (of 255; seeds fixed; ZV_SIGMAS="2 5" picks others) for hushel; the fixed 5 x 5 Gaussian
# (sigma about 1), alone and with noise of sigma 2, for finora. Prints the PSNR of the
# input and of each setting's result against the clean photograph: the figures beside the
# table in bench/README.md.
#   bench/demo_settings.sh hushel|finora "KEY=VALUE ..." ...   (after scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
bin=$build/bin
product=${1:?product: hushel or finora}
shift
case "$product" in
  hushel) module=zvhushel4ps_x64 ;;
  finora) module=zvfinora2ps_x64 ;;
  *) echo "demo_settings.sh: hushel or finora, not '$product'" >&2; exit 2 ;;
esac
[ $# -gt 0 ] || { echo "demo_settings.sh: give one or more settings (\"KEY=VALUE ...\")" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen ZV_REGISTRY_FILE=$build/registry.txt OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive}

inputs=()
for photo in astronaut chelsea; do
  clean=$root/tests/data/$photo.png
  if [ "$product" = hushel ]; then
    for sigma in ${ZV_SIGMAS:-2 5 10 25 40}; do
      "$bin/zvhushel_cli" --add-noise "$sigma" --seed 1 "$clean" "$work/$photo-noise$sigma.png"
      inputs+=("$photo:noise$sigma")
    done
  else
    "$bin/zvphoto_compare" soften "$clean" "$work/$photo-soft.png"
    "$bin/zvhushel_cli" --add-noise 2 --seed 1 "$work/$photo-soft.png" "$work/$photo-soft+noise2.png"
    inputs+=("$photo:soft" "$photo:soft+noise2")
  fi
done

printf '%-22s %8s' "photograph" "input"
for settings in "$@"; do printf ' %26s' "$settings"; done
printf '\n'
for entry in "${inputs[@]}"; do
  photo=${entry%%:*} kind=${entry#*:}
  clean=$root/tests/data/$photo.png
  input=$work/$photo-$kind.png
  printf '%-22s %8s' "$photo $kind" "$("$bin/zvphoto_compare" psnr "$clean" "$input")"
  for settings in "$@"; do
    read -r -a words <<< "$settings"
    "$bin/zvbrivo4_defaults" --product "$product" "$work/play.desc" "${words[@]}"
    rm -f "$work/out.png"
    if "$bin/zvhost" --plugin "$bin/$module.8bf" --in "$input" --out "$work/out.png" --play "$work/play.desc" \
        --no-dialog >/dev/null 2>"$work/log"; then
      printf ' %26s' "$("$bin/zvphoto_compare" psnr "$clean" "$work/out.png")"
    else
      printf ' %26s' "failed"
    fi
  done
  printf '\n'
done
