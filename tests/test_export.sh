#!/bin/bash
# Checks selvarinth-world export and heightmap from the outside: each format's
# files and nothing else, opened by assimp with the mesh's counts; the
# heightmap's size, depth and heights; bad usage and failed writes, which
# leave nothing behind, not even one file of a set.
# usage: test_export.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail

. "$(dirname "$0")/tool_checks.sh" "$@"
for t in assimp identify strace; do
	command -v $t > /dev/null || skip "$t is missing (scripts/setup installs it)"
done


# "Vertices" and "Faces" as assimp reads the file. OBJ and STL name a vertex
# per face corner: assimp joins OBJ's equal ones by default, and STL, whose
# corners carry their face's normal, is read raw.
assimp_counts() {
	local raw=()
	[[ $1 == *.stl ]] && raw=(--raw)
	assimp info "$1" "${raw[@]}" 2> /dev/null | awk '$1 == "Vertices:" { v = $2 } $1 == "Faces:" { f = $2 } END { print v, f }'
}

"$tool" dump > dump.txt 2> /dev/null
vertices=$(grep -c '^vertex ' dump.txt || true) # grep -c fails on a count of 0
triangles=$(grep -c '^tri ' dump.txt || true)
rm dump.txt

echo "export: each format, its companions, opened by assimp with the mesh's counts"
mkdir formats && cd formats
for f in w.glb w.gltf w.obj w.ply w.stl; do
	options=()
	[[ $f == *.glb || $f == *.gltf || $f == *.obj ]] && options=(--atlas "$atlas")
	"$tool" export "$f" --world 1 "${options[@]}" > out.txt 2> "$tool_errors" || fail "export $f failed: $(told)"
	[[ ! -s out.txt ]] || fail "export $f wrote to stdout"
	rm out.txt
	expected="$vertices $triangles"
	[[ $f == *.stl ]] && expected="$((3 * triangles)) $triangles" # STL has no shared vertices
	[[ $(assimp_counts "$f") == "$expected" ]] || fail "assimp reads $f as '$(assimp_counts "$f")', not '$expected'"
done
"$tool" export s.stl --solid 2> "$tool_errors" || fail "export --solid failed: $(told)"
# the surface, and three faces for each of the 400 steps around the edge
[[ $(assimp_counts s.stl) == "$((3 * (triangles + 1200))) $((triangles + 1200))" ]] || fail "assimp reads the solid as '$(assimp_counts s.stl)'"
only_files s.stl w-atlas.png w.bin w.glb w.gltf w.mtl w.obj w.ply w.stl
cmp -s w.stl s.stl && fail "--solid changed nothing"
[[ $(head -c 5 w.stl) != solid ]] || fail "a binary STL begins like an ASCII one"
# assimp's OBJ writer joins exactly equal positions: the surface STL welds
# into one point per grid corner, open only along the 400 steps of its edge
mkdir ../weld
assimp export w.stl ../weld/w.obj > /dev/null 2>&1 || fail "assimp cannot convert the surface STL"
[[ $(grep -c '^v ' ../weld/w.obj) == 10201 ]] || fail "the surface STL welds into $(grep -c '^v ' ../weld/w.obj) points"
edges=$(awk '$1 == "f" {
		for (i = 2; i <= 4; i++) { split($i, a, "/"); v[i] = a[1] }
		for (i = 2; i <= 4; i++) { p = v[i]; q = v[i == 4 ? 2 : i + 1]; n[p < q ? p " " q : q " " p]++ }
	}
	END { for (e in n) { open += n[e] == 1; crowded += n[e] > 2 } print open + 0, crowded + 0 }' ../weld/w.obj)
[[ $edges == "400 0" ]] || fail "the welded surface STL has open and crowded edges '$edges', not '400 0'"
rm -r ../weld
"$tool" export again.glb --world 2 --atlas "$atlas" 2> "$tool_errors" || fail "export --world 2 failed: $(told)"
cmp -s w.glb again.glb && fail "world 2 exports as world 1"
grep -q "Selvarinth world 2" again.glb || fail "the .glb's node is not named after world 2"
rm again.glb
cd ..

echo "heightmap: 101 x 101 16-bit grey, both heights on stdout and in the file"
"$tool" heightmap h.png > h.txt 2> "$tool_errors" || fail "heightmap failed: $(told)"
read -r -a ihdr < <(od -An -tu1 -j16 -N10 h.png)
[[ "${ihdr[*]}" == "0 0 0 101 0 0 0 101 16 0" ]] || fail "heightmap header: ${ihdr[*]}"
low=$(sed -n 's/^lowest corner height (world units): //p' h.txt)
high=$(sed -n 's/^highest corner height (world units): //p' h.txt)
[[ $(wc -l < h.txt) == 2 && -n $low && -n $high ]] || fail "heightmap printed: $(cat h.txt)"
[[ $(awk -v l="$low" -v h="$high" 'BEGIN { print (h > l + 10) }') == 1 ]] || fail "heights $low to $high"
# ImageMagick as an independent reader of the PNG's text
held=$(identify -format '%[Lowest height] %[Highest height] %z %[colorspace] %wx%h' h.png 2>&1 || true)
[[ $held == "$low $high 16 Gray 101x101" ]] || fail "ImageMagick reads the heightmap as '$held'"
rm h.png h.png.json h.txt

echo "bad usage: exit 2, the reason and a pointer to --help on stderr"
bad_usages=(
	"export"
	"export w"
	"export w.xyz"
	"export w.png"
	"export w.glb extra"
	"export w.glb --solid"
	"export w.ply --atlas a.png"
	"export w.stl --atlas a.png"
	"export w.glb --scale 2"
	"export w.glb --color"
	"heightmap"
	"heightmap h.png --solid"
	"heightmap h.png --atlas a.png"
	"heightmap a.png b.png"
	"png p.png --solid"
	"summary --solid"
)
expect_usage_errors "${bad_usages[@]}"
"$tool" export w.xyz 2> err.txt && fail "an unknown extension was exported"
grep -q "^selvarinth-world: export writes .glb, .gltf, .obj, .ply or .stl, not 'w.xyz'$" err.txt ||
	fail "an unknown extension's message: $(head -n 1 err.txt)"
rm err.txt
only_files formats

echo "failures: exit 1, one line, nothing of the set left behind"
mkdir out && cd out
expect_failure "cannot write /nonexistent/dir/w\.glb: No such file or directory" export /nonexistent/dir/w.glb --atlas "$atlas"
expect_failure "cannot write /nonexistent/dir/h\.png: No such file or directory" heightmap /nonexistent/dir/h.png
echo "not a picture" > broken.png
# the reason after the name, where the tool gives one, is the atlas check's own
expect_failure "cannot read atlas broken\.png(: .+)?" export w.obj --atlas broken.png
expect_failure "cannot read atlas missing\.png(: .+)?" export w.gltf --atlas missing.png
only_files broken.png
# a companion that cannot be written stops the whole set
echo "keep me" > w.gltf
mkdir w.bin
expect_failure "cannot write w\.bin: not a regular file" export w.gltf --atlas "$atlas"
[[ $(cat w.gltf) == "keep me" ]] || fail "a failed set replaced its first file"
mkdir w-atlas.png
expect_failure "cannot write w-atlas\.png: not a regular file" export w.obj --atlas "$atlas"
only_files broken.png w-atlas.png w.bin w.gltf
rmdir w.bin w-atlas.png
"$tool" export w.gltf --atlas "$atlas" 2> "$tool_errors" || fail "export over an old .gltf failed: $(told)"
[[ $(cat w.gltf) != "keep me" ]] || fail "the old .gltf was not replaced"
only_files broken.png w-atlas.png w.bin w.gltf
cd ..

echo "names: refused where they cannot stand in an OBJ's text, before anything is written"
mkdir names && cd names
# name | the reason after "'NAME.mtl' cannot be named in an OBJ file: "
refused=(
	$'inj\nv 1e30 0 0\nx.obj|it holds a control character, such as a newline, or a byte that is not UTF-8'
	$'tab\there.obj|it holds a control character, such as a newline, or a byte that is not UTF-8'
	$'title\e]0;OWNED\a.obj|it holds a control character, such as a newline, or a byte that is not UTF-8'
	$'latin\xe9.obj|it holds a control character, such as a newline, or a byte that is not UTF-8'
	" leading.obj|readers drop the space it begins with"
	"-dash.obj|map_Kd reads a name that begins with '-' as an option"
	"hash#tag.obj|readers take '#' for the start of a comment"
	"back\\slash.obj|readers take '\\' for a folder separator or a line's continuation"
)
for row in "${refused[@]}"; do
	name=${row%%|*}
	shown=$(printf '%q' "$name")
	set +e
	"$tool" export --atlas "$atlas" -- "$name" > out.txt 2> err.txt
	rc=$?
	set -e
	[[ $rc == 2 && ! -s out.txt ]] || fail "export $shown gave exit $rc"
	LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' < err.txt) && fail "export $shown wrote a control character to the terminal"
	reason=$(head -n 1 err.txt)
	[[ $reason == "selvarinth-world: '"*".mtl' cannot be named in an OBJ file: ${row#*|}" ]] ||
		fail "export $shown said: $reason"
	rm out.txt err.txt
	[[ -z $(ls -A) ]] || fail "export $shown left $(ls -A)"
done
# names with spaces, and folders with any name, stay as they are
mkdir $'folder\nwith a newline'
for name in "with space.obj" "trailing .obj" "two  spaces.obj" "café.obj" $'folder\nwith a newline/w.obj'; do
	shown=$(printf '%q' "$name")
	"$tool" export "$name" --atlas "$atlas" 2> "$tool_errors" || fail "export $shown failed: $(told)"
	[[ $(assimp_counts "$name") == "$vertices $triangles" ]] || fail "assimp reads $shown as '$(assimp_counts "$name")'"
	texture=$(assimp info "$name" 2> /dev/null | grep -A1 '^Texture Refs' | tail -n 1 || true)
	[[ $texture == "    '$(basename "${name%.obj}")-atlas.png'" ]] || fail "assimp finds $shown's texture as '$texture'"
done
cd .. && rm -r names

echo "sets: members that are one file are refused"
mkdir same && cd same
echo "old" > a.gltf
ln -s a.gltf a.bin
expect_failure "cannot write a\.bin: a symbolic link, .*" export a.gltf --atlas "$atlas"
echo "old" > b.obj
ln b.obj b.mtl
expect_failure "cannot write b\.mtl: the same file as b\.obj" export b.obj --atlas "$atlas"
echo "old" > c-atlas.png
ln -s "$(pwd)/c-atlas.png" c.obj
expect_failure "cannot write c-atlas\.png: the same file as c\.obj" export c.obj --atlas "$atlas"
[[ $(cat a.gltf b.obj c-atlas.png | tr '\n' ' ') == "old old old " ]] || fail "a refused set changed its files"
only_files a.bin a.gltf b.mtl b.obj c-atlas.png c.obj
cd ..

# Each world's .gltf set, to tell a whole set from a mix of two.
mkdir reference
for k in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
	mkdir "reference/$k"
	(cd "reference/$k" && "$tool" export set.gltf --world "$k" --atlas "$atlas" 2> "$tool_errors") || fail "export --world $k failed: $(told)"
done
# the world whose set.gltf, set.bin and set-atlas.png folder holds, or "mixed"
set_world() {
	local k
	for k in $(seq 1 16); do
		if cmp -s "$1/set.gltf" "reference/$k/set.gltf"; then
			cmp -s "$1/set.bin" "reference/$k/set.bin" && cmp -s "$1/set-atlas.png" "reference/$k/set-atlas.png" &&
				echo "$k" && return
			break
		fi
	done
	echo mixed
}

# Runs the tool in the background under strace, each of the system calls
# named in $slow held for 0.5 s and logged in ../calls.txt as it begins; $pid
# is the tool's own process, $tracer the job to wait for, which ends as the
# tool does. The leak checker of a sanitized build cannot run under ptrace:
# it is left out there, or every traced tool that exits would abort.
traced() {
	local calls
	calls=$(tr ' ' , <<< "$slow")
	# shellcheck disable=SC2016 # expanded by the inner shell
	ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -o ../calls.txt -e trace="$calls" -e inject="$calls":delay_enter=500000 \
		sh -c 'echo $$ > ../tool.pid; exec "$@"' sh "$tool" "$@" 2> /dev/null &
	tracer=$!
	while [[ ! -s ../tool.pid ]]; do sleep 0.01; done
	pid=$(cat ../tool.pid)
	rm ../tool.pid
}
temporaries() { compgen -G '.selvarinth-world-*' | wc -l; }
# waits until the folder holds $1 temporaries, or the tool has ended
await_temporaries() {
	while [[ $(temporaries) != "$1" ]] && kill -0 "$pid" 2> /dev/null; do sleep 0.01; done
}
if strace -qq -o /dev/null true 2> /dev/null; then
	echo "sets: a second signal during the cleanup is held back until it is done"
	mkdir cleanup && cd cleanup
	for second in TERM USR1; do
		slow="fsync unlink unlinkat"
		traced export set.gltf --atlas "$atlas"
		await_temporaries 3
		kill -TERM "$pid" || fail "the export ended before its commit"
		await_temporaries 2 # the first is removed: the cleanup has begun
		kill -"$second" "$pid" 2> /dev/null || true # ended already if this shell was kept waiting
		set +e
		wait "$tracer"
		rc=$?
		set -e
		[[ $rc == 143 ]] || fail "SIGTERM, then SIG$second during the cleanup gave exit $rc"
		[[ -z $(ls -A) ]] || fail "SIGTERM, then SIG$second during the cleanup left $(ls -A)"
	done
	cd ..

	echo "sets: a signal between the renames waits until the set is whole"
	mkdir renames && cd renames
	cp ../reference/2/* .
	slow="rename renameat renameat2"
	traced export set.gltf --world 1 --atlas "$atlas"
	# while the first rename is held
	while ! grep -q '^rename' ../calls.txt && kill -0 "$pid" 2> /dev/null; do sleep 0.01; done
	kill -TERM "$pid" || fail "the export ended before its renames"
	set +e
	wait "$tracer"
	rc=$?
	set -e
	[[ $rc == 143 ]] || fail "SIGTERM between the renames gave exit $rc"
	cd ..
	[[ $(set_world renames) == 1 ]] || fail "SIGTERM between the renames left the set of world $(set_world renames)"

	echo "sets: a member that became a folder during the write stops the set before its first rename"
	mkdir folder && cd folder
	cp ../reference/2/* .
	slow="fsync"
	traced export set.gltf --world 1 --atlas "$atlas"
	await_temporaries 3
	rm set.bin && mkdir set.bin
	set +e
	wait "$tracer"
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "a member that became a folder gave exit $rc"
	cmp -s set.gltf ../reference/2/set.gltf || fail "a member that became a folder left a new set.gltf"
	only_files set-atlas.png set.bin set.gltf
	cd ..
	only_files calls.txt cleanup folder formats out reference renames same
	rm -r calls.txt cleanup folder renames
else
	echo "note: strace cannot trace here; signals during a set's commit are not checked"
fi

echo "sets: writers of one set at once, through two names of its folder, leave one world's set"
mkdir race && cd race
ln -s . link
for round in $(seq 1 24); do
	writers=()
	for k in $(seq 1 16); do
		name=set.gltf
		(( k % 2 )) || name=link/set.gltf
		"$tool" export "$name" --world "$k" --atlas "$atlas" 2> /dev/null &
		writers+=($!)
	done
	for writer in "${writers[@]}"; do
		wait "$writer" || fail "a writer in round $round failed"
	done
	cd ..
	[[ $(set_world race) != mixed ]] || fail "round $round of 16 writers left a mix of worlds"
	cd race
done
only_files link set-atlas.png set.bin set.gltf
# the lock is a writer's own: another program's lock on the folder, which
# any reader can take, stops neither a set nor a single file
(exec 9< . && flock 9 && exec sleep 60) &
holder=$!
while flock -n . true; do sleep 0.01; done
timeout 5 "$tool" export set.obj --atlas "$atlas" 2> "$tool_errors" || fail "a lock on the folder stopped a set: $(told)"
timeout 5 "$tool" export set.glb --atlas "$atlas" 2> "$tool_errors" || fail "a lock on the folder stopped a single file: $(told)"
kill "$holder"
wait "$holder" 2> /dev/null || true # ended by the kill
rm set.obj set.mtl
# a writer that keeps the set's lock (its renames held by strace) stops
# another, after a while and with a reason
if strace -qq -o /dev/null true 2> /dev/null; then
	ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -o /dev/null \
		-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:delay_enter=12000000:when=1 \
		"$tool" export set.gltf --atlas "$atlas" 2> /dev/null &
	holder=$!
	while [[ ! -e .selvarinth-world.lock ]]; do sleep 0.01; done
	expect_failure "cannot write set\.obj: another process has kept its folder locked for 10 seconds" \
		export set.obj --atlas "$atlas"
	wait "$holder" || fail "the writer that held the lock failed"
fi
only_files link set-atlas.png set.bin set.glb set.gltf
cd ..
rm -r race reference

echo "all export checks passed"
