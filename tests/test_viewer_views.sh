#!/usr/bin/env bash
# Views to come back to, tried in a window: Home showing the whole map at
# several sizes, with no cut; T's orthographic view of all of it, and back; --view starting the view V printed; N into a
# mountain leaving the camera above it, and the block V names against the
# tool's dump; --sky plain drawing no capture; Shift+F12 without the overlay;
# --screenshot-scale 2 as a window twice the size.
#   test_viewer_views.sh VIEWER TOOL WORK_DIR ATLAS [SIZES]   (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
world_tool=$(realpath "$2")
work=$3
atlas=$(realpath "$4")
sizes=${5:-100 1024 4096}
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

ground='!(r < 0.125 && g < 0.125 && b > 0.875)' # anything but the clear sky
# crop SHOT BOX NAME: SHOT cut to BOX as $work/NAME.png
crop() { convert "$1" -crop "$2" +repage "$work/$3.png"; }
# line DIR N: waits up to 60 s for line N of the viewer's stdout in DIR, and prints it
line() {
	for _ in $(seq 600); do
		[[ $(wc -l <"$1/stdout.txt") -ge $2 ]] && { sed -n "$2p" "$1/stdout.txt"; return 0; }
		sleep 0.1
	done
	fail "no line $2 on stdout in 60 s: $(cat "$1/stdout.txt")"
}
# session NAME [ARGS...]: a viewer in $work/NAME with the atlas
session() {
	local dir=$work/$1
	shift
	mkdir "$dir"
	cp "$atlas" "$dir/background.png"
	start "$dir" -- "$@"
}
# home NAME: Home pressed, the overlay hidden, the window in $work/NAME.full.png
home() {
	wait_drawn # a large world generated first
	xdotool key Home
	sleep 0.5
	xdotool key F1
	sleep "${2:-1}"
	import -window "$window" "$work/$1.full.png"
}

echo "Home: the whole map from above, in every quarter of the window, no cut; the plain sky around it"
for size in $sizes; do
	session "home-$size" --size "$size" --sky plain
	home "home-$size"
	# the map fills 90 % of the window's height, in its middle: the middle
	# square of 600 pixels is map through and through, its margins sky; at
	# 4096 x 4096 the first view from Home builds the far groups' pictures
	# first, so the window is looked at again for up to 30 s
	for try in $(seq 30); do
		low=""
		for quarter in 300x300+212+84 300x300+512+84 300x300+212+384 300x300+512+384; do
			crop "$work/home-$size.full.png" "$quarter" q
			m=$(share "$work/q.png" "$ground")
			[[ $try -lt 30 && $size -gt 1024 ]] && ! at_least "$m" 0.995 && { low=$quarter; break; }
			echo "  $size x $size, quarter $quarter: map $m"
			at_least "$m" 0.995 || fail "from Home at $size x $size the quarter $quarter is not all map ($m): a cut or a hole"
		done
		[[ -z $low ]] && break
		sleep 1
		import -window "$window" "$work/home-$size.full.png"
	done
	close
	crop "$work/home-$size.full.png" 120x768+0+0 margin
	s=$(share "$work/margin.png" "$sky")
	echo "  $size x $size, left margin: sky $s"
	at_least "$s" 0.99 || fail "--sky plain shows something other than the clear colour beside the map ($s)"
done
echo "T: the map straight from above without perspective, all of it; T again, the view before"
session top --size 200x100 --sky plain --view 0,300,100,120,-30 # the map from its corner
xdotool key F1
sleep 1
import -window "$window" "$work/before-top.png"
xdotool key t
sleep 1
import -window "$window" "$work/top.png"
xdotool key t
sleep 1
import -window "$window" "$work/after-top.png"
close
# twice as wide as deep: the map fills 90 % of the window's width
for quarter in 420x150+92+234 420x150+512+234 420x150+92+384 420x150+512+384; do
	crop "$work/top.png" "$quarter" q
	m=$(share "$work/q.png" "$ground")
	echo "  top view, quarter $quarter: map $m"
	at_least "$m" 0.995 || fail "the top view's quarter $quarter is not all map ($m)"
done
crop "$work/top.png" 1024x150+0+0 margin
s=$(share "$work/margin.png" "$sky")
at_least "$s" 0.99 || fail "the top view shows more than the map ($s of the strip above it is sky)"
m=$(share "$work/before-top.png" "$ground")
at_least "$m" 0.3 || fail "the view from the corner shows little map ($m)"
d=$(rmse "$work/before-top.png" "$work/after-top.png")
echo "  T twice against the view before: $d"
at_least 0.005 "$d" || fail "T twice does not come back to the view before ($d)"

echo "--sky live (the default) around the same view: the captures, not the clear colour"
session home-live
home home-live
close
crop "$work/home-live.full.png" 120x768+0+0 margin
s=$(share "$work/margin.png" "$sky")
echo "  live sky, left margin: sky $s"
at_least 0.5 "$s" || fail "the live sky beside the map is the clear colour ($s)"

echo "V prints the view; --view with that line starts there, and prints it again the same"
session first
xdotool key Home
sleep 0.5
xdotool mousemove_relative -- 120 -200
sleep 1
xdotool keydown w; sleep 0.4; xdotool keyup w
xdotool key F1 # the overlay hidden to compare the views alone
sleep 1
xdotool key v
printed=$(line "$work/first" 2)
import -window "$window" "$work/first.png"
close
echo "  $printed"
[[ $printed =~ ^--view\ -?[0-9.]+,-?[0-9.]+,-?[0-9.]+,[0-9.]+,-?[0-9.]+$ ]] || fail "V printed '$printed'"
read -r -a view <<<"$printed"
session again "${view[@]}"
xdotool key F1
sleep 1
xdotool key v
again=$(line "$work/again" 2)
import -window "$window" "$work/again.png"
close
[[ $again == "$printed" ]] || fail "started with '$printed', V printed '$again'"
d=$(rmse "$work/first.png" "$work/again.png")
echo "  the view started from the line against the first: $d"
at_least 0.01 "$d" || fail "started with the printed line, the view is not the one it was printed in ($d)"

echo "N into a mountain: the camera lifted above the new world's ground; V names the block under it"
# the highest block of the second world (seed 14), and the camera at its place well below its top
 read -r _ bx by height type _ < <("$world_tool" dump --seed 14 2>/dev/null | awk '$1 == "block" && $4 > m { m = $4; l = $0 } END { print l }')
session mountain --view "$((bx * 10)),20,$((-by * 10)),45,-10"
xdotool key n
line "$work/mountain" 2 >/dev/null
sleep 1
xdotool key v
lifted=$(line "$work/mountain" 3)
close
echo "  block $bx, $by at height $height: $lifted"
y=$(sed 's/^--view [^,]*,\([^,]*\),.*/\1/' <<<"$lifted")
at_least "$y" "$(awk -v h="$height" 'BEGIN { print h * 10 + 15 - 0.01 }')" || fail "after N the camera is at height $y inside the block of height $height"
[[ $lifted == "--view $((bx * 10)).000,"*",$((-by * 10)).000,45.000,-10.000" ]] || fail "N moved the camera elsewhere or turned it: $lifted"
names="water shore plain forest steppe hills mountain ice" # the block types by code
read -r -a names <<<"$names"
said="selvarinth: Over block $bx, $by: ${names[$type]}, height $(printf '%.2f' "$height")"
grep -qF "$said" "$work/mountain/stderr.txt" || fail "V did not say '$said': $(cat "$work/mountain/stderr.txt")"

echo "Shift+F12: the view without the overlay, F12 with it"
session shots
sleep 1
xdotool key shift+F12
xdotool key F12
for _ in $(seq 100); do [[ $(grep -c 'screenshot saved' "$work/shots/stderr.txt") -ge 2 ]] && break; sleep 0.1; done
mapfile -t saved < <(sed -n 's/^selvarinth: screenshot saved as //p' "$work/shots/stderr.txt")
close
[[ ${#saved[@]} -eq 2 ]] || fail "two screenshots asked, saved: $(cat "$work/shots/stderr.txt")"
white='r > 0.9 && g > 0.9 && b > 0.9'
crop "$work/shots/${saved[0]}" 560x200+0+0 clean
crop "$work/shots/${saved[1]}" 560x200+0+0 text
c=$(share "$work/clean.png" "$white")
t=$(share "$work/text.png" "$white")
echo "  overlay text: Shift+F12 $c, F12 $t"
at_least "$t" 0.01 || fail "F12 has no overlay ($t)"
at_least 0.0005 "$c" || fail "Shift+F12 has the overlay ($c)"
echo "The first view's hint: shown while the map lies behind, gone once it is in view (turned to, or Home)"
# hint DIR: Shift+F12 and F12 of the same view; prints the share of the
# overlay's ninth line (the last, there only with the hint) where they differ
hint() {
	local before shots
	before=$(grep -c 'screenshot saved' "$1/stderr.txt" || true)
	xdotool key shift+F12 F12
	for _ in $(seq 100); do [[ $(grep -c 'screenshot saved' "$1/stderr.txt") -ge $((before + 2)) ]] && break; sleep 0.1; done
	mapfile -t shots < <(sed -n 's/^selvarinth: screenshot saved as //p' "$1/stderr.txt" | tail -n 2)
	[[ ${#shots[@]} -eq 2 ]] || fail "two screenshots asked, saved: $(cat "$1/stderr.txt")"
	convert "$1/${shots[0]}" "$1/${shots[1]}" -crop 560x16+0+136 +repage -compose difference -composite \
		-threshold 20% -format '%[fx:mean]' info:
}
for how in turned Home; do
	session "hint-$how"
	sleep 1
	h=$(hint "$work/hint-$how")
	echo "  facing away: the hint's line $h"
	at_least "$h" 0.02 || fail "facing away from the map, no hint ($h)"
	if [[ $how == Home ]]; then
		xdotool key Home
	else
		for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 400 0; sleep 0.2; done # some 200 degrees
	fi
	sleep 1
	h=$(hint "$work/hint-$how")
	close
	echo "  $how to the map: the hint's line $h"
	at_least 0.001 "$h" || fail "$how to the map, the hint still shows ($h)"
done
echo "--screenshot-scale 2: the shot of a window twice as large drawing the same view; in tiles the same"
corner="--view 0,300,100,120,-30"
# scaled WINDOW SCALE NAME KEY [ENV...]: KEY (shift+F12 or F12) in a window of that size at that scale,
# the file as $work/NAME.png
scaled() {
	local dir=$work/$3 key=$4 file
	mkdir "$dir"
	cp "$atlas" "$dir/background.png"
	start "$dir" "${@:5}" -- --window "$1" --screenshot-scale "$2" $corner
	sleep 1
	xdotool key "$key"
	for _ in $(seq 100); do grep -q 'screenshot saved' "$dir/stderr.txt" && break; sleep 0.1; done
	close
	file=$(sed -n 's/^selvarinth: screenshot saved as //p' "$dir/stderr.txt")
	[[ -n $file && -f $dir/$file ]] || fail "no screenshot at $1 scale $2: $(cat "$dir/stderr.txt")"
	cp "$dir/$file" "$work/$3.png"
}
scaled 512x384 2 half-window shift+F12
scaled 1024x768 1 whole-window shift+F12
# the driver's largest picture capped at 400 pixels a side (for the tests
# alone): 3 x 2 tiles of 342 x 384, the last column partly past the edge
scaled 512x384 2 tiled shift+F12 SELVARINTH_TEST_LARGEST_TARGET=400
scaled 512x384 2 half-window-overlay F12
scaled 512x384 2 tiled-overlay F12 SELVARINTH_TEST_LARGEST_TARGET=400
for shot in half-window tiled tiled-overlay; do
	size=$(identify -format '%wx%h' "$work/$shot.png")
	[[ $size == 1024x768 ]] || fail "--screenshot-scale 2 of 512x384 saved $size ($shot)"
done
d=$(rmse "$work/half-window.png" "$work/whole-window.png")
echo "  scale 2 of 512x384 against 1024x768: $d"
at_least 0.01 "$d" || fail "the scaled shot is not the larger window's view ($d)"
d=$(rmse "$work/tiled.png" "$work/half-window.png")
echo "  in 3 x 2 tiles against in one: $d"
at_least 0.005 "$d" || fail "the tiled shot is not the one drawn whole ($d)"
d=$(rmse "$work/tiled.png" "$work/whole-window.png")
echo "  in 3 x 2 tiles against 1024x768: $d"
at_least 0.01 "$d" || fail "the tiled shot is not the larger window's view ($d)"
d=$(rmse "$work/tiled-overlay.png" "$work/half-window-overlay.png")
echo "  F12 with the overlay, in tiles against in one: $d"
at_least 0.005 "$d" || fail "the tiled shot's overlay is not the one drawn whole ($d)"
crop "$work/tiled-overlay.png" 560x200+0+0 text
t=$(share "$work/text.png" "$white")
at_least "$t" 0.01 || fail "the tiled F12 has no overlay ($t)"
echo "PASS"
