#!/usr/bin/env bash
# Runs the viewer as a user would, in a real window: without a display it must
# give up with exit code 1 and one line saying why; with one it shows the map
# under its captured sky, keeps the caption current, prints only the ice count
# and exits 0 when its window is closed or Esc is pressed, with or without the
# atlas in its working directory (then, or when that is no atlas, it takes
# the one beside the program); without any, or with only a FIFO in its
# place, it says once on stderr why the map is untextured, naming the places
# tried. Its window carries the desktop entry's
# class and its process id, and a resized window shows the view unstretched;
# a closed standard output does not end it, and a display that goes away ends
# it with exit code 1 and one line.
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
	$':4095\e]0;OWNED\a\n:0|selvarinth: cannot open the window on display :4095\\x1b]0;OWNED\\x07\\x0a:0: it cannot be reached, or it offers no OpenGL'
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
caption_re='^Selvarinth map \[OpenGL [0-9]+\.[0-9]+[^] ]*\] FPS:-?[0-9]+, seed 7$'
[[ $caption =~ $caption_re ]] || fail "caption '$caption'"
only_ice_count "$work/textured" # already there while it runs: not held in a buffer
"$here/../scripts/fly-over" "$window"
xdotool key F1 # the overlay hidden: the view alone is compared, its text sized by the window
sleep 0.5
import -window "$window" "$work/textured.png"
shows_map_and_sky "$work/textured.png"
textured "$work/textured.png" yes

echo "desktop: WM_CLASS as the desktop entry names it, and the viewer's process id"
command -v xprop >/dev/null || { echo "SKIP: xprop is missing (run scripts/setup)"; exit 77; }
wm_class=$(xprop -id "$window" WM_CLASS)
echo "  $wm_class"
[[ $wm_class == 'WM_CLASS(STRING) = "selvarinth", "Selvarinth"' ]] || fail "WM_CLASS is '$wm_class'"
entry_class=$(sed -n 's/^StartupWMClass=//p' "$here/../packaging/selvarinth.desktop")
[[ $wm_class == *"\"$entry_class\"" ]] || fail "the desktop entry's StartupWMClass '$entry_class' is not the window's class"
pid_property=$(xprop -id "$window" _NET_WM_PID)
[[ $pid_property == "_NET_WM_PID(CARDINAL) = $viewer_pid" ]] || fail "'$pid_property', expected the viewer's pid $viewer_pid"

echo "resized: the view follows the window's new shape, not stretched"
# the vertical field of view stays, so the middle of a 3:1 window is the 4:3
# view scaled down whole; a stretched view is the 4:3 one squeezed into it
xdotool windowsize --sync "$window" 1260 420
sleep 1.5 # a few frames at the new size
import -window "$window" "$work/resized.png"
size=$(identify -format '%wx%h' "$work/resized.png")
[[ $size == 1260x420 ]] || fail "the window is $size after resizing, not 1260x420"
convert "$work/textured.png" -resize '560x420!' "$work/view-4x3.png"
convert "$work/resized.png" -crop 560x420+350+0 +repage "$work/resized-middle.png"
convert "$work/resized.png" -resize '560x420!' "$work/resized-squeezed.png"
middle=$(rmse "$work/view-4x3.png" "$work/resized-middle.png")
squeezed=$(rmse "$work/view-4x3.png" "$work/resized-squeezed.png")
echo "  against the 4:3 view: middle $middle, whole squeezed $squeezed"
at_least 0.08 "$middle" || fail "the resized window's middle is not the 4:3 view ($middle)"
at_least "$squeezed" "$(awk -v m="$middle" 'BEGIN { print 2 * m }')" ||
	fail "the resized window shows the 4:3 view stretched ($squeezed against $middle)"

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
# a tenth of a core at least, and over twice its minimised rate: a viewer
# that does not draw uses next to none, while one that draws keeps that much
# even on two cores shared with a cluster's test
[[ $busy -ge 20 && $((3 * busy)) -gt $((2 * 2 * idle)) ]] ||
	fail "restored, the viewer used only $busy/100 s of CPU in 2 s: it does not draw"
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

echo "no atlas anywhere: the map is drawn untextured, only the ice count; Esc ends it with exit code 0"
# a copy of the viewer with no atlas beside it or in a data folder above it
mkdir -p "$work/bare" "$work/lonely/libexec/selvarinth"
cp "$viewer" "$work/lonely/libexec/selvarinth/selvarinth"
built=$viewer
viewer=$work/lonely/libexec/selvarinth/selvarinth
start "$work/bare"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/bare.png"
shows_map_and_sky "$work/bare.png"
textured "$work/bare.png" no
close esc
viewer=$built
only_ice_count "$work/bare" # the engine's complaint about the atlas stays quiet too
bin=$work/lonely/libexec/selvarinth
says_untextured "$work/bare" "no usable atlas: background.png, $bin/background.png or $bin/../../share/selvarinth/background.png"

echo "no atlas in the working directory: the one beside the program, textured, nothing said"
mkdir "$work/beside"
start "$work/beside"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/beside.png"
textured "$work/beside.png" yes
close
only_ice_count "$work/beside"
[[ ! -s $work/beside/stderr.txt ]] || fail "stderr is not empty: $(cat "$work/beside/stderr.txt")"

echo "a FIFO for an atlas: not waited on, the map drawn untextured, exit code 0"
mkdir "$work/pipe"
mkfifo "$work/pipe/background.png"
viewer=$work/lonely/libexec/selvarinth/selvarinth
start "$work/pipe"
close
viewer=$built
only_ice_count "$work/pipe"
says_untextured "$work/pipe" "no usable atlas: background.png (not a regular file), $bin/background.png or $bin/../../share/selvarinth/background.png"

echo "something else under the atlas's name in the working directory: the one beside the program"
mkdir "$work/junk"
echo "not a picture" >"$work/junk/background.png"
start "$work/junk"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/junk.png"
textured "$work/junk.png" yes
close
only_ice_count "$work/junk"
[[ ! -s $work/junk/stderr.txt ]] || fail "stderr is not empty: $(cat "$work/junk/stderr.txt")"

echo "a closed standard output: the ice line is lost, the map still shown, exit code 0"
mkdir "$work/closed"
cp "$atlas" "$work/closed/background.png"
# true ends at once, long before the viewer writes its line
(cd "$work/closed" && set -o pipefail && "$viewer" 2>stderr.txt | true) &
viewer_pid=$!
window=$("$here/../scripts/wait-window" "$viewer_pid" '^Selvarinth map \[' "$work/closed/stderr.txt") ||
	fail "the viewer ended with its standard output closed"
sleep 1
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended after writing to a closed standard output"
close
[[ ! -s $work/closed/stderr.txt ]] || fail "stderr is not empty: $(cat "$work/closed/stderr.txt")"

echo "the display goes away: exit code 1 and one line"
# a display of its own, without a window manager, to end under the viewer
mkdir "$work/lost"
cp "$atlas" "$work/lost/background.png"
bare_display "$work/lost"
trap '[[ -n $viewer_pid ]] && kill "$viewer_pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
(cd "$work/lost" && exec env DISPLAY=":$number" "$viewer" >stdout.txt 2>stderr.txt) &
viewer_pid=$!
# unfocused it draws no frame, but the ice line comes once its window is there
for _ in $(seq 300); do
	[[ -s $work/lost/stdout.txt ]] && break
	kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended on the second display: $(cat "$work/lost/stderr.txt")"
	sleep 0.1
done
only_ice_count "$work/lost"
sleep 0.5
kill "$xvfb"
status=0
timeout 30 tail --pid="$viewer_pid" -f /dev/null || fail "the viewer still runs 30 s after its display went"
wait "$viewer_pid" || status=$?
viewer_pid=""
[[ $status -eq 1 ]] || fail "exit code $status after the display went, expected 1"
printf 'selvarinth: lost the connection to display :%s; the window is gone\n' "$number" |
	cmp -s - "$work/lost/stderr.txt" || fail "after the display went stderr is: $(cat "$work/lost/stderr.txt")"

echo "PASS"
