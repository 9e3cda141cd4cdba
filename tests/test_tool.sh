#!/bin/bash
# Checks selvarinth-world from the outside: its output formats agree with each
# other and with the seeded world, its pictures have the right size, and bad
# usage and failed writes end cleanly without leaving files behind.
# usage: test_tool.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail

. "$(dirname "$0")/tool_checks.sh" "$@"

# width and height from a PNG's IHDR chunk
png_size() {
	local b
	[[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || { echo "not-a-png"; return; }
	read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
	echo "$(( b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3] ))x$(( b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7] ))"
}


echo "dump: deterministic, clean stdout, consistent counts"
"$tool" dump > dump1.txt 2> dump1.err
"$tool" dump > dump2.txt 2> /dev/null
cmp -s dump1.txt dump2.txt || fail "two dumps of world 1 differ: $(cmp dump1.txt dump2.txt 2>&1)"
[[ $(sed -n 1p dump1.txt) == "world 100 100 7" ]] || fail "world line: $(sed -n 1p dump1.txt)"
[[ $(sed -n 2p dump1.txt) == "ice 14" ]] || fail "ice line: $(sed -n 2p dump1.txt)"
# the first world, checked record by record against the rules when pinned
[[ $(sha256sum < dump1.txt | cut -d' ' -f1) == e139f7b0caeb94410e6fe68c7803cecfa9087c11ef770f70127cf16a29942386 ]] ||
	fail "the first world's dump changed: sha256 $(sha256sum < dump1.txt | cut -d' ' -f1)"
grep -q "there are" dump1.txt && fail "the node's ice line leaked into stdout"
grep -qx "there are 14 ice blocks" dump1.err || fail "the node's ice line is not on stderr"
awk '
	$1 == "block" { if ($2 != blocks % 100 || $3 != int(blocks / 100)) order = 1; blocks++; if ($6 != 0) splits++ }
	$1 == "vertex" { if ($2 != vertices) order = 1; vertices++ }
	$1 == "tri" { if ($2 != tris) order = 1; tris++; for (i = 3; i <= 5; i++) if ($i >= maxv) maxv = $i + 1 }
	$1 == "box" { box = $0 }
	END {
		if (blocks != 10000) { print "blocks " blocks; exit 1 }
		if (tris != 20000) { print "triangles " tris; exit 1 }
		if (vertices != 40000 + 2 * splits) { print "vertices " vertices " for " splits " splits"; exit 1 }
		if (maxv > vertices) { print "index past the vertices"; exit 1 }
		if (order) { print "records out of order"; exit 1 }
		if (box != "box 0 0 -10 100 100 100") { print box; exit 1 }
	}' dump1.txt > check.txt || fail "dump structure: $(cat check.txt)"

echo "dump --world 2: the next seed"
"$tool" dump --world 2 > dump-w2.txt 2> /dev/null
cmp -s dump1.txt dump-w2.txt && fail "world 2 equals world 1"
[[ $(sed -n 1p dump-w2.txt) == "world 100 100 14" ]] || fail "world 2 line: $(sed -n 1p dump-w2.txt)"
"$tool" --world=2 dump 2> /dev/null | cmp -s - dump-w2.txt || fail "--world=2 before the command is not --world 2"

echo "summary --world: the last world at once, from its own seed"
timeout 20 "$tool" summary --world 306783378 > last.txt 2> "$tool_errors" || fail "the last world took too long or failed: $(told)"
[[ $(sed -n 1p last.txt) == "world: 306783378 (seed 2147483646)" ]] || fail "last world line: $(sed -n 1p last.txt)"
rm last.txt

echo "summary: agrees with the dump"
"$tool" summary > summary.txt 2> /dev/null
grep -q "there are" summary.txt && fail "the node's ice line leaked into the summary"
value() { sed -n "s/^$1: //p" summary.txt; }
[[ $(value "ice before rivers") == 14 ]] || fail "summary ice count: $(value "ice before rivers")"
names=(water shore plain forest steppe hills mountain ice)
total=0
for t in "${!names[@]}"; do
	n=$(value "${names[t]}")
	[[ -n $n ]] || fail "summary has no ${names[t]} line"
	expected=$(awk -v t="$t" '$1 == "block" && $5 == t' dump1.txt | wc -l)
	[[ $n == "$expected" ]] || fail "summary ${names[t]} $n, dump $expected"
	total=$((total + n))
done
[[ $total == 10000 ]] || fail "block types add up to $total"
for d in 1 2; do
	expected=$(awk -v d="$d" '$1 == "block" && $6 == d' dump1.txt | wc -l)
	[[ $(value "split $d blocks") == "$expected" ]] || fail "split $d: $(value "split $d blocks"), dump $expected"
done
expected=$(awk '$1 == "block" && $5 == 0 && $4 >= 0' dump1.txt | wc -l)
[[ $expected -gt 0 && $(value "river cells") == "$expected" ]] || fail "river cells: $(value "river cells"), dump $expected"
range=$(awk '$1 == "block" { if (n++ == 0 || $4 < lo) lo = $4; if (n == 1 || $4 > hi) hi = $4 } END { print lo, hi }' dump1.txt)
[[ "$(value "lowest block height") $(value "highest block height")" == "$range" ]] || fail "block height range, dump says $range"

echo "ascii: one character per block, plain unless asked for colour"
"$tool" ascii > ascii.txt 2> /dev/null
head -n 100 ascii.txt | awk 'length($0) != 100 { bad = 1 } END { exit bad }' || fail "a map row is not 100 characters"
awk 'BEGIN { split("~ : . + * n ^ #", c, " ") }
	$1 == "block" { row = row ($5 == 0 && $4 >= 0 ? "=" : c[$5 + 1]); if ($2 == 99) { print row; row = "" } }' \
	dump1.txt > ascii-from-dump.txt
head -n 100 ascii.txt | cmp -s - ascii-from-dump.txt || fail "the ascii map is not the dump's grid, row 0 first, rivers as ="
tail -n 9 ascii.txt | cmp -s - <(printf '%s\n' "~ water" ": shore" ". plain" "+ forest" "* steppe" "n hills" "^ mountain" \
	"# ice" "= river") || fail "the ascii legend: $(tail -n 9 ascii.txt | tr '\n' ' ')"
grep -q $'\033' ascii.txt && fail "ascii without --color has escape codes"
"$tool" ascii --color > ascii-color.txt 2> /dev/null
grep -q $'\033\\[' ascii-color.txt || fail "ascii --color has no colours"
sed 's/\x1b\[[0-9;]*m//g' ascii-color.txt | cmp -s - ascii.txt || fail "ascii --color shows another map"

echo "png: size follows the scale"
"$tool" png world.png --atlas "$atlas" 2> /dev/null
[[ $(png_size world.png) == 800x800 ]] || fail "default picture is $(png_size world.png)"
"$tool" png small.png --scale 2 --atlas "$atlas" 2> /dev/null
[[ $(png_size small.png) == 200x200 ]] || fail "--scale 2 picture is $(png_size small.png)"
"$tool" png --scale 1 TINY.PNG --atlas "$atlas" 2> /dev/null
[[ $(png_size TINY.PNG) == 100x100 ]] || fail "a name ending in .PNG gives $(png_size TINY.PNG)"

echo "png: the atlas beside the tool, then the installed one, then the working directory's"
# the tool as built finds the build's atlas beside it from anywhere
mkdir elsewhere
(cd elsewhere && "$tool" png out.png --scale 1 2> "$tool_errors") || fail "the atlas beside the built tool was not found: $(told)"
[[ $(png_size elsewhere/out.png) == 100x100 ]] || fail "picture with the atlas beside the tool is $(png_size elsewhere/out.png)"
rm -r elsewhere
# a copy of it in an install tree of its own, run from a working directory
mkdir -p layout/bin layout/share/selvarinth cwd
cp "$tool" layout/bin/
cd cwd
echo "not a picture" > background.png
tool=../layout/bin/selvarinth-world expect_failure "cannot read atlas background\.png: not a PNG file" png out.png
cp "$atlas" background.png
../layout/bin/selvarinth-world png out.png 2> "$tool_errors" || fail "the working directory's atlas was not used: $(told)"
[[ $(png_size out.png) == 800x800 ]] || fail "picture with the working directory's atlas is $(png_size out.png)"
rm background.png out.png
tool=../layout/bin/selvarinth-world expect_failure "no background\.png beside the program, in \.\./share/selvarinth or in the working directory; name the atlas with --atlas FILE" png out.png
echo "not a picture" > background.png
cp "$atlas" ../layout/share/selvarinth/background.png
../layout/bin/selvarinth-world png out.png 2> "$tool_errors" || fail "the installed atlas was not used before the working directory's: $(told)"
echo "not a picture" > ../layout/bin/background.png
tool=../layout/bin/selvarinth-world expect_failure "cannot read atlas .*/layout/bin/background\.png: not a PNG file" png out.png
cd .. && rm -r layout cwd

echo "hostile atlases: refused before the engine reads them"
mkdir hostile && cd hostile
# a PNG header that claims 60000 x 60000 pixels, with nothing after it
printf '\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0\0\0\0\0' > huge.png
mkfifo pipe.png
mkdir folder.png
for refused in "huge.png: 60000 x 60000 pixels, more than 8192 on a side" \
	"pipe.png: not a regular file" "folder.png: not a regular file"; do
	set +e
	timeout 60 "$tool" png out.png --atlas "${refused%%:*}" > /dev/null 2> err.txt
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "atlas ${refused%%:*} gave exit $rc"
	grep -qx "selvarinth-world: cannot read atlas $refused" err.txt || fail "atlas ${refused%%:*}: $(grep -v '^there are' err.txt)"
done
# the map node reads background.png from the working directory too; it goes
# without a texture rather than crash on it or wait on a pipe
for hostile in huge.png pipe.png folder.png; do
	mv "$hostile" background.png
	timeout 60 "$tool" summary > summary.txt 2> "$tool_errors" || fail "summary beside a hostile background.png ($hostile) failed: $(told)"
	cmp -s summary.txt ../summary.txt || fail "a hostile background.png ($hostile) changed the summary"
	mv background.png "$hostile"
done
cd .. && rm -r hostile

echo "bad usage: exit 2, the reason and a pointer to --help on stderr"
bad_usages=(
	""
	"map"
	"summary extra"
	"dump summary"
	"--world"
	"summary --world"
	"summary --world 0"
	"summary --world -1"
	"summary --world 1.5"
	"summary --world 2x"
	"summary --world 99999999999999999999"
	"png"
	"png a.png b.png"
	"png a.png --scale"
	"png a.png --scale 0"
	"png a.png --scale 33"
	"png a.png --scale two"
	"png a.png --atlas"
	"summary --color"
	"dump --scale 2"
	"ascii --atlas a.png"
	"ascii --colour"
	"summary -v"
	"summary -vh"
	"summary --wrld 2"
	"ascii --color=yes"
	"summary --world="
	"png tiny.img"
	"png out.jpg"
	"png .png"
	"png out.png.jpg"
	"heightmap h.tif"
	"heightmap h"
	"summary --seed"
	"summary --seed -1"
	"summary --seed 4294967296"
	"summary --seed 99999999999999999999"
	"summary --seed 0x10"
	"summary --seed="
	"summary --seed 1 --world 1"
	"summary --world 7 --seed 49"
	"summary -q extra"
	"summary -qv"
	"summary --quiet=yes"
	"export -"
	"export - --format obj"
	"export - --format gltf"
	"export - --format png"
	"export - --format"
	"export - --format ply --solid"
	"export w.glb --format glb"
	"png - --format stl"
	"heightmap - --format stl"
	"summary --format stl"
)
expect_usage_errors "${bad_usages[@]}"
echo "png: a picture past 16384 x 16384 pixels is refused at once, naming the largest scale that fits"
for c in "32 4096|4" "5 4096|4" "17 1000|16" "17 1000x1200|14" "32 600|27"; do
	read -r scale size <<< "${c%|*}"
	set +e
	timeout 20 "$tool" png p.png --scale "$scale" --size "$size" > out.txt 2> err.txt
	rc=$?
	set -e
	[[ $rc == 2 && ! -e p.png ]] || fail "png --scale $scale --size $size gave exit $rc: $(head -n 1 err.txt)"
	grep -q "pixels, more than the 268435456 (16384 x 16384) a picture may have; --scale ${c#*|} is the largest that fits\$" err.txt ||
		fail "png --scale $scale --size $size said: $(head -n 1 err.txt)"
done
"$tool" png p.png --scale 4 --size 4096x8 --atlas "$atlas" -q || fail "a picture of 16384 pixels across was refused"
rm -f p.png out.txt err.txt
for help in --help -h "summary -h"; do
	# shellcheck disable=SC2086 # split on purpose
	"$tool" $help > out.txt 2> err.txt || fail "'$help' failed"
	grep -q "^usage: selvarinth-world" out.txt && [[ ! -s err.txt ]] || fail "'$help' does not print usage to stdout only"
done
"$tool" --version > out.txt 2> err.txt || fail "--version failed"
grep -qx "selvarinth-world [0-9]*\.[0-9]*\.[0-9]*" out.txt && [[ ! -s err.txt ]] || fail "--version printed '$(cat out.txt err.txt)'"
rm out.txt err.txt
# their output fails like any other: a full disk, a closed standard output
for asked in --help -h --version; do
	stdout=/dev/full expect_failure "cannot write standard output: No space left on device" "$asked"
	set +e
	"$tool" "$asked" >&- 2> err.txt
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "'$asked' with standard output closed gave exit $rc"
	grep -qx "selvarinth-world: cannot write standard output: Bad file descriptor" err.txt ||
		fail "'$asked' with standard output closed said: $(cat err.txt)"
	rm err.txt
done

echo "ambiguous options: named as such, with every option they may be"
# given, then options that must be among the candidates
ambiguous=(
	"--s --scale --solid"
	"--s=2 --scale --solid"
)
for row in "${ambiguous[@]}"; do
	read -r given expected <<< "$row"
	set +e
	"$tool" png p.png "$given" > /dev/null 2> err.txt
	rc=$?
	set -e
	reason=$(head -n 1 err.txt)
	[[ $rc == 2 && $reason == "selvarinth-world: ambiguous option '${given%%=*}': it may be --"* ]] ||
		fail "'$given' gave exit $rc: $reason"
	candidates=${reason#*: it may be }
	candidates=", ${candidates// or /, }, "
	for option in $expected; do
		[[ $candidates == *", $option, "* ]] || fail "'$given' does not name $option: $reason"
	done
done
rm err.txt

echo "outside text in messages: escaped, one line, nothing for the terminal to obey"
# expect_escaped RC SHOWN ARGS...: exit RC, and the message, one line, holds
# SHOWN: the outside text among ARGS with its controls escaped
expect_escaped() {
	local code=$1 shown=$2 rc message
	shift 2
	set +e
	"$tool" "$@" > /dev/null 2> err.txt
	rc=$?
	set -e
	message=$(sed -n '/^there are/!{p;q}' err.txt) # sed, unlike grep, never fails on no line
	[[ $rc == "$code" ]] || fail "'$shown' gave exit $rc, not $code"
	[[ $message == "selvarinth-world: "*"$shown"* ]] || fail "'$shown' is not in the message: $message"
	LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' < err.txt) && fail "'$shown' reached the terminal unescaped"
	rm err.txt
}
expect_escaped 1 'atlas x\x1b]0;OWNED\x07\x1b[2J\x0asecond.png' png x.png --atlas $'x\e]0;OWNED\a\e[2J\nsecond.png'
# folders that cannot exist: under this test's own scratch folder, made empty
expect_escaped 1 'absent/\x1b[2J\x0a/x.png' png $'absent/\e[2J\n/x.png' --atlas "$atlas"
expect_escaped 1 'absent/bad\xff\xc2\x85.glb' export $'absent/bad\xff\xc2\x85.glb' --atlas "$atlas"
expect_escaped 2 "'1\\x1b[2J'" summary --world $'1\e[2J'
expect_escaped 2 "'\\x1b]0;T\\x07'" $'\e]0;T\a'
expect_escaped 2 "'--w\\x1b[2J'" summary $'--w\e[2J'
expect_escaped 2 "'w\\x0a\\x0d\\x7f.xyz'" export $'w\n\r\x7f.xyz'
expect_escaped 2 "'x\\x09y'" dump $'x\ty'

echo "--seed: any seed srand takes, --world K as seed 7K"
for k in 1 3 306783378; do
	"$tool" dump --world "$k" > world.txt 2> /dev/null
	"$tool" dump --seed $((7 * k)) > seed.txt 2> /dev/null
	cmp -s world.txt seed.txt || fail "--world $k is not --seed $((7 * k))"
done
[[ $(sed -n 1p world.txt) == "world 100 100 2147483646" ]] || fail "the last world's dump begins '$(sed -n 1p world.txt)'"
"$tool" summary --seed 21 > seed.txt 2> /dev/null
"$tool" summary --world 3 > world.txt 2> /dev/null
[[ $(sed -n 1p seed.txt) == "seed: 21" ]] || fail "summary --seed 21 begins '$(sed -n 1p seed.txt)'"
[[ $(sed -n 1p world.txt) == "world: 3 (seed 21)" ]] || fail "summary --world 3 begins '$(sed -n 1p world.txt)'"
diff <(sed 1d seed.txt) <(sed 1d world.txt) > /dev/null || fail "summary --seed 21 is not world 3's"
# near 0, across INT_MAX (a negative s32) and at the top, each a world of its own
for seed in 0 2 2147483647 2147483648 2147483649 4294967294 4294967295; do
	"$tool" dump --seed "$seed" > seed.txt 2> err.txt || fail "dump --seed $seed failed: $(head -n 3 err.txt)"
	[[ $(sed -n 1p seed.txt) == "world 100 100 $seed" ]] || fail "dump --seed $seed begins '$(sed -n 1p seed.txt)'"
	grep -qx "there are [0-9]* ice blocks" err.txt && [[ $(wc -l < err.txt) == 1 ]] ||
		fail "dump --seed $seed said: $(head -n 3 err.txt)"
	[[ $(grep -c '^tri ' seed.txt) == 20000 ]] || fail "seed $seed has $(grep -c '^tri ' seed.txt) triangles"
	sha256sum < seed.txt >> hashes.txt
done
[[ $(sort -u hashes.txt | wc -l) == 7 ]] || fail "two of the seeds gave the same world"
"$tool" export seed.glb --seed 4294967295 --atlas "$atlas" 2> "$tool_errors" || fail "export --seed failed: $(told)"
grep -q "Selvarinth seed 4294967295" seed.glb || fail "the .glb's node is not named after its seed"
rm world.txt seed.txt err.txt hashes.txt seed.glb

echo "-q: nothing on stderr when it works, the same on stdout"
# the atlas is the one beside the tool, as the build has it
for args in "summary" "dump --seed 5" "ascii --color" "png q.png --scale 1" "heightmap q.png" \
	"heightmap - --world 2" "png - --scale 1" "export - --format glb" "export q.stl --solid"; do
	for quiet in -q --quiet; do
		# shellcheck disable=SC2086 # split on purpose
		"$tool" $args > loud.out 2> "$tool_errors" || fail "'$args' failed: $(told)"
		# shellcheck disable=SC2086
		"$tool" $args $quiet > quiet.out 2> quiet.err || fail "'$args $quiet' failed"
		[[ ! -s quiet.err ]] || fail "'$args $quiet' said: $(head -n 3 quiet.err)"
		cmp -s loud.out quiet.out || fail "'$args $quiet' printed something else"
	done
done
rm loud.out quiet.out quiet.err q.png q.stl

echo "-: png, heightmap and export write to stdout, and nothing else goes there"
mkdir piped && cd piped
"$tool" png - --scale 2 --world 2 --atlas "$atlas" > stdout.png 2> err.txt || fail "png - failed"
"$tool" png file.png --scale 2 --world 2 --atlas "$atlas" 2> /dev/null
cmp -s stdout.png file.png || fail "png - is not the picture png FILE writes"
grep -qx "there are [0-9]* ice blocks" err.txt && [[ $(wc -l < err.txt) == 1 ]] || fail "png - said: $(head -n 3 err.txt)"
"$tool" png - --scale 1 --atlas "$atlas" 2> /dev/null | cmp -s - <("$tool" png - --scale 1 --atlas "$atlas" 2> /dev/null) ||
	fail "png - through a pipe differs"
# a world in pieces, its picture drawn in bands on every core, the same both ways
"$tool" png - --size 141x120 --scale 3 --atlas "$atlas" 2> /dev/null > stdout.png || fail "png - of a world in pieces failed"
"$tool" png file.png --size 141x120 --scale 3 --atlas "$atlas" 2> /dev/null
cmp -s stdout.png file.png || fail "png - of a world in pieces is not the picture png FILE writes"
[[ $(png_size file.png) == 423x360 ]] || fail "the picture of a 141x120 world at scale 3 is $(png_size file.png)"
"$tool" heightmap - > stdout.png 2> err.txt || fail "heightmap - failed"
"$tool" heightmap file.png > heights.txt 2> /dev/null
cmp -s stdout.png file.png || fail "heightmap - is not the file heightmap FILE writes"
[[ $(grep -v '^there are' err.txt) == "$(cat heights.txt)" ]] || fail "heightmap - put on stderr: $(cat err.txt)"
for format in glb ply stl; do
	options=()
	[[ $format == glb ]] && options=(--atlas "$atlas")
	"$tool" export - --format "$format" "${options[@]}" > "stdout.$format" 2> "$tool_errors" || fail "export - --format $format failed: $(told)"
	"$tool" export "file.$format" "${options[@]}" 2> /dev/null
	cmp -s "stdout.$format" "file.$format" || fail "export - --format $format is not what export FILE.$format writes"
done
"$tool" export - --format stl --solid > stdout.stl 2> "$tool_errors" || fail "export - --format stl --solid failed: $(told)"
"$tool" export file.stl --solid 2> /dev/null
cmp -s stdout.stl file.stl || fail "export - --format stl --solid is not the solid"
only_files err.txt file.glb file.ply file.png file.png.json file.stl heights.txt stdout.glb stdout.ply stdout.png stdout.stl
rm ./*
stdout=/dev/full expect_failure "cannot write standard output: No space left on device" png - --atlas "$atlas"
stdout=/dev/full expect_failure "cannot write standard output: No space left on device" export - --format ply
# a terminal gets no binary; script gives the tool one, where one can be had
if script -qec true /dev/null < /dev/null > /dev/null 2>&1; then
	script -qec "'$tool' png - --atlas '$atlas' -q; echo \"exit \$?\"" /dev/null < /dev/null > tty.txt 2>&1 || true
	grep -q "selvarinth-world: standard output is a terminal; send the file to a pipe or name one" tty.txt &&
		grep -q "exit 1" tty.txt && ! grep -q PNG tty.txt || fail "png - on a terminal gave: $(head -c 300 tty.txt)"
	rm tty.txt
else
	echo "note: no terminal can be had here; png - on a terminal is not checked"
fi
cd .. && rmdir piped || fail "the writes to stdout left $(ls -A piped)"

echo "a standard stream closed: the same files and exit code, the same words on the streams left open"
# Each closed descriptor stays closed to what the tool writes (a write to it
# fails as before) and is never taken by a file the tool opens.
mkdir streams && cd streams
for command in "png a.png --atlas $atlas" "export w.gltf --atlas $atlas" "heightmap h.png --resolution 64" "summary"; do
	read -r -a words <<<"$command"
	for how in open 0 1 2; do
		mkdir "$how" && cd "$how"
		set +e
		case $how in
			open) "$tool" "${words[@]}" >out.txt 2>err.txt ;;
			0) "$tool" "${words[@]}" <&- >out.txt 2>err.txt ;;
			1) "$tool" "${words[@]}" >&- 2>err.txt ;;
			2) "$tool" "${words[@]}" 2>&- >out.txt ;;
		esac
		echo $? >rc.txt
		set -e
		cd ..
	done
	for how in 0 1 2; do
		for file in $(cd open && ls); do
			case $how/$file in
				1/out.txt | 2/err.txt) continue ;;
				1/err.txt | 1/rc.txt) # heightmap and summary print on stdout, which fails closed as
					# it does full; png and export print nothing there
					[[ $command == png* || $command == export* ]] || continue ;;
			esac
			cmp -s "open/$file" "$how/$file" ||
				fail "'${words[0]}' with descriptor $how closed: $file differs: $(head -c 200 "$how/$file")"
		done
	done
	rm -rf open 0 1 2
done
cd .. && rmdir streams

echo "failures: exit 1, one line, nothing left behind"
for command in summary dump; do
	stdout=/dev/full expect_failure "cannot write standard output: No space left on device" "$command"
done
mkdir out && cd out
expect_failure "cannot write absent/dir/x\.png: No such file or directory" png absent/dir/x.png --atlas "$atlas"
echo "not a picture" > broken.png
expect_failure "cannot read atlas broken.png: not a PNG file" png new.png --atlas broken.png
expect_failure "cannot read atlas missing.png: No such file or directory" png new.png --atlas missing.png
only_files broken.png
echo "keep me" > old.png
expect_failure "cannot read atlas broken.png: not a PNG file" png old.png --atlas broken.png
[[ $(cat old.png) == "keep me" ]] || fail "a failed run changed the existing output"
mkdir taken.png
expect_failure "cannot write taken.png: not a regular file" png taken.png --atlas "$atlas"
mkfifo pipe.png
expect_failure "cannot write pipe.png: not a regular file" png pipe.png --atlas "$atlas"
[[ -p pipe.png ]] || fail "a pipe named as the output was replaced"
only_files broken.png old.png pipe.png taken.png
[[ -z $(ls -A taken.png) ]] || fail "a failed write left a file in the directory it was named after"
ln -s old.png link.png
"$tool" png link.png --scale 1 --atlas "$atlas" 2> "$tool_errors" || fail "writing through a link failed: $(told)"
[[ -L link.png && $(png_size old.png) == 100x100 ]] || fail "the link was replaced instead of its target written"
ln -s nowhere.png dangling.png
expect_failure "cannot write dangling.png: a link to nothing" png dangling.png --atlas "$atlas"
[[ -L dangling.png && ! -e nowhere.png ]] || fail "a dangling link was followed or replaced"
only_files broken.png dangling.png link.png old.png pipe.png taken.png
cd ..

# Root passes every permission check, so those checks run as nobody, where
# nobody can reach the tool and this directory.
nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
as_user=()
if [[ $(id -u) == 0 ]]; then
	if "${nobody[@]}" test -x "$tool" -a -r "$atlas" -a -x . 2> /dev/null; then
		as_user=("${nobody[@]}")
	else
		echo "note: nobody cannot reach $(pwd); permission checks run as root"
	fi
fi

echo "modes: set once the file is written"
mkdir modes
[[ ${#as_user[@]} == 0 ]] || chown 65534:65534 modes
cd modes
(umask 0222 && "${as_user[@]}" "$tool" png masked.png --scale 1 --atlas "$atlas" 2> "$tool_errors") || fail "writing under umask 0222 failed: $(told)"
[[ $(stat -c %a masked.png) == 444 && $(png_size masked.png) == 100x100 ]] || fail "umask 0222 gave mode $(stat -c %a masked.png)"
(umask 0027 && "${as_user[@]}" "$tool" png new.png --scale 1 --atlas "$atlas" 2> "$tool_errors") || fail "writing under umask 0027 failed: $(told)"
[[ $(stat -c %a new.png) == 640 ]] || fail "a new file under umask 0027 has mode $(stat -c %a new.png)"
echo "read only" > locked.png
[[ ${#as_user[@]} == 0 ]] || chown 65534:65534 locked.png
chmod 0440 locked.png
"${as_user[@]}" "$tool" png locked.png --scale 2 --atlas "$atlas" 2> "$tool_errors" || fail "replacing a read-only file failed: $(told)"
[[ $(stat -c %a locked.png) == 440 && $(png_size locked.png) == 200x200 ]] ||
	fail "the replaced read-only file has mode $(stat -c %a locked.png), size $(png_size locked.png)"
# the owner and group stay too, where the writer may give them: root may
if [[ $(id -u) == 0 ]]; then
	echo "not mine" > theirs.png
	chown 65534:65534 theirs.png
	chmod 0640 theirs.png
	"$tool" png theirs.png --scale 1 --atlas "$atlas" 2> "$tool_errors" || fail "replacing another user's file failed: $(told)"
	[[ $(stat -c '%u:%g %a' theirs.png) == "65534:65534 640" && $(png_size theirs.png) == 100x100 ]] ||
		fail "the replaced file of another user is $(stat -c '%u:%g %a' theirs.png), size $(png_size theirs.png)"
	# others may not: their file becomes theirs, as any file they write
	if [[ ${#as_user[@]} != 0 ]]; then
		echo "root's" > roots.png
		"${as_user[@]}" "$tool" png roots.png --scale 1 --atlas "$atlas" 2> "$tool_errors" || fail "nobody replacing root's file failed: $(told)"
		[[ $(stat -c '%u:%g %a' roots.png) == "65534:65534 644" ]] || fail "nobody's replaced file is $(stat -c '%u:%g %a' roots.png)"
	fi
	rm -f theirs.png roots.png
else
	echo "note: not root; the owner of a replaced file is not checked"
fi
only_files locked.png masked.png new.png
cd ..

echo "unwritable directory: the system's reason"
if [[ $(id -u) != 0 || ${#as_user[@]} != 0 ]]; then
	mkdir shut
	chmod 0555 shut
	set +e
	"${as_user[@]}" "$tool" png shut/x.png --atlas "$atlas" > out.txt 2> err.txt
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "an unwritable directory gave exit $rc"
	grep -qx "selvarinth-world: cannot write shut/x.png: Permission denied" err.txt || fail "message: $(grep -v '^there are' err.txt)"
	[[ -z $(ls -A shut) ]] || fail "the unwritable directory holds $(ls -A shut)"
	rm -r shut out.txt err.txt
fi

echo "full disk: the system's reason, nothing left behind"
mkdir full
# a small tmpfs of our own, in a mount namespace; where none can be made, skip
# shellcheck disable=SC2016 # expanded by the inner shell
# the png is written whole at the end, a terrain raster row by row into its temporary
if unshare -rm sh -c 'mount -t tmpfs -o size=256k tmpfs "$1" || exit 99
	"$2" png "$1/x.png" --atlas "$3" > /dev/null 2> err.txt
	echo $? > rc.txt
	"$2" heightmap "$1/h.r16" --resolution 1025 > /dev/null 2> err-h.txt
	echo $? >> rc.txt
	ls -A "$1" > left.txt' sh full "$tool" "$atlas" 2> /dev/null; then
	[[ $(cat rc.txt | tr '\n' ' ') == "1 1 " ]] || fail "a full disk gave exits $(cat rc.txt | tr '\n' ' ')"
	grep -qx "selvarinth-world: cannot write full/x.png: No space left on device" err.txt ||
		fail "full disk: $(grep -v '^there are' err.txt)"
	grep -qx "selvarinth-world: cannot write full/h.r16: No space left on device" err-h.txt ||
		fail "full disk, heightmap: $(grep -v '^there are' err-h.txt)"
	[[ ! -s left.txt ]] || fail "a full disk kept $(cat left.txt)"
	rm rc.txt err.txt err-h.txt left.txt
else
	echo "note: no tmpfs can be mounted here; the full disk is not checked"
fi
rmdir full

echo "signals: an interrupted write leaves nothing behind, and the signal ends the tool"
mkdir signals && cd signals
# whether the tool $pid is writing here: a temporary under its name, or one
# without a name yet, open in this folder
writing() {
	compgen -G '.selvarinth-world-*' > /dev/null && return
	local fd
	for fd in /proc/"$pid"/fd/*; do
		[[ $(readlink "$fd" 2> /dev/null) == "$PWD/"* ]] && return
	done
	return 1
}
# The picture is encoded in memory and written at the end, in a moment: under
# strace, the flush to the disk is held for 0.3 s, so that the signal comes
# while the file is being written. start ENV-ARGS... runs the tool in the
# background into $name; $pid is the tool, $job what to wait for.
hold=()
if strace -qq -o /dev/null true 2> /dev/null; then
	hold=(strace -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=300000)
else
	echo "note: strace cannot trace here; the signals come at any moment of the run"
fi
start() {
	rm -f ../tool.pid
	# shellcheck disable=SC2016 # expanded by the inner shell
	(ulimit -c 0; ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" exec env "$@" "${hold[@]}" \
		sh -c 'echo $$ > ../tool.pid; exec "$@"' sh "$tool" png "$name" --scale 32 --atlas "$atlas") 2> /dev/null &
	job=$!
	while [[ ! -s ../tool.pid ]]; do sleep 0.005; done
	pid=$(cat ../tool.pid)
	rm ../tool.pid
	while kill -0 "$pid" 2> /dev/null && ! writing; do
		sleep 0.005
	done
	[[ ${#hold[@]} == 0 ]] || writing || fail "$name: the write never began"
}
for sig in HUP INT QUIT TERM USR1 USR2 ALRM VTALRM PROF PIPE XCPU IO PWR RTMIN RTMAX; do
	# a background job starts with SIGINT and SIGQUIT ignored, which the tool respects
	name=$sig.png
	start --default-signal="$sig"
	kill -"$sig" "$pid" 2> /dev/null || [[ ${#hold[@]} == 0 ]] || fail "SIG$sig: the tool ended before the signal"
	set +e
	wait "$job" 2> /dev/null
	rc=$?
	set -e
	[[ $rc == $((128 + $(kill -l "$sig"))) || ( ${#hold[@]} == 0 && $rc == 0 ) ]] ||
		fail "SIG$sig during the write gave exit $rc"
	rm -f "$name" # finished before the signal, where nothing holds the write
	[[ -z $(ls -A) ]] || fail "SIG$sig during the write left $(ls -A)"
done
# SIGKILL cannot be caught: the file being written has no name yet, where the
# system allows it, and nothing is left
if [[ ${#hold[@]} != 0 ]]; then
	name=killed.png
	start
	kill -KILL "$pid"
	wait "$job" 2> /dev/null || true
	if [[ -n $(ls -A) ]]; then
		[[ $(ls -A) == .selvarinth-world-*.png ]] || fail "SIGKILL left $(ls -A)"
		# these have had unnamed files since Linux 3.11 to 3.15
		case $(stat -f -c %T .) in
		ext2/ext3 | tmpfs | xfs | btrfs) fail "SIGKILL left $(ls -A) on $(stat -f -c %T .)" ;;
		esac
		echo "note: no unnamed files on $(stat -f -c %T .); SIGKILL left the temporary"
		rm .selvarinth-world-*.png
	fi
fi
# a signal ignored by whoever started the tool (nohup) stays ignored
name=kept.png
start --ignore-signal=HUP
kill -HUP "$pid" 2> /dev/null || true
wait "$job" || fail "an ignored SIGHUP stopped the write"
[[ $(png_size kept.png) == 3200x3200 ]] || fail "with SIGHUP ignored the picture is $(png_size kept.png)"
rm kept.png
# a file-size limit makes the write fail, with its reason, rather than kill the tool
(
	ulimit -f 50
	expect_failure "cannot write big\.png: File too large" png big.png --scale 32 --atlas "$atlas"
	expect_failure "cannot write big\.r16: File too large" heightmap big.r16 --resolution 1025
)
[[ -z $(ls -A) ]] || fail "a file-size limit left $(ls -A)"
# a terrain raster is sampled straight into its temporary: a signal meanwhile
# leaves nothing either
"$tool" heightmap streamed.r16 --resolution 8193 -q > /dev/null 2>&1 &
pid=$!
while kill -0 "$pid" 2> /dev/null && ! writing; do sleep 0.005; done
kill -TERM "$pid" 2> /dev/null || true
set +e
wait "$pid"
rc=$?
set -e
[[ $rc == 143 || $rc == 0 ]] || fail "SIGTERM during a heightmap's rows gave exit $rc"
rm -f streamed.r16 streamed.json # finished before the signal
[[ -z $(ls -A) ]] || fail "SIGTERM during a heightmap's rows left $(ls -A)"
cd ..

echo "all tool checks passed"
