#!/bin/bash
# Runs the Khronos glTF validator on the first world exported as .glb and as
# .gltf (under a name that needs escaping in a URI): no errors, no warnings.
# The validator comes from the npm registry into PREFIX, once; without npm
# the test is skipped (exit 77).
# usage: test_gltf_validator.sh TOOL SCRATCH_DIR ATLAS PREFIX
set -euo pipefail

tool=$(realpath "$1")
scratch=$2
atlas=$(realpath "$3")
prefix=$4
here=$(dirname "$(realpath "$0")")
version=2.0.0-dev.3.10

fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ ! -f $prefix/node_modules/gltf-validator/package.json ]] ||
	! grep -q "\"version\": \"$version\"" "$prefix/node_modules/gltf-validator/package.json"; then
	if ! command -v npm > /dev/null; then
		echo "SKIP: npm is missing, so the glTF validator cannot be installed"
		exit 77
	fi
	echo "installing gltf-validator $version into $prefix"
	mkdir -p "$prefix"
	npm install --prefix "$prefix" --no-audit --no-fund --no-save --silent "gltf-validator@$version" ||
		fail "npm could not install gltf-validator"
fi

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
"$tool" export world.glb --atlas "$atlas" 2> /dev/null || fail "export .glb failed"
"$tool" export "a world #1.gltf" --atlas "$atlas" 2> /dev/null || fail "export .gltf failed"
NODE_PATH=$prefix/node_modules node "$here/validate_gltf.js" world.glb "a world #1.gltf" ||
	fail "the validator found errors or warnings"
