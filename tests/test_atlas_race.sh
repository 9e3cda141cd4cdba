#!/usr/bin/env bash
# The atlas swapped under its name while the tool loads it: a helper renames
# a sound atlas and a 19 KB PNG whose header claims 65536 x 65536 RGB into the
# name over and over, and each of some hundreds of pictures is either drawn
# with the sound atlas or refused in one line naming the header; none crashes.
# usage: test_atlas_race.sh TOOL ATLAS_SWAP SCRATCH_DIR ATLAS
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
swap=$(realpath "$2")
# shellcheck source=tool_checks.sh
. "$here/tool_checks.sh" "$1" "$3" "$4"

cp "$atlas" good.png
"$swap" hostile bad.png
echo "hostile atlas: $(stat -c %s bad.png) bytes"
"$tool" png reference.png --atlas good.png 2>/dev/null
refusal="selvarinth-world: cannot read atlas background.png: 65536 x 65536 pixels, more than 8192 on a side"

cp good.png background.png
"$swap" swap good.png bad.png background.png &
swapper=$!
trap 'unfinished; kill "$swapper" 2>/dev/null || true' EXIT

drawn=0 refused=0
for i in $(seq 300); do
	rc=0
	"$tool" png picture.png --atlas background.png 2>err.txt || rc=$?
	case $rc in
	0)
		cmp -s picture.png reference.png || fail "run $i drew a picture unlike the sound atlas's"
		drawn=$((drawn + 1)) ;;
	1)
		[[ $(grep -v '^there are' err.txt) == "$refusal" ]] || fail "run $i said: $(cat err.txt)"
		refused=$((refused + 1)) ;;
	*)
		fail "run $i ended with exit code $rc: $(head -c 300 err.txt)" ;;
	esac
	rm -f picture.png
done
kill -0 "$swapper" 2>/dev/null || fail "the swapper stopped early"
echo "drawn $drawn, refused $refused"
# both files were met, or there was no race
[[ $drawn -gt 0 && $refused -gt 0 ]] || fail "the race met only one of the files"
echo "PASS"
