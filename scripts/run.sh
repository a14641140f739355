#!/usr/bin/env bash
# scripts/run.sh [--product NAME] [IMAGE [OUTPUT]] [--trimap FILE]
# Installs what is missing, builds a product's filter, and runs it from end to end the
# way an image editor would: the host program zvhost loads the product's filter module
# (brivo: zvbrivo4ps_x64.8bf), which starts the product's program (zvbrivo4_x64) and
# hands it IMAGE through shared memory; the result is written to OUTPUT.
# Products: brivo (adjustment, the default), finora (detail), glemo (edge smoothing),
# hushel (noise reduction), koblet (JPEG artefacts) and matuk (masking).
#   With a display the window opens: tune the parameters and press OK (or Cancel).
#   Without one (or with ZV_HEADLESS=1) the last recorded parameters are played back
#   without the window; when nothing was recorded yet, the product's defaults with the
#   settings in ZV_PARAMS (scripting keys; brivo's default "klq_=0.5 ksk_=1.2": adaptive
#   exposure 0.5, saturation 1.2; finora's "kdk_=0.6 kdg_=0.4": small details 0.6, their
#   boost 0.4; glemo's "CIT_=4": four cleaning passes; hushel's "mst_=0.5": overall
#   strength 0.5; koblet's "mdj_=0.5": artefact reduction 0.5; ZV_PARAMS= runs the plain defaults).
# matuk: the tri-map (--trimap FILE, grey: 255 keep, 0 cut, 127 compute; default the last
#   run's, kept in the build folder, else tests/data/astronaut-trimap.png) becomes the layer's
#   transparency; the result is an RGBA image whose alpha is the mask. With a display the
#   window opens over the tri-map; without one (or ZV_HEADLESS=1) the program computes by
#   itself (ZV_MATUK_QUALITY=hq for high quality, else draft) and presses OK.
# IMAGE defaults to tests/data/astronaut.png, OUTPUT to <build>/<program>-result.png.
# ZV_BUILD_DIR picks the build folder (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}
product=brivo
if [ "${1:-}" = "--product" ]; then
  product=${2:-}
  shift 2 || { echo "run.sh: --product needs a name" >&2; exit 2; }
fi
case "$product" in
  brivo)
    name=zvbrivo4 module=zvbrivo4ps_x64 program=zvbrivo4_x64 engine=zvibrivo40 title="Zelvo Brivo 4"
    default_params="klq_=0.5 ksk_=1.2" ;;
  finora)
    name=zvfinora2 module=zvfinora2ps_x64 program=zvfinora2_x64 engine=zvifinora20 title="Zelvo Finora 2"
    default_params="kdk_=0.6 kdg_=0.4" ;;
  glemo)
    name=zvglemo3 module=zvglemo3ps_x64 program=zvglemo3_x64 engine=zviglemo30 title="Zelvo Glemo 3"
    default_params="CIT_=4" ;;
  hushel)
    name=zvhushel4 module=zvhushel4ps_x64 program=zvhushel4_x64 engine=zvihushel41 title="Zelvo Hushel 4"
    default_params="mst_=0.5" ;;
  koblet)
    name=zvkoblet4 module=zvkoblet4ps_x64 program=zvkoblet4_x64 engine=zvikoblet40 title="Zelvo Koblet 4"
    default_params="mdj_=0.5" ;;
  matuk)
    name=zvmatuk2 module=zvmatuk2ps_x64 program=zvmatuk2_x64 engine=zvimatuk20 title="Zelvo Matuk 2"
    default_params="" ;;
  *) echo "run.sh: unknown product '$product' (brivo, finora, glemo, hushel, koblet, matuk)" >&2; exit 2 ;;
esac
positional=()
trimap=""
while [ $# -gt 0 ]; do
  case "$1" in
    --trimap) trimap=${2:-}; shift 2 || { echo "run.sh: --trimap needs a file" >&2; exit 2; } ;;
    *) positional+=("$1"); shift ;;
  esac
done
if [ -n "$trimap" ] && [ "$product" != matuk ]; then
  echo "run.sh: --trimap is for --product matuk" >&2
  exit 2
fi
image=${positional[0]:-$root/tests/data/astronaut.png}
output=${positional[1]:-$build/$name-result.png}
bin=$build/bin
recorded=$build/$name-recorded.desc

if [ ! -f "$image" ]; then
  echo "run.sh: no image at $image" >&2
  exit 2
fi
image=$(cd "$(dirname "$image")" && pwd)/$(basename "$image")
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
# Only what the run needs, so that the run does not wait for every test program.
cmake --build "$build" -j"$(nproc)" --target zvhost zvregister zv_build_registry "$module" "$program" \
  zvbrivo4_defaults "$engine" zvImageIO

# The build tree's registry tells the filter module where the program is.
export ZV_REGISTRY_FILE=$build/registry.txt

# The result is written beside OUTPUT and takes its place only when the run succeeds:
# a cancelled or failed run leaves the previous result as it was. The temporary name
# keeps OUTPUT's extension, which chooses the file format; the host creates the file.
case "$(basename "$output")" in
  *.*) suffix=".${output##*.}" ;;
  *) suffix="" ;;
esac
partial=$(dirname "$output")/.$name-partial.$$$suffix
rm -f "$partial"
log=$(mktemp)
trap 'rm -f "$log" "$recorded.new" "$partial"' EXIT
args=(--plugin "$bin/$module.8bf" --in "$image" --out "$partial" --record "$recorded.new")
if [ "$product" = matuk ]; then
  # The tri-map is the layer's transparency; the one used is kept for the next run.
  kept=$build/$name-trimap.png
  if [ -z "$trimap" ]; then
    trimap=$kept
    [ -f "$trimap" ] || trimap=$root/tests/data/astronaut-trimap.png
  fi
  if [ ! -f "$trimap" ]; then
    echo "run.sh: no tri-map at $trimap" >&2
    exit 2
  fi
  [ "$(cd "$(dirname "$trimap")" && pwd)/$(basename "$trimap")" = "$kept" ] || cp "$trimap" "$kept"
  args=(--plugin "$bin/$module.8bf" --in "$image" --out "$partial" --transparency "$kept")
  if [ -z "${ZV_HEADLESS:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    echo "Opening the $title window on $image over the tri-map $trimap: mark, compute, then press OK (Ctrl+Return)."
  else
    export QT_QPA_PLATFORM=offscreen
    quality=draft
    [ "${ZV_MATUK_QUALITY:-}" = hq ] && quality=hq
    export ZVMATUK2_AUTORUN=$quality
    echo "No display: computing the mask ($quality quality) over the tri-map $trimap without a person."
  fi
elif [ -z "${ZV_HEADLESS:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  echo "Opening the $title window on $image: adjust, then press OK (Ctrl+Return) or Cancel (Esc)."
else
  export QT_QPA_PLATFORM=offscreen
  if [ -f "$recorded" ]; then
    play=$recorded
    echo "No display: playing back the parameters recorded in $recorded without the window."
  else
    play=$build/$name-first.desc
    read -r -a settings <<< "${ZV_PARAMS-$default_params}"
    "$bin/zvbrivo4_defaults" --product "$product" "$play" "${settings[@]}"
    echo "No display: running without the window with the product's defaults and: ${settings[*]:-(nothing else)}."
  fi
  args+=(--play "$play" --no-dialog)
fi

set +e
"$bin/zvhost" "${args[@]}" 2> >(tee "$log" >&2)
rc=$?
set -e
wait

if [ $rc -eq 0 ] && [ -s "$partial" ]; then
  mv "$partial" "$output"
  echo "Result: $output"
  if [ "$product" != matuk ]; then
    [ -f "$recorded.new" ] && mv "$recorded.new" "$recorded"
    echo "Parameters recorded in $recorded (played back by the next run without a display)."
  fi
  exit 0
fi
if grep -q "Cannot load processing engine" "$log"; then
  echo "run.sh: the program could not load its engine ($bin/lib$engine.so)." >&2
elif [ $rc -ne 0 ]; then
  echo "run.sh: the filter did not finish (cancelled or failed, see above); $output was left as it was." >&2
fi
exit 1
