#!/usr/bin/env bash
# Runs the viewer as a user would, in a real window: without a display it must
# give up with exit code 1 and one line saying why; with one it shows the map
# under its captured sky, keeps the caption current, prints only the ice count
# and exits 0 when its window is closed or Esc is pressed, with or without the
# atlas beside it; without one, or with a FIFO in its place, it says once on
# stderr why the map is untextured.
#   test_viewer.sh VIEWER WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
work=$2
atlas=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
[[ -r $atlas ]] || fail "no atlas at $atlas"
rm -rf "$work"
mkdir -p "$work"

# cpu_ticks SECONDS: the viewer's CPU time over SECONDS, in 1/100 s
cpu_ticks() {
	local before after
	before=$(awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat")
	sleep "$1"
	after=$(awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat")
	echo $((after - before))
}

# says_untextured DIR REASON: stderr is one line telling why the map has no texture
says_untextured() {
	local line="selvarinth: $2; the map is drawn untextured"
	printf '%s\n' "$line" | cmp -s - "$1/stderr.txt" ||
		fail "stderr in $1 is not just '$line': $(head -c 300 "$1/stderr.txt")"
}

echo "no window: exit code 1 at once, one line on stderr naming the cause"
# DISPLAY unset, or naming a display that no server answers on
no_window_cases=(
	"unset|selvarinth: cannot open the window: no display (DISPLAY is not set)"
	":4095|selvarinth: cannot open the window on display :4095: it cannot be reached, or it offers no OpenGL"
)
for c in "${no_window_cases[@]}"; do
	display=${c%%|*} expected=${c#*|}
	if [[ $display == unset ]]; then run=(env -u DISPLAY -u WAYLAND_DISPLAY); else run=(env DISPLAY="$display"); fi
	status=0
	(cd "$work" && "${run[@]}" timeout 30 "$viewer" >nowindow.out 2>nowindow.err) || status=$?
	[[ $status -ne 124 ]] || fail "with DISPLAY $display the viewer still ran after 30 s"
	[[ $status -eq 1 ]] || fail "with DISPLAY $display the exit code is $status, expected 1"
	[[ ! -s $work/nowindow.out ]] || fail "with DISPLAY $display it printed to stdout: $(cat "$work/nowindow.out")"
	printf '%s\n' "$expected" | cmp -s - "$work/nowindow.err" || fail "with DISPLAY $display stderr is: $(cat "$work/nowindow.err")"
done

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
textured "$work/textured.png" yes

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

echo "no atlas: the map is drawn untextured, only the ice count; Esc ends it with exit code 0"
mkdir "$work/bare"
start "$work/bare"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/bare.png"
shows_map_and_sky "$work/bare.png"
textured "$work/bare.png" no
close esc
only_ice_count "$work/bare" # the engine's complaint about the atlas stays quiet too
says_untextured "$work/bare" "background.png: No such file or directory"

echo "a FIFO for an atlas: not waited on, the map drawn untextured, exit code 0"
mkdir "$work/pipe"
mkfifo "$work/pipe/background.png"
start "$work/pipe"
close
only_ice_count "$work/pipe"
says_untextured "$work/pipe" "background.png: not a regular file"

echo "PASS"
