#!/usr/bin/env bash
# Worlds generated while the window draws: a slow first world shows the
# sky's blue under the overlay, its progress rising in the caption, and Esc
# or closing the window ends the viewer at once with exit code 0; N pressed
# several times during a switch is one more switch, to the last world asked.
#   test_viewer_generation.sh VIEWER TOOL WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
world_tool=$(realpath "$2")
work=$3
atlas=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# A world of some 28 s on one core: its box is wider than the grid, so every
# pass runs in scan order.
slow=(--smooth-radius 256 --size 200)
percent_re='generating world 1 \(seed 7\) \.\.\. ([0-9]+)%$'

# ends_within SECONDS HOW: the viewer ends within SECONDS of being asked, with exit code 0
ends_within() {
	local t0 t1 status=0
	t0=$(date +%s%N)
	for _ in $(seq 3000); do
		kill -0 "$viewer_pid" 2>/dev/null || break
		sleep 0.01
	done
	t1=$(date +%s%N)
	wait "$viewer_pid" || status=$?
	viewer_pid=""
	local ms=$(((t1 - t0) / 1000000))
	echo "  ended $ms ms after $2, exit code $status"
	[[ $status -eq 0 ]] || fail "exit code $status after $2"
	[[ $ms -le $(($1 * 1000)) ]] || fail "the viewer ended only $ms ms after $2"
}

echo "a slow first world: the window draws its progress; Esc ends it at once"
mkdir "$work/esc"
cp "$atlas" "$work/esc/background.png"
start "$work/esc" -- "${slow[@]}"
first=$(xdotool getwindowname "$window")
sleep 1.5
later=$(xdotool getwindowname "$window")
echo "  caption: '$first', then '$later'"
[[ $first =~ $percent_re ]] || fail "caption '$first' while the first world is generated"
[[ $later =~ $percent_re ]] || fail "caption '$later' while the first world is generated"
[[ ${BASH_REMATCH[1]} -ge 1 && ${BASH_REMATCH[1]} -le 90 ]] || fail "the progress is ${BASH_REMATCH[1]}% after 1.5 s"
[[ $later != "$first" ]] || fail "the caption stays '$first': the window does not draw"
import -window "$window" "$work/esc.png"
blue=$(share "$work/esc.png" 'r < 0.05 && g < 0.05 && b > 0.95')
text=$(convert "$work/esc.png" -crop 560x40+0+0 +repage - | share - 'r > 0.9 && g > 0.9 && b > 0.9')
echo "  the frame: $blue of it blue, the overlay's top lines $text white"
at_least "$blue" 0.9 || fail "the frame while the world is generated is not the sky's blue ($blue)"
at_least "$text" 0.02 || fail "no overlay over the frame while the world is generated ($text)"
xdotool key Escape
ends_within 1 "Esc"
[[ ! -s $work/esc/stdout.txt ]] || fail "stdout without a world shown: $(cat "$work/esc/stdout.txt")"
[[ ! -s $work/esc/stderr.txt ]] || fail "stderr: $(cat "$work/esc/stderr.txt")"

echo "the window closed while the first world is generated: ended at once"
mkdir "$work/closed"
start "$work/closed" -- "${slow[@]}"
sleep 0.5
wmctrl -i -c "$window" || fail "wmctrl could not close the window"
ends_within 1 "its window was closed"

echo "N five times during a switch: one more switch, to the last world asked"
# a world of some 0.4 s: one in scan order on a grid narrower than its box
quick=(--size 100 --smooth-radius 60)
mkdir "$work/coalesced"
cp "$atlas" "$work/coalesced/background.png"
start "$work/coalesced" -- "${quick[@]}"
for _ in $(seq 300); do [[ $(xdotool getwindowname "$window") == *", seed 7" ]] && break; sleep 0.1; done
xdotool key n n n n n
for _ in $(seq 300); do [[ $(xdotool getwindowname "$window") == *", seed 42" ]] && break; sleep 0.1; done
sleep 1 # nothing more comes
caption=$(xdotool getwindowname "$window")
close
echo "  caption: $caption"
[[ $caption == *"FPS:"*", seed 42" ]] || fail "caption '$caption' after N five times"
ice() { echo "there are $("$world_tool" summary --seed "$1" "${quick[@]}" -q 2>/dev/null | sed -n 's/^ice before rivers: //p') ice blocks"; }
printf '%s\n' "$(ice 7)" "$(ice 14)" "$(ice 42)" | cmp -s - "$work/coalesced/stdout.txt" ||
	fail "stdout after N five times: $(cat "$work/coalesced/stdout.txt")"
printf 'selvarinth: %s\n' "world 2 (seed 14)" "world 6 (seed 42)" | cmp -s - "$work/coalesced/stderr.txt" ||
	fail "stderr after N five times: $(cat "$work/coalesced/stderr.txt")"
echo "PASS"
