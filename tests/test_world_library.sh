#!/bin/bash
# The world library on its own: a program that links it and no engine builds
# the same worlds the tool's scene node does, grid and mesh, one array or in
# pieces, two worlds side by side.
# usage: test_world_library.sh TOOL PROGRAM SCRATCH_DIR
set -euo pipefail
tool=$(realpath "$1") program=$(realpath "$2")
mkdir -p "$3" && cd "$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

if readelf -d "$program" | grep -qi 'irrlicht'; then
	fail "world_from_seed links the engine: $(readelf -d "$program" | grep -i irrlicht)"
fi

# seed, then the size and seeds given to both (none: the defaults)
cases=("7" "123456789" "4294967295" "99 77 130 400" "5 300 200 2000")
for c in "${cases[@]}"; do
	read -r seed w h seeds <<< "$c"
	options=(--seed "$seed")
	args=("$seed")
	if [[ -n ${w:-} ]]; then
		options+=(--size "${w}x$h" --seeds "$seeds")
		args+=("$w" "$h" "$seeds")
	fi
	"$tool" dump "${options[@]}" 2> /dev/null > dump.txt || fail "dump ${options[*]} failed"
	"$program" "${args[@]}" > library.txt || fail "world_from_seed ${args[*]} failed"
	cmp -s <(grep '^block ' dump.txt) <(grep '^block ' library.txt) \
		|| fail "seed $c: the library's grid differs from the node's"
	vertices=$(grep -c '^vertex ' dump.txt) triangles=$(grep -c '^tri ' dump.txt)
	[[ $(tail -n 1 library.txt) == "mesh $vertices vertices $((3 * triangles)) indices" ]] \
		|| fail "seed $c: the library's mesh is '$(tail -n 1 library.txt)', the node's $vertices vertices"
	unset w h seeds
done
echo "world library: every grid and mesh equals the node's"
