#!/bin/bash
# Checks the bash completion of selvarinth-world as bash calls it: sourced,
# its function run on COMP_WORDS and COMP_CWORD, the words it offers read
# back from COMPREPLY, in a folder of files with every extension it sorts by.
# Its commands, options, values and file extensions are compared with what
# the tool's --help lists, so that neither can change without the other.
# usage: test_completion.sh COMPLETION_FILE SCRATCH_DIR TOOL
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

here=$(dirname "$(realpath "$0")")
completion=$(realpath "$1")
tool=$(realpath "$3")
rm -rf "$2"
mkdir -p "$2"
cd "$2"

# shellcheck source=/dev/null
. "$completion"
[[ $(complete -p selvarinth-world) == "complete -F _selvarinth_world selvarinth-world" ]] ||
	fail "the completion is registered as '$(complete -p selvarinth-world 2>&1)'"

touch a.png B.PNG c.jpg "my world.png" w.glb w.GLTF m.obj p.ply s.stl t.txt h.png.txt h.r16 h.raw h.EXR
mkdir folder

# offers "WORDS" "EXPECTED": the line as typed, split on spaces, completed at
# its last word (empty after a trailing space); EXPECTED is the sorted offer,
# one per line, "|" between them
offers() {
	local line=$1 expected=$2 got
	read -r -a COMP_WORDS <<< "$line"
	[[ $line == *" " ]] && COMP_WORDS+=("")
	COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
	COMPREPLY=()
	_selvarinth_world
	got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | LC_ALL=C sort | paste -sd '|')
	[[ $got == "$expected" ]] || fail "'$line' offers '$got', not '$expected'"
}

echo "commands, then the file each writes by its extension"
offers "selvarinth-world " "ascii|dump|export|find|gallery|heightmap|png|splatmap|summary|typemap"
offers "selvarinth-world p" "png"
offers "selvarinth-world png " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world png a" "a.png"
offers "selvarinth-world heightmap " "B.PNG|a.png|folder|h.EXR|h.r16|h.raw|my world.png"
offers "selvarinth-world typemap " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world splatmap " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world export " "folder|m.obj|p.ply|s.stl|w.GLTF|w.glb"
offers "selvarinth-world export w" "w.GLTF|w.glb"
offers "selvarinth-world summary " ""
offers "selvarinth-world png a.png " ""
offers "selvarinth-world png - " ""
offers "selvarinth-world --world 3 " "ascii|dump|export|find|gallery|heightmap|png|splatmap|summary|typemap"
offers "selvarinth-world --seed 5 export " "folder|m.obj|p.ply|s.stl|w.GLTF|w.glb"

echo "options: the common ones and the command's own"
offers "selvarinth-world png --s" "--scale|--seed|--seeds|--shore-radius|--size|--smooth-passes|--smooth-radius"
offers "selvarinth-world ascii --c" "--color"
offers "selvarinth-world export --s" "--seed|--seeds|--shore-radius|--size|--smooth-passes|--smooth-radius|--solid"
offers "selvarinth-world summary --s" "--seed|--seeds|--shore-radius|--size|--smooth-passes|--smooth-radius"
offers "selvarinth-world heightmap --a" ""
offers "selvarinth-world heightmap --s" "--seabed|--seed|--seeds|--shore-radius|--size|--smooth-passes|--smooth-radius"
offers "selvarinth-world typemap --a" "--atlas"
offers "selvarinth-world splatmap --b" "--blend"
offers "selvarinth-world png --r" ""
offers "selvarinth-world dump -" "--help|--quiet|--seed|--seeds|--shore-radius|--size|--smooth-passes|--smooth-radius|--version|--world|-h|-q"
offers "selvarinth-world --q" "--quiet"

echo "option values: atlases, formats, and nothing for numbers"
offers "selvarinth-world png x.png --atlas " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world png --atlas a" "a.png"
# bash splits --atlas=a at the '=' (COMP_WORDBREAKS)
offers "selvarinth-world png --atlas = " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world png --atlas = a" "a.png"
offers "selvarinth-world export - --format " "glb|ply|stl"
offers "selvarinth-world export - --format s" "stl"
offers "selvarinth-world png --atlas a.png " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world png --atlas = a.png " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world --world " ""
offers "selvarinth-world summary --seed " ""
offers "selvarinth-world png x.png --scale " ""
offers "selvarinth-world heightmap h.png --tiles " ""
offers "selvarinth-world splatmap s.png --blend " ""
offers "selvarinth-world heightmap h.png --resolution 40" "4033|4097"
offers "selvarinth-world summary --size " "100|1024|128|2048|256|4096|512"
offers "selvarinth-world summary --size 10" "100|1024"
offers "selvarinth-world --size=2" "--size=2048|--size=256"
offers "selvarinth-world --size 300x17 " "ascii|dump|export|find|gallery|heightmap|png|splatmap|summary|typemap"
offers "selvarinth-world summary --seeds " ""
offers "selvarinth-world summary --smooth-radius " ""
offers "selvarinth-world find --isa a" "auto|avx2|avx512"
offers "selvarinth-world find --show ice,la" "ice,lakes|ice,land|ice,largest_island"
offers "selvarinth-world find --where " ""
offers "selvarinth-world find --shard " ""
offers "selvarinth-world find --merge " "folder|h.png.txt|t.txt"
offers "selvarinth-world find --s" "--seed|--seeds|--shard|--shore-radius|--show|--size|--smooth-passes|--smooth-radius"
offers "selvarinth-world gallery --seed-list " "folder|h.png.txt|t.txt"
offers "selvarinth-world gallery --c" "--columns"

echo "the completion offers what --help lists"
# shellcheck disable=SC2034 # read by tool_help.sh
help=$("$tool" --help) || fail "$tool --help failed"
# shellcheck source=tests/tool_help.sh
. "$here/tool_help.sh"
# lines to the form offers compares: sorted, "|" between them
joined() { sed '/^$/d' | LC_ALL=C sort -u | paste -sd '|'; }
# the files here that end in one of the extensions (in any case), and the folder
files_ending() {
	local name extension
	for name in *; do
		if [[ -d $name ]]; then
			echo "$name"
			continue
		fi
		for extension; do
			[[ ${name,,} == *."$extension" ]] && echo "$name"
		done
	done
}
commands=$(help_commands)
[[ -n $commands ]] || fail "--help lists no commands: $help"
common=$(help_common_options)
[[ $common == *--help* ]] || fail "--help lists no options of every command: '$common'"
offers "selvarinth-world " "$(joined <<< "$commands")"
offers "selvarinth-world -" "$({ echo "$common"; for c in $commands; do help_command_options "$c"; done; } | joined)"
for c in $commands; do
	offers "selvarinth-world $c -" "$({ echo "$common"; help_command_options "$c"; } | joined)"
	if [[ $(help_term "$c") == "$c FILE"* ]]; then
		mapfile -t extensions < <(help_extensions "$c")
		offers "selvarinth-world $c " "$(files_ending "${extensions[@]}" | joined)"
	else
		offers "selvarinth-world $c " ""
	fi
done
# a value is no command: the command still comes after it
for option in $(help_valued_options); do
	offers "selvarinth-world $option x " "$(joined <<< "$commands")"
done
offers "selvarinth-world export - --format " "$(help_format_values | joined)"

echo "all completion checks passed"
