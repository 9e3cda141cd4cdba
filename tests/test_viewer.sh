#!/usr/bin/env bash
# Runs the viewer as a user would, in a real window: without a display it must
# give up with exit code 1; with one it shows the map under its captured sky,
# keeps the caption current, prints only the ice count and exits 0 when its
# window is closed, with or without the atlas beside it.
#   test_viewer.sh VIEWER WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
work=$2
atlas=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run this under scripts/with-display"
[[ -r $atlas ]] || fail "no atlas at $atlas"
for tool in xdotool wmctrl import convert timeout; do
	command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup)"
done
rm -rf "$work"
mkdir -p "$work"

# Share of the window's pixels in a class, as a fraction. Sampling keeps
# whole pixels: no blending of sky and map at their border.
share() { convert "$1" -sample 256x192 -fx "$2" -format '%[fx:mean]' info:; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

# The sky is the captures' clear colour, pure blue: the frame buffer itself
# is cleared to black just before the view is drawn, so blue comes only
# through the skybox. The map, textured or its plain grey, is anything
# with real red and green in it.
sky='r < 0.125 && g < 0.125 && b > 0.875'
map='r + g > 0.375'

viewer_pid=""
trap '[[ -n $viewer_pid ]] && kill "$viewer_pid" 2>/dev/null; true' EXIT

# start DIR [ENV...]: runs the viewer in DIR and sets window to its window
start() {
	local dir=$1
	shift
	(cd "$dir" && exec env "$@" "$viewer" >stdout.txt 2>stderr.txt) &
	viewer_pid=$!
	window=$("$here/../scripts/wait-window" "$viewer_pid" '^Selvarinth map \[' "$dir/stderr.txt") ||
		fail "no captioned viewer window from the viewer in $dir"
}

# close: closes the window as a user would and checks the exit code is 0
close() {
	wmctrl -c "Selvarinth map" || fail "wmctrl could not close the window"
	for _ in $(seq 300); do
		kill -0 "$viewer_pid" 2>/dev/null || break
		sleep 0.1
	done
	kill -0 "$viewer_pid" 2>/dev/null && fail "the viewer still runs 30 s after its window was closed"
	local status=0
	wait "$viewer_pid" || status=$?
	viewer_pid=""
	[[ $status -eq 0 ]] || fail "exit code $status after closing the window, expected 0"
}

# shows_map_and_sky SHOT: the over-the-map view has both in real amounts
shows_map_and_sky() {
	local s m
	s=$(share "$1" "$sky")
	m=$(share "$1" "$map")
	echo "  $(basename "$1"): sky $s, map $m"
	at_least "$s" 0.05 || fail "$1 shows almost no sky ($s of the pixels)"
	at_least "$m" 0.2 || fail "$1 shows almost none of the map ($m of the pixels)"
}

# cpu_ticks SECONDS: the viewer's CPU time over SECONDS, in 1/100 s
cpu_ticks() {
	local before after
	before=$(awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat")
	sleep "$1"
	after=$(awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat")
	echo $((after - before))
}

# only_ice_count DIR: the viewer run in DIR printed the one line and nothing else
only_ice_count() {
	printf 'there are 14 ice blocks\n' | cmp -s - "$1/stdout.txt" ||
		fail "stdout in $1 is not just the ice count: $(head -c 300 "$1/stdout.txt")"
}

echo "no display: exit code 1 at once, nothing printed"
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$viewer" >nodisplay.out 2>nodisplay.err) || status=$?
[[ $status -ne 124 ]] || fail "without a display the viewer still ran after 30 s"
[[ $status -eq 1 ]] || fail "without a display the exit code is $status, expected 1"
[[ ! -s $work/nodisplay.out && ! -s $work/nodisplay.err ]] || fail "without a display it printed: $(cat "$work/nodisplay.out" "$work/nodisplay.err")"

echo "window: caption, the map under its sky, only the ice count, exit code 0"
mkdir "$work/textured"
cp "$atlas" "$work/textured/background.png"
start "$work/textured"
sleep 2.5 # the frame rate is first measured 1.5 s after start
caption=$(xdotool getwindowname "$window")
echo "  caption: $caption"
# the OpenGL driver names itself "OpenGL " and the first word of GL_VERSION
caption_re='^Selvarinth map \[OpenGL [0-9]+\.[0-9]+[^] ]*\] FPS:-?[0-9]+$'
[[ $caption =~ $caption_re ]] || fail "caption '$caption'"
only_ice_count "$work/textured" # already there while it runs: not held in a buffer
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/textured.png"
shows_map_and_sky "$work/textured.png"

echo "idle: minimised it costs next to no CPU, restored it draws again"
xdotool windowminimize --sync "$window"
sleep 0.5
idle=$(cpu_ticks 3)
echo "  minimised: $idle/100 s of CPU in 3 s"
[[ $idle -le 30 ]] || fail "minimised, the viewer still used $idle/100 s of CPU in 3 s"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowmap --sync "$window"
sleep 0.5
busy=$(cpu_ticks 2)
echo "  restored: $busy/100 s of CPU in 2 s"
[[ $busy -ge 100 ]] || fail "restored, the viewer used only $busy/100 s of CPU in 2 s: it does not draw"
close
only_ice_count "$work/textured"
[[ ! -s $work/textured/stderr.txt ]] || fail "stderr is not empty: $(cat "$work/textured/stderr.txt")"

echo "llvmpipe with rasteriser threads: one line of warning on stderr"
mkdir "$work/threads"
cp "$atlas" "$work/threads/background.png"
start "$work/threads" -u LP_NUM_THREADS
close
grep -q "llvmpipe" "$work/threads/stderr.txt" || fail "no warning about llvmpipe: $(cat "$work/threads/stderr.txt")"
[[ $(wc -l <"$work/threads/stderr.txt") -eq 1 ]] || fail "more than one line on stderr: $(cat "$work/threads/stderr.txt")"
only_ice_count "$work/threads"

echo "no atlas: the map is drawn untextured, only the ice count, exit code 0"
mkdir "$work/bare"
start "$work/bare"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/bare.png"
shows_map_and_sky "$work/bare.png"
close
only_ice_count "$work/bare" # the engine's complaint about the atlas stays quiet too

echo "PASS"
