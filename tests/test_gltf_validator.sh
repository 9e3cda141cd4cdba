#!/bin/bash
# Runs the Khronos glTF validator on the first world exported as .glb and as
# .gltf (under a name that needs escaping in a URI): no errors, no warnings.
# The validator comes from the npm registry into PREFIX, once; without npm or
# node, or when the registry cannot be reached within a short time (a
# distribution's build runs offline), the test is skipped (exit 77).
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
	for program in npm node; do
		if ! command -v "$program" > /dev/null; then
			echo "SKIP: $program is missing, so the glTF validator cannot be installed"
			exit 77
		fi
	done
	echo "installing gltf-validator $version into $prefix"
	mkdir -p "$prefix"
	# one try, briefly: offline, npm would otherwise retry for over a minute
	if ! timeout 45 npm install --prefix "$prefix" --no-audit --no-fund --no-save --silent \
		--fetch-retries=0 --fetch-timeout=10000 "gltf-validator@$version"; then
		echo "SKIP: gltf-validator $version could not be had from the npm registry"
		exit 77
	fi
fi

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
"$tool" export world.glb --atlas "$atlas" 2> /dev/null || fail "export .glb failed"
"$tool" export "a world #1.gltf" --atlas "$atlas" 2> /dev/null || fail "export .gltf failed"
NODE_PATH=$prefix/node_modules node "$here/validate_gltf.js" world.glb "a world #1.gltf" ||
	fail "the validator found errors or warnings"
