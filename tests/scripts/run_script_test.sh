#!/usr/bin/env bash
# scripts/run.sh's arguments, case by case: options in any order, --help prints the usage
# and does nothing else, unknown options and surplus files are refused with status 2 and
# a reason. No case gets as far as configuring (the build folder given stays absent).
#   run_script_test.sh PATH/TO/run.sh
set -uo pipefail
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZV_BUILD_DIR=$work/build
image=$work/photo.png
: > "$image"

# name | arguments (one word each, ; between) | status | text expected on stdout+stderr
cases=(
  "help|--help|0|Usage: scripts/run.sh"
  "helpShort|-h|0|--product NAME"
  "helpAfterFiles|$image;--help|0|Usage: scripts/run.sh"
  "productAfterImage|$image;--product;nope|2|unknown product 'nope'"
  "productBeforeImage|--product;nope;$image|2|unknown product 'nope'"
  "productWithoutName|$image;--product|2|--product needs a name"
  "unknownOption|--fast;$image|2|unknown option '--fast'"
  "thirdFile|$image;out.png;extra.png|2|not 'extra.png'"
  "trimapForAnotherProduct|--trimap;$image;--product;hushel|2|--trimap is for --product matuk"
  "missingImage|$work/none.png|2|no image at $work/none.png"
  "maskAsJpeg|--product;matuk;$image;$work/out.jpg|2|a JPEG file holds no transparency"
  "maskAsJpegUpperCase|$image;$work/out.JPEG;--product=matuk|2|a JPEG file holds no transparency"
  "maskAsJpegMissingImage|--product;matuk;$work/none.png;$work/out.jpg|2|a JPEG file holds no transparency"
)
failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name words status text <<< "$row"
  IFS=';' read -r -a args <<< "$words"
  out=$(bash "$run" "${args[@]}" 2>&1)
  got=$?
  if [ "$got" != "$status" ] || [[ "$out" != *"$text"* ]]; then
    echo "FAIL $name: status $got (want $status), output: $out"
    failed=1
  else
    echo "ok   $name"
  fi
done
if [ -e "$ZV_BUILD_DIR" ]; then
  echo "FAIL: a case created the build folder"
  failed=1
fi
exit $failed
