# Helpers for running the viewer in a window and reading its screenshots;
# sourced by the window tests, inside scripts/with-display. The caller sets
# viewer to the program to start (an absolute path) and here to this folder.

fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -n ${DISPLAY:-} ]] || fail "no DISPLAY: run this under scripts/with-display"
for tool in xdotool wmctrl import convert timeout; do
	command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (run scripts/setup)"; exit 77; }
done

# Share of the window's pixels in a class, as a fraction. Sampling keeps
# whole pixels: no blending of sky and map at their border.
share() { convert "$1" -sample 256x192 -fx "$2" -format '%[fx:mean]' info:; }
at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

# The sky is the captures' clear colour, pure blue: the frame buffer itself
# is cleared to black just before the view is drawn, so blue comes only
# through the skybox. The map, textured or its plain grey, is anything
# with real red and green in it; textured, much of it is clearly not grey.
sky='r < 0.125 && g < 0.125 && b > 0.875'
map='r + g > 0.375'
tinted="($map) && (abs(r - g) > 0.08 || abs(g - b) > 0.08 || abs(r - b) > 0.08)"

viewer_pid=""
trap '[[ -n $viewer_pid ]] && kill "$viewer_pid" 2>/dev/null; true' EXIT

# start DIR [ENV...] [-- ARGS...]: runs the viewer in DIR, with ENV as env
# takes it and ARGS as its arguments, and sets window to its window id
start() {
	local dir=$1
	shift
	local environment=()
	while [[ $# -gt 0 && $1 != -- ]]; do environment+=("$1"); shift; done
	[[ $# -gt 0 ]] && shift
	(cd "$dir" && exec env "${environment[@]}" "$viewer" "$@" >stdout.txt 2>stderr.txt) &
	viewer_pid=$!
	window=$("$here/../scripts/wait-window" "$viewer_pid" '^Selvarinth map \[' "$dir/stderr.txt") ||
		fail "no captioned viewer window from the viewer in $dir"
}

# wait_drawn: waits up to a minute for the started viewer to draw its world
# (the frame rate in the caption): until then, as a slow machine generates
# the first world, the camera takes no mouse look and holds no pointer
wait_drawn() {
	for _ in $(seq 600); do
		[[ $(xdotool getwindowname "$window" 2>/dev/null) == *FPS:* ]] && return 0
		kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended before drawing its world"
		sleep 0.1
	done
	fail "the viewer drew no world within a minute"
}

# close [esc]: closes the window as a user would, with the window manager or
# with Esc, and checks the exit code is 0
close() {
	local how="its window was closed"
	if [[ ${1:-} == esc ]]; then
		how="Esc was pressed"
		xdotool key Escape
	else
		wmctrl -i -c "$window" || fail "wmctrl could not close the window"
	fi
	for _ in $(seq 300); do
		kill -0 "$viewer_pid" 2>/dev/null || break
		sleep 0.1
	done
	kill -0 "$viewer_pid" 2>/dev/null && fail "the viewer still runs 30 s after $how"
	local status=0
	wait "$viewer_pid" || status=$?
	viewer_pid=""
	[[ $status -eq 0 ]] || fail "exit code $status after $how, expected 0"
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

# textured SHOT yes|no: the map in SHOT shows the atlas's colours, or only grey
textured() {
	local t
	t=$(share "$1" "$tinted")
	echo "  $(basename "$1"): tinted map $t"
	if [[ $2 == yes ]]; then
		at_least "$t" 0.1 || fail "$1 shows an untextured map ($t of the pixels tinted)"
	else
		at_least 0.02 "$t" || fail "$1 shows a textured map without the atlas ($t of the pixels tinted)"
	fi
}

# only_ice_count DIR: the viewer run in DIR printed the one line and nothing else
only_ice_count() {
	printf 'there are 14 ice blocks\n' | cmp -s - "$1/stdout.txt" ||
		fail "stdout in $1 is not just the ice count: $(head -c 300 "$1/stdout.txt")"
}

# rmse A B: how far two pictures differ, from 0 (the same) to 1
rmse() { { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed 's/.*(\(.*\))/\1/'; }

# stops_above_ground DIR BOX: turns the camera straight down, presses G and
# sinks for three seconds: the view, cropped to BOX into DIR/clamped.png and
# half a second later DIR/clamped-later.png, must have stopped changing and
# show the map. Leaves G on and the camera looking down.
stops_above_ground() {
	local d m
	xdotool mousemove_relative -- 0 400
	sleep 1
	xdotool key g
	xdotool keydown c
	sleep 3
	import -window "$window" "$1/clamped.full.png"
	sleep 0.5
	import -window "$window" "$1/clamped-later.full.png"
	xdotool keyup c
	convert "$1/clamped.full.png" -crop "$2" +repage "$1/clamped.png"
	convert "$1/clamped-later.full.png" -crop "$2" +repage "$1/clamped-later.png"
	d=$(rmse "$1/clamped.png" "$1/clamped-later.png")
	m=$(share "$1/clamped.png" "$map")
	echo "  sinking with G: $d between 3 and 3.5 s, map $m"
	at_least 0.005 "$d" || fail "with G the camera still sinks after three seconds ($d)"
	at_least "$m" 0.75 || fail "with G the camera sees little map below it ($m)"
}

# bare_display DIR: starts a display of its own, without a window manager,
# for a viewer to lose or to run unmanaged on; its number in $number, its
# server's process in $xvfb, which the caller's exit trap ends
bare_display() {
	command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is missing (run scripts/setup)"; exit 77; }
	mkfifo "$1/displayfd"
	Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/displayfd" >/dev/null 2>&1 &
	xvfb=$!
	read -r -t 30 number <"$1/displayfd" || { kill "$xvfb" 2>/dev/null; fail "the second Xvfb did not start"; }
	# the number comes a moment before the server answers, on a loaded machine
	for _ in $(seq 100); do
		DISPLAY=":$number" xdpyinfo >/dev/null 2>&1 && return 0
		sleep 0.1
	done
	kill "$xvfb" 2>/dev/null
	fail "the second Xvfb on :$number does not answer"
}
