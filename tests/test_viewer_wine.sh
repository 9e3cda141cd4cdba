#!/usr/bin/env bash
# The Windows build of the viewer under Wine, started from its unpacked zip
# folder as a double-click starts it: its window opens with the caption
# "Selvarinth map [OpenGL ...] FPS:N", the ice line arrives on stdout alone,
# the map is textured from the folder's atlas once the view is turned over
# it, and Esc ends it with exit code 0. The renderer warning reads the GL
# renderer through opengl32.dll.
#   test_viewer_wine.sh UNPACKED_ZIP_DIR SCRATCH_DIR    (inside scripts/with-display,
#   WINEPREFIX set, wine on the PATH)
set -euo pipefail

folder=$(realpath "$1")
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# window_session.sh starts $viewer in a folder: here, Wine with the viewer
viewer=$work/selvarinth-under-wine
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$folder/selvarinth.exe" >"$viewer"
chmod +x "$viewer"
# shellcheck source=window_session.sh
source "$here/window_session.sh"
[[ -f $folder/background.png ]] || fail "no background.png in $folder"

echo "Windows viewer: window, caption, ice line, a textured map, Esc ends it with 0"
start "$folder"
sleep 2.5 # the frame rate is first measured 1.5 s after start
caption=$(xdotool getwindowname "$window")
echo "  caption: $caption"
caption_re='^Selvarinth map \[OpenGL [0-9]+\.[0-9]+[^] ]*\] FPS:-?[0-9]+$'
[[ $caption =~ $caption_re ]] || fail "caption '$caption'"
only_ice_count "$folder"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/textured.png"
shows_map_and_sky "$work/textured.png"
textured "$work/textured.png" yes
close esc
only_ice_count "$folder"
[[ ! -s $folder/stderr.txt ]] || fail "stderr: $(head -c 300 "$folder/stderr.txt")"

echo "Windows viewer: Mesa's llvmpipe with rasteriser threads is named through opengl32.dll"
start "$folder" LP_NUM_THREADS=2
grep -q "^selvarinth: warning: Mesa's llvmpipe renderer has a thread race" "$folder/stderr.txt" ||
	fail "no llvmpipe warning: $(head -c 300 "$folder/stderr.txt")"
close
rm -f "$folder/stdout.txt" "$folder/stderr.txt"
echo "Windows viewer: all as on Linux"
