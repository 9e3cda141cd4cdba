#!/usr/bin/env bash
# The sky's skybox files from the viewer: --capture-sky PREFIX writes the
# whole set and exits 0; a second run replaces the set as one, and a run that
# cannot write one of the files leaves the old set as it was; a folder that
# cannot be written and a bad --sky-size each end with one line; F11 writes a
# set beside the screenshots under a name of their kind, passing over a name
# taken, and says where.
#   test_viewer_sky.sh VIEWER WORK_DIR ATLAS    (inside scripts/with-display)
set -euo pipefail

viewer=$(realpath "$1")
work=$2
atlas=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cp "$atlas" "$work/background.png"
mkdir "$work/out"

forms=(-px.png -nx.png -py.png -ny.png -pz.png -nz.png -strip.png .exr .hdr .json)

# capture EXPECTED_STATUS ARGS...: runs --capture-sky in the work folder, within a minute
capture() {
	local expected=$1 status=0
	shift
	(cd "$work" && timeout 60 "$viewer" --window 256x192 "$@" >stdout.txt 2>stderr.txt) || status=$?
	[[ $status -eq $expected ]] || fail "selvarinth $* ended with $status, expected $expected: $(cat "$work/stderr.txt")"
}

echo "--capture-sky writes every form, as its sidecar says"
capture 0 --sky-size 64 --view 420,300,-380,90,-10 --capture-sky out/sky
for form in "${forms[@]}"; do
	[[ -f $work/out/sky$form ]] || fail "no out/sky$form"
done
for face in px nx py ny pz nz; do
	[[ $(identify -format '%wx%h' "$work/out/sky-$face.png") == 64x64 ]] || fail "sky-$face.png is not 64x64"
done
[[ $(identify -format '%wx%h' "$work/out/sky-strip.png") == 384x64 ]] || fail "the strip is not 6 x 1 faces"
[[ $(head -c 11 "$work/out/sky.hdr") == '#?RADIANCE' ]] || fail "sky.hdr has no Radiance header"
grep -qax -- '-Y 128 +X 256' "$work/out/sky.hdr" || fail "sky.hdr is not 256 x 128"
[[ $(od -An -tx1 -N4 "$work/out/sky.exr" | tr -d ' ') == 762f3101 ]] || fail "sky.exr is no OpenEXR file"
python3 - "$work/out/sky.json" <<'EOF' || fail "the sidecar is wrong: $(cat "$work/out/sky.json")"
import json, sys
j = json.load(open(sys.argv[1]))
assert j["face order"] == ["+X", "-X", "+Y", "-Y", "+Z", "-Z"], j["face order"]
assert j["size"] == 64 and j["world"]["seed"] == 7, j
assert j["position"][0] == 420 and j["position"][2] == 380, j["position"]
assert j["viewer position"][2] == -380, j["viewer position"]
assert j["files"] == ["sky-px.png", "sky-nx.png", "sky-py.png", "sky-ny.png", "sky-pz.png", "sky-nz.png",
	"sky-strip.png", "sky.exr", "sky.hdr"], j["files"]
assert j["view"].startswith("--view 420"), j["view"]
EOF
grep -q '^selvarinth: sky saved as out/sky-px.png' "$work/stderr.txt" || fail "no line says where: $(cat "$work/stderr.txt")"

echo "a second capture replaces the set as one; a failing one leaves it as it was"
capture 0 --sky-size 32 --view 100,300,-100,0,0 --capture-sky out/sky
for form in "${forms[@]}"; do
	[[ $form == *.png ]] && [[ $form != -strip.png ]] &&
		{ [[ $(identify -format '%w' "$work/out/sky$form") == 32 ]] || fail "out/sky$form is of the old set"; }
done
grep -q '"size": 32' "$work/out/sky.json" || fail "the sidecar is the old set's"
sums=$(cd "$work/out" && md5sum sky*)
rm "$work/out/sky.hdr"
mkdir "$work/out/sky.hdr" # the set cannot be put in place
capture 1 --sky-size 64 --capture-sky out/sky
[[ $(wc -l <"$work/stderr.txt") -eq 1 ]] || fail "a failed set said more than one line: $(cat "$work/stderr.txt")"
rmdir "$work/out/sky.hdr"
[[ $(cd "$work/out" && md5sum sky* | grep -v 'sky.hdr') == $(grep -v 'sky.hdr' <<<"$sums") ]] ||
	fail "a failed set changed the old one"
[[ -z $(find "$work/out" -name '.selvarinth*') ]] || fail "temporaries left: $(ls -a "$work/out")"

echo "no folder to write into, a bad --sky-size: one line each"
capture 1 --capture-sky nowhere/sky
[[ $(wc -l <"$work/stderr.txt") -eq 1 ]] && grep -q 'nowhere/sky' "$work/stderr.txt" ||
	fail "an unwritable folder said: $(cat "$work/stderr.txt")"
[[ ! -e $work/nowhere ]] || fail "a folder was made"
for size in 8 16385 abc; do
	capture 2 --sky-size "$size" --capture-sky out/bad
	# a misuse's line, and the hint every misuse of the viewer ends with
	[[ $(head -n 1 "$work/stderr.txt") == "selvarinth: --sky-size takes a whole number from 16 to 16384, not '$size'" &&
		$(sed -n '2,$p' "$work/stderr.txt") == "Try 'selvarinth --help'." ]] ||
		fail "--sky-size $size said: $(cat "$work/stderr.txt")"
	[[ -z $(find "$work/out" -name 'bad*') ]] || fail "--sky-size $size wrote files"
done

echo "F11: a set beside the screenshots, a name taken passed over"
dir=$work/f11
mkdir "$dir"
cp "$atlas" "$dir/background.png"
start "$dir" -- --window 320x240 --sky-size 32 --seed 5
wait_drawn
stamp=$(date +%Y%m%d-%H%M%S)
for t in $(seq 0 20); do # the coming seconds' first names: a link among them
	stamp=$(date -d "@$(($(date +%s) + t))" +%Y%m%d-%H%M%S)
	ln -s "$work/victim" "$dir/selvarinth-sky-seed-5-size-100x100-$stamp-1.hdr"
done
xdotool key F11
for _ in $(seq 100); do
	grep -q 'sky saved as' "$dir/stderr.txt" && break
	sleep 0.1
done
close
prefix=$(sed -n 's/^selvarinth: sky saved as \(.*\)-px\.png to .*/\1/p' "$dir/stderr.txt")
[[ $prefix =~ ^selvarinth-sky-seed-5-size-100x100-[0-9]{8}-[0-9]{6}-2$ ]] || fail "F11 said: $(cat "$dir/stderr.txt")"
for form in "${forms[@]}"; do
	[[ -f $dir/$prefix$form && ! -L $dir/$prefix$form ]] || fail "F11 wrote no $prefix$form"
done
[[ ! -e $work/victim ]] || fail "F11 wrote through a link"
echo "PASS"
