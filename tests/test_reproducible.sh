#!/usr/bin/env bash
# Reproducible installs: a copy of the sources in another folder, built there
# with the same settings and without tests (so GoogleTest and OpenGL are not
# even looked for), installs exactly the same files as the build under test,
# and none of them names a source or build folder; cpack makes the same .deb,
# byte for byte, from both build folders, with nothing set. The world is the
# same again when the tool is built with the distribution's hardened flags.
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

echo "cpack: the same .deb from both build folders, SOURCE_DATE_EPOCH unset"
if command -v dpkg-shlibdeps >/dev/null && command -v dpkg-deb >/dev/null; then
	for side in a b; do
		dir=$build
		[[ $side == b ]] && dir=$copy/build
		env -u SOURCE_DATE_EPOCH cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$work/deb-$side" \
			>"$work/cpack-$side.log" 2>&1 || fail "cpack in $dir failed: $(tail -n 20 "$work/cpack-$side.log")"
	done
	deb_a=$(echo "$work"/deb-a/*.deb)
	deb_b=$(echo "$work"/deb-b/*.deb)
	[[ -f $deb_a && -f $deb_b ]] || fail "cpack made no single .deb: $deb_a, $deb_b"
	cmp "$deb_a" "$deb_b" || fail "the packages from $build and $copy/build differ"
	# the time stamps are the change log's, not the day of the build
	stamp=$(sed -n 's/^ -- .*>  //p' "$source/packaging/changelog" | head -n 1)
	while read -r _ _ _ day time name; do
		[[ "$day $time" == "$(date -u -d "$stamp" '+%Y-%m-%d %H:%M')" ]] ||
			fail "$name in the package is dated $day $time, not as the change log's '$stamp'"
	done < <(TZ=UTC dpkg-deb -c "$deb_a")
	echo "  $(basename "$deb_a"), $(stat -c %s "$deb_a") bytes, dated $stamp"
else
	echo "  skipped: no dpkg-shlibdeps or dpkg-deb (run scripts/setup)"
fi

echo "the world with the distribution's hardened flags"
if command -v dpkg-buildflags >/dev/null; then
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all
	cmake -S "$copy" -B "$copy/build-hardened" -DBUILD_TESTING=OFF "$@" \
		"-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
		"-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >"$work/hardened.log" 2>&1 &&
		cmake --build "$copy/build-hardened" -j 6 --target selvarinth-world >>"$work/hardened.log" 2>&1 ||
		fail "the hardened build failed: $(tail -n 20 "$work/hardened.log")"
	for world in 1 2; do
		"$build/selvarinth-world" dump --world "$world" >"$work/dump.txt" 2>/dev/null
		"$copy/build-hardened/selvarinth-world" dump --world "$world" >"$work/dump-hardened.txt" 2>/dev/null
		cmp -s "$work/dump.txt" "$work/dump-hardened.txt" ||
			fail "world $world differs with the hardened flags: $(diff "$work/dump.txt" "$work/dump-hardened.txt" | head -n 4)"
	done
	echo "  worlds 1 and 2 block for block, vertex for vertex, with $(dpkg-buildflags --get CXXFLAGS)"
else
	echo "  skipped: no dpkg-buildflags (run scripts/setup)"
fi
echo "PASS"
