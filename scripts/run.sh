#!/usr/bin/env bash
# scripts/run.sh [--product NAME] [--trimap FILE] [IMAGE [OUTPUT]]   (--help: the usage)
# Installs what is missing, builds a product's filter, and runs it from end to end the
# way an image editor would: the host program zvhost loads the product's filter module
# (brivo: zvbrivo4ps_x64.8bf), which starts the product's program (zvbrivo4_x64) and
# hands it IMAGE (PNG, TIFF or JPEG) through shared memory; the result is written to
# OUTPUT (PNG, or TIFF or JPEG by its extension). Options go anywhere among the files.
# Products: brivo (adjustment, the default), finora (detail), glemo (edge smoothing),
# hushel (noise reduction), koblet (JPEG artefacts) and matuk (masking).
#   With a display the window opens: tune the parameters and press OK (or Cancel).
#   Without one (or with ZV_HEADLESS=1) the last recorded parameters are played back
#   without the window; when nothing was recorded yet, the product's defaults with the
#   settings in ZV_PARAMS (scripting keys; ZV_PARAMS= runs the plain defaults), else the
#   product's demonstration settings below. Standard error says which ran and why.
# matuk: the tri-map (--trimap FILE, grey: 255 keep, 0 cut, 127 compute; default the last
#   run's on the same photograph, kept in the build folder, or for the default photograph
#   tests/data/astronaut-trimap.png) becomes the layer's transparency; without one the
#   photograph goes as a layer (its own alpha, else fully opaque) to paint on. The result is an RGBA image whose alpha is the mask. With a
#   display the window opens; without one (or ZV_HEADLESS=1) the program computes by
#   itself (ZV_MATUK_QUALITY=hq for high quality, else draft) and presses OK.
# IMAGE defaults to tests/data/astronaut.png, OUTPUT to <build>/<program>-result.png.
# ZV_BUILD_DIR picks the build folder (default: build/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZV_BUILD_DIR:-$root/build}

usage() {
  cat <<'EOF_USAGE'
Usage: scripts/run.sh [--product NAME] [--trimap FILE] [IMAGE [OUTPUT]]
Runs a product's filter on IMAGE (PNG, TIFF or JPEG; default tests/data/astronaut.png)
and writes OUTPUT (by its extension .png, .tif or .jpg; default build/<program>-result.png).
  --product NAME  brivo (adjustment, default), finora (detail), glemo (edge smoothing),
                  hushel (noise reduction), koblet (JPEG artefacts), matuk (masking)
  --trimap FILE   matuk: the tri-map (grey: 255 keep, 0 cut, 127 compute); matuk's
                  OUTPUT is .png or .tif (a JPEG file holds no transparency)
  --help          this text
Options go before or after the files. Without a display (or with ZV_HEADLESS=1) the
settings recorded by the last run are played back; before the first, the product's
demonstration settings, or ZV_PARAMS="KEY=VALUE ..." (ZV_PARAMS= for the plain defaults).
Only what the run needs is built; scripts/build.sh builds every program (zvvideo and
zvicaction among them) into build/bin.
EOF_USAGE
}
refuse() {
  echo "run.sh: $1 (scripts/run.sh --help for the usage)" >&2
  exit 2
}

product=brivo
positional=()
trimap=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --product) [ $# -ge 2 ] && [ -n "$2" ] || refuse "--product needs a name"; product=$2; shift 2 ;;
    --product=*) product=${1#--product=}; shift ;;
    --trimap) [ $# -ge 2 ] && [ -n "$2" ] || refuse "--trimap needs a file"; trimap=$2; shift 2 ;;
    --trimap=*) trimap=${1#--trimap=}; shift ;;
    --) shift; positional+=("$@"); break ;;
    -?*) refuse "unknown option '$1'" ;;
    *) positional+=("$1"); shift ;;
  esac
done
[ ${#positional[@]} -le 2 ] || refuse "one IMAGE and one OUTPUT at most, not '${positional[2]}'"
case "$product" in
  brivo)
    name=zvbrivo4 module=zvbrivo4ps_x64 program=zvbrivo4_x64 engine=zvibrivo40 title="Zelvo Brivo 4"
    default_params="klq_=0.5 klsd=0 ksk_=1.2" ;;
  finora)
    name=zvfinora2 module=zvfinora2ps_x64 program=zvfinora2_x64 engine=zvifinora20 title="Zelvo Finora 2"
    default_params="kdk_=0.1 kdk1=0.1 kdi_=0.5" ;;
  glemo)
    name=zvglemo3 module=zvglemo3ps_x64 program=zvglemo3_x64 engine=zviglemo30 title="Zelvo Glemo 3"
    default_params="CIT_=4" ;;
  hushel)
    name=zvhushel4 module=zvhushel4ps_x64 program=zvhushel4_x64 engine=zvihushel41 title="Zelvo Hushel 4"
    default_params="rmd_=1 mst_=0.7 NRB_=0.3 ngd_=0.3 asn_=1 ahn_=1 acc_=0.1 mag_=0.4" ;;
  koblet)
    name=zvkoblet4 module=zvkoblet4ps_x64 program=zvkoblet4_x64 engine=zvikoblet40 title="Zelvo Koblet 4"
    default_params="mdj_=0.5 msp_=1.01 mrd_=0.3" ;;
  matuk)
    name=zvmatuk2 module=zvmatuk2ps_x64 program=zvmatuk2_x64 engine=zvimatuk20 title="Zelvo Matuk 2"
    default_params="" ;;
  *) refuse "unknown product '$product' (brivo, finora, glemo, hushel, koblet, matuk)" ;;
esac
if [ -n "$trimap" ] && [ "$product" != matuk ]; then
  refuse "--trimap is for --product matuk"
fi
default_image=$root/tests/data/astronaut.png
image=${positional[0]:-$default_image}
output=${positional[1]:-$build/$name-result.png}
# The mask is the result's transparency, which a JPEG file cannot hold: refused here,
# before anything is built or a window promised.
if [ "$product" = matuk ]; then
  case "${output,,}" in
    *.jpg|*.jpeg) refuse "a JPEG file holds no transparency, and the mask is the result's: give OUTPUT as .png or .tif" ;;
  esac
fi
bin=$build/bin
recorded=$build/$name-recorded.desc

if [ ! -f "$image" ]; then
  echo "run.sh: no image at $image" >&2
  exit 2
fi
image=$(cd -- "$(dirname -- "$image")" && pwd)/$(basename -- "$image")
mkdir -p -- "$(dirname -- "$output")"
output=$(cd -- "$(dirname -- "$output")" && pwd)/$(basename -- "$output")

# A new build folder is configured (after installing what is missing); later runs leave
# it to ninja, which configures again by itself when a CMake file has changed.
if [ ! -f "$build/build.ninja" ]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-Release} >/dev/null
fi
# Only what the run needs, so that the run does not wait for every test program
# (scripts/build.sh builds everything, zvvideo and zvicaction among it).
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
# Qt wants a runtime folder of the user's own (mode 0700) and warns at every start
# without one: a session without XDG_RUNTIME_DIR gets a private one for this run.
runtime=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR=$runtime
fi
trap 'rm -f "$log" "$recorded.new" "$partial"; [ -z "$runtime" ] || rm -rf "$runtime"' EXIT
args=(--plugin "$bin/$module.8bf" --in "$image" --out "$partial" --record "$recorded.new")
# Why the run goes without the window (empty: the window opens), as the lines below say it.
without_window=""
if [ -n "${ZV_HEADLESS:-}" ]; then
  without_window="ZV_HEADLESS=$ZV_HEADLESS"
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  without_window="No display"
fi
if [ "$product" = matuk ]; then
  # The tri-map is the layer's transparency; the one used is kept for the next run on
  # the same photograph (its name beside it). Without one the layer goes as it is: the
  # photograph's own alpha, else opaque.
  kept=$build/$name-trimap.png
  kept_for=$build/$name-trimap.image
  if [ -z "$trimap" ]; then
    if [ -f "$kept" ] && [ "$(cat "$kept_for" 2>/dev/null)" = "$image" ]; then
      trimap=$kept
    elif [ "$image" = "$default_image" ]; then
      trimap=$root/tests/data/astronaut-trimap.png
    fi
  fi
  args=(--plugin "$bin/$module.8bf" --in "$image" --out "$partial")
  if [ -n "$trimap" ]; then
    [ -f "$trimap" ] || refuse "no tri-map at $trimap"
    trimap=$(cd -- "$(dirname -- "$trimap")" && pwd)/$(basename -- "$trimap")
    [ "$trimap" = "$kept" ] || cp -- "$trimap" "$kept"
    printf '%s\n' "$image" > "$kept_for"
    args+=(--transparency "$kept")
  else
    # A layer of a document always has a transparency: the photograph's alpha, else opaque.
    args+=(--layer)
  fi
  over=${trimap:+the tri-map $trimap}
  [ -n "$over" ] || over="no tri-map (the photograph's own transparency, else a fully opaque layer)"
  if [ -z "$without_window" ]; then
    echo "Opening the $title window on $image over $over: mark, compute, then press OK (Ctrl+Return)."
  else
    export QT_QPA_PLATFORM=offscreen
    quality=draft
    [ "${ZV_MATUK_QUALITY:-}" = hq ] && quality=hq
    export ZVMATUK2_AUTORUN=$quality
    echo "$without_window: computing the mask ($quality quality) over $over without a person."
    [ -n "$trimap" ] || echo "(Without a person the mask needs a tri-map or a photograph whose alpha marks what to keep, cut and compute: give --trimap FILE.)"
  fi
elif [ -z "$without_window" ]; then
  echo "Opening the $title window on $image: adjust, then press OK (Ctrl+Return) or Cancel (Esc)."
else
  export QT_QPA_PLATFORM=offscreen
  # Standard error says which settings run and why, ZV_PARAMS being ignored included.
  if [ -f "$recorded" ]; then
    play=$recorded
    echo "$without_window: playing back the settings recorded by the last run ($recorded) without the window." >&2
    if [ -n "${ZV_PARAMS+set}" ]; then
      echo "run.sh: ZV_PARAMS is not used once a run has recorded its settings; remove $recorded to start from ZV_PARAMS again." >&2
    fi
  else
    play=$build/$name-first.desc
    read -r -a settings <<< "${ZV_PARAMS-$default_params}"
    "$bin/zvbrivo4_defaults" --product "$product" "$play" "${settings[@]}"
    if [ -n "${ZV_PARAMS+set}" ]; then
      why="ZV_PARAMS"
    else
      why="the demonstration settings; ZV_PARAMS=\"KEY=VALUE ...\" chooses others"
    fi
    echo "$without_window: running without the window with the product's defaults and: ${settings[*]:-(nothing else)} ($why)." >&2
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
    echo "Parameters recorded in $recorded (played back by the next run without the window)."
  fi
  exit 0
fi
if grep -q "Cannot load processing engine" "$log"; then
  echo "run.sh: the program could not load its engine ($bin/lib$engine.so)." >&2
elif [ $rc -ne 0 ]; then
  echo "run.sh: the filter did not finish (cancelled or failed, see above); $output was left as it was." >&2
fi
exit 1
