#!/bin/bash
# f3d, an independent renderer, opens every exported format and draws the
# map on a virtual display; drawn from straight above, the .glb shows the
# top-down picture's map, not its mirror image nor a turn of it.
# usage: test_export_f3d.sh TOOL SCRATCH_DIR ATLAS DRAW_EXPORT   (on a display)
set -euo pipefail

tool=$(realpath "$1")
scratch=$2
atlas=$(realpath "$3")
draw=$(realpath "$4")

fail() { echo "FAIL: $*" >&2; exit 1; }

for t in f3d node convert compare; do
	command -v $t > /dev/null || fail "$t is missing (scripts/setup installs it)"
done
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

echo "f3d draws each format"
for f in w.glb w.gltf w.obj w.ply w.stl s.stl; do
	options=()
	[[ $f == *.glb || $f == *.gltf || $f == *.obj ]] && options=(--atlas "$atlas")
	[[ $f == s.stl ]] && options=(--solid)
	"$tool" export "$f" "${options[@]}" 2> /dev/null || fail "export $f failed"
	up=()
	[[ $f == *.stl ]] && up=(--up=+Z)
	f3d "$f" "${up[@]}" --camera-elevation-angle=60 --output="$f.png" --resolution=160,160 --bg-color=0,0,0 \
		> f3d.txt 2>&1 ||
		fail "f3d cannot draw $f: $(cat f3d.txt)"
	# the map fills most of the view, brighter than the black around it
	covered=$(convert "$f.png" -colorspace Gray -threshold 4% -format '%[fx:mean]' info:)
	[[ $(awk -v c="$covered" 'BEGIN { print (c > 0.3) }') == 1 ]] || fail "f3d drew $f over only $covered of the view"
done

echo "the .glb from above is the top-down picture, not mirrored or turned"
"$draw" w.glb above.png 200
"$tool" png picture.png --scale 2 --atlas "$atlas" 2> /dev/null
convert above.png -colorspace Gray -blur 0x2 above-grey.png
ncc() {
	# shellcheck disable=SC2086 # the operation's words on purpose
	convert picture.png $1 -colorspace Gray -blur 0x2 picture-grey.png
	compare -metric NCC above-grey.png picture-grey.png null: 2>&1 || true
}
straight=$(ncc "")
echo "  straight: $straight"
[[ $(awk -v s="$straight" 'BEGIN { print (s > 0.9) }') == 1 ]] || fail "f3d's view matches the picture only by $straight"
for op in -flip -flop -transpose -transverse "-rotate 90" "-rotate 180" "-rotate 270"; do
	other=$(ncc "$op")
	echo "  $op: $other"
	[[ $(awk -v s="$straight" -v o="$other" 'BEGIN { print (s > o + 0.05) }') == 1 ]] ||
		fail "the picture $op matches f3d's view by $other, as well as straight ($straight)"
done

echo "all f3d checks passed"
