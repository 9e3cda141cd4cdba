#!/usr/bin/env bash
# The viewer draws the same frame on one, two and three processors as on all
# of them, for the default world and for one in pieces: each smaller machine
# made by an affinity mask (taskset) together with a C library that reports
# that many processors (the preloaded shim). The camera is only turned, by
# whole pointer moves that give the same angles every time, toward the map
# and down at it; the overlay, whole for its first seconds, is compared too.
#   test_viewer_processors.sh VIEWER SHIM WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
shim=$(realpath "$2")
work=$3
atlas=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
command -v taskset >/dev/null || { echo "SKIP: taskset is missing"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cp "$atlas" "$work/background.png"
all=$(nproc --all)

# frame NAME WORLD_OPTIONS PREFIX...: the viewer's window, 320 x 320, once it
# has drawn for a second, as $work/NAME.png, the viewer started through
# PREFIX (env's assignments and a command)
frame() {
	local name=$1 options=$2
	shift 2
	local words
	read -r -a words <<<"$options"
	start "$work" "$@" -- --window 320x320 "${words[@]}"
	wait_drawn
	eval "$(xdotool getmouselocation --shell)"
	local cx=$X cy=$Y turn
	# 100 degrees a window's width: 135 degrees right faces the map, then 7.5 down to see it to the far side
	for turn in "108 0" "108 0" "108 0" "108 0" "0 24"; do
		xdotool mousemove_relative -- $turn
		for _ in $(seq 600); do
			eval "$(xdotool getmouselocation --shell)"
			[[ $X == "$cx" && $Y == "$cy" ]] && break
			sleep 0.05
		done
		[[ $X == "$cx" && $Y == "$cy" ]] || fail "$name: the camera did not take the turn $turn"
	done
	sleep 1 # a few frames of the new view
	import -window "$window" "$work/$name.png"
	close
}

worlds=(
	"default|"
	"pieces|--size 200 --seeds 600"
)
for world in "${worlds[@]}"; do
	name=${world%%|*} options=${world#*|}
	echo "$name: the frame on all $all processors, twice, is one frame"
	frame "$name-all" "$options"
	frame "$name-again" "$options"
	compare -metric AE "$work/$name-all.png" "$work/$name-again.png" null: 2>"$work/$name-again.ae" ||
		fail "$name: two runs on all processors drew different frames ($(cat "$work/$name-again.ae") pixels): nothing to compare against"
	for n in 1 2 3; do
		[[ $n -le $all ]] || continue
		frame "$name-$n" "$options" LD_PRELOAD="$shim" SELVARINTH_FAKE_PROCESSORS="$n" taskset -c "0-$((n - 1))"
		compare -metric AE "$work/$name-all.png" "$work/$name-$n.png" "$work/$name-$n-diff.png" 2>"$work/$name-$n.ae" ||
			fail "$name: on $n processors $(cat "$work/$name-$n.ae") pixels differ from the frame on all of them"
		echo "  $n: the same frame"
	done
done

echo "PASS"
