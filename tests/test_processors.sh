#!/usr/bin/env bash
# The same world on any machine: every output of the tool, for the default
# world and for worlds drawn in pieces, byte for byte the same on one, two
# and three processors as on all of them. Each smaller machine is made both
# ways a program may count its processors: an affinity mask (taskset) and a
# C library that reports that many (the preloaded shim, for get_nprocs and
# sysconf). Then the workers the tool starts follow the mask, and a cgroup's
# CPU quota where this test may make one; and a bad SELVARINTH_THREADS is
# refused.
#   test_processors.sh TOOL SHIM WORK_DIR
set -euo pipefail

tool=$(realpath "$1")
shim=$(realpath "$2")
work=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
for needed in taskset md5sum; do
	command -v "$needed" >/dev/null || { echo "SKIP: $needed is missing"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
all=$(nproc --all)

# The worlds: the default one in one draw, two in pieces (square and not),
# seeded for land as well as sea so that every block type, split and river
# shows.
worlds=(
	"default|"
	"square|--size 200 --seeds 600"
	"wide|--size 260x130 --seeds 450"
)
# Every output: NAME|COMMAND AND ARGUMENTS (FILE stands for the output's name).
outputs=(
	"summary|summary"
	"ascii|ascii"
	"dump|dump"
	"png|png FILE.png --scale 2"
	"glb|export FILE.glb"
	"gltf|export FILE.gltf"
	"obj|export FILE.obj"
	"ply|export FILE.ply"
	"stl|export FILE.stl --solid"
	"heightmap|heightmap FILE.png --seabed"
	"r16|heightmap FILE.r16 --resolution 150x90"
	"exr|heightmap FILE.exr"
	"typemap|typemap FILE.png --tiles 2x2"
	"splatmap|splatmap FILE.png --blend 2"
	"gallery|gallery FILE.png --from 5 --to 9 --columns 2"
)

# run_all DIR PREFIX...: every output of every world into DIR, the tool
# started through PREFIX (taskset, env), stdout and stderr kept beside them
run_all() {
	local dir=$1
	shift
	mkdir -p "$dir"
	local world output name options command arguments words status
	for world in "${worlds[@]}"; do
		name=${world%%|*} options=${world#*|}
		for output in "${outputs[@]}"; do
			command=${output#*|}
			arguments=${command//FILE/$dir/$name-${output%%|*}}
			read -r -a words <<<"$arguments $options"
			status=0
			"$@" "$tool" "${words[@]}" >"$dir/$name-${output%%|*}.out" 2>"$dir/$name-${output%%|*}.err" || status=$?
			[[ $status -eq 0 ]] || fail "$* $tool ${words[*]}: exit code $status: $(head -c 300 "$dir/$name-${output%%|*}.err")"
		done
	done
}

# the file names inside outputs name their folder: compare with it taken out
same_tree() {
	local file
	for file in "$1"/*; do
		file=${file##*/}
		[[ -e $2/$file ]] || fail "$3: no $file"
		if [[ $file == *.out || $file == *.err || $file == *.json || $file == *.gltf || $file == *.obj || $file == *.mtl ]]; then
			cmp -s <(sed "s|$1|DIR|g" "$1/$file") <(sed "s|$2|DIR|g" "$2/$file") ||
				fail "$3: $file differs from the run on all $all processors"
		else
			cmp -s "$1/$file" "$2/$file" || fail "$3: $file differs from the run on all $all processors"
		fi
	done
	[[ $(ls "$1" | wc -l) -eq $(ls "$2" | wc -l) ]] || fail "$3: other files than on all processors"
}

echo "outputs: the same bytes on 1, 2 and 3 processors as on all $all"
run_all "$work/all"
grep -q '^world 200 200 ' "$work/all/square-dump.out" || fail "the square world's dump begins $(head -n 1 "$work/all/square-dump.out")"
for n in 1 2 3; do
	[[ $n -le $all ]] || continue
	mask=0-$((n - 1))
	run_all "$work/mask-$n" taskset -c "$mask"
	same_tree "$work/all" "$work/mask-$n" "under taskset -c $mask"
	run_all "$work/reported-$n" env LD_PRELOAD="$shim" SELVARINTH_FAKE_PROCESSORS="$n" taskset -c "$mask"
	same_tree "$work/all" "$work/reported-$n" "on a machine reporting $n processors"
	echo "  $n: the same"
done

# most_threads PREFIX...: the most threads the tool runs at once while it
# draws a large picture, sampled from /proc as it goes
most_threads() {
	"$@" "$tool" png "$work/large.png" --size 1024 --scale 2 -q &
	local pid=$! most=0 count
	while kill -0 "$pid" 2>/dev/null; do
		count=$(ls "/proc/$pid/task" 2>/dev/null | wc -l) || true
		((count > most)) && most=$count
	done
	wait "$pid" || fail "$* png --size 1024 failed"
	echo "$most"
}

echo "workers: as many as the mask holds, or SELVARINTH_THREADS asks for"
# MASK;ENVIRONMENT;THREADS: at most THREADS, and at least as many when the
# machine has room for them to show
while IFS=';' read -r mask environment expected; do
	[[ ${mask##*-} -lt $all ]] || continue
	read -r -a settings <<<"${environment//SHIM/$shim}"
	most=$(most_threads env "${settings[@]}" taskset -c "$mask")
	echo "  taskset -c $mask $environment: $most threads at most"
	[[ $most -le $expected ]] || fail "under taskset -c $mask $environment the tool ran $most threads, more than $expected"
	[[ $most -ge $expected ]] || fail "under taskset -c $mask $environment the tool ran only $most threads, expected $expected"
done <<'EOF'
0;;1
0-1;;2
0-2;;3
0-2;LD_PRELOAD=SHIM SELVARINTH_FAKE_PROCESSORS=1;3
0;SELVARINTH_THREADS=3;3
0-2;SELVARINTH_THREADS=1;1
EOF

echo "quota: a cgroup allowed two processors' time runs two workers"
# A cgroup of this test's own, below the one it runs in, where that one
# hands the cpu controller down and may be written; elsewhere the case is
# left out.
quota_case() {
	local mount group parent child
	mount=$(awk '$9 == "cgroup2" { print $5; exit }' /proc/self/mountinfo)
	group=$(sed -n 's/^0:://p' /proc/self/cgroup)
	[[ -n $mount && -n $group ]] || { echo "  skipped: no cgroup v2 here"; return; }
	parent=$mount${group%/}
	if ! grep -qw cpu "$parent/cgroup.subtree_control" 2>/dev/null || [[ ! -w $parent ]]; then
		echo "  skipped: the cgroup $group does not hand the cpu controller to cgroups it may make here"
		return
	fi
	child=$parent/selvarinth-quota-$$
	mkdir "$child" 2>/dev/null || { echo "  skipped: cannot make a cgroup under $parent"; return; }
	trap 'rmdir "$child" 2>/dev/null || true' RETURN
	echo "200000 100000" >"$child/cpu.max" 2>/dev/null || { echo "  skipped: cannot set cpu.max in $child"; return; }
	local most
	most=$(most_threads bash -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$child")
	echo "  cpu.max 200000 100000: $most threads at most"
	[[ $most -eq 2 ]] || fail "under a quota of two processors the tool ran $most threads"
	run_all "$work/quota" bash -c 'echo $$ >"$0/cgroup.procs" && exec "$@"' "$child"
	same_tree "$work/all" "$work/quota" "under a quota of two processors"
}
quota_case

echo "SELVARINTH_THREADS: a bad value refused with exit code 2 and one line"
for value in 0 -1 abc 1025 99999999999 " 2" "2 " 1.5; do
	status=0
	SELVARINTH_THREADS=$value "$tool" summary >"$work/bad.out" 2>"$work/bad.err" || status=$?
	[[ $status -eq 2 ]] || fail "SELVARINTH_THREADS='$value': exit code $status, expected 2"
	[[ ! -s $work/bad.out ]] || fail "SELVARINTH_THREADS='$value': it printed $(head -c 200 "$work/bad.out")"
	printf "selvarinth-world: SELVARINTH_THREADS takes a number of workers from 1 to 1024, not '%s'\n" "$value" |
		cmp -s - "$work/bad.err" || fail "SELVARINTH_THREADS='$value': stderr is $(cat "$work/bad.err")"
done
for value in "" 1 1024; do
	SELVARINTH_THREADS=$value "$tool" summary 2>/dev/null | cmp -s - "$work/all/default-summary.out" ||
		fail "SELVARINTH_THREADS='$value' changed the summary"
done

echo "PASS"
