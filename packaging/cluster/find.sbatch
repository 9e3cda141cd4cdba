#!/bin/bash
# One search of seed space as a Slurm job array: task I of N searches shard
# I/N of the range into OUTDIR/shard-I-of-N.tsv with --resume, so a task that
# Slurm requeues (its node lost, the job preempted) goes on from its
# checkpoint, with no seed lost or searched twice. Once every task is done,
# find-merge OUTDIR gives the one result, in seed order.
#
#   sbatch --array=0-N-1 find.sbatch OUTDIR [find arguments]
#
# N is the number of shards, any number of tasks at a time (--array=0-99%8).
# The tool is $SELVARINTH_WORLD (sbatch passes the submitting shell's
# environment on), else selvarinth-world from the PATH; a task searches on
# --cpus-per-task cores when that is given, else on those the node gives it.
#SBATCH --job-name=selvarinth-find
#SBATCH --requeue
#SBATCH --open-mode=append
#SBATCH --output=selvarinth-find-%A_%a.out
set -euo pipefail
me=find.sbatch

fail() { echo "$me: $*" >&2; exit 1; }

[[ -n ${SLURM_ARRAY_TASK_ID:-} ]] ||
	fail "run it as a job array: sbatch --array=0-N-1 $me OUTDIR [find arguments]"
[[ $# -ge 1 && -n $1 ]] || fail "no OUTDIR: sbatch --array=0-N-1 $me OUTDIR [find arguments]"
outdir=$1
shift
[[ -d $outdir ]] || fail "OUTDIR '$outdir' is no folder (from $(pwd)); make it before submitting"

# The shards are the array's task ids: they must be 0 to N - 1, each once.
n=${SLURM_ARRAY_TASK_COUNT:?} min=${SLURM_ARRAY_TASK_MIN:?} max=${SLURM_ARRAY_TASK_MAX:?}
((min == 0 && max == n - 1)) ||
	fail "the array's task ids run $min to $max in $n tasks; shards need 0 to N - 1 (sbatch --array=0-$((n - 1)))"
i=$SLURM_ARRAY_TASK_ID

tool=${SELVARINTH_WORLD:-selvarinth-world}
command -v "$tool" >/dev/null || fail "no $tool to run (set SELVARINTH_WORLD, or put selvarinth-world on the PATH)"

threads=()
[[ -n ${SLURM_CPUS_PER_TASK:-} ]] && threads=(--threads "$SLURM_CPUS_PER_TASK")
echo "$me: shard $i/$n of job ${SLURM_ARRAY_JOB_ID:-?} on ${SLURMD_NODENAME:-?}, restart ${SLURM_RESTART_COUNT:-0}" >&2
exec "$tool" find --shard "$i/$n" --output "$outdir/shard-$i-of-$n.tsv" --resume -q "${threads[@]}" "$@"
