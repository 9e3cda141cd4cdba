#!/usr/bin/env bash
# Reproducible installs: a copy of the sources in another folder, built there
# with the same settings and without tests (so GoogleTest and OpenGL are not
# even looked for), installs exactly the same files as the build under test,
# and none of them names a source or build folder.
#   test_reproducible.sh SOURCE_DIR BUILD_DIR WORK_DIR [CMAKE_ARGS...]
set -euo pipefail

source=$(realpath "$1")
build=$(realpath "$2")
work=$3
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere/src"
work=$(realpath "$work")
copy=$work/elsewhere/src

echo "copy the sources to $copy"
# without build folders, this one too wherever it lies in the tree
inside=$(realpath --relative-to="$source" "$build")
tar -C "$source" --exclude='./build*' --exclude="./$inside" --exclude=./.git -cf - . | tar -C "$copy" -xf -

echo "configure without tests and build"
cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=OFF "$@" >"$work/configure.log" 2>&1 ||
	fail "configure failed: $(tail -n 20 "$work/configure.log")"
if grep -E '^(GTest|OPENGL|benchmark)[A-Za-z_]*:' "$copy/build/CMakeCache.txt" >"$work/looked-for.txt"; then
	fail "a build without tests looked for: $(tr '\n' ' ' <"$work/looked-for.txt")"
fi
cmake --build "$copy/build" -j 8 >"$work/build.log" 2>&1 || fail "build failed: $(tail -n 20 "$work/build.log")"

echo "install both under /usr and compare"
DESTDIR=$work/a cmake --install "$build" --prefix /usr >/dev/null
DESTDIR=$work/b cmake --install "$copy/build" --prefix /usr >/dev/null
diff -r "$work/a" "$work/b" >"$work/diff.txt" 2>&1 || fail "the installs differ: $(head -n 20 "$work/diff.txt")"
for dir in "$source" "$build" "$copy"; do
	# not after a '.': debug information names sources as ./src/... on purpose
	if LC_ALL=C grep -rlP "(?<!\.)\Q$dir\E" "$work/a" "$work/b" >"$work/paths.txt"; then
		fail "installed files name $dir: $(tr '\n' ' ' <"$work/paths.txt")"
	fi
done
echo "  $(find "$work/a" -type f | wc -l) files, the same bytes from $build and $copy/build"
echo "PASS"
