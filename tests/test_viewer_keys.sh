#!/usr/bin/env bash
# The viewer's options and keys, each tried for real in a window: the world
# options as the tool takes them, --help and --version without a window; the
# overlay that shows and fades; N, P, Page Down and Page Up switching worlds
# on the same node (a new ice line, a new picture, the old one back); F12's
# file equal to the window, and a failed save that leaves the viewer going;
# the movement keys, fly speed by keys and wheel, M releasing mouse look, G
# stopping the camera above the ground; --max-fps, --window, --fullscreen and
# --vsync.
#   test_viewer_keys.sh VIEWER TOOL WORK_DIR ATLAS    (inside scripts/with-display)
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

# The overlay lies in the window's top left; the view below it is compared.
overlay_box=560x100+0+0
view_box=1024x480+0+288
white='r > 0.9 && g > 0.9 && b > 0.9'
# shot NAME [BOX]: the window now, cropped to BOX, as $work/NAME.png
shot() {
	import -window "$window" "$work/$1.full.png"
	convert "$work/$1.full.png" -crop "${2:-$view_box}" +repage "$work/$1.png"
}
same() { local d; d=$(rmse "$work/$1.png" "$work/$2.png"); echo "  $1 against $2: $d"; at_least 0.005 "$d" || fail "$3 ($d)"; }
differ() { local d; d=$(rmse "$work/$1.png" "$work/$2.png"); echo "  $1 against $2: $d"; at_least "$d" "${4:-0.02}" || fail "$3 ($d)"; }
# lines DIR N: waits up to 30 s for N lines on the viewer's stdout in DIR
lines() {
	for _ in $(seq 300); do
		[[ $(wc -l <"$1/stdout.txt") -ge $2 ]] && return 0
		sleep 0.1
	done
	fail "no line $2 on stdout in 30 s: $(cat "$1/stdout.txt")"
}
# ice SEED: the ice line of the world of SEED, as the tool counts it
ice() { echo "there are $("$world_tool" summary --seed "$1" -q 2>/dev/null | sed -n 's/^ice before rivers: //p') ice blocks"; }
# overlay_shown SHOT yes|no: white text in the top left, or none
overlay_shown() {
	local s
	s=$(share "$work/$1.png" "$white")
	echo "  $1: overlay text $s"
	if [[ $2 == yes ]]; then at_least "$s" 0.01 || fail "no overlay in $1 ($s)"
	else at_least 0.0005 "$s" || fail "the overlay is still in $1 ($s)"; fi
}
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.5; }

echo "options answered without a window, misuse as the tool says it"
# arguments;exit code;first line of stdout;stderr's first line
while IFS=';' read -r arguments code out err; do
	read -r -a words <<<"$arguments"
	status=0
	env -u DISPLAY "$viewer" "${words[@]}" >"$work/opt.out" 2>"$work/opt.err" || status=$?
	[[ $status -eq $code ]] || fail "selvarinth $arguments: exit $status, not $code: $(cat "$work/opt.err")"
	[[ $(head -n 1 "$work/opt.out") == "$out" ]] || fail "selvarinth $arguments printed: $(head -n 2 "$work/opt.out")"
	[[ $(head -n 1 "$work/opt.err") == "$err" ]] || fail "selvarinth $arguments said: $(cat "$work/opt.err")"
done <<CASES
--help;0;usage: selvarinth [--world K | --seed N] [--size W[xH]] [--seeds N] [--smooth-passes N] [--smooth-radius N] [--shore-radius N] [--max-fps N] [--vsync] [--fullscreen] [--window WxH];
-h;0;usage: selvarinth [--world K | --seed N] [--size W[xH]] [--seeds N] [--smooth-passes N] [--smooth-radius N] [--shore-radius N] [--max-fps N] [--vsync] [--fullscreen] [--window WxH];
--version;0;selvarinth $("$world_tool" --version | sed 's/.* //');
--seed 5 --world 2;2;;selvarinth: --world and --seed both choose the world: give one
--seed -1;2;;selvarinth: --seed takes a whole number from 0 to 4294967295, not '-1'
--world 0;2;;selvarinth: --world takes a whole number from 1 to 306783378, not '0'
--max-fps 0;2;;selvarinth: --max-fps takes a whole number from 1 to 1000, not '0'
--window 1024;2;;selvarinth: --window takes WIDTHxHEIGHT, each from 64 to 16384 pixels, not '1024'
--window 10x10;2;;selvarinth: --window takes WIDTHxHEIGHT, each from 64 to 16384 pixels, not '10x10'
--vsync=1;2;;selvarinth: --vsync takes no value
--bogus;2;;selvarinth: unknown option '--bogus'
--sky dark;2;;selvarinth: --sky takes live or plain, not 'dark'
--view 1,2,3;2;;selvarinth: --view takes X,Y,Z,YAW,PITCH (world units and degrees), not '1,2,3'
--view 0,0,0,0,95;2;;selvarinth: --view takes a pitch from -90 to 90 degrees, not '0,0,0,0,95'
--view-distance 0;2;;selvarinth: --view-distance takes a whole number from 1 to 100000000, not '0'
--screenshot-scale 5;2;;selvarinth: --screenshot-scale takes a whole number from 1 to 4, not '5'
extra;2;;selvarinth: unexpected argument 'extra'
CASES
# the tool's message for the same misuse, word for word after the program's name
for arguments in "--seed 5 --world 2" "--seed x" "--world 0"; do
	read -r -a words <<<"$arguments"
	"$world_tool" summary "${words[@]}" 2>&1 | head -n 1 | sed 's/^selvarinth-world: //' >"$work/tool.err" || true
	env -u DISPLAY "$viewer" "${words[@]}" 2>&1 | head -n 1 | sed 's/^selvarinth: //' >"$work/viewer.err" || true
	cmp -s "$work/tool.err" "$work/viewer.err" || fail "$arguments: the tool says '$(cat "$work/tool.err")', the viewer '$(cat "$work/viewer.err")'"
done

echo "the overlay: there at the start, gone after ten seconds, back on F1"
mkdir "$work/a"
cp "$atlas" "$work/a/background.png"
start "$work/a"
sleep 1
shot start "$overlay_box"
overlay_shown start yes
sleep 10
shot faded "$overlay_box"
overlay_shown faded no
xdotool key F1
sleep 0.5
shot help "$overlay_box"
overlay_shown help yes

echo "N, P, Page Down, Page Up: another world on the same node, the camera where it was"
"$here/../scripts/fly-over" "$window"
shot world1
xdotool key n
lines "$work/a" 2
sleep 1
shot world2
differ world2 world1 "the next world looks like the first"
xdotool key p
lines "$work/a" 3
sleep 1
shot world1-again
same world1-again world1 "back at the first world, the picture is not the first's"
xdotool key Next
lines "$work/a" 4
sleep 1
shot world2-again
same world2-again world2 "Page Down did not show the second world"
xdotool key Prior
lines "$work/a" 5
printf '%s\n' "$(ice 7)" "$(ice 14)" "$(ice 7)" "$(ice 14)" "$(ice 7)" | cmp -s - "$work/a/stdout.txt" ||
	fail "stdout after N, P, Page Down, Page Up: $(cat "$work/a/stdout.txt")"
printf 'selvarinth: %s\n' "world 2 (seed 14)" "world 1 (seed 7)" "world 2 (seed 14)" "world 1 (seed 7)" |
	cmp -s - "$work/a/stderr.txt" || fail "stderr after the switches: $(cat "$work/a/stderr.txt")"

echo "F12: the window's picture in the working directory, its name on stderr"
sleep 1
xdotool key F12
for _ in $(seq 100); do grep -q 'screenshot' "$work/a/stderr.txt" && break; sleep 0.1; done
shot window 1024x768+0+0
saved=$(sed -n 's/^selvarinth: screenshot saved as //p' "$work/a/stderr.txt")
[[ $saved =~ ^selvarinth-seed-7-size-100x100-[0-9]{8}-[0-9]{6}-1\.png$ ]] || fail "the screenshot is said to be '$saved': $(cat "$work/a/stderr.txt")"
[[ -f $work/a/$saved ]] || fail "no $saved in the working directory"
cp "$work/a/$saved" "$work/f12.png"
same f12 window "the screenshot is not the window's picture"
leftovers=$(find "$work/a" -name '.selvarinth*')
[[ -z $leftovers ]] || fail "temporaries left: $leftovers"
close

echo "F12 where no file can be made (the working directory removed): why, and the viewer goes on"
mkdir -p "$work/gone/wd"
(cd "$work/gone/wd" && exec "$viewer" >"$work/gone/stdout.txt" 2>"$work/gone/stderr.txt") &
viewer_pid=$!
window=$("$here/../scripts/wait-window" "$viewer_pid" '^Selvarinth map \[' "$work/gone/stderr.txt") || fail "no viewer window"
rm -rf "$work/gone/wd"
xdotool key F12
for _ in $(seq 100); do [[ -s $work/gone/stderr.txt ]] && break; sleep 0.1; done
sleep 1
kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended after a failed screenshot"
grep -q '^selvarinth: cannot .*selvarinth-seed-7-.*\.png.*No such file or directory$' "$work/gone/stderr.txt" ||
	fail "a failed screenshot said: $(cat "$work/gone/stderr.txt")"
[[ $(wc -l <"$work/gone/stderr.txt") -eq 1 ]] || fail "more than one line: $(cat "$work/gone/stderr.txt")"
close
only_ice_count "$work/gone"

mkdir "$work/b"
cp "$atlas" "$work/b/background.png"
start "$work/b"
"$here/../scripts/fly-over" "$window"
echo "G: sinking for three seconds, the camera stops above the ground"
stops_above_ground "$work" "$view_box"
xdotool key g
hold c 3
shot sunk
differ sunk clamped "without G the camera stops where G stopped it" 0.05
hold space 3 # back above the map
xdotool mousemove_relative -- 0 -300
sleep 1
echo "movement: W A S D, Space and C move the camera; M stops mouse look and gives it back"
shot still1
sleep 1
shot still2
same still2 still1 "the view moves with no key held"
for key in w a s d space c; do
	shot before-$key
	hold "$key" 0.3
	shot after-$key
	differ after-$key before-$key "holding $key did not move the camera" 0.01
done
xdotool key m
sleep 0.5
shot released
xdotool mousemove_relative -- 300 0
sleep 1
shot released-moved
same released-moved released "with the pointer released the mouse still turns the view"
xdotool key m
sleep 0.5
xdotool mousemove_relative -- 300 0
sleep 1
shot taken-back
differ taken-back released "with the pointer taken back the mouse does not turn the view"

echo "fly speed: + and the wheel faster, - and the wheel slower, shown on the overlay"
sleep 0.2
shot speed0 "$overlay_box"
xdotool key plus
sleep 0.5
shot speed1 "$overlay_box"
differ speed1 speed0 "+ did not change the overlay's fly speed" 0.001
xdotool key minus
sleep 0.5
shot speed0-again "$overlay_box"
same speed0-again speed0 "- after + did not bring the speed back"
xdotool click 4
sleep 0.5
shot wheel1 "$overlay_box"
same wheel1 speed1 "the wheel up is not +"
xdotool click 5
xdotool key minus minus minus
sleep 0.5
shot slow-before
hold w 0.5
shot slow-after
xdotool key plus plus plus plus plus plus plus
sleep 0.5
shot fast-before
hold s 0.5
shot fast-after
slow=$(rmse "$work/slow-before.png" "$work/slow-after.png")
fast=$(rmse "$work/fast-before.png" "$work/fast-after.png")
echo "  moved for 0.5 s slowest: $slow, fastest: $fast"
at_least "$fast" "$(awk -v s="$slow" 'BEGIN { print 1.3 * s }')" || fail "the fastest speed moves no farther than the slowest"
xdotool key minus minus minus minus

close
only_ice_count "$work/b"

echo "--world, --seed: the world asked for, the next one after N; seeds 0 and 1 alike"
for c in "--world 2|14|21" "--seed 5|5|12" "--seed 0|0|7" "--seed 1|1|8"; do
	IFS='|' read -r arguments seed next <<<"$c"
	read -r -a words <<<"$arguments"
	dir=$work/seed-$seed
	mkdir "$dir"
	cp "$atlas" "$dir/background.png"
	start "$dir" -- "${words[@]}"
	sleep 1
	xdotool key n
	lines "$dir" 2
	close
	printf '%s\n' "$(ice "$seed")" "$(ice "$next")" | cmp -s - "$dir/stdout.txt" ||
		fail "selvarinth $arguments, then N: $(cat "$dir/stdout.txt")"
done
[[ $(head -n 1 "$work/seed-0/stdout.txt") == "$(head -n 1 "$work/seed-1/stdout.txt")" ]] || fail "seeds 0 and 1 give different worlds"

echo "--max-fps 30: the caption at most 31, less CPU than without"
# cpu DIR: the viewer's CPU time over 3 s, in 1/100 s
cpu() {
	local before after
	before=$(awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat")
	sleep 3
	after=$(awk '{ print $14 + $15 }' "/proc/$viewer_pid/stat")
	echo $((after - before))
}
mkdir "$work/free" "$work/capped"
start "$work/free"
sleep 3
free=$(cpu)
free_caption=$(xdotool getwindowname "$window")
close
start "$work/capped" -- --max-fps 30
sleep 3
capped=$(cpu)
caption=$(xdotool getwindowname "$window")
close
echo "  CPU in 3 s: $free/100 s free ($free_caption), $capped/100 s capped; caption: $caption"
capped_re='FPS:([0-9]+), seed 7$'
[[ $caption =~ $capped_re ]] || fail "capped caption '$caption'"
[[ ${BASH_REMATCH[1]} -le 31 ]] || fail "--max-fps 30 shows ${BASH_REMATCH[1]} frames a second"
# The cap saves work only where the viewer draws faster without it: on a
# machine so busy that it draws not much more than 30 frames a second anyway, the two
# runs differ by what else ran beside them.
free_re='FPS:([0-9]+), seed 7$'
[[ $free_caption =~ $free_re ]] || fail "free caption '$free_caption'"
if [[ ${BASH_REMATCH[1]} -gt 45 ]]; then
	[[ $capped -lt $free ]] || fail "--max-fps 30 uses as much CPU as no cap ($capped against $free)"
else
	echo "  without the cap only ${BASH_REMATCH[1]} frames a second: no saving to show"
fi

echo "--window, --fullscreen, --vsync"
screen=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
for c in "--window 800x600|800x600" "--fullscreen|$screen" "--vsync|1024x768"; do
	IFS='|' read -r arguments size <<<"$c"
	read -r -a words <<<"$arguments"
	dir=$work/window-${words[0]#--}
	mkdir "$dir"
	start "$dir" -- "${words[@]}"
	sleep 2
	got=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
	close
	echo "  $arguments: $got"
	[[ $got == "$size" ]] || fail "selvarinth $arguments opens a window of $got, not $size"
	only_ice_count "$dir"
	# Xvfb's GLX refuses the swap interval: said in one line, not an X error
	said=$(cat "$dir/stderr.txt")
	[[ -z $said || ( $arguments == --vsync &&
		$said == "selvarinth: the display offers no vertical sync; the window opens without it" ) ]] ||
		fail "selvarinth $arguments said: $said"
done
echo "PASS"
