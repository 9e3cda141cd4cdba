#!/bin/bash
# The README's search over SSH with GNU parallel, on three real sshd on
# 127.0.0.2, .3 and .4, each a host with keys made here and a home folder
# of its own. parallel is stopped with shards left, and the same command
# with --resume-failed goes on; in its middle one host is stopped with the
# jobs it runs, and parallel does their shards again on the others. The
# shards merged equal the search in one process byte for byte. Then a
# fourth host, h5, dies while a shard's output comes back from it, and the
# shard is done again elsewhere; the hosts' leftovers cleared, and the
# recipe that sends the tool along (--basefile), on the hosts left.
# usage: test_cluster_ssh.sh TOOL SCRATCH_DIR
set -euo pipefail
tool=$(realpath "$1")
scratch=$(realpath -m "$2")
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch"

sshd_pids=() parallel_pid=
fail() { # the logs, then what failed
	cd "$scratch"
	for log in h*/sshd.log {local,back,sent}/find.log {local,back,sent}/parallel*.txt; do
		[[ -e $log ]] && { echo "--- $log" >&2; tail -n 30 "$log" >&2; }
	done
	echo "FAIL: $*" >&2
	exit 1
}
# PID and every process under it, parents first
tree() {
	local pids=("$1") i=0 children
	while ((i < ${#pids[@]})); do
		mapfile -t children < <(pgrep -P "${pids[i]}" || true)
		pids+=("${children[@]}")
		i=$((i + 1))
	done
	echo "${pids[@]}"
}
# stops PID and everything under it: frozen first so that none forks anew
stop_tree() {
	local pids
	pids=$(tree "$1")
	# shellcheck disable=SC2086
	kill -s STOP $pids 2> /dev/null || true
	pids=$(tree "$1")
	# shellcheck disable=SC2086
	kill -s KILL $pids 2> /dev/null || true
}
cleanup() {
	local pid
	[[ -n $parallel_pid ]] && stop_tree "$parallel_pid"
	for pid in "${sshd_pids[@]}"; do stop_tree "$pid"; done
	for pid in "${sshd_pids[@]}" $parallel_pid; do wait "$pid" || true; done
	true
}
trap '{ cleanup; } 2> /dev/null' EXIT
# waits up to $1 seconds for the command after it to succeed
within() {
	local end=$((SECONDS + $1))
	shift
	until "$@"; do
		((SECONDS < end)) || return 1
		sleep 0.1
	done
}

# Two processors of those this test may use, the last two: the hosts, their
# jobs and the one-process search all run on them, as on a 2-core machine.
cpus=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[-2:])))')

for c in /usr/sbin/sshd ssh parallel rsync; do
	command -v "$c" > /dev/null || fail "no $c (scripts/setup installs openssh-server, parallel and rsync)"
done
# Debian's sshd keeps its privilege-separated children in /run/sshd, which
# its service makes on starting; it stays, as it would after a start, since
# any other sshd may need it
if [[ ! -d /run/sshd && $(id -u) == 0 ]]; then
	mkdir -m 755 /run/sshd 2> /dev/null || true
fi

# the client's key, and a config that knows the hosts' keys alone
mkdir local
ssh-keygen -q -t ed25519 -N '' -f local/key
cat > local/ssh_config <<EOF
Host *
	User $(id -un)
	IdentityFile $scratch/local/key
	IdentitiesOnly yes
	BatchMode yes
	StrictHostKeyChecking yes
	UserKnownHostsFile $scratch/local/known_hosts
	GlobalKnownHostsFile /dev/null
	ConnectTimeout 5
	ServerAliveInterval 2
	ServerAliveCountMax 3
	LogLevel ERROR
EOF
# "installed on each host": on the PATH the hosts' sessions start with
mkdir bin && ln -s "$tool" bin/selvarinth-world

free_port() { # ADDRESS
	python3 -c 'import socket, sys; s = socket.socket(); s.bind((sys.argv[1], 0)); print(s.getsockname()[1])' "$1"
}
start_host() { # N [FOLDER]: sshd hN on 127.0.0.N, FOLDER first on its PATH
	local host=h$1 address=127.0.0.$1 port
	port=$(free_port "$address")
	mkdir -p "$scratch/$host/home"
	ssh-keygen -q -t ed25519 -N '' -f "$scratch/$host/host_key"
	cat "$scratch/local/key.pub" > "$scratch/$host/authorized_keys"
	# each session starts in the host's own home, as on a machine of its own
	cat > "$scratch/$host/sshd_config" <<EOF
ListenAddress $address:$port
HostKey $scratch/$host/host_key
PidFile none
AuthorizedKeysFile $scratch/$host/authorized_keys
PermitRootLogin prohibit-password
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PrintMotd no
LogLevel VERBOSE
ForceCommand cd $scratch/$host/home && PATH=${2:+$2:}$scratch/bin:\$PATH && eval "\$SSH_ORIGINAL_COMMAND"
EOF
	taskset -c "$cpus" /usr/sbin/sshd -D -f "$scratch/$host/sshd_config" -E "$scratch/$host/sshd.log" &
	sshd_pids+=($!)
	printf 'Host %s\n\tHostName %s\n\tPort %s\n' "$host" "$address" "$port" >> "$scratch/local/ssh_config"
	echo "[$address]:$port $(cut -d' ' -f1,2 "$scratch/$host/host_key.pub")" >> "$scratch/local/known_hosts"
}
host_up() { # N
	local home
	within 10 grep -qs 'Server listening' "$scratch/h$1/sshd.log" || fail "sshd of h$1 does not listen"
	home=$(ssh -F "$scratch/local/ssh_config" "h$1" pwd) || fail "cannot log in to h$1"
	[[ $home == "$scratch/h$1/home" ]] || fail "h$1's sessions start in $home"
}
for n in 2 3 4; do start_host "$n"; done
for n in 2 3 4; do host_up "$n"; done
echo "three hosts up: ${sshd_pids[*]}"

# The search, in one process and then in shards over the three hosts, each
# running one shard at a time on all (both) its cores; a shard about six
# seconds long at the speed measured first (three shards at once share the
# two processors), so that h2 is caught well inside one, and writes a
# checkpoint or more there, whatever the finder's speed.
where='ice >= 300' shards=12
start=$(date +%s%N)
taskset -c "$cpus" "$tool" find --where "$where" --to 19999 -q > /dev/null
rate=$((20000 * 1000000000 / ($(date +%s%N) - start)))
last=$((shards * 2 * rate - 1))
taskset -c "$cpus" "$tool" find --where "$where" --to "$last" --output whole.tsv -q
hits=$(($(grep -cv '^#' whole.tsv) - 1))
echo "one process: $hits hits in 0..$last ($rate seeds/s)"

cd local
printf 'h2\nh3\nh4\n' > hosts
# parallel's ssh, here to the test's hosts; its own files in a home of the test
export PARALLEL_SSH="ssh -F $scratch/local/ssh_config" HOME=$scratch/local
# the README's command, with the hosts, range and count of shards of the test
mapfile -t shard_numbers < <(seq 0 $((shards - 1)))
recipe() { # HOSTS LAST SHARDS SHARD_NUMBER...
	local hosts=$1 last=$2 n=$3
	shift 3
	search=(parallel --sshloginfile "$hosts" -j1 --retries 3 --joblog find.log --results "shard-{}-of-$n.out"
		"selvarinth-world find --where '$where' --to $last --shard {}/$n --output shard-{}-of-$n.tsv --resume -q && cat shard-{}-of-$n.tsv && rm shard-{}-of-$n.tsv"
		::: "$@")
}
recipe hosts "$last" "$shards" "${shard_numbers[@]}"
ended() { ! kill -0 "$1" 2> /dev/null; } # PID
parallel_ended() { # COUNT OUTPUT WHEN: parallel ended well, COUNT shards done
	local status=0
	within 150 ended "$parallel_pid" || fail "parallel did not end $3"
	wait "$parallel_pid" || status=$?
	parallel_pid=
	((status == 0)) || fail "parallel exited $status $3: $(tail -n 5 "$2")"
	(($(succeeded) == $1)) || fail "the joblog has $(succeeded) of $1 shards done $3"
}
at_least_done() { (($(succeeded) >= $1)); } # COUNT
succeeded() { # how many shards the joblog has done
	awk -F'\t' 'NR > 1 && $7 == 0 { print $1 }' find.log 2> /dev/null | sort -u | wc -l
}
no_job_in() { # HOST...: no process works in these hosts' folders
	local p host
	for p in /proc/[0-9]*; do
		for host; do
			[[ $(readlink "$p/cwd" 2> /dev/null) == "$scratch/$host/"* ]] && return 1
		done
	done
	return 0
}

# parallel is stopped (SIGTERM) with shards left: it ends the jobs it ran
timeout 150 "${search[@]}" > parallel1.txt 2>&1 &
parallel_pid=$!
within 90 at_least_done 3 || fail "fewer than 3 shards done within 90 s"
kill -s TERM "$parallel_pid"
within 30 ended "$parallel_pid" || fail "parallel did not stop within 30 s of SIGTERM"
wait "$parallel_pid" || true
parallel_pid=
done_before=$(succeeded)
((done_before < shards)) || fail "the search was complete before parallel was stopped"
within 10 no_job_in h2 h3 h4 || fail "jobs still run on the hosts after parallel stopped"
echo "parallel stopped with $done_before of $shards shards done"

# The same command with --resume-failed does the rest; in its middle h2
# dies with its jobs, once one of its searches has run half a second (h2
# frozen to look, so that the search cannot end meanwhile), and parallel
# does that shard again on the two hosts left.
timeout 150 parallel --resume-failed "${search[@]:1}" > parallel2.txt 2>&1 &
parallel_pid=$!
seen='' seen_at=0 lost=''
stop_mid_shard() { # sets lost to I/N of the shard h2 was searching
	local pids p cmd
	pids=$(tree "${sshd_pids[0]}")
	# shellcheck disable=SC2086
	kill -s STOP $pids 2> /dev/null || true
	for p in $(tree "${sshd_pids[0]}"); do
		cmd=$(tr '\0' ' ' < "/proc/$p/cmdline" 2> /dev/null) || continue
		[[ $cmd == *selvarinth-world\ find\ *--shard\ * ]] || continue
		if [[ $p == "$seen" ]] && (($(date +%s%N) - seen_at > 500000000)); then
			lost=${cmd#*--shard } && lost=${lost%% *}
			stop_tree "${sshd_pids[0]}"
			return 0
		fi
		[[ $p == "$seen" ]] || seen=$p seen_at=$(date +%s%N)
	done
	# shellcheck disable=SC2046
	kill -s CONT $(tree "${sshd_pids[0]}") 2> /dev/null || true
	return 1
}
within 60 stop_mid_shard || fail "h2 searched no shard for half a second within a minute"
wait "${sshd_pids[0]}" 2> /dev/null || true
within 5 no_job_in h2 || fail "processes still work in h2's folder after it stopped"
echo "h2 stopped in the middle of shard $lost"
parallel_ended "$shards" parallel2.txt "with --resume-failed after h2 stopped"
awk -F'\t' -v cmd="--shard $lost " '$2 != "h2" && $7 == 0 && index($9, cmd)' find.log | grep -q . \
	|| fail "shard $lost was not done again on another host"

"$tool" find --merge shard-*-of-"$shards".out --output result.tsv || fail "the shards do not merge"
cmp -s result.tsv ../whole.tsv || fail "the merged shards differ from the search in one process"
echo "merged: the same $hits hits, byte for byte"

# h5 dies while a shard's output comes back from it: its cat sends half of
# the file, then stalls as a machine gone would, and h5 is stopped. ssh
# ends 255, so the job failed; the same shard on another host writes the
# cut file here anew, and the merge equals the search in one process.
mkdir -p "$scratch/h5/bin" "$scratch/back"
cat > "$scratch/h5/bin/cat" <<EOF
#!/bin/bash
[[ \$# == 1 && \$1 == shard-*.tsv ]] || exec /bin/cat "\$@"
head -n \$((\$(wc -l < "\$1") / 2)) "\$1"
echo "\$1" > $scratch/h5/stalled
exec sleep 150
EOF
chmod +x "$scratch/h5/bin/cat"
start_host 5 "$scratch/h5/bin"
host_up 5
cd "$scratch/back"
printf 'h5\nh3\nh4\n' > hosts
"$tool" find --where "$where" --to 5999 --output whole.tsv -q
recipe hosts 5999 6 0 1 2 3 4 5
timeout 150 "${search[@]}" > parallel.txt 2>&1 &
parallel_pid=$!
within 60 test -s "$scratch/h5/stalled" || fail "h5 sent no shard's output within a minute"
cut=$(< "$scratch/h5/stalled") && cut=${cut%.tsv}.out
within 10 test -s "$cut" || fail "nothing of $cut came here before h5 stalled"
! grep -q '^# complete' "$cut" || fail "$cut came whole from h5"
bytes=$(wc -c < "$cut")
stop_tree "${sshd_pids[3]}"
wait "${sshd_pids[3]}" 2> /dev/null || true
within 5 no_job_in h5 || fail "processes still work in h5's folder after it stopped"
echo "h5 stopped with $bytes bytes of $cut here"
parallel_ended 6 parallel.txt "after h5 stopped"
# h5 had ended that search, where parallel counts done a job whose file
# comes back after it (--return); h5's try is not in the joblog, which keeps
# a retried job's last try alone
grep -q '^# complete' "$scratch/h5/home/${cut%.out}.tsv" || fail "h5 had not ended the search of $cut"
shard=${cut#shard-} && shard="--shard ${shard%%-*}/6 "
awk -F'\t' -v cmd="$shard" '$2 != "h5" && $7 == 0 && index($9, cmd)' find.log | grep -q . \
	|| fail "$cut was not done again on another host"
"$tool" find --merge shard-*-of-6.out --output result.tsv || fail "the shards after h5 stopped do not merge"
cmp -s result.tsv whole.tsv || fail "the shards after h5 stopped differ from the search in one process"
echo "merged after h5 stopped: the same hits"
cd "$scratch/local"

# A shard stopped on a host leaves its checkpoint and its hits so far there,
# which the README's last command clears on the hosts left.
: > "$scratch/h3/home/shard-0-of-$shards.tsv.checkpoint"
: > "$scratch/h4/home/shard-1-of-$shards.tsv"
printf 'h3\nh4\n' > hosts
parallel --nonall --sshloginfile hosts "rm -f shard-*-of-$shards.tsv*" || fail "the hosts' shards could not be cleared"
left=$(find "$scratch/h3/home" "$scratch/h4/home" -mindepth 1)
[[ -z $left ]] || fail "files left on the hosts: $left"

# The tool sent along (--basefile) to hosts that lack it: none on their PATH now
rm "$scratch/bin/selvarinth-world"
mkdir -p "$scratch/sent/build" && cd "$scratch/sent"
cp ../local/hosts . && cp "$tool" build/selvarinth-world
"$tool" find --where "$where" --to 8999 --output whole.tsv -q
timeout 120 parallel --sshloginfile hosts --basefile build/selvarinth-world --cleanup -j1 --retries 3 --joblog find.log \
	--results "shard-{}-of-3.out" \
	"build/selvarinth-world find --where '$where' --to 8999 --shard {}/3 --output shard-{}-of-3.tsv --resume -q && cat shard-{}-of-3.tsv && rm shard-{}-of-3.tsv" \
	::: $(seq 0 2) > parallel.txt 2>&1 || fail "the search with --basefile failed: $(tail -n 5 parallel.txt)"
build/selvarinth-world find --merge shard-*-of-3.out --output result.tsv || fail "the shards sent along do not merge"
cmp -s result.tsv whole.tsv || fail "the shards of the tool sent along differ from one process"
left=$(find "$scratch/h3/home" "$scratch/h4/home" -mindepth 1)
[[ -z $left ]] || fail "the tool sent along or its shards stayed on the hosts: $left"
echo "the tool sent along: the same hits"
