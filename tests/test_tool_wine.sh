#!/usr/bin/env bash
# The Windows build of selvarinth-world under Wine against the Linux build:
# every command and export format, for several worlds, gives the same bytes
# (pictures the same pixels, where the two PNG encoders may differ), bad
# usage the same exit codes and messages, and Windows' device names are
# refused. The Windows tool runs from the unpacked zip, finding the atlas
# beside itself; it is given Windows paths (a drive letter, backslashes).
# HOLD_FILE is the Windows build's tests/hold_file.exe, which holds a file
# open as another program would.
#   test_tool_wine.sh LINUX_TOOL UNPACKED_ZIP_DIR SCRATCH_DIR ATLAS HOLD_FILE
# (WINEPREFIX set, wine on the PATH)
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
linux=$(realpath "$1")
windows=$(realpath "$2")/selvarinth-world.exe
work=$3
atlas=$(realpath "$4")
hold=$(realpath "$5")
[[ -f $windows ]] || fail "no selvarinth-world.exe in $2"
[[ -f $hold ]] || fail "no $5"
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
work=$(realpath "$work")

# The Windows name of a Unix path, through Wine's drive Z: (the root).
winpath() { printf 'Z:%s' "${1//\//\\}"; }
win() { wine "$windows" "$@"; }

# same_file A B: equal bytes, or for PNGs equal size and pixels
same_file() {
	cmp -s "$1" "$2" && return 0
	[[ $1 == *.png ]] || fail "$(basename "$1") differs between Linux and Windows"
	local diff
	diff=$(compare -metric AE "$1" "$2" null: 2>&1) || true
	[[ $diff == 0 ]] || fail "$(basename "$1"): $diff pixels differ between Linux and Windows"
	echo "  $(basename "$1"): other bytes, the same pixels"
}

# both NAME ARGS...: runs both tools in their folders, stdout to NAME.out,
# and checks the exit codes and stdout agree. A FILE in ARGS is written
# in each tool's folder.
both() {
	local name=$1 rc_l=0 rc_w=0
	shift
	local args_l=() args_w=()
	for a in "$@"; do
		if [[ $a == FILE:* ]]; then
			args_l+=("$work/linux/${a#FILE:}")
			args_w+=("$(winpath "$work/windows/${a#FILE:}")")
		else
			args_l+=("$a")
			args_w+=("$a")
		fi
	done
	(cd "$work/linux" && "$linux" "${args_l[@]}" >"$name.out" 2>"$name.err") || rc_l=$?
	(cd "$work/windows" && win "${args_w[@]}" >"$name.out" 2>"$name.err") || rc_w=$?
	[[ $rc_l == "$rc_w" ]] || fail "'$*': exit $rc_l on Linux, $rc_w on Windows: $(head -c 300 "$work/windows/$name.err")"
	cmp -s "$work/linux/$name.out" "$work/windows/$name.out" || fail "'$*': stdout differs"
	both_rc=$rc_l
}

# same NAME ARGS...: both, where both must succeed, or the comparison proves nothing
same() {
	both "$@"
	[[ $both_rc == 0 ]] || fail "'${*:2}' failed on both: $(head -c 300 "$work/linux/$1.err")"
}

echo "Windows tool: the same output and files as Linux's, for several worlds"
for world in 1 2 9; do
	echo "  world $world"
	same "summary-$world" summary --world "$world"
	same "ascii-$world" ascii --world "$world"
	same "color-$world" ascii --color --world "$world"
	same "dump-$world" dump --world "$world"
	same "png-$world" png "FILE:w$world.png" --scale 2 --atlas "$atlas" --world "$world"
	same "heights-$world" heightmap "FILE:h$world.png" --world "$world"
	for format in glb gltf obj; do
		same "export-$format-$world" export "FILE:w$world.$format" --atlas "$atlas" --world "$world"
	done
	for format in ply stl; do # untextured: they take no atlas
		same "export-$format-$world" export "FILE:w$world.$format" --world "$world"
	done
	same "solid-$world" export "FILE:s$world.stl" --solid --world "$world"
	# the terrain maps and their NAME.json, at sizes between the corners
	same "terrain-png-$world" heightmap "FILE:t$world.png" --resolution 257x129 --seabed --world "$world"
	same "terrain-r16-$world" heightmap "FILE:t$world.r16" --resolution 129 --tiles 2x2 --world "$world"
	same "terrain-raw-$world" heightmap "FILE:t$world.raw" --resolution 65 --world "$world"
	same "types-$world" typemap "FILE:y$world.png" --resolution 201 --atlas "$atlas" --world "$world"
	same "splats-$world" splatmap "FILE:p$world.png" --resolution 129 --blend 2 --world "$world"
done
(cd "$work/linux" && ls -A) >"$work/linux.list"
(cd "$work/windows" && ls -A) >"$work/windows.list"
cmp -s "$work/linux.list" "$work/windows.list" ||
	fail "other files: $(diff "$work/linux.list" "$work/windows.list" | tr '\n' ' ')"
while read -r f; do
	[[ $f == *.err ]] && continue
	same_file "$work/linux/$f" "$work/windows/$f"
done <"$work/linux.list"
grep -q '"uri" *: *"w1.bin"' "$work/windows/w1.gltf" ||
	fail "the .gltf written to $(winpath "$work/windows/w1.gltf") does not name its buffer w1.bin"
grep -qx 'there are 14 ice blocks' "$work/windows/dump-1.err" || fail "the ice line did not go to stderr"
cmp -s "$work/linux/dump-1.err" "$work/windows/dump-1.err" || fail "stderr differs: $(cat "$work/windows/dump-1.err")"

echo "Windows tool: find's hits, lanes and one world at a time, shards and their merge, as on Linux"
for isa in auto scalar; do
	same "find-$isa" find --where 'ice >= 300 && lakes > 0' --from 100 --to 1099 --show land,islands,split1 --isa "$isa" -q
done
same find-shard find --where 'ice >= 300' --to 999 --shard 1/2 --output FILE:f1.tsv -q
same find-shard0 find --where 'ice >= 300' --to 999 --shard 0/2 --output FILE:f0.tsv -q
same find-merge find --merge FILE:f0.tsv FILE:f1.tsv
cmp -s "$work/linux/f1.tsv" "$work/windows/f1.tsv" || fail "find's shard output differs between Linux and Windows"
both find-bad find --where 'ice >= 3O'
[[ $both_rc == 2 ]] || fail "a bad query exits $both_rc under Wine"

echo "Windows tool: Ctrl+C stops find within a second, its hits so far kept and where to go on said"
# Wine hands the SIGINT to the console's Ctrl+C handlers, as a console would
mkdir "$work/find-stopped"
(
	cd "$work/find-stopped"
	set -m # as a terminal starts it: Ctrl+C not ignored
	wine "$windows" find --where 'ice >= 300' --to 999999 --threads 2 >stopped.tsv 2>err.txt &
	pid=$!
	sleep 3
	kill -INT "$pid"
	start=$(date +%s%N)
	rc=0
	wait "$pid" || rc=$?
	elapsed=$((($(date +%s%N) - start) / 1000000))
	echo "  stopped $elapsed ms after Ctrl+C, exit $rc"
	[[ $rc == 130 ]] || fail "find stopped by Ctrl+C under Wine exited $rc, not 130: $(head -c 300 err.txt)"
	((elapsed < 1000)) || fail "Ctrl+C took $elapsed ms to stop find under Wine"
	next=$(tr -d '\r' <err.txt | sed -n 's/.*go on with --from \([0-9]*\)$/\1/p')
	[[ -n $next && $next -gt 0 ]] || fail "find stopped by Ctrl+C under Wine said '$(cat err.txt)'"
	[[ $(tail -c 1 stopped.tsv | od -An -c | tr -d ' ') == '\n' ]] || fail "Ctrl+C left a line cut short under Wine"
	"$linux" find --where 'ice >= 300' --to $((next - 1)) --threads 2 -q >want.tsv
	cmp -s <(grep -v '^#' stopped.tsv) <(grep -v '^#' want.tsv) ||
		fail "the hits kept under Wine are not Linux's of the seeds before $next"
	echo "  hits of seeds 0 to $((next - 1)) kept"
)

echo "Windows tool: gallery's sheets from a finder's output and from a range, as on Linux"
same gallery-list gallery FILE:g-list.png --seed-list FILE:f1.tsv --scale 1 --atlas "$atlas" -q
same gallery-range gallery FILE:g-range.png --from 4294967290 --to 4294967295 --columns 4 --size 60x40 --atlas "$atlas" -q
for f in g-list.png g-range.png; do
	cmp -s "$work/linux/$f" "$work/windows/$f" || same_file "$work/linux/$f" "$work/windows/$f"
done
for side in linux windows; do printf '12\r\n# a note\r\nseven\r\n' >"$work/$side/bad.txt"; done
both gallery-bad gallery FILE:g-bad.png --seed-list bad.txt --atlas "$atlas"
[[ $both_rc == 1 ]] || fail "a bad seed list exits $both_rc under Wine"
cmp -s "$work/linux/gallery-bad.err" "$work/windows/gallery-bad.err" ||
	fail "a bad seed list: stderr differs: $(head -n 1 "$work/windows/gallery-bad.err")"

echo "Windows tool: any seed, quiet, and pictures and models on standard output, as on Linux"
same seed-0 summary --seed 0
same seed-last dump --seed 4294967295
same quiet png "FILE:q.png" --scale 1 --atlas "$atlas" -q
[[ ! -s $work/windows/quiet.err ]] || fail "-q left on stderr: $(cat "$work/windows/quiet.err")"
same stdout-png png - --scale 2 --atlas "$atlas" --world 2
same stdout-heightmap heightmap - --world 2
for format in glb ply stl; do
	same "stdout-$format" export - --format "$format" --world 2
	cmp -s "$work/windows/stdout-$format.out" "$work/windows/w2.$format" ||
		fail "export - --format $format is not the bytes of w2.$format"
done
cmp -s "$work/linux/stdout-heightmap.err" "$work/windows/stdout-heightmap.err" ||
	fail "the heights beside a heightmap on stdout differ: $(cat "$work/windows/stdout-heightmap.err")"

echo "Windows tool: the atlas beside the program, wherever it starts"
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && win png w.png --scale 1 >/dev/null 2>&1) || fail "png without --atlas failed away from the program"
(cd "$work/linux" && "$linux" png w.png --scale 1 --atlas "$atlas" 2>/dev/null)
same_file "$work/linux/w.png" "$work/elsewhere/w.png"

echo "Windows tool: bad usage and failures, the same exit codes and messages"
usage_cases=(
	""
	"frobnicate"
	"png"
	"summary --world 0"
	"summary --world x"
	"summary --world 306783379"
	"png w.png --scale 33"
	"summary --scale 2"
	"export w.xyz"
	"export w.glb --solid"
	"summary --atlas a.png"
	"heightmap h.png --resolution 1"
	"heightmap h.png --tiles 3x3"
	"splatmap -"
	"--help"
	"--version"
)
for c in "${usage_cases[@]}"; do
	# shellcheck disable=SC2086 # split on purpose
	both usage $c
	cmp -s "$work/linux/usage.err" "$work/windows/usage.err" ||
		fail "'$c': stderr differs: $(head -n 1 "$work/windows/usage.err")"
done
both missing png "FILE:no/such/folder/w.png"
both missing-atlas png "FILE:w.png" --atlas "$work/no-atlas.png"

echo "Windows tool: .exr refused, as the Windows build has no OpenEXR"
rc=0
(cd "$work/windows" && win heightmap h.exr >exr.out 2>exr.err) || rc=$?
[[ $rc == 2 ]] || fail "heightmap h.exr gave exit $rc on Windows, not 2"
grep -q "writes no .exr (it was built without OpenEXR)" "$work/windows/exr.err" ||
	fail "heightmap h.exr said: $(head -n 1 "$work/windows/exr.err")"
[[ ! -e $work/windows/h.exr && ! -e $work/windows/h.exr.json ]] || fail "the refused .exr left files"

echo "Windows tool: device names refused at once, exit 1, nothing left behind"
# (named .png: a png without it is refused first, as misuse, exit 2)
mkdir "$work/devices"
for name in NUL.png nul.png CON.png con.txt.glb PRN.png AUX.gltf COM1.png com9.stl LPT1.ply 'Lpt9.obj' 'NUL .png'; do
	command=(export "$name")
	[[ $name == *.* && $name != *.png ]] || command=(png "$name")
	rc=0
	(cd "$work/devices" && timeout 60 wine "$windows" "${command[@]}" >out.txt 2>err.txt) || rc=$?
	[[ $rc == 1 ]] || fail "'${command[*]}' gave exit $rc, not 1"
	grep -q "cannot write .*: the system keeps that name for a device" "$work/devices/err.txt" ||
		fail "'${command[*]}' said: $(cat "$work/devices/err.txt")"
	rm "$work/devices/out.txt" "$work/devices/err.txt"
	[[ -z $(ls -A "$work/devices") ]] || fail "'${command[*]}' left $(ls -A "$work/devices")"
done
for name in NULL.png CONSOLE.glb COM10.stl LPT0.ply; do
	command=(export "$name")
	[[ $name != *.png ]] || command=(png "$name")
	(cd "$work/devices" && win "${command[@]}" >/dev/null 2>&1) || fail "'${command[*]}', an ordinary name, failed"
done

echo "Windows tool: names Windows cannot hold are refused with that reason, nothing left behind"
mkdir "$work/names"
# also in a folder's name, and after the \\?\ prefix, whose '?' is the system's
for name in 'a?.png' 'b*.glb' 'c<.png' 'd|.stl' 'e".ply' 'f>.png' 'g?\h.png' \
	"\\\\?\\$(winpath "$work/names")\\i*.gltf"; do
	command=(export "$name")
	[[ $name != *.png ]] || command=(png "$name")
	rc=0
	(cd "$work/names" && timeout 60 wine "$windows" "${command[@]}" >out.txt 2>err.txt) || rc=$?
	[[ $rc == 1 ]] || fail "'${command[*]}' gave exit $rc, not 1"
	grep -qF "cannot write $name: not a valid file name on Windows" "$work/names/err.txt" ||
		fail "'${command[*]}' said: $(cat "$work/names/err.txt")"
	rm "$work/names/out.txt" "$work/names/err.txt"
	[[ -z $(ls -A "$work/names") ]] || fail "'${command[*]}' left $(ls -A "$work/names")"
done

echo "Windows tool: absolute names of 238 to 259 characters and longer, and \\\\?\\ names, are written like any other"
mkdir "$work/long"
# long_folder LENGTH NAME: a folder under $work/long whose Windows path, with
# a separator and NAME after it, is LENGTH characters long, made of folders
# of up to 200 characters (no name may pass 255)
long_folder() {
	local folder=$work/long need part
	need=$(($1 - 2 - ${#folder} - 1 - ${#2})) # "Z:", the folder, a separator, NAME
	while ((need > 0)); do
		part=$((need > 201 ? 200 : need - 1))
		((need - 1 - part != 1)) || part=199 # a last folder takes two: its separator and a letter
		((part > 0)) || fail "no folder makes a name of $1 characters"
		folder=$folder/$(printf 'f%.0s' $(seq "$part"))
		need=$((need - 1 - part))
	done
	echo "$folder"
}
# written twice, new and replaced: a picture, and a glTF set, whose atlas's
# name is longer still
for length in 238 250 259 300 1000; do
	folder=$(long_folder "$length" "w-$length.gltf")
	mkdir -p "$folder"
	gltf=$(winpath "$folder")\\w-$length.gltf
	[[ ${#gltf} == "$length" ]] || fail "the long name is ${#gltf} characters, not $length"
	# past MAX_PATH, a name without \\?\ as well as one with it
	names=("$gltf")
	((length < 260)) || names+=("\\\\?\\$gltf")
	for name in "${names[@]}"; do
		for run in new replaced; do
			(cd "$work/long" && win png "${name%.gltf}.png" --scale 1 --atlas "$(winpath "$atlas")" >/dev/null 2>err.txt) ||
				fail "png to a name of $length characters ($run): $(cat "$work/long/err.txt")"
			(cd "$work/long" && win export "$name" --atlas "$(winpath "$atlas")" >/dev/null 2>err.txt) ||
				fail "export to a name of $length characters ($run): $(cat "$work/long/err.txt")"
		done
		[[ $(ls -A "$folder" | LC_ALL=C sort | tr '\n' ' ') == "w-$length-atlas.png w-$length.bin w-$length.gltf w-$length.png " ]] ||
			fail "names of $length characters left $(ls -A "$folder")"
		cmp -s "$folder/w-$length.bin" "$work/windows/w1.bin" || fail "the set of $length characters is not world 1's"
	done
	rm -r "$work/long"/f* "$work/long/err.txt"
done
for command in "png" "export"; do
	name="\\\\?\\$(winpath "$work/long")\\prefixed.glb"
	[[ $command == export ]] || name=${name%.glb}.png
	(cd "$work/long" && win "$command" "$name" --atlas "$(winpath "$atlas")" >/dev/null 2>err.txt) ||
		fail "$command to $name: $(cat "$work/long/err.txt")"
done
[[ $(cd "$work/long" && ls -A | sort | tr '\n' ' ') == "err.txt prefixed.glb prefixed.png " ]] ||
	fail "the \\\\?\\ names left $(ls -A "$work/long")"
rm -r "$work/long"

echo "Windows tool: sets of hundreds of tiles, and an old set's other tiles removed with the new one"
mkdir "$work/tiles"
(cd "$work/tiles" && win splatmap s.png --resolution 17 --tiles 16x16 -q &&
	win heightmap t.png --resolution 17 --tiles 4x4 -q && win heightmap t.png --resolution 17 --tiles 2x2 -q) \
	>/dev/null 2>"$work/tiles.err" || fail "the tile sets failed: $(head -c 300 "$work/tiles.err")"
for pattern in 's_*_*-0.png' 's_*_*-1.png'; do
	[[ $(cd "$work/tiles" && compgen -G "$pattern" | wc -l) == 256 ]] || fail "--tiles 16x16 wrote $(cd "$work/tiles" && compgen -G "$pattern" | wc -l) of $pattern"
done
[[ $(cd "$work/tiles" && compgen -G 't_*' | LC_ALL=C sort | tr '\n' ' ') == "t_0_0.png t_0_1.png t_1_0.png t_1_1.png " ]] ||
	fail "--tiles 2x2 over 4x4 left $(cd "$work/tiles" && compgen -G 't_*' | tr '\n' ' ')"

echo "Windows tool: a name made from FILE that is a link is never written through"
# Wine shows a Unix link as the file it leads to, no reparse point; the tool
# tells it by the file's final name, as it would a link on Windows itself
echo "not a picture" >"$work/victim.txt"
cp "$work/tiles/t_0_0.png" "$work/tile-0-0.png"
rm "$work/tiles/t_0_1.png" && ln -s ../victim.txt "$work/tiles/t_0_1.png"
rc=0
(cd "$work/tiles" && win heightmap t.png --resolution 17 --tiles 2x2 --world 2 -q >/dev/null 2>"$work/tiles.err") || rc=$?
[[ $(cat "$work/victim.txt" 2>&1) == "not a picture" ]] || fail "the set went through the link t_0_1.png: $(cat "$work/tiles.err")"
[[ $rc == 1 ]] && grep -qx "selvarinth-world: cannot write t_0_1.png: a symbolic link, .*" "$work/tiles.err" ||
	fail "a set over a link gave exit $rc: $(cat "$work/tiles.err")"
[[ -L $work/tiles/t_0_1.png ]] && cmp -s "$work/tiles/t_0_0.png" "$work/tile-0-0.png" || fail "the old set was not kept whole"
rm -r "$work/tiles" "$work/tiles.err" "$work/victim.txt" "$work/tile-0-0.png"

echo "Windows tool: a set over one whose member another program holds open fails whole, nothing left behind"
# hold_file.exe opens the member for reading without delete sharing, as an
# editor or a viewer may: it can be neither replaced nor moved aside, and
# every member renamed before it is put back.
mkdir "$work/held" "$work/held-reference"
(cd "$work/held-reference" && win export set.gltf --world 2 --atlas "$(winpath "$atlas")" 2>/dev/null) ||
	fail "export set.gltf --world 2 failed"
members=(set-atlas.png set.bin set.gltf)
for member in "${members[@]}"; do
	cp "$work"/held-reference/* "$work/held/"
	rm -f "$work/hold.out" # not the last one's "held", before the holder's shell opens it anew
	wine "$hold" "$(winpath "$work/held/$member")" 120 >"$work/hold.out" 2>&1 &
	holder=$!
	while [[ ! -s $work/hold.out ]] && kill -0 "$holder" 2>/dev/null; do sleep 0.1; done
	rc=0
	[[ $(cat "$work/hold.out") == held ]] &&
		(cd "$work/held" && timeout 60 wine "$windows" export set.gltf --world 1 -q --atlas "$(winpath "$atlas")" \
			>out.txt 2>err.txt) || rc=$?
	kill "$holder" 2>/dev/null || true
	wait "$holder" 2>/dev/null || true
	[[ $(cat "$work/hold.out") == held ]] || fail "hold_file did not hold $member: $(cat "$work/hold.out")"
	[[ $rc == 1 ]] || fail "the set over a held $member gave exit $rc: $(cat "$work/held/err.txt")"
	[[ $(cat "$work/held/err.txt") == "selvarinth-world: cannot write $member: Permission denied" ]] ||
		fail "the set over a held $member said: $(cat "$work/held/err.txt")"
	[[ ! -s $work/held/out.txt ]] || fail "the set over a held $member printed $(cat "$work/held/out.txt")"
	for m in "${members[@]}"; do
		cmp -s "$work/held/$m" "$work/held-reference/$m" || fail "with $member held, $m is no longer the old one"
	done
	rm "$work/held/out.txt" "$work/held/err.txt"
	[[ $(ls -A "$work/held" | LC_ALL=C sort | tr '\n' ' ') == "${members[*]} " ]] ||
		fail "with $member held, the folder holds $(ls -A "$work/held" | tr '\n' ' ')"
done
# let go, the same set replaces the old one: it was the hold that stopped it
(cd "$work/held" && win export set.gltf --world 1 --atlas "$(winpath "$atlas")" 2>/dev/null) ||
	fail "export set.gltf failed once no member was held"
cmp -s "$work/held/set.bin" "$work/windows/w1.bin" || fail "the set written once no member was held is not world 1's"
[[ $(ls -A "$work/held" | LC_ALL=C sort | tr '\n' ' ') == "${members[*]} " ]] ||
	fail "the set written once no member was held left $(ls -A "$work/held" | tr '\n' ' ')"
rm -r "$work/held" "$work/held-reference" "$work/hold.out"

echo "Windows tool: Ctrl+C during a run leaves nothing behind and ends it as Ctrl+C does"
# Wine hands a SIGINT to the console's Ctrl+C handlers, as the console would.
# The picture is encoded in memory and written in a moment at the end: the
# first Ctrl+C comes while it is encoded, the others as soon as a file
# shows, in up to five runs. What shows first is the temporary: short, "~sw"
# and four letters or digits, and the extension in lower case.
mkdir "$work/interrupted"
cd "$work/interrupted"
shopt -s dotglob nullglob
short='^~sw[a-z0-9]{4}\.png$'
met=false
for attempt in 0 1 2 3 4 5; do
	wine "$windows" png Big.PNG --scale 32 --atlas "$(winpath "$atlas")" >/dev/null 2>&1 &
	pid=$!
	shown=()
	if [[ $attempt == 0 ]]; then
		sleep 1
	else
		while kill -0 "$pid" 2>/dev/null && [[ ${#shown[@]} == 0 ]]; do shown=(*); done
	fi
	shown=(*)
	kill -INT "$pid" 2>/dev/null || true
	seen=false
	for f in "${shown[@]}"; do
		[[ $f != Big.PNG ]] || continue
		[[ $f =~ $short ]] || fail "the picture was written first as $f, not as ~swXXXX.png"
		seen=true
	done
	rc=0
	wait "$pid" || rc=$?
	if [[ $rc == 0 ]]; then
		[[ $attempt != 0 ]] || fail "Ctrl+C during the encoding did not stop the tool"
		rm Big.PNG # done before the Ctrl+C came
	else
		[[ $rc == $((0xC000013A & 0xFF)) ]] || fail "Ctrl+C during the run gave exit $rc, not STATUS_CONTROL_C_EXIT's"
	fi
	[[ -z $(ls -A) ]] || fail "Ctrl+C during the run left $(ls -A)"
	if $seen && [[ $rc != 0 ]]; then
		met=true
		break
	fi
done
shopt -u dotglob nullglob
$met || echo "  note: no Ctrl+C met a temporary in five runs; the write was not interrupted"
cd "$work"

echo "Windows tool: a file replaced in place keeps no temporary"
before=$(ls -A "$work/windows")
(cd "$work/windows" && win export w1.glb --atlas "$(winpath "$atlas")" 2>/dev/null) || fail "export over w1.glb failed"
same_file "$work/linux/w1.glb" "$work/windows/w1.glb"
[[ $(ls -A "$work/windows") == "$before" ]] ||
	fail "a temporary was left behind: $(comm -13 <(echo "$before") <(ls -A "$work/windows") | tr '\n' ' ')"
echo "Windows tool: all as on Linux"
