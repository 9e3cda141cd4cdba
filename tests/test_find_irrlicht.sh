#!/usr/bin/env bash
# cmake/FindIrrlicht.cmake against made-up installs: a CMake package config
# comes first; otherwise the headers and the library, with the version read
# from IrrCompileConfig.h and checked against the one asked for.
#   test_find_irrlicht.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source=$(realpath "$1")
work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# headers PREFIX MAJOR MINOR REVISION: an engine's headers and library under PREFIX
headers() {
	mkdir -p "$1/include/irrlicht" "$1/lib"
	echo '#include "IrrCompileConfig.h"' >"$1/include/irrlicht/irrlicht.h"
	printf '#define IRRLICHT_VERSION_MAJOR %s\n#define IRRLICHT_VERSION_MINOR %s\n#define IRRLICHT_VERSION_REVISION %s\n' \
		"$2" "$3" "$4" >"$1/include/irrlicht/IrrCompileConfig.h"
	: >"$1/lib/libIrrlicht.so"
}

# config PREFIX VERSION: a package config of that version, with a target of its own
config() {
	local dir=$1/lib/cmake/Irrlicht
	mkdir -p "$dir"
	cat >"$dir/IrrlichtConfig.cmake" <<-CONFIG
		add_library(Irrlicht::Irrlicht SHARED IMPORTED)
		set_target_properties(Irrlicht::Irrlicht PROPERTIES IMPORTED_LOCATION "$1/lib/from-config.so"
		  INTERFACE_INCLUDE_DIRECTORIES "$1/include/from-config")
	CONFIG
	cat >"$dir/IrrlichtConfigVersion.cmake" <<-VERSION
		set(PACKAGE_VERSION $2)
		if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
		  set(PACKAGE_VERSION_COMPATIBLE FALSE)
		else()
		  set(PACKAGE_VERSION_COMPATIBLE TRUE)
		endif()
	VERSION
}

# expect NAME PREFIX 'found ...'|'fails: ...': configures against PREFIX
expect() {
	local name=$1 prefix=$2 want=$3 status=0
	mkdir -p "$work/$name"
	cmake -S "$source/tests/find_irrlicht" -B "$work/$name/build" -DSELVARINTH_CMAKE_DIR="$source/cmake" \
		-DCMAKE_PREFIX_PATH="$prefix" >"$work/$name/log" 2>&1 || status=$?
	case $want in
	found*)
		[[ $status -eq 0 ]] || fail "$name: configure failed: $(tail -n 5 "$work/$name/log")"
		grep -qxF -- "-- $want" "$work/$name/log" || fail "$name: $(grep -- '-- found' "$work/$name/log" || tail -n 5 "$work/$name/log")"
		;;
	fails:*)
		[[ $status -ne 0 ]] || fail "$name: configured although ${want#fails: }"
		grep -qF -- "${want#fails: }" "$work/$name/log" || fail "$name: failed otherwise: $(tail -n 8 "$work/$name/log")"
		;;
	esac
	echo "  $name: ok"
}

echo "headers and library"
headers "$work/h185" 1 8 5
expect headers "$work/h185" "found Irrlicht 1.8.5: $work/h185/lib/libIrrlicht.so $work/h185/include/irrlicht"

echo "an engine older than asked for"
headers "$work/h173" 1 7 3
expect old "$work/h173" 'fails: Found unsuitable version "1.7.3"'

echo "a package config before the headers beside it"
headers "$work/both" 1 8 5
config "$work/both" 1.9.0
expect config "$work/both" "found Irrlicht 1.9.0: $work/both/lib/from-config.so $work/both/include/from-config"

echo "PASS"
