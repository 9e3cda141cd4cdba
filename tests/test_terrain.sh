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

echo "FILE.json: beside every set, naming the world, the scale, the surface and each file"
"$tool" heightmap sea.exr --seabed --seed 5 --resolution 33 -q > /dev/null
grep -q '"kind": "heightmap"' sea.exr.json || fail "sea.exr.json names no heightmap"
grep -q '"world": "seed 5"' sea.exr.json || fail "sea.exr.json names another world: $(grep world sea.exr.json)"
grep -q '"surface": "seabed' sea.exr.json || fail "sea.exr.json does not say it holds the seabed"
grep -q '"heights": "float, world units' sea.exr.json || fail "sea.exr.json does not say the EXR holds world units"
grep -q '"sea level": 0.0' sea.exr.json || fail "sea.exr.json gives no sea level"
grep -q '"surface": "drawn' whole.png.json || fail "whole.png.json does not say it holds the drawn surface"
grep -q '"height of 65535": ' whole.png.json || fail "whole.png.json gives no height for white"
[[ $(grep -c '"file": "t_[0-3]_[01].r16"' t.r16.json) == 8 ]] || fail "t.r16.json lists $(grep -c '"file"' t.r16.json) tiles, not 8"
grep -q '"type": "forest"' types.png.json && grep -q '"type": "steppe"' types.png.json || fail "the typemap's legend names no forest or steppe"
grep -q '"R": "water"' s.png.json && grep -q '"A": "ice"' s.png.json || fail "the splat layers' order is not in s.png.json"
lines=$("$tool" heightmap whole.png --resolution 257x129 2> /dev/null)
white=$(sed -n 's/^highest corner height (world units): //p' <<< "$lines")
grep -q "\"height of 65535\": $white" whole.png.json || fail "whole.png.json's white is not the $white the tool printed"

echo "sidecars: each format its own, under the whole file name, with the same keys and the map's centre"
mkdir sidecars && cd sidecars
for format in png r16 exr; do
	"$tool" heightmap "h.$format" -q > /dev/null
done
"$tool" heightmap c.png --resolution 201x101 --tiles 2x1 --size 50x100 -q > /dev/null
only_files c.png.json c_0_0.png c_1_0.png h.exr h.exr.json h.png h.png.json h.r16 h.r16.json
python3 - << 'CHECK' || fail "the sidecars disagree (above)"
import json, sys
side = {f: json.load(open("h.%s.json" % f)) for f in ("png", "r16", "exr")}
problems = []
keys = {f: list(j) for f, j in side.items()}
if keys["exr"] != keys["png"] or keys["r16"] != keys["png"]:
    problems.append("keys differ: %s" % keys)
for f, j in side.items():
    if [e["file"] for e in j["files"]] != ["h." + f]:
        problems.append("h.%s.json lists %s" % (f, [e["file"] for e in j["files"]]))
    if j["centre"] != {"x": 495.0, "z": 495.0} or j["files"][0]["centre"] != j["centre"]:
        problems.append("h.%s.json: centre %s" % (f, j.get("centre")))
    for key in ("height of 0", "height of 65535"):
        if j.get(key) != side["png"][key]:
            problems.append("h.%s.json: %s is %s, the PNG's %s" % (f, key, j.get(key), side["png"][key]))
if not side["exr"]["heights"].startswith("float, world units"):
    problems.append("the EXR's heights: %s" % side["exr"]["heights"])
c = json.load(open("c.png.json"))
# a map of 50 x 100 blocks: 500 x 1000 world units, each tile half of it across
want = [{"x": 245.0, "z": 495.0}, {"x": 120.0, "z": 495.0}, {"x": 370.0, "z": 495.0}]
got = [c["centre"]] + [e["centre"] for e in c["files"]]
if got != want:
    problems.append("c.png.json centres %s, not %s" % (got, want))
if problems:
    sys.exit("\n".join(problems))
CHECK
cd .. && rm -r sidecars

echo "--tiles 16x16 in every command: hundreds of files in one set"
mkdir many && cd many
"$tool" heightmap h.r16 --resolution 17 --tiles 16x16 -q > /dev/null || fail "heightmap --tiles 16x16 failed"
"$tool" typemap t.png --resolution 17 --tiles 16x16 --atlas "$atlas" -q || fail "typemap --tiles 16x16 failed"
# over an old set of as many, under the usual limit of open files
(ulimit -n 1024 && for round in new replaced; do
	"$tool" splatmap s.png --resolution 17 --tiles 16x16 -q || fail "splatmap --tiles 16x16 ($round) failed"
done)
for pattern in 'h_*_*.r16' 't_*_*.png' 's_*_*-0.png' 's_*_*-1.png'; do
	# shellcheck disable=SC2086 # a glob on purpose
	[[ $(compgen -G "$pattern" | wc -l) == 256 ]] || fail "$pattern: $(compgen -G "$pattern" | wc -l) files, not 256"
done
[[ $(stat -c %s h_15_15.r16) == 8 ]] || fail "tile 15, 15 is $(stat -c %s h_15_15.r16) bytes, not 2 x 2 pixels"
[[ -z $(compgen -G '.selvarinth-world*') ]] || fail "temporaries left: $(compgen -G '.selvarinth-world*' | head -3)"
cd .. && rm -r many

echo "a set over one with more tiles: the old set's other tiles go with it, nothing else"
mkdir fewer victim && cd fewer
echo keep > ../victim/outside.png && echo keep > keep.png && echo keep > t_3_0.txt
"$tool" heightmap t.png --resolution 17 --tiles 4x4 -q > /dev/null
rm t_3_3.png && ln -s ../victim/outside.png t_3_3.png # a link where a tile was: not followed, not removed
# the old sidecar, as anyone may have edited it, names files of no set of t.png
python3 -c '
import json
j = json.load(open("t.png.json"))
j["files"] += [{"file": n} for n in ("keep.png", "t_3_0.txt", "../victim/outside.png", "t.png")]
json.dump(j, open("t.png.json", "w"))'
"$tool" heightmap t.png --resolution 17 --tiles 2x2 -q > /dev/null
only_files keep.png t.png.json t_0_0.png t_0_1.png t_1_0.png t_1_1.png t_3_0.txt t_3_3.png
[[ $(cat ../victim/outside.png keep.png) == $'keep\nkeep' ]] || fail "a file outside the set changed"
# untiled over tiled, and splat layers over more of them
"$tool" heightmap t.png --resolution 17 -q > /dev/null
only_files keep.png t.png t.png.json t_3_0.txt t_3_3.png
"$tool" splatmap s.png --resolution 17 --tiles 4x2 -q
"$tool" splatmap s.png --resolution 17 --tiles 2x1 -q
only_files keep.png s.png.json s_0_0-0.png s_0_0-1.png s_1_0-0.png s_1_0-1.png t.png t.png.json t_3_0.txt t_3_3.png
cd .. && rm -r fewer victim

echo "names made from FILE are never written through a link: the set is refused, the old one kept whole"
mkdir derived victim && cd derived
echo "not a picture" > ../victim/tile.txt
# each case: the command, then the derived name made a link to the victim
cases=(
	"heightmap t.png --tiles 2x2|t_0_1.png"
	"heightmap h.png|h.png.json"
	"typemap y.png --tiles 2x1 --atlas $atlas|y_1_0.png"
	"splatmap s.png|s-1.png"
	"export g.gltf --atlas $atlas|g.bin"
	"export g.gltf --atlas $atlas|g-atlas.png"
	"export o.obj --atlas $atlas|o.mtl"
)
for c in "${cases[@]}"; do
	command=${c%|*} link=${c#*|}
	# shellcheck disable=SC2086 # split on purpose
	"$tool" $command --world 2 -q > /dev/null
	mkdir ../old && cp -a . ../old/
	rm "$link" && ln -s ../victim/tile.txt "$link"
	# shellcheck disable=SC2086 # split on purpose
	expect_failure "cannot write $link: a symbolic link, .*" $command
	[[ $(cat ../victim/tile.txt) == "not a picture" ]] || fail "'$command' wrote through the link $link"
	for f in $(cd ../old && ls -A); do
		[[ $f == "$link" ]] || cmp -s "$f" "../old/$f" || fail "'$command' did not keep $f of the old set"
	done
	[[ $(ls -A | sort) == "$(cd ../old && ls -A | sort)" ]] || fail "'$command' left $(ls -A | tr '\n' ' ')"
	rm -r ./* ../old
done
# the name typed is followed, as ever: the link stays and its target is the picture
ln -s ../victim/typed.png typed.png && touch ../victim/typed.png
"$tool" heightmap typed.png -q > /dev/null
[[ -L typed.png && $(head -c 4 ../victim/typed.png | od -An -c | tr -d ' ') == '211PNG' ]] || fail "the link typed was not followed"
cd .. && rm -r derived victim

echo "a name that is not UTF-8 cannot stand in the JSON sidecar: refused before anything is written"
mkdir utf8 && cd utf8
for command in "heightmap" "typemap --atlas $atlas" "splatmap"; do
	for tiles in 1x1 4x4; do
		set +e
		# shellcheck disable=SC2086 # split on purpose
		"$tool" $command $'bad\xff.png' --tiles "$tiles" > out.txt 2> err.txt
		rc=$?
		set -e
		[[ $rc == 2 ]] || fail "$command of a name that is not UTF-8 (--tiles $tiles) gave exit $rc: $(head -n 2 err.txt)"
		grep -q "bad\\\\xff.png' has a byte that is not" err.txt || fail "$command of a name that is not UTF-8 said: $(head -n 1 err.txt)"
		rm out.txt err.txt
		[[ -z $(ls -A) ]] || fail "$command of a name that is not UTF-8 left $(ls -A)"
	done
done
# in a folder whose name is not UTF-8 the sidecar names the file alone: written
mkdir $'dir\xff' && "$tool" heightmap $'dir\xff/h.png' -q > /dev/null || fail "a folder that is not UTF-8 was refused"
grep -q '"file": "h.png"' $'dir\xff/h.png.json' || fail "the sidecar in a folder that is not UTF-8 does not name h.png"
cd .. && rm -r utf8

echo "standard output closed: the files are the job, done with exit 0"
mkdir closed && cd closed
"$tool" heightmap b.png -q >&- || fail "heightmap with standard output closed gave exit $?"
only_files b.png b.png.json
cd .. && rm -r closed

echo "standard output: the file's bytes, no sidecar"
mkdir out && cd out
"$tool" heightmap - --resolution 33 > h.png 2> /dev/null
"$tool" heightmap file.png --resolution 33 -q > /dev/null
cmp -s h.png file.png || fail "heightmap - is not heightmap FILE"
"$tool" typemap - --atlas "$atlas" -q > t.png
"$tool" typemap file-t.png --atlas "$atlas" -q
cmp -s t.png file-t.png || fail "typemap - is not typemap FILE"
only_files file-t.png file-t.png.json file.png file.png.json h.png t.png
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
