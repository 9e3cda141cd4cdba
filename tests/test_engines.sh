#!/bin/bash
# The terrain outputs in the engines they are made for, placed by the
# sidecar's numbers as the README's recipes say: Godot's headless runtime
# builds a height-map collision shape from the EXR and the 16-bit PNG and
# casts rays onto it at the glTF export's corners, in world coordinates;
# Blender displaces a grid by each and compares its vertices with them. Skipped (77) when an engine is
# missing; scripts/setup installs both.
# usage: test_engines.sh TOOL SCRATCH_DIR ATLAS ENGINES_DIR
set -euo pipefail

tool=$(realpath "$1")
scratch=$2
atlas=$(realpath "$3")
engines=$(realpath "$4")

fail() { echo "FAIL: $*" >&2; exit 1; }

missing=()
command -v godot3-server > /dev/null || missing+=("godot3-server")
command -v blender > /dev/null || missing+=("blender")
if [ ${#missing[@]} -gt 0 ]; then
	echo "skipped: ${missing[*]} missing (scripts/setup installs them)"
	exit 77
fi
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

# Godot's loader, run as the engine runs a script; its locale warnings are noise
godot() {
	local log=$1; shift
	HOME="$scratch" timeout 180 godot3-server --no-window -s "$engines/godot_heights.gd" -- "$@" > "$log" 2>&1 ||
		fail "Godot: $(grep -E 'FAIL|ERROR|rays' "$log" | grep -v locale | head -3)"
	printf '%s\n' "$(grep '^rays' "$log" | tr -d '\r')"
}

# the export's corners in world units, as a scene that holds it has them
"$tool" export world.glb --atlas "$atlas" -q || fail "export world.glb failed"
python3 "$engines/gltf_corners.py" world.glb > corners.txt || fail "the corners of world.glb cannot be read"

echo "Godot: Image.load, a HeightMapShape at the sidecar's centre, rays at the export's corners"
for size in 101 201x101; do
	"$tool" heightmap "g$size.exr" --resolution "$size" -q > /dev/null || fail "heightmap .exr failed"
	"$tool" heightmap "g$size.png" --resolution "$size" -q > /dev/null || fail "heightmap .png failed"
	godot "godot-exr-$size.txt" "g$size.exr" "g$size.exr.json" corners.txt exr
	godot "godot-png-$size.txt" "g$size.png" "g$size.png.json" corners.txt png
done

echo "Blender: a grid over the sidecar's extent, displaced by the heightmap, stands on the export's corners"
for kind in exr png; do
	"$tool" heightmap "b.$kind" -q > /dev/null || fail "heightmap b.$kind failed"
	HOME="$scratch" timeout 300 blender -b --factory-startup --python-exit-code 1 \
		--python "$engines/blender_displace.py" -- "b.$kind" "b.$kind.json" world.glb "$kind" > "blender-$kind.txt" 2>&1 ||
		fail "Blender ($kind): $(grep -E 'FAIL|Error' "blender-$kind.txt" | head -3)"
	grep '^corners' "blender-$kind.txt"
done
echo "ok"
