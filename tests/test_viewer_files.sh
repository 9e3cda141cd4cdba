#!/usr/bin/env bash
# The viewer with a standard stream closed, and F12 in a folder where others
# plant names: with standard input, output or error closed the window comes
# up, draws, switches worlds and closes with exit code 0, what goes to the
# open streams arriving there; three F12 presses within a second give three
# files, each named after the seed, the size and the parameters given, the
# time and a count, and a name already taken by a file or a link (to a file
# or to nothing) is passed over: nothing is written through a link, nothing
# replaced.
#   test_viewer_files.sh VIEWER WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
work=$2
atlas=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# caption_ends DIR TEXT: waits up to 30 s for the caption to end in TEXT
caption_ends() {
	local caption=""
	for _ in $(seq 300); do
		caption=$(xdotool getwindowname "$window" 2>/dev/null) || true
		[[ $caption == *"$2" ]] && return 0
		sleep 0.1
	done
	fail "$1: the caption is '$caption', not ending in '$2'"
}

echo "a standard stream closed: the window comes up, draws, takes N and closes with 0"
ice7="there are 14 ice blocks"
for stream in 0 1 2; do
	dir=$work/closed-$stream
	mkdir "$dir"
	cp "$atlas" "$dir/background.png"
	# the other two streams into files, this one closed
	case $stream in
		0) (cd "$dir" && exec "$viewer" <&- >stdout.txt 2>stderr.txt) & ;;
		1) (cd "$dir" && exec "$viewer" >&- 2>stderr.txt) & ;;
		2) (cd "$dir" && exec "$viewer" 2>&- >stdout.txt) & ;;
	esac
	viewer_pid=$!
	window=$("$here/../scripts/wait-window" "$viewer_pid" '^Selvarinth map \[' "$dir/stderr.txt" 2>&1) ||
		fail "descriptor $stream closed: no captioned window: $window"
	sleep 1
	xdotool key n # a line on stdout and one on stderr, the frame loop going on after them
	# the second ice line, or with stdout closed the world's line on stderr
	for _ in $(seq 300); do
		if [[ $stream == 1 ]]; then [[ -s $dir/stderr.txt ]] && break
		else [[ $(wc -l <"$dir/stdout.txt") -ge 2 ]] && break; fi
		sleep 0.1
	done
	sleep 1
	import -window "$window" "$dir/view.png"
	s=$(share "$dir/view.png" "$sky")
	echo "  descriptor $stream closed: sky $s of the window"
	at_least "$s" 0.05 || fail "descriptor $stream closed: the window shows no sky ($s)"
	close
	if [[ $stream != 1 ]]; then
		[[ $(head -n 1 "$dir/stdout.txt") == "$ice7" && $(wc -l <"$dir/stdout.txt") -eq 2 ]] ||
			fail "descriptor $stream closed: stdout $(head -c 300 "$dir/stdout.txt")"
	fi
	if [[ $stream != 2 ]]; then
		printf 'selvarinth: world 2 (seed 14)\n' | cmp -s - "$dir/stderr.txt" ||
			fail "descriptor $stream closed: stderr $(head -c 300 "$dir/stderr.txt")"
	fi
done

echo "F12 three times in a second, the coming names planted as links and files"
dir=$work/shots
mkdir "$dir"
cp "$atlas" "$dir/background.png"
printf 'victim\n' >"$work/victim.txt"
name=selvarinth-seed-5-size-60x60-seeds-50
start "$dir" -- --seed 5 --size 60 --seeds 50
caption_ends "--seed 5" ", seed 5"
# for each of the coming 20 seconds: count 1 a link to another's file, 2 a
# link to nothing, 3 a file of someone else's; and the name as it once was
now=$(date +%s)
for t in $(seq "$now" $((now + 20))); do
	stamp=$(date -d "@$t" +%Y%m%d-%H%M%S)
	ln -s "$work/victim.txt" "$dir/$name-$stamp-1.png"
	ln -s "$work/nowhere.txt" "$dir/$name-$stamp-2.png"
	printf 'theirs\n' >"$dir/$name-$stamp-3.png"
	ln -s "$work/victim.txt" "$dir/selvarinth-seed-5-$stamp.png"
done
planted=$(find "$dir" -name 'selvarinth-*' | wc -l)
xdotool key --delay 150 F12 F12 F12
for _ in $(seq 100); do
	[[ $(grep -c 'screenshot' "$dir/stderr.txt") -ge 3 ]] && break
	sleep 0.1
done
close
[[ $(cat "$work/victim.txt") == victim ]] || fail "a screenshot was written through a link: $(head -c 100 "$work/victim.txt" | od -c | head -n 2)"
[[ ! -e $work/nowhere.txt ]] || fail "a screenshot was written through a link to nothing"
mapfile -t saved < <(sed -n 's/^selvarinth: screenshot saved as //p' "$dir/stderr.txt")
[[ ${#saved[@]} -eq 3 && $(wc -l <"$dir/stderr.txt") -eq 3 ]] || fail "three presses said: $(cat "$dir/stderr.txt")"
[[ $(printf '%s\n' "${saved[@]}" | sort -u | wc -l) -eq 3 ]] || fail "two shots under one name: ${saved[*]}"
for file in "${saved[@]}"; do
	[[ $file =~ ^$name-[0-9]{8}-[0-9]{6}-([0-9]+)\.png$ ]] || fail "a screenshot is named '$file'"
	[[ ${BASH_REMATCH[1]} -ge 4 ]] || fail "$file took a name that was taken"
	[[ -f $dir/$file && ! -L $dir/$file ]] || fail "no file $file"
	[[ $(identify -format '%wx%h' "$dir/$file") == 1024x768 ]] || fail "$file is no picture of the window"
done
[[ $(find "$dir" -name 'selvarinth-*' | wc -l) -eq $((planted + 3)) ]] || fail "a planted name was replaced or removed"
[[ $(find "$dir" -name 'selvarinth-*' -type l | wc -l) -eq $((planted * 3 / 4)) ]] || fail "a planted link is gone"
[[ $(find "$dir" -type f -name "$name-*-3.png" -exec grep -lx theirs {} + | wc -l) -eq $((planted / 4)) ]] ||
	fail "a planted file was replaced"
leftovers=$(find "$dir" -name '.selvarinth*')
[[ -z $leftovers ]] || fail "temporaries left: $leftovers"
echo "PASS"
