#!/usr/bin/env bash
# The Windows build of the viewer under Wine, started from its unpacked zip
# folder as a double-click starts it: its window opens with the caption
# "Selvarinth map [OpenGL ...] FPS:N, seed 7", the ice line arrives on stdout alone,
# the map is textured from the folder's atlas once the view is turned over
# it, and Esc ends it with exit code 0. The renderer warning reads the GL
# renderer through opengl32.dll. The options and keys as on Linux: the world
# options, --window and --max-fps; the overlay that shows and fades; N and P
# switching worlds; F12's file equal to the window, each press a file of its
# own that replaces none; G stopping the camera above the ground; Home over
# the whole map, --view starting the view V printed; T's orthographic view
# and back; --screenshot-scale 2 as a window twice the size, in tiles too.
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
caption_re='^Selvarinth map \[OpenGL [0-9]+\.[0-9]+[^] ]*\] FPS:-?[0-9]+, seed 7$'
[[ $caption =~ $caption_re ]] || fail "caption '$caption'"
only_ice_count "$folder"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/textured.png"
shows_map_and_sky "$work/textured.png"
textured "$work/textured.png" yes
close esc
only_ice_count "$folder"
[[ ! -s $folder/stderr.txt ]] || fail "stderr: $(head -c 300 "$folder/stderr.txt")"

echo "Windows viewer: started from another folder, textured from the atlas beside it"
mkdir "$work/elsewhere"
start "$work/elsewhere"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/elsewhere.png"
textured "$work/elsewhere.png" yes
close esc
only_ice_count "$work/elsewhere"
[[ ! -s $work/elsewhere/stderr.txt ]] || fail "stderr: $(head -c 300 "$work/elsewhere/stderr.txt")"

echo "Windows viewer: Mesa's llvmpipe with rasteriser threads is named through opengl32.dll"
start "$folder" LP_NUM_THREADS=2
grep -q "^selvarinth: warning: Mesa's llvmpipe renderer has a thread race" "$folder/stderr.txt" ||
	fail "no llvmpipe warning: $(head -c 300 "$folder/stderr.txt")"
close
rm -f "$folder/stdout.txt" "$folder/stderr.txt"

view_box=1024x480+0+288 # below the overlay
overlay_box=560x100+0+0
shot() {
	import -window "$window" "$work/$1.full.png"
	convert "$work/$1.full.png" -crop "${2:-$view_box}" +repage "$work/$1.png"
}
lines() {
	for _ in $(seq 300); do
		[[ $(wc -l <"$folder/stdout.txt") -ge $1 ]] && return 0
		sleep 0.1
	done
	fail "no line $1 on stdout in 30 s: $(cat "$folder/stdout.txt")"
}
white='r > 0.9 && g > 0.9 && b > 0.9'

echo "Windows viewer: --seed, --window, --max-fps; the overlay shows and fades"
start "$folder" -- --seed 14 --window 800x600 --max-fps 30
sleep 1
shot intro "$overlay_box"
text=$(share "$work/intro.png" "$white")
echo "  overlay at the start: $text"
at_least "$text" 0.01 || fail "no overlay at the start ($text)"
sleep 10
shot faded "$overlay_box"
text=$(share "$work/faded.png" "$white")
echo "  overlay after ten seconds: $text"
at_least 0.0005 "$text" || fail "the overlay is still there after ten seconds ($text)"
caption=$(xdotool getwindowname "$window")
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
echo "  $geometry, $caption"
[[ $geometry == 800x600 ]] || fail "--window 800x600 opened a window of $geometry"
capped_re='FPS:([0-9]+), seed 14$'
[[ $caption =~ $capped_re && ${BASH_REMATCH[1]} -le 31 ]] || fail "--max-fps 30 shows '$caption'"

close
only_ice_count_of() { printf 'there are %s ice blocks\n' "$1" | cmp -s - "$folder/stdout.txt" || fail "stdout: $(cat "$folder/stdout.txt")"; }
only_ice_count_of 281
rm -f "$folder/stdout.txt" "$folder/stderr.txt"

echo "Windows viewer: N and P switch worlds, F12 saves the window, G keeps above the ground"
start "$folder" -- --seed 14
"$here/../scripts/fly-over" "$window"
shot first
xdotool key n
lines 2
sleep 1
shot second
d=$(rmse "$work/first.png" "$work/second.png")
echo "  next world against the first: $d"
at_least "$d" 0.02 || fail "the next world looks like the first ($d)"
xdotool key p
lines 3
sleep 1
shot again
d=$(rmse "$work/first.png" "$work/again.png")
echo "  back at the first: $d"
at_least 0.005 "$d" || fail "back at the first world, the picture is not the first's ($d)"
printf 'there are %s ice blocks\n' 281 385 281 | cmp -s - "$folder/stdout.txt" ||
	fail "stdout after N and P: $(cat "$folder/stdout.txt")"
xdotool key F12
for _ in $(seq 100); do grep -q screenshot "$folder/stderr.txt" && break; sleep 0.1; done
shot window 1024x768+0+0
saved=$(sed -n 's/^selvarinth: screenshot saved as //p' "$folder/stderr.txt" | tr -d '\r')
[[ $saved =~ ^selvarinth-seed-14-size-100x100-[0-9]{8}-[0-9]{6}-1\.png$ && -f $folder/$saved ]] ||
	fail "no screenshot: $(cat "$folder/stderr.txt")"
cp "$folder/$saved" "$work/f12.png"
rm -f "$folder/$saved"
d=$(rmse "$work/f12.png" "$work/window.png")
echo "  F12's file against the window: $d"
at_least 0.005 "$d" || fail "the screenshot is not the window's picture ($d)"
echo "Windows viewer: F12 three times in a second, the coming names taken by others' files"
now=$(date +%s)
for t in $(seq "$now" $((now + 20))); do
	for count in 1 2; do printf 'theirs\n' >"$folder/selvarinth-seed-14-size-100x100-$(date -d "@$t" +%Y%m%d-%H%M%S)-$count.png"; done
done
xdotool key --delay 150 F12 F12 F12
for _ in $(seq 100); do [[ $(grep -c screenshot "$folder/stderr.txt") -ge 4 ]] && break; sleep 0.1; done
mapfile -t saved < <(sed -n 's/^selvarinth: screenshot saved as //p' "$folder/stderr.txt" | tr -d '\r' | tail -n +2)
[[ ${#saved[@]} -eq 3 && $(printf '%s\n' "${saved[@]}" | sort -u | wc -l) -eq 3 ]] ||
	fail "three presses saved: $(cat "$folder/stderr.txt")"
for file in "${saved[@]}"; do
	[[ $file =~ -([0-9]+)\.png$ && ${BASH_REMATCH[1]} -ge 3 && -f $folder/$file ]] || fail "a shot took '$file'"
	[[ $(identify -format '%wx%h' "$folder/$file") == 1024x768 ]] || fail "$file is no picture of the window"
	rm -f "$folder/$file"
done
theirs=$(grep -lx theirs "$folder"/selvarinth-seed-14-*.png | wc -l)
[[ $theirs -eq 42 ]] || fail "only $theirs of the 42 files planted are as they were"
rm -f "$folder"/selvarinth-seed-14-*.png
stops_above_ground "$work" "$view_box"
close esc
rm -f "$folder/stdout.txt" "$folder/stderr.txt"

echo "Windows viewer: Home shows the whole map; --view starts the view V printed"
ground='!(r < 0.125 && g < 0.125 && b > 0.875)'
start "$folder" -- --sky plain
xdotool key Home
sleep 0.5
xdotool key F1
sleep 1
xdotool key v
lines 2
shot home 1024x768+0+0
close esc
for quarter in 300x300+212+84 300x300+512+84 300x300+212+384 300x300+512+384; do
	convert "$work/home.png" -crop "$quarter" +repage "$work/quarter.png"
	m=$(share "$work/quarter.png" "$ground")
	at_least "$m" 0.995 || fail "from Home the quarter $quarter is not all map ($m)"
done
printed=$(sed -n 2p "$folder/stdout.txt" | tr -d '\r')
echo "  Home: the map in every quarter; V printed $printed"
[[ $printed =~ ^--view\ [-0-9.,]+$ ]] || fail "V printed '$printed'"
rm -f "$folder/stdout.txt" "$folder/stderr.txt"
read -r -a view <<<"$printed"
start "$folder" -- --sky plain "${view[@]}"
xdotool key F1
sleep 1
xdotool key v
lines 2
shot again-home 1024x768+0+0
close esc
again=$(sed -n 2p "$folder/stdout.txt" | tr -d '\r')
[[ $again == "$printed" ]] || fail "started with '$printed', V printed '$again'"
d=$(rmse "$work/home.png" "$work/again-home.png")
echo "  the view started from the line against Home: $d"
at_least 0.01 "$d" || fail "started with the printed line, the view is not Home's ($d)"
rm -f "$folder/stdout.txt" "$folder/stderr.txt"

echo "Windows viewer: T shows the map from straight above without perspective, and T again the view before"
start "$folder" -- --size 200x100 --sky plain --view 0,300,100,120,-30
xdotool key F1
sleep 1
shot before-top 1024x768+0+0
xdotool key t
sleep 1
shot top 1024x768+0+0
xdotool key t
sleep 1
shot after-top 1024x768+0+0
close esc
# twice as wide as deep: the map fills 90 % of the window's width
for quarter in 420x150+92+234 420x150+512+234 420x150+92+384 420x150+512+384; do
	convert "$work/top.png" -crop "$quarter" +repage "$work/quarter.png"
	m=$(share "$work/quarter.png" "$ground")
	at_least "$m" 0.995 || fail "the top view's quarter $quarter is not all map ($m)"
done
convert "$work/top.png" -crop 1024x150+0+0 +repage "$work/margin.png"
s=$(share "$work/margin.png" "$sky")
at_least "$s" 0.99 || fail "the top view shows more than the map ($s of the strip above it is sky)"
d=$(rmse "$work/before-top.png" "$work/after-top.png")
echo "  top view: the map in every quarter, sky above it ($s); T twice against the view before: $d"
at_least 0.005 "$d" || fail "T twice does not come back to the view before ($d)"
rm -f "$folder/stdout.txt" "$folder/stderr.txt"

echo "Windows viewer: --screenshot-scale 2 as a window twice the size, whole and in tiles"
# scaled NAME WINDOW SCALE [ENV...]: Shift+F12 in a window of that size at that scale, the file as $work/NAME.png
scaled() {
	local name=$1 size=$2 scale=$3 file
	shift 3
	start "$folder" "$@" -- --window "$size" --screenshot-scale "$scale" --view 0,300,100,120,-30
	sleep 1
	xdotool key shift+F12
	for _ in $(seq 100); do grep -q 'screenshot saved' "$folder/stderr.txt" && break; sleep 0.1; done
	close esc
	file=$(sed -n 's/^selvarinth: screenshot saved as //p' "$folder/stderr.txt" | tr -d '\r')
	[[ -n $file && -f $folder/$file ]] || fail "no screenshot at $size scale $scale: $(cat "$folder/stderr.txt")"
	mv "$folder/$file" "$work/$name.png"
	rm -f "$folder/stdout.txt" "$folder/stderr.txt"
}
scaled half-window 512x384 2
scaled whole-window 1024x768 1
scaled tiled 512x384 2 SELVARINTH_TEST_LARGEST_TARGET=400 # for the tests alone: 3 x 2 tiles
for shot in half-window tiled; do
	size=$(identify -format '%wx%h' "$work/$shot.png")
	[[ $size == 1024x768 ]] || fail "--screenshot-scale 2 of 512x384 saved $size ($shot)"
done
d=$(rmse "$work/half-window.png" "$work/whole-window.png")
t=$(rmse "$work/tiled.png" "$work/half-window.png")
echo "  scale 2 of 512x384 against 1024x768: $d; in tiles against whole: $t"
at_least 0.01 "$d" || fail "the scaled shot is not the larger window's view ($d)"
at_least 0.005 "$t" || fail "the tiled shot is not the one drawn whole ($t)"
echo "Windows viewer: all as on Linux"
