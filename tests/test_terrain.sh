#!/bin/bash
# Checks selvarinth-world's terrain commands from the outside: tiles that put
# together equal the whole, the sidecar beside every file set, standard
# output, and misuse refused before anything is written.
# usage: test_terrain.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail

. "$(dirname "$0")/tool_checks.sh" "$@"

command -v convert > /dev/null || fail "ImageMagick's convert is missing (scripts/setup installs it)"

# the pixels of an image as text, one channel value a line: compared with cmp
pixels() { convert "$@" -depth 16 txt:- | tail -n +2 | sed 's/  *#.*//'; }

echo "--tiles: tiles share their border pixels and together are the whole"
"$tool" heightmap whole.png --resolution 257x129 -q > /dev/null
"$tool" heightmap whole.r16 --resolution 257x129 -q > /dev/null
"$tool" heightmap t.png --resolution 257x129 --tiles 4x2 -q > /dev/null
"$tool" heightmap t.r16 --resolution 257x129 --tiles 4x2 -q > /dev/null
for x in 0 1 2 3; do
	for y in 0 1; do
		[[ -f t_${x}_$y.png && -f t_${x}_$y.r16 ]] || fail "tile $x, $y is missing: $(ls)"
		[[ $(stat -c %s "t_${x}_$y.r16") == $((65 * 65 * 2)) ]] || fail "tile $x, $y of .r16 is $(stat -c %s "t_${x}_$y.r16") bytes"
		pixels "t_${x}_$y.png" > tile.txt
		pixels whole.png -crop "65x65+$((64 * x))+$((64 * y))" +repage > crop.txt
		cmp -s tile.txt crop.txt || fail "tile $x, $y of .png is not its part of the whole"
		pixels -size 65x65 -depth 16 -endian LSB "gray:t_${x}_$y.r16" > tile.txt
		cmp -s tile.txt crop.txt || fail "tile $x, $y of .r16 is not its part of the whole .png"
	done
done
"$tool" typemap types.png --resolution 101 --atlas "$atlas" -q
"$tool" typemap tt.png --resolution 101 --tiles 2x2 --atlas "$atlas" -q
pixels tt_1_1.png > tile.txt
pixels types.png -crop 51x51+50+50 +repage > crop.txt
cmp -s tile.txt crop.txt || fail "typemap tile 1, 1 is not its part of the whole"
"$tool" splatmap s.png --resolution 65 --blend 1 -q
"$tool" splatmap st.png --resolution 65 --blend 1 --tiles 2x1 -q
for group in 0 1; do
	pixels st_1_0-$group.png > tile.txt
	pixels s-$group.png -crop 33x65+32+0 +repage > crop.txt
	cmp -s tile.txt crop.txt || fail "splatmap tile 1, 0 of layers $group is not its part of the whole"
done

echo "NAME.json: beside every set, naming the world, the scale, the surface and each file"
"$tool" heightmap sea.exr --seabed --seed 5 --resolution 33 -q > /dev/null
grep -q '"kind": "heightmap"' sea.json || fail "sea.json names no heightmap"
grep -q '"world": "seed 5"' sea.json || fail "sea.json names another world: $(grep world sea.json)"
grep -q '"surface": "seabed' sea.json || fail "sea.json does not say it holds the seabed"
grep -q '"heights": "float, world units"' sea.json || fail "sea.json does not say the EXR holds world units"
grep -q '"sea level": 0.0' sea.json || fail "sea.json gives no sea level"
grep -q '"surface": "drawn' whole.json || fail "whole.json does not say it holds the drawn surface"
grep -q '"height of 65535": ' whole.json || fail "whole.json gives no height for white"
[[ $(grep -c '"file": "t_[0-3]_[01].r16"' t.json) == 8 ]] || fail "t.json lists $(grep -c '"file"' t.json) tiles, not 8"
grep -q '"type": "forest"' types.json && grep -q '"type": "steppe"' types.json || fail "the typemap's legend names no forest or steppe"
grep -q '"R": "water"' s.json && grep -q '"A": "ice"' s.json || fail "the splat layers' order is not in s.json"
lines=$("$tool" heightmap whole.png --resolution 257x129 2> /dev/null)
white=$(sed -n 's/^highest height: //p' <<< "$lines")
grep -q "\"height of 65535\": $white" whole.json || fail "whole.json's white is not the $white the tool printed"

echo "standard output: the file's bytes, no sidecar"
mkdir out && cd out
"$tool" heightmap - --resolution 33 > h.png 2> /dev/null
"$tool" heightmap file.png --resolution 33 -q > /dev/null
cmp -s h.png file.png || fail "heightmap - is not heightmap FILE"
"$tool" typemap - --atlas "$atlas" -q > t.png
"$tool" typemap file-t.png --atlas "$atlas" -q
cmp -s t.png file-t.png || fail "typemap - is not typemap FILE"
only_files file-t.json file-t.png file.json file.png h.png t.png
cd .. && rm -r out

echo "misuse: refused before anything is written"
mkdir misuse && cd misuse
expect_usage_errors "heightmap h.png --resolution 1" "heightmap h.png --resolution 8194" \
	"heightmap h.png --resolution 10x" "heightmap h.png --resolution x10" "heightmap h.png --resolution ten" \
	"heightmap h.png --resolution 100x-1" "heightmap h.png --tiles 3x3" "heightmap h.png --tiles 0x1" \
	"heightmap h.png --tiles 2" "heightmap - --tiles 2x2" "heightmap h.tif" "heightmap h.r16 --blend 2" \
	"splatmap -" "splatmap s.tif" "splatmap s.png --blend 17" "typemap t.r16" "typemap t.png --seabed" \
	"png p.png --resolution 10" "export e.glb --tiles 2x2" "summary --seabed"
[[ -z $(ls -A) ]] || fail "misuse left $(ls -A)"
expect_failure "cannot write nowhere/h_0_0.png: .*" heightmap nowhere/h.png --tiles 2x2
[[ -z $(ls -A) ]] || fail "misuse left $(ls -A)"
cd ..
echo "ok"
