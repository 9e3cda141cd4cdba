#!/usr/bin/env bash
# Replacing files that are there already: a set is replaced whole or not at
# all also when a rename fails, a replaced file keeps its access list and
# extended attributes and widens no permission, and the writers' lock is one
# that no reader of the folder can hold. Run as root, the checks that need
# another user run the tool or the other user as nobody.
# usage: test_replace_set.sh TOOL SCRATCH_DIR ATLAS
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tool_checks.sh
. "$here/tool_checks.sh" "$@"
chmod 0755 .

nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
root=false
if [[ $(id -u) == 0 ]] && "${nobody[@]}" test -x "$tool" -a -r "$atlas" -a -x . 2> /dev/null; then
	root=true
else
	echo "note: not root, or nobody cannot reach $(pwd): the checks with another user are left out"
fi
# the set of world 2, to be replaced by world 1's
"$tool" export set.gltf --world 2 --atlas "$atlas" 2> /dev/null
mkdir reference && mv set.gltf set.bin set-atlas.png reference/
members="set-atlas.png set.bin set.gltf"
# the folder $1 holds world 2's set exactly, and nothing else
old_set_kept() {
	local m
	for m in $members; do
		cmp -s "$1/$m" "reference/$m" || fail "$2: $m is no longer the old one"
	done
	(cd "$1" && only_files $members)
}

echo "a rename that fails half-way puts every member back"
if strace -qq -o /dev/null true 2> /dev/null; then
	mkdir failing && cp reference/* failing/
	set +e
	(cd failing && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -o /dev/null \
		-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=EIO:when=2 \
		"$tool" export set.gltf --world 1 --atlas "$atlas" > /dev/null 2> ../err.txt)
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "a failed second rename gave exit $rc"
	grep -qx "selvarinth-world: cannot write .*: Input/output error" err.txt || fail "message: $(cat err.txt)"
	old_set_kept failing "a failed second rename"
	rm -r failing err.txt
	# a set with fewer tiles than the old one: a rename that fails after some
	# of the old tiles went brings them back too (the members replaced are
	# swapped by renameat2, the tiles removed are moved aside by rename)
	mkdir fewer && (cd fewer && "$tool" heightmap t.png --resolution 17 --tiles 4x4 -q > /dev/null)
	cp -a fewer fewer-reference
	set +e
	(cd fewer && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -o /dev/null \
		-e trace=rename,renameat -e inject=rename,renameat:error=EIO:when=5 \
		"$tool" heightmap t.png --resolution 17 --tiles 2x2 --world 2 -q > /dev/null 2> ../err.txt)
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "a failed rename among the old tiles' removals gave exit $rc"
	grep -qx "selvarinth-world: cannot write t_.*: Input/output error" err.txt || fail "message: $(cat err.txt)"
	diff -r fewer fewer-reference > /dev/null || fail "a failed rename did not bring the old tiles back: $(diff -rq fewer fewer-reference | head -3)"
	rm -r fewer fewer-reference err.txt
else
	echo "note: strace cannot trace here; a failing rename is not checked"
fi

echo "a member that is a mount point stops the set before its first rename"
mkdir mounted && cp reference/* mounted/ && echo other > other.png
# shellcheck disable=SC2016 # expanded by the inner shell
if unshare -rm sh -c 'mount --bind other.png mounted/set-atlas.png || exit 99
	cd mounted && "$1" export set.gltf --world 1 --atlas "$2" > /dev/null 2> ../err.txt
	echo $? > ../rc.txt' sh "$tool" "$atlas" 2> /dev/null; then
	[[ $(cat rc.txt) == 1 ]] || fail "a mount point in the set gave exit $(cat rc.txt)"
	grep -qx "selvarinth-world: cannot write set-atlas.png: Device or resource busy" err.txt ||
		fail "mount point: $(cat err.txt)"
	old_set_kept mounted "a mount point in the set"
	rm rc.txt err.txt
else
	echo "note: no mount namespace here; a mount point in the set is not checked"
fi
rm -r mounted other.png

if $root; then
	echo "another user's member in a sticky folder stops the set before its first rename"
	mkdir sticky && chmod 1777 sticky && cp reference/* sticky/ && chown 65534:65534 sticky/*
	chown 0:0 sticky/set-atlas.png
	set +e
	(cd sticky && "${nobody[@]}" "$tool" export set.gltf --world 1 --atlas "$atlas" > /dev/null 2> ../err.txt)
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "root's member in nobody's set gave exit $rc"
	grep -qx "selvarinth-world: cannot write set-atlas.png: Operation not permitted" err.txt ||
		fail "sticky folder: $(cat err.txt)"
	old_set_kept sticky "root's member in a sticky folder"
	rm -r sticky err.txt
fi

echo "a replaced file keeps its access list and extended attributes, and widens nothing"
if command -v setfacl > /dev/null && command -v setfattr > /dev/null && touch probe &&
	setfacl -m u:65534:rw probe 2> /dev/null && setfattr -n user.probe -v 1 probe 2> /dev/null; then
	users=(root)
	$root && users+=(nobody)
	for user in "${users[@]}"; do
		run=()
		[[ $user == root ]] || run=("${nobody[@]}")
		mkdir "acl-$user"
		[[ $user == root ]] || chown 65534:65534 "acl-$user"
		(cd "acl-$user" && "${run[@]}" "$tool" heightmap h.png --world 2 -q > /dev/null &&
			chmod 0640 h.png && "${run[@]}" setfacl -m u:65534:rw h.png &&
			"${run[@]}" setfattr -n user.note -v "kept" h.png)
		before_acl=$(cd "acl-$user" && getfacl -c h.png) before_mode=$(stat -c %a "acl-$user/h.png")
		(cd "acl-$user" && "${run[@]}" "$tool" heightmap h.png --world 1 -q > /dev/null) ||
			fail "as $user: the heightmap over a file with an access list failed"
		[[ $(cd "acl-$user" && getfacl -c h.png) == "$before_acl" ]] ||
			fail "as $user: the access list became $(cd "acl-$user" && getfacl -c h.png | tr '\n' ' ')"
		[[ $(stat -c %a "acl-$user/h.png") == "$before_mode" ]] ||
			fail "as $user: the mode went from $before_mode to $(stat -c %a "acl-$user/h.png")"
		[[ $(getfattr --only-values -n user.note "acl-$user/h.png" 2> /dev/null) == kept ]] ||
			fail "as $user: the user.note attribute was lost"
		(cd "acl-$user" && only_files h.png h.png.json)
		rm -r "acl-$user"
	done
else
	echo "note: no setfacl/setfattr, or no access lists or user attributes here; not checked"
fi
rm -f probe

if $root; then
	echo "a reader's lock on the folder holds no writer up"
	mkdir shared && chmod 0755 shared
	"${nobody[@]}" flock shared sleep 15 &
	holder=$!
	while flock -n shared true; do sleep 0.01; done
	(cd shared && timeout 8 "$tool" export set.gltf --atlas "$atlas" 2> /dev/null) ||
		fail "nobody's lock on the folder stopped a set"
	(cd shared && only_files $members)
	# nor a lock file another user made first, in a folder everyone may write
	chmod 1777 shared
	"${nobody[@]}" sh -c 'umask 0 && exec flock shared/.selvarinth-world.lock sleep 15' &
	squatter=$!
	while [[ ! -e shared/.selvarinth-world.lock ]]; do sleep 0.01; done
	(cd shared && timeout 8 "$tool" export set.gltf --world 2 --atlas "$atlas" 2> /dev/null) ||
		fail "nobody's lock file stopped a set"
	kill "$holder" "$squatter"
	wait "$holder" "$squatter" 2> /dev/null || true # ended by the kill
	rm -r shared
fi

echo "a writer interrupted while it waits for the lock leaves nothing of its own"
if strace -qq -o /dev/null true 2> /dev/null; then
	mkdir waiting
	# the holder's first rename held for 4 s, the lock with it
	(cd waiting && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -o /dev/null \
		-e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:delay_enter=4000000:when=1 \
		"$tool" export set.gltf --atlas "$atlas" 2> /dev/null) &
	holder=$!
	while [[ ! -e waiting/.selvarinth-world.lock ]]; do sleep 0.01; done
	(cd waiting && exec "$tool" export other.gltf --atlas "$atlas" 2> /dev/null) &
	waiter=$!
	# its three temporaries beside the holder's three: it waits
	while [[ $(compgen -G 'waiting/.selvarinth-world-*' | wc -l) -lt 6 ]] && kill -0 "$waiter" 2> /dev/null; do
		sleep 0.01
	done
	sleep 0.2
	kill -TERM "$waiter" || fail "the waiting writer ended before the signal"
	set +e
	wait "$waiter"
	rc=$?
	set -e
	[[ $rc == 143 ]] || fail "SIGTERM while waiting for the lock gave exit $rc"
	wait "$holder" || fail "the writer that held the lock failed"
	(cd waiting && only_files $members)
	rm -r waiting
else
	echo "note: strace cannot trace here; an interrupted wait is not checked"
fi

echo "a lock kept by another writer: the wait gives up after the 10 seconds it names, not sooner"
if strace -qq -o /dev/null true 2> /dev/null; then
	mkdir patient
	# another writer's lock on the lock file (a POSIX record lock, which the tool's meets)
	python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(15)' patient/.selvarinth-world.lock locked &
	holder=$!
	while [[ ! -e locked ]]; do sleep 0.01; done
	set +e
	(cd patient && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -qq -f -ttt \
		-e trace=fcntl -o ../locks.txt "$tool" export set.gltf --atlas "$atlas" > /dev/null 2> ../err.txt)
	rc=$?
	set -e
	kill "$holder"
	wait "$holder" 2> /dev/null || true # ended by the kill
	[[ $rc == 1 ]] || fail "a writer kept out by a lock gave exit $rc"
	grep -qx "selvarinth-world: cannot write set.gltf: another process has kept its folder locked for 10 seconds" err.txt ||
		fail "kept out: $(cat err.txt)"
	# from the first try for the lock to the last
	waited=$(awk '/F_OFD_SETLK/ { if (!first) first = $2; last = $2 } END { printf "%.3f", last - first }' locks.txt)
	[[ $(awk -v w="$waited" 'BEGIN { print (w >= 9.999 && w < 10.5) }') == 1 ]] ||
		fail "the writer waited $waited s for the lock, not the 10 s it names"
	(cd patient && only_files .selvarinth-world.lock)
	rm -r patient locked locks.txt err.txt
else
	echo "note: strace cannot trace here; the lock's patience is not checked"
fi

echo "a folder whose absolute name is longer than PATH_MAX takes files by their short names"
(
	mkdir deep && cd deep
	for i in $(seq 25); do
		level=$(printf 'level%0200d' "$i")
		mkdir "$level" && cd "$level"
	done
	[[ $(pwd | wc -c) -gt 4096 ]] || fail "the deep folder is only $(pwd | wc -c) characters"
	for round in new replaced; do
		"$tool" png p.png --atlas "$atlas" -q || fail "$round png in the deep folder failed"
		"$tool" export set.gltf --atlas "$atlas" -q || fail "$round export in the deep folder failed"
		"$tool" heightmap h.png -q > /dev/null || fail "$round heightmap in the deep folder failed"
	done
	only_files h.png h.png.json p.png $members
)
rm -rf deep

only_files reference
echo PASS
