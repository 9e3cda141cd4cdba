#!/bin/bash
# The sky files in the engines the README names for them, each compared at
# known points with the six faces by the files' own rules (tests/engines/
# sky_files.py), never by the viewer's code:
#   godot    Godot 3's Image.load of the .exr and the .hdr, the texels its
#            PanoramaSky shows along the six axes;
#   blender  the .exr as Blender's world texture, six views of 90 degrees;
#   three    the six faces through three.js's CubeTextureLoader as the
#            background, six views in headless Chromium, served from a local
#            folder on loopback: as they are (three.js mirrors a cube map's x)
#            and mirrored back as the README says; and the .hdr through
#            three.js's HDRLoader as an equirectangular background.
# Each runs on a set made here to the rules, on the same set mirrored (which
# must fail) and on the viewer's captures in CAPTURES (the boards and the
# world, written by test_sky_captures.sh). three.js comes from the npm
# registry into THREE_PREFIX, once; skipped (77) when an engine, npm or the
# registry is missing.
# usage: test_sky_engines.sh godot|blender|three SCRATCH ENGINES_DIR CAPTURES [THREE_PREFIX]
set -euo pipefail

engine=$1
scratch=$2
engines=$(realpath "$3")
captures=$4
three_prefix=${5:-}
three_version=0.188.0

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

py=
for p in /usr/bin/python3 python3; do
	if command -v "$p" > /dev/null && "$p" -c 'import numpy' 2> /dev/null; then py=$p; break; fi
done
[[ -n $py ]] || skip "no python3 with numpy (scripts/setup installs python3-numpy)"

case $engine in
godot) command -v godot3-server > /dev/null || skip "godot3-server is missing (scripts/setup installs it)" ;;
blender) command -v blender > /dev/null || skip "blender is missing (scripts/setup installs it)" ;;
three)
	chromium=${CHROMIUM:-}
	if [[ -z $chromium ]]; then
		for c in chromium chromium-browser google-chrome; do
			if command -v "$c" > /dev/null; then chromium=$(command -v "$c"); break; fi
		done
	fi
	[[ -n $chromium ]] || skip "no chromium on PATH and no CHROMIUM set (scripts/setup installs Debian's)"
	[[ -n $three_prefix ]] || fail "no folder given for three.js"
	if [[ ! -f $three_prefix/node_modules/three/package.json ]] ||
		! grep -q "\"version\": \"$three_version\"" "$three_prefix/node_modules/three/package.json"; then
		for program in npm node; do
			command -v "$program" > /dev/null || skip "$program is missing, so three.js cannot be installed"
		done
		echo "installing three $three_version into $three_prefix"
		mkdir -p "$three_prefix"
		# one try, briefly: offline, npm would otherwise retry for over a minute
		timeout 60 npm install --prefix "$three_prefix" --no-audit --no-fund --no-save --silent \
			--fetch-retries=0 --fetch-timeout=10000 "three@$three_version" ||
			skip "three $three_version could not be had from the npm registry"
	fi
	;;
*) fail "no engine $engine" ;;
esac

for form in px nx py ny pz nz; do
	for set in boards world; do
		# sky_captures reports its own failure; without a display it is skipped
		[[ -f $captures/$set-$form.png && -f $captures/$set.exr && -f $captures/$set.hdr ]] ||
			skip "no capture $captures/$set (test_sky_captures.sh writes it on a display)"
	done
done

rm -rf "$scratch"
mkdir -p "$scratch/sets"
scratch=$(realpath "$scratch")
"$py" "$engines/sky_reference.py" "$scratch/sets/reference" 64
"$py" "$engines/sky_reference.py" "$scratch/sets/mirrored" 64 --mirrored
for set in boards world; do
	cp "$captures/$set"-{px,nx,py,ny,pz,nz}.png "$captures/$set.exr" "$captures/$set.hdr" "$scratch/sets/"
done
compare() { "$py" "$engines/sky_compare.py" "$@"; }

# Each check on each set: the reference and the captures pass it, the mirrored
# set fails it.
pids=()
cleanup() {
	local pid
	for pid in "${pids[@]}"; do kill -- "$pid" 2> /dev/null || true; done
}
trap cleanup EXIT

check() { # SET WHAT CHECK...: runs the check; the mirrored set must fail it
	local set=$1 what="$engine, $2" out; shift 2
	if out=$("$@" 2>&1); then
		[[ $set != mirrored ]] || fail "$what passed: $out"
		echo "$what: ${out##*$'\n'}"
	else
		[[ $set == mirrored ]] || fail "$what: $out"
		echo "$what fails as it must: ${out##*$'\n'}"
	fi
}

run_godot() {
	local set
	for set in reference mirrored boards world; do
		# run from the scratch folder: Godot writes its logs/ beside it
		(cd "$scratch" && HOME=$scratch timeout 120 godot3-server --no-window -s "$engines/godot_sky.gd" -- \
			"$scratch/sets/$set.exr" "$scratch/sets/$set.hdr" > "$scratch/godot-$set.txt" 2>&1) ||
			fail "Godot, $set: $(grep -E 'FAIL|ERROR' "$scratch/godot-$set.txt" | grep -v locale | head -3)"
		check "$set" "$set" compare godot "$scratch/godot-$set.txt" "$scratch/sets/$set"
	done
}

run_blender() {
	local set sets=()
	for set in reference mirrored boards world; do
		mkdir -p "$scratch/blender-$set"
		sets+=("$scratch/sets/$set.exr" "$scratch/blender-$set")
	done
	HOME=$scratch timeout 300 blender -b --factory-startup --python-exit-code 1 \
		--python "$engines/blender_sky.py" -- 64 "${sets[@]}" > "$scratch/blender.txt" 2>&1 ||
		fail "Blender: $(grep -E 'FAIL|Error' "$scratch/blender.txt" | head -3)"
	for set in reference mirrored boards world; do
		check "$set" "$set" compare blender "$scratch/blender-$set" "$scratch/sets/$set"
	done
}

run_three() {
	local www=$scratch/www set mode port=
	mkdir -p "$www"
	ln -s "$(realpath "$three_prefix")/node_modules/three" "$www/three"
	cp "$engines/three_sky.html" "$www/"
	cp "$scratch/sets/"*.png "$scratch/sets/"*.hdr "$www/"
	# a static server on loopback, on a port the system picks
	"$py" -u -m http.server 0 --bind 127.0.0.1 --directory "$www" > "$scratch/server.txt" 2>&1 &
	pids+=($!)
	for _ in $(seq 100); do
		port=$(sed -n 's/.*127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$scratch/server.txt")
		[[ -n $port ]] && break
		sleep 0.1
	done
	[[ -n $port ]] || fail "the local HTTP server did not start: $(cat "$scratch/server.txt")"
	local flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
		--disable-component-update --disable-sync --enable-unsafe-swiftshader --virtual-time-budget=30000)
	# Chromium refuses to start as root inside its sandbox; users are not root
	[[ $(id -u) != 0 ]] || flags+=(--no-sandbox)
	local json=$scratch/three.json
	HOME=$scratch timeout 120 "$chromium" "${flags[@]}" --user-data-dir="$scratch/profile" \
		--dump-dom "http://127.0.0.1:$port/three_sky.html?sets=reference,mirrored,boards,world" \
		> "$scratch/three.html" 2> "$scratch/chromium.txt" || fail "Chromium: $(tail -3 "$scratch/chromium.txt")"
	sed -n 's/.*<pre id="out">\(.*\)<\/pre>.*/\1/p' "$scratch/three.html" > "$json"
	grep -q '"views"' "$json" || fail "three.js: the page wrote $(head -c 300 "$scratch/three.html")"
	for set in reference mirrored boards world; do
		for mode in as-is mirrored-back panorama; do
			check "$set" "$set, $mode" compare three "$json" "$scratch/sets/$set" "$mode"
		done
	done
}

"run_$engine"
echo "ok"
