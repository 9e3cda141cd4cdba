#!/bin/bash
# The tool's find command against results made without it: summary and
# ascii of each seed of a small range, the queries evaluated here; shards
# merged, --count, bad queries, and stops by Ctrl+C, SIGTERM and SIGKILL
# with and without --resume, each equal to an uninterrupted search.
# usage: test_find.sh TOOL SCRATCH_DIR
set -euo pipefail
tool=$(realpath "$1")
mkdir -p "$2" && cd "$2"
rm -f ./*.tsv ./*.checkpoint ./*.txt
fail() { echo "FAIL: $*" >&2; exit 1; }

# Every measure of seeds 0..39 from summary (counts, heights) and ascii
# (islands and lakes of the final grid), one line a seed.
python3 - "$tool" > reference.txt <<'PY'
import subprocess, sys
tool = sys.argv[1]
def measures(seed):
    s = subprocess.run([tool, "summary", "--seed", str(seed), "-q"], capture_output=True, text=True, check=True).stdout
    m = {}
    for line in s.splitlines():
        if ": " not in line: continue
        k, v = line.split(": ", 1)
        m[k] = v
    d = {n: int(m[n]) for n in ["water", "shore", "plain", "forest", "steppe", "hills", "mountain", "ice"]}
    d["ice_before_rivers"] = int(m["ice before rivers"])
    d["river_cells"] = int(m["river cells"])
    d["split1"] = int(m["split 1 blocks"]); d["split2"] = int(m["split 2 blocks"])
    d["lowest"] = m["lowest block height"]; d["highest"] = m["highest block height"]
    d["land"] = 10000 - d["water"]
    rows = subprocess.run([tool, "ascii", "--seed", str(seed), "-q"], capture_output=True, text=True, check=True).stdout.split("\n\n")[0].splitlines()
    h, w = len(rows), len(rows[0])
    wet = [[c in "~=" for c in r] for r in rows]
    seen = [[False] * w for _ in range(h)]
    islands, largest, lakes = 0, 0, 0
    for y in range(h):
        for x in range(w):
            if seen[y][x]: continue
            kind, stack, size, edge = wet[y][x], [(x, y)], 0, False
            seen[y][x] = True
            while stack:
                cx, cy = stack.pop(); size += 1
                edge |= cx in (0, w - 1) or cy in (0, h - 1)
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < w and 0 <= ny < h and not seen[ny][nx] and wet[ny][nx] == kind:
                        seen[ny][nx] = True; stack.append((nx, ny))
            if not kind: islands += 1; largest = max(largest, size)
            elif not edge: lakes += 1
    d["islands"], d["largest_island"], d["lakes"] = islands, largest, lakes
    return d
for seed in range(40):
    d = measures(seed)
    print(seed, " ".join(f"{k}={v}" for k, v in d.items()))
PY

all=water,shore,plain,forest,steppe,hills,mountain,ice,ice_before_rivers,river_cells,split1,split2,lowest,highest,land,islands,largest_island,lakes

# The hits of a query over the reference, as find prints them: the query
# in find's language, then the same in Python over the measures (d[...]).
expected() { # PYTHON_CONDITION COLUMNS
	python3 - "$1" "$2" <<'PY'
import sys
cond, cols = sys.argv[1], sys.argv[2].split(",")
print("seed\t" + "\t".join(cols))
for line in open("reference.txt"):
    seed, *pairs = line.split()
    d = {}
    for p in pairs:
        k, v = p.split("=")
        d[k] = v
    num = {k: (float(v) if k in ("lowest", "highest") else int(v)) for k, v in d.items()}
    pct = {k + "%": 100.0 * v / 10000 for k, v in num.items() if k not in ("lowest", "highest", "islands", "lakes")}
    if eval(cond, {}, {"d": {**num, **pct}}):
        cells = []
        for c in cols:
            cells.append(("%.9g" % pct[c]) if c.endswith("%") else str(d[c]))
        print(seed + "\t" + "\t".join(cells))
PY
}

# query; the same in Python; the output's columns after seed
queries=(
	"ice >= 300;d['ice'] >= 300;ice,${all/,ice,/,}"
	"water < 7000 && !(hills > 900);d['water'] < 7000 and not d['hills'] > 900;water,hills"
	"plain + forest * 2 - steppe > 1000 or mountain == 542;d['plain'] + d['forest'] * 2 - d['steppe'] > 1000 or d['mountain'] == 542;plain,forest,steppe,mountain"
	"not (shore >= 280) and -river_cells < -50;not d['shore'] >= 280 and -d['river_cells'] < -50;shore,river_cells"
	"ice% > 3.5 || lakes >= 2;d['ice%'] > 3.5 or d['lakes'] >= 2;ice%,lakes"
	"islands != 1 && largest_island * 2 > land;d['islands'] != 1 and d['largest_island'] * 2 > d['land'];islands,largest_island,land"
	"split1 - split2 >= 0 and ice_before_rivers <= 400;d['split1'] - d['split2'] >= 0 and d['ice_before_rivers'] <= 400;split1,split2,ice_before_rivers"
	"land == 10000 - water;True;land,water"
	"ice > 100000;False;ice"
)
for q in "${queries[@]}"; do
	IFS=';' read -r where cond cols <<< "$q"
	show=()
	[[ $where == "ice >= 300" ]] && show=(--show "$all")
	"$tool" find --where "$where" --to 39 "${show[@]}" > found.tsv || fail "find --where '$where' failed"
	expected "$cond" "$cols" > want.tsv
	diff <(grep -v '^#' found.tsv) want.tsv > /dev/null \
		|| fail "--where '$where': find's hits differ from summary's: $(diff <(grep -v '^#' found.tsv) want.tsv | head -5)"
	hits=$(($(wc -l < want.tsv) - 1))
	[[ $(tail -n 1 found.tsv) == "# complete 0..39: 40 seeds, $hits hits" ]] \
		|| fail "--where '$where': last line '$(tail -n 1 found.tsv)'"
done

# --count: the first K hits in seed order, the range complete up to the K-th
"$tool" find --where 'ice >= 300' --to 39 --count 4 > counted.tsv
expected "d['ice'] >= 300" ice > all.tsv
head -n 5 all.tsv > want.tsv
diff <(grep -v '^#' counted.tsv) want.tsv > /dev/null || fail "--count 4 kept other hits"
last=$(tail -n 1 want.tsv | cut -f 1)
[[ $(tail -n 1 counted.tsv) == "# complete 0..$last: $((last + 1)) seeds, 4 hits" ]] \
	|| fail "--count 4 ends with '$(tail -n 1 counted.tsv)'"

# shards of one search merged equal the search in one run, whatever order
# the files come in; one processor and two give the same bytes
"$tool" find --where 'ice >= 300' --from 5 --to 1004 --show land --output whole.tsv
for i in 0 1 2; do
	"$tool" find --where 'ice >= 300' --from 5 --to 1004 --show land --shard "$i/3" --output "shard$i.tsv"
done
head -n 1 shard1.tsv | grep -q -- '--from 338 --to 670 ' || fail "shard 1/3 of 5..1004 is $(head -n 1 shard1.tsv)"
"$tool" find --merge shard2.tsv shard0.tsv shard1.tsv --output merged.tsv
cmp -s whole.tsv merged.tsv || fail "the merged shards differ from the whole search"
"$tool" find --merge shard0.tsv shard1.tsv shard2.tsv | cmp -s - whole.tsv || fail "merge to standard output differs"
for cpus in 0 0,1; do
	taskset -c "$cpus" "$tool" find --where 'ice >= 300' --from 5 --to 1004 --show land | cmp -s - whole.tsv \
		|| fail "find on processors $cpus differs from the whole search"
done
taskset -c 0,1 "$tool" find --where 'ice >= 300' --from 5 --to 1004 --show land --threads 7 | cmp -s - whole.tsv \
	|| fail "find --threads 7 on two processors differs"
for isa in scalar sse2 avx2 avx512; do
	if out=$("$tool" find --where 'ice >= 300' --from 5 --to 1004 --show land --isa "$isa" 2> isa.txt); then
		cmp -s <(echo "$out") whole.tsv || fail "find --isa $isa differs from the whole search"
	else
		grep -q "cannot run it" isa.txt || fail "--isa $isa failed: $(cat isa.txt)"
	fi
done

# merges that do not tile one range: each fails naming what is wrong
"$tool" find --where 'ice >= 300' --from 5 --to 1004 --show land --shard 1/2 --output half.tsv
"$tool" find --where 'ice >= 30' --from 5 --to 1004 --show land --shard 1/3 --output other.tsv
head -n -1 shard2.tsv > cut.tsv
merges=(
	"shard0.tsv shard2.tsv|seeds 338..670 are in none of the files"
	"shard0.tsv shard1.tsv half.tsv|shard1.tsv and half.tsv overlap: both have seeds 505..670"
	"shard0.tsv shard1.tsv cut.tsv|cut.tsv is unfinished: it has no line '# complete'"
	"shard0.tsv other.tsv shard2.tsv|other.tsv is of another search than shard0.tsv"
	"shard0.tsv missing.tsv|cannot read missing.tsv"
	"reference.txt|reference.txt is no output of find"
)
for m in "${merges[@]}"; do
	IFS='|' read -r files message <<< "$m"
	# shellcheck disable=SC2086
	if "$tool" find --merge $files > out.txt 2> err.txt; then fail "merging $files succeeded"; fi
	[[ $(cat err.txt) == "selvarinth-world: $message" ]] || fail "merging $files said '$(cat err.txt)', not '$message'"
done

# bad queries: exit 2, one line showing the column, nothing searched
bad=(
	"ice >= 3O|expected a number at column 9"
	"ice >=|expected a measure, a number or '(' at column 7"
	"frost > 3|unknown measure 'frost' at column 1"
	"(ice > 3|expected ')' at column 9"
	"ice > 3)|unexpected ')' at column 8"
	"ice|expected a comparison at column 1"
	"ice > 3 && water|expected a comparison at column 12"
	"(ice > 3) + 1 > 0|expected a number, not a comparison, at column 1"
	"1 < ice < 3|comparisons do not chain; join them with && at column 9"
	"ice = 3|expected '==' to compare at column 5"
	"lakes% > 1|lakes counts no blocks; it has no lakes% at column 1"
	"ice > 1.2.3|expected a number at column 10"
	"ice > 3 and or water > 1|expected a measure, a number or '(' before 'or' at column 13"
	"$(printf '(%.0s' {1..70})ice > 1|more than 64 parentheses, ! or - deep at column 65"
)
for b in "${bad[@]}"; do
	where=${b%|*} message=${b##*|}
	status=0
	"$tool" find --where "$where" --output never.tsv > out.txt 2> err.txt || status=$?
	[[ $status == 2 ]] || fail "--where '$where' exited $status, not 2"
	[[ $(cat err.txt) == "selvarinth-world: --where '$where': $message" ]] \
		|| fail "--where '$where' said '$(cat err.txt)', not '$message'"
	[[ ! -s out.txt && ! -e never.tsv ]] || fail "--where '$where' wrote something"
done

# options find has no use for
misuses=(
	"find --seed 5|find searches the seeds from --from to --to, not --seed"
	"find --merge|find --merge needs the files to merge"
	"find --merge a.tsv --where ice>1|--merge takes the files and --output alone, not --where"
	"find --merge a.tsv --size 50|--merge takes the files and --output alone, not --size"
	"find --resume|--resume needs --output FILE, beside which its checkpoint lies"
	"find --from 9 --to 3|--from 9 is after --to 3"
	"find --to 9 --shard 2/2|--shard takes I/N, a part I from 0 to N - 1 of N, not '2/2'"
	"find --to 9 --shard 0/11|--shard 0/11: 11 parts of 10 seeds leave some empty"
	"find --show ice,frost|--show takes measures between commas; no measure 'frost'"
	"find --isa mmx|--isa takes auto, scalar, sse2, avx2 or avx512, not 'mmx'"
	"find extra|unexpected argument 'extra'"
)
for m in "${misuses[@]}"; do
	args=${m%%|*} message=${m#*|}
	status=0
	# shellcheck disable=SC2086
	"$tool" $args > out.txt 2> err.txt || status=$?
	[[ $status == 2 && $(head -n 1 err.txt) == "selvarinth-world: $message" && ! -s out.txt ]] \
		|| fail "'$args' exited $status saying '$(head -n 1 err.txt)', not '$message'"
done

# the progress line: on a terminal only (script(1) makes one), at most ten
# updates a second, one line rewritten; -q silences it; the hits the same
if command -v script > /dev/null; then
	start=$(date +%s%N)
	script -qec "'$tool' find --where 'ice >= 300' --to 29999 --threads 1 > progress.tsv" progress.txt > /dev/null
	elapsed=$((($(date +%s%N) - start) / 1000000))
	updates=$(tr '\r' '\n' < progress.txt | grep -c ' of 30000 seeds, [0-9]* seeds/s, [0-9]* hits, .* left' || true)
	((updates >= 1)) || fail "no progress line on a terminal: $(head -c 300 progress.txt)"
	((updates <= elapsed / 100 + 2)) || fail "$updates progress updates in $elapsed ms"
	! grep -q ' seeds/s' <(tr '\r' '\n' < progress.txt | grep -v '^Script\|^$' | grep -v ' seeds/s, .* left') \
		|| fail "the progress line is not rewritten in place"
	"$tool" find --where 'ice >= 300' --to 29999 | cmp -s - progress.tsv || fail "the hits differ with a progress line"
	script -qec "'$tool' find --where 'ice >= 300' --to 2999 -q > /dev/null" quiet.txt > /dev/null
	! grep -q 'seeds/s' quiet.txt || fail "-q left a progress line"
fi

# Ctrl+C and SIGTERM: stopped within a second, complete lines only, each
# hit one of the uninterrupted search's, and where to go on said. The
# searches stopped read the shore, so that each world's whole grid is made:
# a query of counts alone is done with these seeds before the signals come.
slow='ice >= 300 && shore >= 0'
"$tool" find --where "$slow" --to 59999 --threads 2 --output full.tsv
set -m # background jobs as a terminal starts them: Ctrl+C not ignored
for signal in INT TERM; do
	"$tool" find --where "$slow" --to 59999 --threads 2 > stopped.tsv 2> err.txt &
	pid=$!
	sleep 1
	kill -s "$signal" "$pid"
	start=$(date +%s%N)
	status=0
	wait "$pid" || status=$?
	elapsed=$((($(date +%s%N) - start) / 1000000))
	((elapsed < 1000)) || fail "SIG$signal took $elapsed ms to stop find"
	[[ $status == $((128 + $(kill -l "$signal"))) ]] || fail "find stopped by SIG$signal exited $status"
	next=$(sed -n 's/.*go on with --from \([0-9]*\)$/\1/p' err.txt)
	[[ -n $next ]] || fail "find stopped by SIG$signal said '$(cat err.txt)'"
	[[ $(tail -c 1 stopped.tsv | od -An -c | tr -d ' ') == '\n' ]] || fail "SIG$signal left a line cut short"
	awk -v n="$next" -F'\t' '!/^#/ && ($1 == "seed" || $1 < n)' full.tsv > want.tsv
	diff <(grep -v '^#' stopped.tsv) want.tsv > /dev/null || fail "SIG$signal: the hits kept are not those of seeds before $next"
	# going on from there completes the search
	"$tool" find --where "$slow" --from "$next" --to 59999 | grep -v '^#' | tail -n +2 > rest.tsv
	cat <(grep -v '^#' stopped.tsv) rest.tsv | cmp -s - <(grep -v '^#' full.tsv) \
		|| fail "SIG$signal, then --from $next: the hits differ from one search"
done

# SIGKILL at random moments with --resume, then Ctrl+C: each rerun goes on
# from the checkpoint; the end is the uninterrupted search, byte for byte
rm -f resumed.tsv resumed.tsv.checkpoint
killed=0
for delay in 0.3 1.4 0.9 1.7 1.2; do
	[[ -e resumed.tsv ]] && break # done before a kill came: a fast machine
	"$tool" find --where "$slow" --to 59999 --threads 2 --output resumed.tsv --resume 2> /dev/null &
	pid=$!
	sleep "$delay"
	kill -s KILL "$pid" 2> /dev/null && killed=$((killed + 1))
	wait "$pid" 2> /dev/null || true
done
((killed > 0)) || fail "no search was killed"
if [[ ! -e resumed.tsv ]]; then
	[[ -e resumed.tsv.checkpoint ]] || fail "no checkpoint after the kills"
	before=$(sed -n 's/^next //p' resumed.tsv.checkpoint)
	((before > 0)) || fail "the checkpoint made no progress"
fi
rm -f resumed.tsv # to be made again from the checkpoint
"$tool" find --where "$slow" --to 59999 --threads 2 --output resumed.tsv --resume 2> err.txt &
pid=$!
sleep 0.5
kill -s INT "$pid" 2> /dev/null || true # gone already: it went on from a checkpoint near the end
status=0
wait "$pid" || status=$?
if [[ $status == 0 ]]; then
	[[ ! -e resumed.tsv.checkpoint ]] || fail "a complete search kept its checkpoint"
else
	grep -q 'go on with the same command' err.txt || fail "--resume stopped by Ctrl+C said '$(cat err.txt)'"
	after=$(sed -n 's/^next //p' resumed.tsv.checkpoint)
	((after >= ${before:-0})) || fail "the checkpoint went back from $before to $after"
	! grep -q '^# complete' resumed.tsv || fail "an unfinished search wrote a complete line"
	"$tool" find --where "$slow" --to 59999 --threads 2 --output resumed.tsv --resume
fi
cmp -s resumed.tsv full.tsv || fail "the search resumed after kills differs from the uninterrupted one"
[[ ! -e resumed.tsv.checkpoint ]] || fail "the checkpoint stayed after the search completed"
# done once, a rerun leaves it as it is; a checkpoint of another search is refused
"$tool" find --where "$slow" --to 59999 --threads 2 --output resumed.tsv --resume
cmp -s resumed.tsv full.tsv || fail "a rerun of a complete search changed it"
printf '# selvarinth-world find checkpoint\n# selvarinth-world find --from 0 --to 9\nnext 3\nhits 0\n' > other.tsv.checkpoint
if "$tool" find --to 99 --output other.tsv --resume 2> err.txt; then fail "find went on from another search's checkpoint"; fi
grep -q 'it is of another search' err.txt || fail "another search's checkpoint: '$(cat err.txt)'"

echo "find: every query, count, merge, refusal and stop as the reference says"
