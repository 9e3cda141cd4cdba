#!/usr/bin/env bash
# libpng out of memory: the atlas re-encoded for a textured export under
# every address-space limit around the one where libpng's own allocations
# fail. Each run succeeds, or exits 1 with the one line "out of memory" and
# leaves nothing; libpng's own words never reach standard error.
# usage: test_libpng_memory.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tool_checks.sh
. "$here/tool_checks.sh" "$@"
command -v prlimit > /dev/null || { echo "SKIP: no prlimit"; exit 77; }
command -v convert > /dev/null || { echo "SKIP: no ImageMagick convert"; exit 77; }

# wider than 4096: libpng's rows and zlib's window cost more than the atlas's
convert -size 4097x2049 xc:green big.png
mkdir run
low=40000 high=110000 step=500 # KiB
for format in gltf; do # obj and glb re-encode the atlas the same way
	outcomes=""
	for ((limit = low; limit <= high; limit += step)); do
		rm -rf run/*
		rc=0
		(cd run && exec prlimit --as=$((limit << 10)) "$tool" export "m.$format" --atlas ../big.png -q \
			> /dev/null 2> ../err.txt) || rc=$?
		case $rc in
		0) outcomes+=s ;;
		1)
			[[ $(cat err.txt) == "selvarinth-world: out of memory" ]] ||
				fail "$format under $limit KiB said: $(head -c 300 err.txt | tr '\n' '|')"
			[[ -z $(ls -A run) ]] || fail "$format under $limit KiB left $(ls -A run)"
			outcomes+=m ;;
		*) fail "$format under $limit KiB ended with exit code $rc: $(head -c 300 err.txt)" ;;
		esac
	done
	[[ $outcomes == m*s ]] || fail "$format: the limits tried do not span failure to success: $outcomes"
	echo "  export .$format: out of memory said as such from $low to $high KiB"
done
echo PASS
