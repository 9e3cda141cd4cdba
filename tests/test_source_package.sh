#!/usr/bin/env bash
# The release tarball: cpack makes it from the build folder under test, with
# a FIFO lying in that folder (cpack would hang reading it if it packed the
# build); it unpacks to selvarinth-VERSION/ holding exactly what git tracks,
# executables still executable, and that tree configures, builds and makes
# the same world as the build under test.
#   test_source_package.sh BUILD_DIR WORK_DIR SOURCE_DIR [CMAKE_ARGS...]
set -euo pipefail

build=$(realpath "$1")
work=$2
source=$(realpath "$3")
shift 3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
mkfifo "$work/fifo"
version=$("$build/selvarinth-world" --version)
version=${version##* }

echo "cpack: the source tarball, from $build"
timeout 120 cpack --config "$build/CPackSourceConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
	fail "cpack failed or hung (exit $?): $(tail -n 5 "$work/cpack.log")"
tarball=$work/pkg/selvarinth-$version.tar.gz
[[ -f $tarball ]] || fail "no $(basename "$tarball"): $(ls "$work/pkg")"

echo "contents: the tracked sources under selvarinth-$version/"
tar -tzf "$tarball" >"$work/entries.txt"
if grep -v "^selvarinth-$version/" "$work/entries.txt" >"$work/outside.txt"; then
	fail "entries outside selvarinth-$version/: $(head -n 5 "$work/outside.txt" | tr '\n' ' ')"
fi
sed -n "s|^selvarinth-$version/||p" "$work/entries.txt" | grep -v '/$' | grep . | LC_ALL=C sort >"$work/files.txt"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
	git -C "$source" ls-files | LC_ALL=C sort >"$work/tracked.txt"
	diff "$work/tracked.txt" "$work/files.txt" >"$work/diff.txt" ||
		fail "the tarball is not what git tracks (< tracked only, > packed only): $(head -n 10 "$work/diff.txt" | tr '\n' ' ')"
	echo "  $(wc -l <"$work/files.txt") files, as git ls-files lists them"
else
	echo "  $(wc -l <"$work/files.txt") files (not a git checkout: no list to compare)"
fi
tar -C "$work" -xzf "$tarball"
tree=$work/selvarinth-$version
[[ -x $tree/scripts/test && -x $tree/scripts/run ]] || fail "the scripts are no longer executable in the tarball"

echo "the unpacked tree configures and builds"
cmake -S "$tree" -B "$tree/build" -DBUILD_TESTING=OFF "$@" >"$work/configure.log" 2>&1 ||
	fail "configure failed: $(tail -n 20 "$work/configure.log")"
cmake --build "$tree/build" -j 6 >"$work/build.log" 2>&1 || fail "build failed: $(tail -n 20 "$work/build.log")"
"$build/selvarinth-world" summary >"$work/summary.txt" 2>/dev/null
"$tree/build/selvarinth-world" summary >"$work/summary-tarball.txt" 2>/dev/null
cmp -s "$work/summary.txt" "$work/summary-tarball.txt" || fail "the tarball's build makes another world"
echo "PASS"
