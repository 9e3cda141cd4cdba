#!/usr/bin/env bash
# The Windows build's --capture-sky under Wine against the Linux build's: the
# six faces, the strip and the HDR panorama, from the same view, equal within
# a small error (both draw with Mesa here); no .exr, which the Windows build
# does not write, and the sidecar lists none.
#   test_sky_wine.sh UNPACKED_ZIP_DIR SCRATCH_DIR LINUX_VIEWER    (inside
#   scripts/with-display, WINEPREFIX set, wine on the PATH)
set -euo pipefail

folder=$(realpath "$1")
work=$2
linux=$(realpath "$3")
rm -rf "$work"
mkdir -p "$work/windows" "$work/linux"
work=$(realpath "$work")
fail() { echo "FAIL: $*" >&2; exit 1; }

args=(--window 256x192 --sky-size 64 --view 420,300,-380,90,-10)
echo "Windows viewer: --capture-sky under Wine"
(cd "$work/windows" && cp "$folder/background.png" . &&
	timeout 120 wine "$folder/selvarinth.exe" "${args[@]}" --capture-sky sky >stdout.txt 2>stderr.txt) ||
	fail "the Windows viewer ended with $?: $(cat "$work/windows/stderr.txt")"
(cd "$work/linux" && cp "$folder/background.png" . &&
	timeout 120 "$linux" "${args[@]}" --capture-sky sky >stdout.txt 2>stderr.txt) ||
	fail "the Linux viewer ended with $?: $(cat "$work/linux/stderr.txt")"
grep -q '^selvarinth: sky saved as sky-px.png to -nz.png, -strip.png, .hdr and .json' "$work/windows/stderr.txt" ||
	fail "the Windows viewer said: $(cat "$work/windows/stderr.txt")"
[[ ! -e $work/windows/sky.exr ]] || fail "the Windows build wrote an .exr"
grep -q 'sky.exr' "$work/windows/sky.json" && fail "the Windows sidecar lists an .exr"
# RMSE as a fraction of the full range: one or two levels of 255 where the
# rasterisers agree, far more for a face turned or mirrored
for form in -px.png -nx.png -py.png -ny.png -pz.png -nz.png -strip.png .hdr; do
	[[ -f $work/windows/sky$form ]] || fail "the Windows viewer wrote no sky$form"
	error=$(compare -metric RMSE "$work/windows/sky$form" "$work/linux/sky$form" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
	echo "  sky$form: RMSE $error"
	awk -v e="$error" 'BEGIN { exit !(e + 0 <= 0.01) }' || fail "sky$form differs from Linux's by $error"
done
echo "PASS"
