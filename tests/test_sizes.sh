#!/bin/bash
# Checks the world's size and generation options from the outside, in both
# programs: a table of square, narrow and odd sizes through summary, ascii,
# dump and heightmap, the defaults given explicitly changing no byte, the
# parameters named where they differ, the seeds a size alone scales, every
# spelling of a size read by one rule, and every misuse refused.
# usage: test_sizes.sh TOOL SCRATCH_DIR ATLAS VIEWER
set -euo pipefail

viewer=$(realpath "$4")
. "$(dirname "$0")/tool_checks.sh" "$@"

echo "sizes: each grid as summary, ascii and dump show it"
for size in 8x8 9x13 37x101 100x100 128x64 300x17; do
	w=${size%x*} h=${size#*x}
	seeds=$(((130 * w * h + 5000) / 10000)) named=""
	[[ $seeds == 130 ]] || named=" seeds $seeds"
	"$tool" summary --size "$size" > summary.txt 2> /dev/null || fail "summary --size $size failed"
	grep -qx "size: $w x $h blocks" summary.txt || fail "$size: summary says $(grep '^size' summary.txt)"
	total=$(awk -F': ' '$1 ~ /^(water|shore|plain|forest|steppe|hills|mountain|ice)$/ { n += $2 } END { print n }' summary.txt)
	[[ $total == $((w * h)) ]] || fail "$size: the types count $total blocks"
	if [[ $size == 100x100 ]]; then
		"$tool" summary 2> /dev/null | cmp -s - summary.txt || fail "--size 100x100 changed the summary"
	else
		grep -qx "generated with: size $size, seeds $seeds" summary.txt ||
			fail "$size: summary names $(sed -n 2p summary.txt)"
	fi

	"$tool" ascii --size "$size" > ascii.txt 2> /dev/null || fail "ascii --size $size failed"
	awk -v w="$w" -v h="$h" 'NR <= h && length($0) != w { bad = 1 } NR == h + 1 && $0 != "" { bad = 1 }
		END { exit bad }' ascii.txt || fail "$size: ascii is not $h lines of $w: $(head -n 2 ascii.txt)"

	"$tool" dump --size "$size" > dump.txt 2> /dev/null || fail "dump --size $size failed"
	[[ $(sed -n 1p dump.txt) == "world $w $h 7$named" ]] || fail "$size: dump begins '$(sed -n 1p dump.txt)'"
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
[[ $(sed -n 2p summary.txt) == "generated with: size 64x48, seeds 40, smooth passes 0, shore radius 3" ]] ||
	fail "summary names '$(sed -n 2p summary.txt)'"
for option in "--seeds 131" "--smooth-passes 3" "--smooth-radius 5" "--shore-radius 2"; do
	# shellcheck disable=SC2086 # split on purpose
	"$tool" ascii $option 2> /dev/null | cmp -s - <("$tool" ascii 2> /dev/null) && fail "$option leaves the world as it was"
done
rm dump.txt summary.txt

echo "terrain sidecar: the parameters that differ, none for the defaults"
"$tool" heightmap h.png --size 37x101 --seeds 130 --shore-radius 0 > /dev/null 2>&1 || fail "heightmap --size 37x101 failed"
grep -q '"generated with": {' h.png.json || fail "the sidecar names no parameters: $(head -c 300 h.png.json)"
tr -d ' \n' < h.png.json | grep -qF '"generatedwith":{"size":[37,101],"shoreradius":0}' ||
	fail "the sidecar names $(tr -d '\n' < h.png.json | grep -o '"generated with": {[^}]*}')"
"$tool" heightmap d.png > /dev/null 2>&1
grep -q "generated with" d.png.json && fail "the default sidecar names parameters"
rm -f h.png h.png.json d.png d.png.json

echo "a size alone: seeds as dense as on the default grid, land on any grid, the count named"
"$tool" summary --size 512 > summary.txt 2> /dev/null || fail "summary --size 512 failed"
[[ $(sed -n 2p summary.txt) == "generated with: size 512x512, seeds 3408" ]] ||
	fail "summary --size 512 names '$(sed -n 2p summary.txt)'"
water=$(awk -F': ' '$1 == "water" { print $2 }' summary.txt)
[[ $water -lt $((512 * 512 * 3 / 4)) ]] || fail "--size 512 is $water of $((512 * 512)) blocks water"
for type in plain hills mountain ice; do
	grep -qE "^$type: [1-9]" summary.txt || fail "--size 512 has no $type: $(grep "^$type" summary.txt)"
done
"$tool" summary --size 512 --seeds 130 2> /dev/null | sed -n 2p | grep -qx "generated with: size 512x512" ||
	fail "--seeds 130 beside --size is not kept"
[[ $("$tool" dump --size 200x150 2> /dev/null | head -n 1) == "world 200 150 7 seeds 390" ]] ||
	fail "dump --size 200x150 begins '$("$tool" dump --size 200x150 2> /dev/null | head -n 1)'"
mkdir sidecar
(cd sidecar && "$tool" heightmap h.png --size 64x48 > /dev/null 2>&1) || fail "heightmap --size 64x48 failed"
cat sidecar/*.json | tr -d ' \n' | grep -qF '"generatedwith":{"size":[64,48],"seeds":40}' ||
	fail "the sidecar names $(cat sidecar/*.json | tr -d '\n' | grep -o '"generated with": {[^}]*}')"
rm -r sidecar summary.txt

echo "spellings: W or WxH as every option reads them, x or X, leading zeros taken"
# Each option's value A x B spelt every way: the accepted ones give the bytes
# of the plain spelling, the rest are refused as that option's misuse. --size
# and --resolution take a lone N for N x N, --window and --tiles do not.
# The viewer's --window is read before any window opens: with no display an
# accepted size ends in exit 1, a refused one in exit 2.
spellings() { # A B SINGLE: lines "accepted|spelling|A x B spelt plainly" and "refused|spelling"
	local a=$1 b=$2 s
	for s in "${a}x$b" "${a}X$b" "0${a}x$b" "${a}x000$b" "0000000000000000000000${a}X0$b"; do
		echo "accepted|$s|${a}x$b"
	done
	printf 'refused|%s\n' "${a}x$b " " ${a}x$b" "+${a}x$b" "${a}x+$b" "-${a}x$b" "${a}xx$b" "${a}x${b}x" \
		"${a}x${b}x$b" "x$b" "${a}x" "x" "" "${a}*$b" "${a}×$b" "${a}.0x$b" "0x$b" "0x${a}x$b" \
		"99999999999999999999999x$b" "${a} x $b"
	if [[ $3 == single ]]; then
		echo "accepted|$a|${a}x$a"
		echo "accepted|000$a|${a}x$a"
	else
		echo "refused|$a"
	fi
}
# the option, its A and B, whether N alone is taken, and the command before
# it, run in a folder of its own: what it writes there is compared
options=("--size|9|13|single|ascii" "--resolution|17|9|single|heightmap - -q"
	"--tiles|4|2|pair|heightmap t.png --resolution 9 -q")
for row in "${options[@]}"; do
	IFS='|' read -r option a b single command <<<"$row"
	read -r -a words <<<"$command"
	message=$("$tool" "${words[@]}" "$option" 7x7x7 2>&1 > /dev/null | head -n 1 | sed "s/'7x7x7'\$//") || true
	while IFS='|' read -r expected spelling plain; do
		mkdir given
		set +e
		(cd given && "$tool" "${words[@]}" "$option" "$spelling" > out 2> err)
		rc=$?
		set -e
		if [[ $expected == accepted ]]; then
			[[ $rc == 0 ]] || fail "$option '$spelling' is refused: $(head -n 1 given/err)"
			rm given/err
			mkdir plain
			(cd plain && "$tool" "${words[@]}" "$option" "$plain" > out 2> /dev/null) || fail "$option $plain failed"
			diff -r plain given > /dev/null || fail "$option '$spelling' differs from $option $plain"
			rm -r plain
		else
			[[ $rc == 2 && $(head -n 1 given/err) == "$message'$spelling'" ]] ||
				fail "$option '$spelling' gave $rc: $(head -n 1 given/err)"
		fi
		rm -r given
	done < <(spellings "$a" "$b" "$single")
done
while IFS='|' read -r expected spelling _; do
	set +e
	DISPLAY='' WAYLAND_DISPLAY='' "$viewer" --window "$spelling" > /dev/null 2> err.txt
	rc=$?
	set -e
	if [[ $expected == accepted ]]; then
		[[ $rc == 1 ]] || fail "the viewer's --window '$spelling' gave $rc: $(head -n 1 err.txt)"
	else
		[[ $rc == 2 && $(head -n 1 err.txt) == "selvarinth: --window takes WIDTHxHEIGHT, each from 64 to 16384 pixels, not '$spelling'" ]] ||
			fail "the viewer's --window '$spelling' gave $rc: $(head -n 1 err.txt)"
	fi
done < <(spellings 640 480 pair)
rm err.txt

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
