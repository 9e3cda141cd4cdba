#!/usr/bin/env bash
# The viewer out of memory: under address-space limits just below the least
# it opens its window with, it either runs as usual or ends with exit code 1
# and one line of its own ("out of memory" when its own code ran out), never
# by std::terminate. Mesa's software renderer may crash there too, inside its
# own code, which the viewer cannot reach: such ends are counted, not failed.
# A switch to a world that does not fit beside the one shown keeps that one,
# says why, and the viewer goes on.
#   test_viewer_out_of_memory.sh VIEWER WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
work=$2
atlas=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
command -v prlimit >/dev/null || { echo "SKIP: no prlimit"; exit 77; }
# glibc reserves address space for an arena of each thread that allocates,
# as many as the scheduling happens to make: limits taken from one run would
# not hold for the next. Two arenas make every run's address space alike.
export MALLOC_ARENA_MAX=2
rm -rf "$work"
mkdir -p "$work"
cp "$atlas" "$work/background.png"

# run_under MIB: starts the viewer under MIB MiB of address space and sets
# outcome to "window" (shown, then closed with exit code 0) or its exit code
run_under() {
	(cd "$work" && exec prlimit --as=$(($1 << 20)) "$viewer" >stdout.txt 2>stderr.txt) &
	viewer_pid=$!
	if window=$("$here/../scripts/wait-window" "$viewer_pid" '^Selvarinth map \[' 2>/dev/null); then
		close
		outcome=window
	elif kill -0 "$viewer_pid" 2>/dev/null; then
		# running, but no window shown within a minute: seen once on a loaded
		# machine, the window created and left unmapped; stopped and counted,
		# so that the test ends either way
		kill -KILL "$viewer_pid" 2>/dev/null || true
		wait "$viewer_pid" 2>/dev/null || true
		viewer_pid=""
		outcome=unshown
	else
		outcome=0
		wait "$viewer_pid" || outcome=$?
		viewer_pid=""
	fi
	if grep -q "terminate called\|std::bad_alloc" "$work/stderr.txt"; then
		fail "under $1 MiB the viewer ended by std::terminate: $(cat "$work/stderr.txt")"
	fi
}

# the least limit the window opens with, by bisection
low=64 high=1024
run_under "$high"
[[ $outcome == window ]] || fail "no window under $high MiB either"
while [[ $((high - low)) -gt 1 ]]; do
	mid=$(((low + high) / 2))
	run_under "$mid"
	if [[ $outcome == window ]]; then high=$mid; else low=$mid; fi
done
echo "the window opens under $high MiB"

ours=0 crashes=0 unshown=0
for mib in $(seq $((high - 1)) -1 $((high - 24))); do
	run_under "$mib"
	case $outcome in
	window) ;;
	unshown) unshown=$((unshown + 1)) ;;
	1)
		[[ $(grep -c '^selvarinth: ' "$work/stderr.txt") -eq 1 &&
			$(tail -n 1 "$work/stderr.txt") == "selvarinth: "* ]] ||
			fail "under $mib MiB, exit code 1 with: $(cat "$work/stderr.txt")"
		if [[ $(tail -n 1 "$work/stderr.txt") == "selvarinth: out of memory" ]]; then ours=$((ours + 1)); fi ;;
	*)
		[[ $outcome -gt 128 ]] || fail "under $mib MiB, exit code $outcome: $(cat "$work/stderr.txt")"
		crashes=$((crashes + 1)) ;;
	esac
	echo "  $mib MiB: $outcome $(tail -n 1 "$work/stderr.txt")"
done
echo "out of memory in the viewer's own code: $ours; ended by a signal inside the driver: $crashes; no window shown: $unshown"

echo "a switch out of memory: the world shown stays, the viewer says why and goes on"
# A world of 2048 x 2048 holds some 750 MiB; under the address space the
# viewer reached with it and 300 MiB more, a second world cannot be had
# beside it.
big=(--size 2048)
shown_re='^Selvarinth map \[.*, seed 7$'
(cd "$work" && exec "$viewer" "${big[@]}" >stdout.txt 2>stderr.txt) &
viewer_pid=$!
window=$("$here/../scripts/wait-window" "$viewer_pid" "$shown_re" "$work/stderr.txt") || fail "no window with a world of 2048"
peak=$(awk '/^VmPeak:/ { print $2 }' "/proc/$viewer_pid/status")
close
limit=$((peak / 1024 + 300))
(cd "$work" && exec prlimit --as=$((limit << 20)) "$viewer" "${big[@]}" >stdout.txt 2>stderr.txt) &
viewer_pid=$!
window=$("$here/../scripts/wait-window" "$viewer_pid" "$shown_re" "$work/stderr.txt") || fail "no window under $limit MiB"
xdotool key n
for _ in $(seq 300); do [[ -s $work/stderr.txt ]] && break; sleep 0.1; done
sleep 1
kill -0 "$viewer_pid" 2>/dev/null || fail "under $limit MiB the viewer ended at the switch: $(cat "$work/stderr.txt")"
caption=$(xdotool getwindowname "$window")
echo "  under $limit MiB: '$caption'; $(cat "$work/stderr.txt")"
[[ $caption =~ $shown_re ]] || fail "caption '$caption' after the switch out of memory"
printf 'selvarinth: cannot generate world 2 (seed 14): out of memory; world 1 (seed 7) stays\n' |
	cmp -s - "$work/stderr.txt" || fail "stderr after the switch out of memory: $(cat "$work/stderr.txt")"
close
[[ $(wc -l <"$work/stdout.txt") -eq 1 ]] || fail "stdout is not the first world's ice line alone: $(cat "$work/stdout.txt")"
echo "PASS"
