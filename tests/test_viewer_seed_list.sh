#!/usr/bin/env bash
# The viewer with --seed-list: it starts at the list's first seed (or at
# --seed N's place), N and P go along the list and round its ends, each world
# named with its place ("seed 35, 2 of 3"); a bad list ends it with exit code
# 2 and the file's line before any window opens.
#   test_viewer_seed_list.sh VIEWER TOOL WORK_DIR ATLAS    (inside scripts/with-display)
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

ice() { echo "there are $("$world_tool" summary --seed "$1" -q 2>/dev/null | sed -n 's/^ice before rivers: //p') ice blocks"; }
# key K LINES: presses K and waits for the viewer's LINES-th line on stderr
key() {
	xdotool key "$1"
	for _ in $(seq 300); do
		[[ $(wc -l <"$dir/stderr.txt") -ge $2 ]] && return 0
		sleep 0.1
	done
	fail "no world named on stderr after $1: $(cat "$dir/stderr.txt")"
}

# a finder's output, as find writes it
printf '%s\n' "# selvarinth-world find --where 'ice >= 0' --from 21 --to 49" "seed	ice" \
	"21	1" "35	2" "49	3" "# complete 21..49: 29 seeds, 3 hits" >"$work/list.tsv"

echo "a bad list: exit code 2 and its line, no window"
printf '21\r\n35x\r\n' >"$work/bad.txt"
status=0
"$viewer" --seed-list "$work/bad.txt" >"$work/bad.out" 2>"$work/bad.err" || status=$?
[[ $status -eq 2 ]] || fail "exit code $status for a bad list, expected 2"
printf "selvarinth: %s:2: '35x' is no seed: a seed is a whole number from 0 to 4294967295\n" "$work/bad.txt" |
	cmp -s - "$work/bad.err" || fail "stderr for a bad list: $(cat "$work/bad.err")"
[[ ! -s $work/bad.out ]] || fail "stdout for a bad list: $(cat "$work/bad.out")"

echo "from the first seed: N to the second, P back, P round to the last"
dir=$work/first
mkdir "$dir"
cp "$atlas" "$dir/background.png"
start "$dir" -- --seed-list "$work/list.tsv"
wait_drawn
key n 1
key p 2
key p 3
close
printf 'selvarinth: %s\n' "seed 35, 2 of 3" "seed 21, 1 of 3" "seed 49, 3 of 3" | cmp -s - "$dir/stderr.txt" ||
	fail "stderr after N, P, P: $(cat "$dir/stderr.txt")"
printf '%s\n' "$(ice 21)" "$(ice 35)" "$(ice 21)" "$(ice 49)" | cmp -s - "$dir/stdout.txt" ||
	fail "stdout after N, P, P: $(cat "$dir/stdout.txt")"

echo "from --seed 49's place: N round to the first"
dir=$work/placed
mkdir "$dir"
cp "$atlas" "$dir/background.png"
start "$dir" -- --seed-list "$work/list.tsv" --seed 49
wait_drawn
key n 1
close
printf 'selvarinth: %s\n' "seed 21, 1 of 3" | cmp -s - "$dir/stderr.txt" ||
	fail "stderr after N from the last: $(cat "$dir/stderr.txt")"
printf '%s\n' "$(ice 49)" "$(ice 21)" | cmp -s - "$dir/stdout.txt" ||
	fail "stdout after N from the last: $(cat "$dir/stdout.txt")"
echo "PASS"
