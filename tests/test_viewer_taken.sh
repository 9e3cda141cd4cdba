#!/usr/bin/env bash
# Another X client destroys the viewer's window (xdotool windowclose), as a
# careless script or a hostile one might: the viewer must end as a closed
# window ends, exit code 0, with one line of its own on stderr, whether its
# window was focused and drawing, another window had the focus, it was
# minimised, or there is no window manager at all.
#   test_viewer_taken.sh VIEWER WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
work=$2
atlas=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
command -v xmessage >/dev/null || { echo "SKIP: xmessage is missing (run scripts/setup)"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
other=""
trap '[[ -n $viewer_pid ]] && kill "$viewer_pid" 2>/dev/null; [[ -n $other ]] && kill "$other" 2>/dev/null; true' EXIT

# taken DIR: destroys the viewer's window from outside and checks how it ends
taken() {
	xdotool windowclose "$window" || fail "xdotool could not destroy the window"
	timeout 30 tail --pid="$viewer_pid" -f /dev/null || fail "the viewer still runs 30 s after its window was destroyed"
	local status=0
	wait "$viewer_pid" || status=$?
	viewer_pid=""
	[[ $status -eq 0 ]] || fail "exit code $status after the window was destroyed, expected 0: $(head -c 300 "$1/stderr.txt")"
	printf 'selvarinth: the window was closed by another program\n' | cmp -s - "$1/stderr.txt" ||
		fail "after the window was destroyed stderr is: $(head -c 300 "$1/stderr.txt")"
	only_ice_count "$1"
}

for how in focused unfocused minimised; do
	echo "the window destroyed by another client, $how: exit code 0 and one line"
	mkdir "$work/$how"
	cp "$atlas" "$work/$how/background.png"
	start "$work/$how"
	sleep 2 # drawing, when focused
	case $how in
		unfocused)
			xmessage -name other "another window" 2>/dev/null &
			other=$!
			owner=$("$here/../scripts/wait-window" "$other" '^other$') || fail "no xmessage window"
			xdotool windowactivate --sync "$owner" 2>/dev/null || true
			sleep 1
			[[ $(xdotool getactivewindow) != "$window" ]] || fail "the viewer kept the focus" ;;
		minimised)
			xdotool windowminimize --sync "$window"
			sleep 0.5 ;;
	esac
	taken "$work/$how"
	[[ -z $other ]] || { kill "$other" 2>/dev/null || true; wait "$other" 2>/dev/null || true; other=""; }
done

echo "the window destroyed on a display without a window manager: exit code 0 and one line"
mkdir "$work/bare"
cp "$atlas" "$work/bare/background.png"
bare_display "$work/bare"
trap '[[ -n $viewer_pid ]] && kill "$viewer_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null; true' EXIT
(cd "$work/bare" && exec env DISPLAY=":$number" "$viewer" >stdout.txt 2>stderr.txt) &
viewer_pid=$!
# never focused, it draws no frame and sets no caption: found by its process id
window=""
for _ in $(seq 600); do
	window=$(DISPLAY=":$number" xdotool search --pid "$viewer_pid" 2>/dev/null | head -n 1) || true
	[[ -n $window ]] && break
	kill -0 "$viewer_pid" 2>/dev/null || fail "the viewer ended on the second display: $(cat "$work/bare/stderr.txt")"
	sleep 0.1
done
[[ -n $window ]] || fail "no viewer window on the second display within a minute"
sleep 1
DISPLAY=":$number" taken "$work/bare"
echo "PASS"
