#!/bin/bash
# The cluster scripts without a cluster: packaging/cluster/find.sbatch run as
# a task of the arrays Slurm 22.05 describes in these variables (the command
# it runs, the arrays it refuses), and scripts/find-merge on folders of
# shards, whole and not. tests/test_cluster_slurm.sh runs both on a real
# cluster.
# usage: test_cluster_scripts.sh TOOL SOURCE_DIR SCRATCH_DIR
set -euo pipefail
tool=$(realpath "$1")
sbatch_script=$(realpath "$2")/packaging/cluster/find.sbatch
merge=$(realpath "$2")/scripts/find-merge
rm -rf "$3" && mkdir -p "$3" && cd "$3"
fail() { echo "FAIL: $*" >&2; exit 1; }
while read -r v; do unset "$v"; done < <(compgen -e | grep '^SLURM_' || true)

# A tool that only says how it was run.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/args.txt"\n' "$PWD" > fake-tool
chmod +x fake-tool
mkdir out

# ARRAY_VARIABLES: find.sbatch as a task of that array, the fake tool for it
# shellcheck disable=SC2086 # the variables one word each
task() { env $1 SELVARINTH_WORLD="$PWD/fake-tool" bash "$sbatch_script" "${@:2}"; }

# The variables of task 3 of --array=0-9%4 (a throttle changes none of them):
# shard 3/10, --threads only where --cpus-per-task was given, the arguments after
rm -f args.txt
task "SLURM_ARRAY_TASK_ID=3 SLURM_ARRAY_TASK_COUNT=10 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=9 SLURM_ARRAY_TASK_STEP=1" \
	out --where 'ice >= 30' --to 99 2> err.txt || fail "task 3 of 0-9%4 failed: $(cat err.txt)"
[[ $(paste -sd' ' args.txt) == "find --shard 3/10 --output out/shard-3-of-10.tsv --resume -q --where ice >= 30 --to 99" ]] ||
	fail "task 3 of 0-9%4 ran: $(paste -sd' ' args.txt)"
task "SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=2 SLURM_CPUS_PER_TASK=4" \
	out 2> err.txt || fail "task 0 of 0,1,2 failed: $(cat err.txt)"
[[ $(paste -sd' ' args.txt) == "find --shard 0/3 --output out/shard-0-of-3.tsv --resume -q --threads 4" ]] ||
	fail "task 0 of 0,1,2 with 4 cores ran: $(paste -sd' ' args.txt)"

# Each refusal one line, exit status 1, the tool not run.
usage="sbatch --array=0-N-1 find.sbatch OUTDIR [find arguments]"
refusals=(
	"|out|find.sbatch: run it as a job array: $usage"
	"SLURM_ARRAY_TASK_ID=1 SLURM_ARRAY_TASK_COUNT=2 SLURM_ARRAY_TASK_MIN=1 SLURM_ARRAY_TASK_MAX=2|out|find.sbatch: the array's task ids run 1 to 2 in 2 tasks; shards need 0 to N - 1 (sbatch --array=0-1)"
	"SLURM_ARRAY_TASK_ID=4 SLURM_ARRAY_TASK_COUNT=5 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=8 SLURM_ARRAY_TASK_STEP=2|out|find.sbatch: the array's task ids run 0 to 8 in 5 tasks; shards need 0 to N - 1 (sbatch --array=0-4)"
	"SLURM_ARRAY_TASK_ID=5 SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=3 SLURM_ARRAY_TASK_MAX=9|out|find.sbatch: the array's task ids run 3 to 9 in 3 tasks; shards need 0 to N - 1 (sbatch --array=0-2)"
	"SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=2 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=1||find.sbatch: no OUTDIR: $usage"
	"SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=2 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=1|nowhere|find.sbatch: OUTDIR 'nowhere' is no folder (from $PWD); make it before submitting"
)
for r in "${refusals[@]}"; do
	IFS='|' read -r vars dir message <<<"$r"
	rm -f args.txt
	status=0
	# shellcheck disable=SC2086
	task "$vars" $dir > said.txt 2>&1 || status=$?
	[[ $status == 1 && $(cat said.txt) == "$message" && ! -e args.txt ]] ||
		fail "find.sbatch with '$vars' exited $status saying '$(cat said.txt)'"
done
status=0
env SLURM_ARRAY_TASK_ID=0 SLURM_ARRAY_TASK_COUNT=1 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=0 \
	SELVARINTH_WORLD=/nonexistent/selvarinth-world bash "$sbatch_script" out > said.txt 2>&1 || status=$?
[[ $status == 1 && $(cat said.txt) == "find.sbatch: no /nonexistent/selvarinth-world to run (set SELVARINTH_WORLD, or put selvarinth-world on the PATH)" ]] ||
	fail "find.sbatch without its tool exited $status saying '$(cat said.txt)'"

# The real tool as three tasks of --array=0-2, merged, equal to one search.
search=(--where 'islands >= 3' --size 16 --to 29999 --show land)
for i in 0 1 2; do
	env SLURM_ARRAY_TASK_ID=$i SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=2 \
		SLURM_CPUS_PER_TASK=2 SELVARINTH_WORLD="$tool" bash "$sbatch_script" out "${search[@]}" 2> err.txt ||
		fail "shard $i failed: $(cat err.txt)"
done
"$tool" find "${search[@]}" -q > whole.tsv
[[ $(grep -vc '^#\|^seed' whole.tsv) -gt 0 ]] || fail "the search has no hits to merge"
export SELVARINTH_WORLD=$tool
"$merge" out > merged.tsv || fail "find-merge failed"
cmp -s merged.tsv whole.tsv || fail "find-merge's output differs from the one search"
"$merge" out --output merged-file.tsv && cmp -s merged-file.tsv whole.tsv || fail "find-merge --output differs"

# Folders that are no whole search: exit 1 naming what is wrong, nothing written.
cp -r out gap && rm gap/shard-1-of-3.tsv gap/shard-2-of-3.tsv
cp -r out begun && mv begun/shard-1-of-3.tsv begun/x &&
	printf '# selvarinth-world find checkpoint\n# selvarinth-world find --from 10000 --to 19999\nnext 12345\nhits 7\n' > begun/shard-1-of-3.tsv.checkpoint
cp -r out cut && head -n -1 out/shard-2-of-3.tsv > cut/shard-2-of-3.tsv
cp -r out mixed && cp out/shard-0-of-3.tsv mixed/shard-0-of-4.tsv
cp -r out beyond && cp out/shard-0-of-3.tsv beyond/shard-3-of-3.tsv
mkdir empty
failures=(
	"gap|find-merge: 2 of 3 shards missing in gap: shard-1-of-3.tsv shard-2-of-3.tsv"
	"begun|find-merge: 1 of 3 shards begun but unfinished (a checkpoint, no output yet) in begun: shard-1-of-3.tsv (at seed 12345)"
	"cut|selvarinth-world: cut/shard-2-of-3.tsv is unfinished: it has no line '# complete'"
	"mixed|find-merge: mixed holds shards of 3 and of 4 parts: merge one split at a time"
	"beyond|find-merge: shard-3-of-3.tsv: there is no shard 3 of 3 (they run 0 to 2)"
	"empty|find-merge: no shard-I-of-N.tsv in empty"
	"nowhere|find-merge: 'nowhere' is no folder"
)
for f in "${failures[@]}"; do
	dir=${f%%|*} message=${f#*|}
	status=0
	"$merge" "$dir" --output never.tsv > said.txt 2> err.txt || status=$?
	[[ $status == 1 && $(cat err.txt) == "$message" && ! -s said.txt && ! -e never.tsv ]] ||
		fail "find-merge $dir exited $status saying '$(cat err.txt)', not '$message'"
done
status=0
"$merge" out extra > said.txt 2> err.txt || status=$?
[[ $status == 2 && $(head -n 1 err.txt) == "find-merge: one OUTDIR, not 'out' and 'extra'" ]] ||
	fail "find-merge out extra exited $status saying '$(cat err.txt)'"
echo "cluster scripts: tasks run their shard, wrong arrays refused, shards merged or named missing"
