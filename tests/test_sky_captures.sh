#!/bin/bash
# The sky's files the engine tests read (test_sky_engines.sh), in CAPTURES:
# boards-*, six boards on the axes (sky_boards), and world-*, the viewer's
# --capture-sky of the first world from over its middle.
# usage: test_sky_captures.sh SKY_BOARDS VIEWER CAPTURES ATLAS   (inside scripts/with-display)
set -euo pipefail

boards=$(realpath "$1")
viewer=$(realpath "$2")
captures=$3
atlas=$(realpath "$4")

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$captures"
mkdir -p "$captures"
cd "$captures"
timeout 60 "$boards" boards 256 || fail "sky_boards could not write the boards' set"
cp "$atlas" background.png
timeout 120 "$viewer" --view 500,60,-500,30,0 --capture-sky world > viewer.txt 2>&1 ||
	fail "the viewer's --capture-sky: $(tail -3 viewer.txt)"
for set in boards world; do
	for file in "$set"-{px,nx,py,ny,pz,nz,strip}.png "$set".{exr,hdr,json}; do
		[[ -s $file ]] || fail "no $file"
	done
done
echo "ok: the boards' and the world's sets in $captures"
