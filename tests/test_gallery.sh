#!/usr/bin/env bash
# The gallery from outside: each world of the sheet is the png command's
# picture of that seed at that scale, at its place for a few column counts;
# the seeds of a finder's output or of a range; what it refuses, with its
# line, before any world is made; and the file it replaces whole or not at all.
#   test_gallery.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=tests/tool_checks.sh
. "$here/tool_checks.sh"
command -v convert >/dev/null && command -v identify >/dev/null || skip "ImageMagick is missing (run scripts/setup)"

# the place of world K of a sheet of COLUMNS, CELL pixels wide, for pictures of
# TILE_W x TILE_H: the labels are 27 pixels high and 8 lie around every cell
tile_at() { # K COLUMNS CELL TILE_W TILE_H
	local k=$1 c=$2 cell=$3 w=$4 h=$5
	echo "$((8 + (k % c) * (cell + 8) + (cell - w) / 2)) $((8 + (k / c) * (h + 27 + 8)))"
}
# same_tile SHEET K X Y SEED WORLD_OPTIONS...: SHEET's picture at X, Y is png's of SEED
same_tile() {
	local sheet=$1 k=$2 x=$3 y=$4 seed=$5
	shift 5
	"$tool" png "png-$seed.png" --seed "$seed" "$@" -q 2>/dev/null
	local size
	size=$(identify -format '%wx%h' "png-$seed.png")
	convert "$sheet" -crop "${size}+$x+$y" +repage "tile-$k.png"
	[[ $(compare -metric AE "png-$seed.png" "tile-$k.png" null: 2>&1) == 0 ]] ||
		fail "world $k of $sheet (seed $seed) is not png's picture of it at $x,$y"
	rm -f "png-$seed.png" "tile-$k.png"
}

echo "gallery: each world is png's picture at its place, for a few column counts"
printf '%s\n' "# selvarinth-world find --from 0 --to 99" "seed	ice" "42	3" "7	1" "99	2" "7	1" "13	5" \
	"# complete 0..99: 100 seeds, 5 hits" > found.tsv
seeds=(42 7 99 7 13)
for columns in "" 1 2 5; do
	"$tool" gallery sheet.png --seed-list found.tsv ${columns:+--columns $columns} --scale 1 -q
	c=${columns:-3} # the square root of 5, rounded up
	rows=$(((5 + c - 1) / c))
	[[ $(identify -format '%wx%h' sheet.png) == "$((8 + c * 108))x$((8 + rows * 135))" ]] ||
		fail "--columns ${columns:-none}: a sheet of $(identify -format '%wx%h' sheet.png)"
	for k in 0 4; do
		read -r x y < <(tile_at "$k" "$c" 100 100 100)
		same_tile sheet.png "$k" "$x" "$y" "${seeds[k]}" --scale 1
	done
done
# worlds of another size at another scale, from a range: the pictures and the
# texts under them (different seeds, different texts; the same seed, the same)
"$tool" gallery range.png --from 4 --to 6 --size 40x24 --scale 3 -q
[[ $(identify -format '%wx%h' range.png) == "$((8 + 2 * 128))x$((8 + 2 * 107))" ]] ||
	fail "a range's sheet of $(identify -format '%wx%h' range.png)"
for k in 0 1 2; do
	read -r x y < <(tile_at "$k" 2 120 120 72)
	same_tile range.png "$k" "$x" "$y" $((4 + k)) --size 40x24 --scale 3
done
label() { convert "$1" -crop "120x27+$2+$(($3 + 72))" +repage -depth 8 rgb:- | md5sum; }
[[ $(label range.png 8 8) != "$(label range.png 136 8)" ]] || fail "seeds 4 and 5 have the same text"
"$tool" gallery again.png --seed-list <(printf '5\n4\n') --size 40x24 --scale 3 -q
[[ $(label range.png 136 8) == "$(label again.png 8 8)" ]] || fail "seed 5's text differs between sheets"
cmp -s <("$tool" gallery - --from 4 --to 6 --size 40x24 --scale 3 -q) range.png ||
	fail "the sheet on standard output differs from the file"

echo "gallery: refused before any world is made"
printf '1\n2\r\n3 three\n0x4\n' > bad.txt
expect_failure "bad.txt:4: '0x4' is no seed: a seed is a whole number from 0 to 4294967295" gallery g.png --seed-list bad.txt
expect_failure "cannot read missing.txt: No such file or directory" gallery g.png --seed-list missing.txt
printf '# nothing found\nseed\n' > none.tsv
expect_failure "none.tsv: no seeds in it \(a seed is a whole number from 0 to 4294967295, one a line\)" gallery g.png --seed-list none.tsv
printf '1\n\0\n' > nul.txt
expect_failure "nul.txt:2: a NUL byte: this is no text file" gallery g.png --seed-list nul.txt
expect_usage_errors "gallery g.png" "gallery g.png --from 1" "gallery g.png --to 5" "gallery g.png --from 5 --to 4" \
	"gallery g.png --seed-list found.tsv --from 1 --to 2" "gallery g.png --seed-list found.tsv --seed 7" \
	"gallery g.png --from 1 --to 2 --world 3" "gallery g.png --from 1 --to 2 --columns 0" \
	"gallery g.png --from 1 --to 2 --columns 4097" "gallery g.png --from 1 --to 2 --scale 0" \
	"gallery g.png --from 1 --to 2 --scale 33" "gallery g.gif --from 1 --to 2" \
	"gallery g.png --from 0 --to 16777216" "gallery g.png --from 1 --to 2 --where ice>1" \
	"find --columns 3"
set +e
"$tool" gallery g.png --from 0 --to 999 --scale 8 > out.txt 2> err.txt
rc=$?
set -e
[[ $rc == 2 && $(head -n 1 err.txt) == "selvarinth-world: gallery of 1000 worlds at --scale 8 is 25864 x 26728 pixels, more than the 268435456 (16384 x 16384) a picture may have; --scale 4 is the largest that fits" ]] ||
	fail "a sheet too large: exit $rc, $(head -n 1 err.txt)"
set +e
"$tool" gallery g.png --from 0 --to 30000 --scale 1 --size 400 > out.txt 2> err.txt
rc=$?
set -e
[[ $rc == 2 && $(head -n 1 err.txt) == *"a picture may have; draw fewer seeds a sheet" ]] ||
	fail "a sheet too large at any scale: exit $rc, $(head -n 1 err.txt)"
rm -f out.txt err.txt

echo "gallery: an existing file replaced whole, and kept when the gallery fails"
echo "old" > kept.png
expect_failure "bad.txt:4: .*" gallery kept.png --seed-list bad.txt
[[ $(cat kept.png) == old ]] || fail "a failed gallery changed kept.png"
"$tool" gallery kept.png --from 4 --to 6 --size 40x24 --scale 3 -q
cmp -s kept.png range.png || fail "kept.png is not the sheet that replaced it"
only_files again.png bad.txt found.tsv kept.png none.tsv nul.txt range.png sheet.png
echo "PASS"
