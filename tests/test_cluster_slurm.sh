#!/bin/bash
# A search on a real Slurm cluster of three nodes on this machine, one of them
# lost in the middle of the run: munged with a key made here, slurmctld and
# three slurmd (n1, n2, n3) on loopback ports, all started by this script in
# the foreground of their own, in a scratch folder, and stopped by pid. The
# search is a job array of packaging/cluster/find.sbatch in more shards than
# nodes; once n1 runs a shard that is a third done, n1's slurmd and the
# processes of its task are killed. Slurm has to mark n1 down and requeue
# that task, which goes on from its checkpoint on another node; the shards
# merged by scripts/find-merge equal the search run in one process, byte for
# byte, with no hit missing or repeated.
# usage: test_cluster_slurm.sh TOOL SOURCE_DIR
# (SELVARINTH_KEEP_CLUSTER=1 keeps the scratch folder, logs and all.)
set -euo pipefail
tool=$(realpath "$1")
source=$(realpath "$2")
for c in munged mungekey munge slurmctld slurmd sbatch squeue sinfo scontrol scancel; do
	command -v "$c" >/dev/null || { echo "SKIP: no $c (scripts/setup installs slurmctld, slurmd, slurm-client and munge)"; exit 77; }
done

# The search: small worlds in six shards, each some twenty seconds of a core
# at the speed the finder shows here first (at least 700,000 seeds), so that
# n1's shard is still under way when n1 is lost, however fast the finder is.
# The faster of two short runs: a run beside other work (a whole test suite
# starting) is slowed for a moment, and shards sized by it would end too soon.
query=(--where 'islands >= 4' --size 20)
shards=6
probe=200000
rate=0
for _ in 1 2; do
	start=$(date +%s%N)
	"$tool" find "${query[@]}" --to $((probe - 1)) --threads 1 -q >/dev/null
	now=$((probe * 1000000000 / ($(date +%s%N) - start + 1)))
	((now > rate)) && rate=$now
done
per_shard=$((rate * 20 > 700000 ? rate * 20 : 700000))
last=$((shards * per_shard - 1))
search=("${query[@]}" --to "$last" --show land)

# Nothing of an outer Slurm (this test run as a job, say) reaches this one.
while read -r v; do unset "$v"; done < <(compgen -e | grep '^SLURM_' || true)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/selvarinth-slurm.XXXXXX")
chmod 755 "$tmp"
log=$tmp/log
mkdir -p "$log" "$tmp/state" "$tmp/work" "$tmp/out" "$tmp/spool"/n{1,2,3} "$tmp"/node-n{1,2,3}
declare -A pid=()

fail() {
	echo "FAIL: $*" >&2
	echo "--- the cluster's state" >&2
	timeout 10 squeue -a 2>&1 | head -n 20 >&2 || true
	timeout 10 sinfo 2>&1 >&2 || true
	for f in "$log"/*.log "$tmp"/work/*.out; do
		[[ -e $f ]] || continue
		echo "--- $f (the last lines)" >&2
		tail -n 25 "$f" >&2
	done
	exit 1
}

# The processes of this cluster, and nothing else on the machine: each
# slurmd and the slurmstepd it starts run in a folder of their own (the
# folder is all that tells a slurmstepd, which writes its title over its
# environment); the tasks' processes carry SELVARINTH_CLUSTER_TEST.
node_processes() { # NODE
	local c p
	for c in /proc/[0-9]*/cwd; do
		[[ $(readlink "$c" 2>/dev/null) == "$tmp/node-$1" ]] || continue
		p=${c#/proc/} && echo "${p%/cwd}"
	done
	return 0
}
task_processes() { # [NODE]
	local e p
	for e in /proc/[0-9]*/environ; do
		grep -qxzF -- "SELVARINTH_CLUSTER_TEST=$tmp" "$e" 2>/dev/null || continue
		[[ -z ${1:-} ]] || grep -qxzF -- "SLURMD_NODENAME=$1" "$e" 2>/dev/null || continue
		p=${e#/proc/} && echo "${p%/environ}"
	done
	return 0
}
cluster_processes() { task_processes; node_processes n1; node_processes n2; node_processes n3; }

# Every process of the cluster, by pid: the tasks' and each slurmd's (and its
# slurmstepd's) killed, slurmctld and munged asked to stop, each waited for
# (10 seconds, then killed).
stop_all() {
	local p n left=() deadline
	mapfile -t left < <(cluster_processes)
	((${#left[@]} == 0)) || kill -KILL "${left[@]}" 2>/dev/null || true
	for n in slurmctld munged; do
		[[ -z ${pid[$n]:-} ]] || kill -TERM "${pid[$n]}" 2>/dev/null || true
	done
	deadline=$((SECONDS + 10))
	for p in "${pid[@]}" "${left[@]}"; do
		while kill -0 "$p" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
		kill -KILL "$p" 2>/dev/null || true
	done
}
finish() {
	local status=$?
	trap - EXIT INT TERM
	stop_all
	local rest
	rest=$(cluster_processes)
	[[ -z $rest ]] || { echo "FAIL: processes left running: $rest" >&2; status=1; }
	if [[ -n ${SELVARINTH_KEEP_CLUSTER:-} ]]; then echo "kept $tmp" >&2; else rm -rf "$tmp"; fi
	exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# DAEMONS...: whether each named daemon still runs
running() {
	local d
	for d; do kill -0 "${pid[$d]}" 2>/dev/null || fail "$d (pid ${pid[$d]}) is gone"; done
}
# SECONDS WHAT COMMAND...: COMMAND tried twice a second until it succeeds,
# while the daemons that should run do; a failure naming WHAT after SECONDS
within() {
	local limit=$1 what=$2 deadline=$((SECONDS + $1))
	shift 2
	until "$@"; do
		running "${up[@]}"
		((SECONDS < deadline)) || fail "$what: not within $limit s"
		sleep 0.5
	done
}
up=()

# Four free loopback ports: the controller's and a slurmd's each.
mapfile -t ports < <(python3 -c '
import socket
s = [socket.socket() for _ in range(4)]
for x in s: x.bind(("127.0.0.1", 0))
for x in s: print(x.getsockname()[1])')

echo "munge: a key of this test's, its socket in $tmp"
mkdir -m 711 "$tmp/munge"
mungekey --create --keyfile="$tmp/munge/munge.key" 2>"$log/mungekey.log" || fail "mungekey failed"
munged --foreground --key-file="$tmp/munge/munge.key" --socket="$tmp/munge/socket" \
	--pid-file="$tmp/munge/munged.pid" --seed-file="$tmp/munge/munged.seed" \
	--log-file="$log/munged-file.log" 2>"$log/munged.log" &
pid[munged]=$!
disown
up=(munged)
within 20 "munged answering" bash -c "munge -n -S '$tmp/munge/socket' 2>/dev/null | unmunge -S '$tmp/munge/socket' >/dev/null 2>&1"

user=$(id -un)
export SLURM_CONF=$tmp/slurm.conf
# The credential's life is how long a requeued job waits before it runs again
# (120 s by default); the scheduler's passes, how long a job that became
# eligible waits for one (a minute by default). No accounting, no cgroups:
# processes tracked by their process group; every address the loopback's.
cat >"$SLURM_CONF" <<EOF
ClusterName=selvarinth
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=${ports[0]}
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge/socket,cred_expire=10
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool/%n
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd-%n.pid
MailProg=/bin/true
ProctrackType=proctrack/pgid
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=2,bf_interval=2
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SlurmdParameters=config_overrides
JobRequeue=1
ReturnToService=2
SlurmdTimeout=5
SlurmctldTimeout=10
MessageTimeout=5
InactiveLimit=0
KillWait=2
MinJobAge=600
NodeName=n1 NodeHostname=localhost NodeAddr=127.0.0.1 Port=${ports[1]} CPUs=1 State=UNKNOWN
NodeName=n2 NodeHostname=localhost NodeAddr=127.0.0.1 Port=${ports[2]} CPUs=1 State=UNKNOWN
NodeName=n3 NodeHostname=localhost NodeAddr=127.0.0.1 Port=${ports[3]} CPUs=1 State=UNKNOWN
PartitionName=all Nodes=n[1-3] Default=YES MaxTime=INFINITE State=UP
EOF

echo "slurm: slurmctld on 127.0.0.1:${ports[0]}, slurmd n1, n2, n3 on ${ports[*]:1}"
slurmctld -D -f "$SLURM_CONF" 2>"$log/slurmctld.log" &
pid[slurmctld]=$!
disown
up+=(slurmctld)
for n in n1 n2 n3; do
	(cd "$tmp/node-$n" && exec slurmd -D -N "$n" -f "$SLURM_CONF" 2>"$log/slurmd-$n.log") &
	pid[$n]=$!
	disown
	up+=("$n")
done
idle() { [[ $(sinfo -h -N -n 'n[1-3]' -o '%N %T' 2>/dev/null | sort | tr '\n' ' ') == "n1 idle n2 idle n3 idle " ]]; }
within 60 "the three nodes idle" idle

# An array whose ids are not 0 to N - 1 makes no shards: each task says so.
bad=$(cd "$tmp/work" && sbatch --parsable --array=1-2 "$source/packaging/cluster/find.sbatch" "$tmp/out" 2>"$log/sbatch.log") ||
	fail "sbatch failed: $(cat "$log/sbatch.log")"
bad=${bad%%;*}

echo "job array: $shards shards of ${search[*]}, at most 4 tasks at a time ($SECONDS s)"
job=$(cd "$tmp/work" && SELVARINTH_WORLD=$tool sbatch --parsable --array=0-$((shards - 1))%4 \
	--cpus-per-task=1 --export="ALL,SELVARINTH_CLUSTER_TEST=$tmp" \
	"$source/packaging/cluster/find.sbatch" "$tmp/out" "${search[@]}" 2>"$log/sbatch.log") ||
	fail "sbatch failed: $(cat "$log/sbatch.log")"
job=${job%%;*}

# the array index of the task running on n1 once its shard is a third done
# (its checkpoint a third of the way from the shard's first seed to its last),
# and the seed it has come to
lost='' lost_at=''
checkpoint() { # K: the first seed, the last and the next of shard K's checkpoint
	sed -n 's/^# selvarinth-world find --from \([0-9]*\) --to \([0-9]*\) .*/\1 \2/p; s/^next //p' \
		"$tmp/out/shard-$1-of-$shards.tsv.checkpoint" 2>/dev/null | paste -sd' '
}
progressed() {
	local k from to next
	k=$(squeue -h -j "$job" -w n1 -t R -o '%K' 2>/dev/null | head -n 1)
	[[ $k =~ ^[0-9]+$ ]] || return 1
	read -r from to next <<<"$(checkpoint "$k")" || return 1
	[[ -n $next ]] && ((3 * (next - from) >= to - from)) || return 1
	lost=$k lost_at=$next
}
within 90 "a shard on n1 under way" progressed

tasks=$(task_processes n1)
# n1's slurmstepd: the process in n1's folder that is not its slurmd, or,
# should it have gone into the job's folder by then, the tasks' parent
not_steps=(-e "${pid[n1]}" -e 1)
for t in $tasks; do not_steps+=(-e "$t"); done
steps=$( { node_processes n1; for t in $tasks; do awk '/^PPid:/ { print $2 }' "/proc/$t/status" 2>/dev/null; done; } |
	grep -vx "${not_steps[@]}" | sort -u || true)
[[ -n $tasks && -n $steps ]] || fail "found no processes of n1's task (tasks '$tasks', slurmstepd '$steps')"
[[ ! -e $tmp/out/shard-$lost-of-$shards.tsv ]] || fail "shard $lost was done before n1 was lost: the search is too short"
echo "n1 lost ($SECONDS s, shard $lost at seed $lost_at): slurmd (pid ${pid[n1]}), slurmstepd (${steps//$'\n'/ }) and shard $lost's processes (${tasks//$'\n'/ }) killed"
# shellcheck disable=SC2086
kill -KILL "${pid[n1]}" $steps $tasks
up=(munged slurmctld n2 n3)
down() { [[ $(sinfo -h -N -n n1 -o '%T' 2>/dev/null) == down* ]]; }
within 90 "n1 marked down" down
echo "  n1 down ($SECONDS s)"

# The requeued task goes on from the checkpoint: never behind the seed it was
# lost at, as it would be on starting over.
finished() {
	local from to next
	if read -r from to next <<<"$(checkpoint "$lost")" && [[ -n $next ]]; then
		((next >= lost_at)) || fail "shard $lost started over: at seed $next, lost at $lost_at"
	fi
	[[ -z $(squeue -h -j "$job" 2>/dev/null) ]]
}
within 360 "the job array finished" finished

# Every task completed; the lost one was requeued (Restarts) and ran again
# elsewhere, its output file showing both starts.
while read -r line; do
	[[ $line =~ ArrayTaskId=([0-9]+) ]] || continue
	k=${BASH_REMATCH[1]}
	[[ $line == *" JobState=COMPLETED "* && $line == *" ExitCode=0:0 "* ]] ||
		fail "task $k did not complete: $line"
	restarts=$(sed -n 's/.* Restarts=\([0-9]*\) .*/\1/p' <<<"$line")
	if [[ $k == "$lost" ]]; then
		((restarts >= 1)) || fail "task $k was lost with n1 and not requeued: $line"
		[[ $line == *" NodeList=n1 "* ]] && fail "task $k ran again on the lost node: $line"
	fi
done < <(scontrol -o show job "$job")
out=$tmp/work/selvarinth-find-${job}_$lost.out
starts=$(grep -c "^find.sbatch: shard $lost/$shards of job $job on " "$out" || true)
[[ $starts == 2 ]] || fail "task $lost started $starts times, not twice: $(cat "$out")"
grep -q " on n1, restart 0$" "$out" && grep -q ", restart 1$" "$out" ||
	fail "task $lost's starts: $(cat "$out")"
echo "  task $lost requeued: $(grep -o 'on n[0-9], restart [0-9]*' "$out" | paste -sd ';')"
! compgen -G "$tmp/out/*.checkpoint" >/dev/null || fail "checkpoints left: $(ls "$tmp/out")"

for k in 1 2; do
	[[ $(cat "$tmp/work/selvarinth-find-${bad}_$k.out") == "find.sbatch: the array's task ids run 1 to 2 in 2 tasks; shards need 0 to N - 1 (sbatch --array=0-1)" ]] ||
		fail "task $k of --array=1-2 said: $(cat "$tmp/work/selvarinth-find-${bad}_$k.out")"
done
[[ $(squeue -h -j "$bad" -t all -o %T 2>/dev/null | sort -u) == FAILED ]] || fail "the tasks of --array=1-2 did not fail"

echo "merge: equal to the search in one process ($SECONDS s)"
SELVARINTH_WORLD=$tool "$source/scripts/find-merge" "$tmp/out" --output "$tmp/merged.tsv" 2>"$log/merge.log" ||
	fail "find-merge failed: $(cat "$log/merge.log")"
stop_all
up=()
"$tool" find "${search[@]}" -q --output "$tmp/whole.tsv"
echo "  searched in one process ($SECONDS s)"
cmp -s "$tmp/merged.tsv" "$tmp/whole.tsv" ||
	fail "the merged shards differ from the search in one process: $(diff "$tmp/merged.tsv" "$tmp/whole.tsv" | head -n 5)"
# every hit once, in seed order, as many as the complete line says
awk -F'\t' '
	/^#/ || $1 == "seed" { next }
	hits && $1 + 0 <= last { print "seed " $1 " after " last; bad = 1 }
	{ last = $1 + 0; hits++ }
	END { exit bad }' "$tmp/merged.tsv" || fail "hits out of order or repeated"
hits=$(grep -vc '^#\|^seed' "$tmp/merged.tsv")
tail -n 1 "$tmp/merged.tsv" | grep -qx "# complete 0..$last: $((last + 1)) seeds, $hits hits" ||
	fail "the merge ends '$(tail -n 1 "$tmp/merged.tsv")' with $hits hits"
echo "slurm: n1 lost mid-search, task $lost requeued and gone on from its checkpoint; $hits hits, the same as one process"
