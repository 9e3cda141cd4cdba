#!/usr/bin/env bash
# The tool out of memory: under every address-space limit from the smallest
# the program starts at up to a megabyte past where each command succeeds,
# the command either does its whole work, as without a limit, or exits 1 with
# the one line "out of memory" and leaves no file; never a signal.
# usage: test_out_of_memory.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tool_checks.sh
. "$here/tool_checks.sh" "$@"
command -v prlimit >/dev/null || skip "no prlimit (util-linux)"

step=64 # KiB
# the smallest limit at which the program runs at all; below it the loader fails
start=$((16 << 10))
until prlimit --as=$((start << 10)) "$tool" --version >/dev/null 2>&1; do
	start=$((start + step))
	[[ $start -le $((256 << 10)) ]] || fail "the tool does not start under 256 MiB"
done
echo "the tool starts at $start KiB"

commands=(
	"summary"
	"dump"
	"png world.png --atlas $atlas"
	"export world.glb --atlas $atlas"
	"export world.gltf --atlas $atlas"
	"export world.obj --atlas $atlas"
	"export world.ply"
	"export world.stl"
	"heightmap world.png"
)
mkdir reference run
for c in "${commands[@]}"; do
	# shellcheck disable=SC2086 # split on purpose
	(cd reference && rm -rf ./* && "$tool" $c >stdout.txt 2>/dev/null) || fail "'$c' fails without a limit"
	limit=$start succeeded=0
	while [[ $succeeded -lt $(((1 << 10) / step)) ]]; do
		[[ $limit -le $((start + (64 << 10))) ]] || fail "'$c' still fails under $limit KiB"
		rm -rf run/*
		rc=0
		# shellcheck disable=SC2086
		(cd run && exec prlimit --as=$((limit << 10)) "$tool" $c >stdout.txt 2>stderr.txt) || rc=$?
		case $rc in
		0)
			diff -r reference run --exclude=stderr.txt >/dev/null ||
				fail "'$c' under $limit KiB succeeded with other output than without a limit"
			succeeded=$((succeeded + 1)) ;;
		1)
			[[ $(grep -v '^there are' run/stderr.txt) == "selvarinth-world: out of memory" ]] ||
				fail "'$c' under $limit KiB said: $(head -c 300 run/stderr.txt)"
			[[ $(ls -A run | tr '\n' ' ') == "stderr.txt stdout.txt " ]] ||
				fail "'$c' under $limit KiB left $(ls -A run | tr '\n' ' ')"
			succeeded=0 ;;
		*)
			fail "'$c' under $limit KiB ended with exit code $rc: $(head -c 300 run/stderr.txt)" ;;
		esac
		limit=$((limit + step))
	done
	echo "  $c: sound at every limit"
done
echo "PASS"
