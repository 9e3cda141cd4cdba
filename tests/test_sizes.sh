#!/bin/bash
# Checks the world's size and generation options from the outside, in both
# programs: a table of square, narrow and odd sizes through summary, ascii,
# dump and heightmap, the defaults given explicitly changing no byte, the
# parameters named where they differ, and every misuse refused.
# usage: test_sizes.sh TOOL SCRATCH_DIR ATLAS VIEWER
set -euo pipefail

viewer=$(realpath "$4")
. "$(dirname "$0")/tool_checks.sh" "$@"

echo "sizes: each grid as summary, ascii and dump show it"
for size in 8x8 9x13 37x101 100x100 128x64 300x17; do
	w=${size%x*} h=${size#*x}
	"$tool" summary --size "$size" > summary.txt 2> /dev/null || fail "summary --size $size failed"
	grep -qx "size: $w x $h blocks" summary.txt || fail "$size: summary says $(grep '^size' summary.txt)"
	total=$(awk -F': ' '$1 ~ /^(water|shore|plain|forest|steppe|hills|mountain|ice)$/ { n += $2 } END { print n }' summary.txt)
	[[ $total == $((w * h)) ]] || fail "$size: the types count $total blocks"
	if [[ $size == 100x100 ]]; then
		"$tool" summary 2> /dev/null | cmp -s - summary.txt || fail "--size 100x100 changed the summary"
	else
		grep -qx "generated with: size $size" summary.txt || fail "$size: summary names $(sed -n 2p summary.txt)"
	fi

	"$tool" ascii --size "$size" > ascii.txt 2> /dev/null || fail "ascii --size $size failed"
	awk -v w="$w" -v h="$h" 'NR <= h && length($0) != w { bad = 1 } NR == h + 1 && $0 != "" { bad = 1 }
		END { exit bad }' ascii.txt || fail "$size: ascii is not $h lines of $w: $(head -n 2 ascii.txt)"

	"$tool" dump --size "$size" > dump.txt 2> /dev/null || fail "dump --size $size failed"
	[[ $(sed -n 1p dump.txt) == "world $w $h 7" ]] || fail "$size: dump begins '$(sed -n 1p dump.txt)'"
	awk -v w="$w" -v h="$h" '
		$1 == "block" { if ($2 != blocks % w || $3 != int(blocks / w)) order = 1; blocks++ }
		$1 == "tri" { tris++ }
		$1 == "box" { box = $2 " " $3 " " $4 " " $5 " " $6 " " $7 }
		END {
			if (blocks != w * h || tris != 2 * w * h || order) { print blocks " blocks, " tris " triangles"; exit 1 }
			if (box != "0 0 -10 " w " " h " 100") { print "box " box; exit 1 }
		}' dump.txt > check.txt || fail "$size: dump $(cat check.txt)"
done
rm -f summary.txt ascii.txt dump.txt check.txt

echo "defaults given explicitly: the same bytes"
"$tool" dump > plain.txt 2> /dev/null
"$tool" dump --size 100 --seeds 130 --smooth-passes 4 --smooth-radius 4 --shore-radius 1 2> /dev/null |
	cmp -s - plain.txt || fail "the defaults given by name changed the dump"
rm plain.txt

echo "parameters: named where they differ, and they change the world"
"$tool" dump --seeds 500 --smooth-radius 2 > dump.txt 2> /dev/null
[[ $(sed -n 1p dump.txt) == "world 100 100 7 seeds 500 smooth-radius 2" ]] || fail "dump begins '$(sed -n 1p dump.txt)'"
"$tool" summary --size 64x48 --smooth-passes 0 --shore-radius 3 > summary.txt 2> /dev/null
[[ $(sed -n 2p summary.txt) == "generated with: size 64x48, smooth passes 0, shore radius 3" ]] ||
	fail "summary names '$(sed -n 2p summary.txt)'"
for option in "--seeds 131" "--smooth-passes 3" "--smooth-radius 5" "--shore-radius 2"; do
	# shellcheck disable=SC2086 # split on purpose
	"$tool" ascii $option 2> /dev/null | cmp -s - <("$tool" ascii 2> /dev/null) && fail "$option leaves the world as it was"
done
rm dump.txt summary.txt

echo "terrain sidecar: the parameters that differ, none for the defaults"
"$tool" heightmap h.png --size 37x101 --shore-radius 0 > /dev/null 2>&1 || fail "heightmap --size 37x101 failed"
grep -q '"generated with": {' h.png.json || fail "the sidecar names no parameters: $(head -c 300 h.png.json)"
tr -d ' \n' < h.png.json | grep -qF '"generatedwith":{"size":[37,101],"shoreradius":0}' ||
	fail "the sidecar names $(tr -d '\n' < h.png.json | grep -o '"generated with": {[^}]*}')"
"$tool" heightmap d.png > /dev/null 2>&1
grep -q "generated with" d.png.json && fail "the default sidecar names parameters"
rm -f h.png h.png.json d.png d.png.json

echo "past 16-bit mesh indices: the mesh in pieces, whole in every output"
"$tool" summary --size 200x150 > summary.txt 2> /dev/null || fail "summary --size 200x150 failed"
grep -qx "size: 200 x 150 blocks" summary.txt || fail "summary --size 200x150: $(grep '^size' summary.txt)"
"$tool" ascii --size 120 2> /dev/null | head -n 120 | awk 'length($0) != 120 { exit 1 }' ||
	fail "ascii --size 120 is not 120 columns"
"$tool" dump --size 200x150 > dump.txt 2> /dev/null || fail "dump --size 200x150 failed"
awk '$1 == "vertex" { v++ } $1 == "tri" { t++; for (i = 3; i <= 5; i++) if ($i + 1 > m) m = $i + 1 }
	END { if (t != 60000 || v <= 65536 || m > v) { print t " triangles, " v " vertices, index up to " m - 1; exit 1 } }' \
	dump.txt > check.txt || fail "dump --size 200x150: $(cat check.txt)"
for command in "png x.png --atlas $atlas" "export x.ply" "heightmap h.png"; do
	# shellcheck disable=SC2086 # split on purpose
	"$tool" $command --size 200x150 > /dev/null 2> err.txt || fail "'$command --size 200x150' failed: $(head -n 2 err.txt)"
done
only_files check.txt dump.txt err.txt h.png h.png.json summary.txt x.ply x.png
rm check.txt dump.txt err.txt h.png.json h.png summary.txt x.ply x.png

echo "misuse: sizes and parameters out of range"
expect_usage_errors "summary --size 7" "summary --size 4097" "summary --size 8x7" "summary --size 100x" \
	"summary --size x100" "summary --size=1e3" "summary --size 10x10x10" "summary --size" \
	"summary --seeds 0" "summary --seeds 100000001" "summary --seeds -1" "summary --smooth-passes 65" \
	"summary --smooth-radius 257" "summary --shore-radius 65" "summary --shore-radius=x" "summary --smooth 1"
for misuse in "--size 7|--size takes W or WxH, each from 8 to 4096 blocks, not '7'" \
	"--seeds 0|--seeds takes a whole number from 1 to 100000000, not '0'" \
	"--smooth-radius 257|--smooth-radius takes a whole number from 0 to 256, not '257'" \
	"--sm 1|ambiguous option '--sm': it may be --smooth-passes or --smooth-radius"; do
	set +e
	# shellcheck disable=SC2086 # split on purpose
	"$tool" summary ${misuse%%|*} > /dev/null 2> err.txt
	set -e
	[[ $(head -n 1 err.txt) == "selvarinth-world: ${misuse#*|}" ]] || fail "'${misuse%%|*}' said: $(head -n 1 err.txt)"
	# the viewer parses the same rows: the same reason, before any window
	set +e
	# shellcheck disable=SC2086
	"$viewer" ${misuse%%|*} > /dev/null 2> err.txt
	rc=$?
	set -e
	[[ $rc == 2 && $(head -n 1 err.txt) == "selvarinth: ${misuse#*|}" ]] ||
		fail "the viewer's '${misuse%%|*}' gave $rc: $(head -n 1 err.txt)"
done
rm err.txt
"$viewer" --help | grep -q -- "--size W\[xH\]" || fail "the viewer's --help has no --size"
"$viewer" --help | head -n 1 | grep -qF "[--size W[xH]] [--seeds N] [--smooth-passes N] [--smooth-radius N] [--shore-radius N]" ||
	fail "the viewer's usage line: $("$viewer" --help | head -n 1)"

ended=1
echo "all size checks passed"
