#!/bin/bash
# Checks the bash completion of selvarinth-world as bash calls it: sourced,
# its function run on COMP_WORDS and COMP_CWORD, the words it offers read
# back from COMPREPLY, in a folder of files with every extension it sorts by.
# usage: test_completion.sh COMPLETION_FILE SCRATCH_DIR
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

completion=$(realpath "$1")
rm -rf "$2"
mkdir -p "$2"
cd "$2"

# shellcheck source=/dev/null
. "$completion"
[[ $(complete -p selvarinth-world) == "complete -F _selvarinth_world selvarinth-world" ]] ||
	fail "the completion is registered as '$(complete -p selvarinth-world 2>&1)'"

touch a.png B.PNG c.jpg "my world.png" w.glb w.GLTF m.obj p.ply s.stl t.txt h.png.txt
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
offers "selvarinth-world " "ascii|dump|export|heightmap|png|summary"
offers "selvarinth-world p" "png"
offers "selvarinth-world png " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world png a" "a.png"
offers "selvarinth-world heightmap " "B.PNG|a.png|folder|my world.png"
offers "selvarinth-world export " "folder|m.obj|p.ply|s.stl|w.GLTF|w.glb"
offers "selvarinth-world export w" "w.GLTF|w.glb"
offers "selvarinth-world summary " ""
offers "selvarinth-world png a.png " ""
offers "selvarinth-world png - " ""
offers "selvarinth-world --world 3 " "ascii|dump|export|heightmap|png|summary"
offers "selvarinth-world --seed 5 export " "folder|m.obj|p.ply|s.stl|w.GLTF|w.glb"

echo "options: the common ones and the command's own"
offers "selvarinth-world png --s" "--scale|--seed"
offers "selvarinth-world ascii --c" "--color"
offers "selvarinth-world export --s" "--seed|--solid"
offers "selvarinth-world summary --s" "--seed"
offers "selvarinth-world heightmap --a" ""
offers "selvarinth-world dump -" "--help|--quiet|--seed|--version|--world|-h|-q"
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

echo "all completion checks passed"
