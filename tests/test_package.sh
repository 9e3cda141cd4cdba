#!/usr/bin/env bash
# The Debian package as a user meets it: cpack builds it from the build
# folder, its dependencies come from the libraries linked, it unpacks into a
# scratch root with everything a desktop expects, both installed programs work
# from an unrelated folder (the tool with its installed atlas, the viewer
# textured through its launcher, closed as a user would), a launcher without
# its data folder says so, and lintian finds nothing to report.
#   test_package.sh CPACK BUILD_DIR WORK_DIR BUILT_TOOL SOURCE_DIR    (inside scripts/with-display)
set -euo pipefail

cpack=$1
build=$(realpath "$2")
work=$3
built_tool=$(realpath "$4")
source=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=window_session.sh
source "$here/window_session.sh"
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate; do
	command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (run scripts/setup)"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
# the launcher, what the PATH finds, through a link as in a user's own bin
viewer=$work/links/selvarinth
mkdir "$work/links"
ln -s "$work/root/usr/bin/selvarinth" "$viewer"

echo "cpack: builds one .deb"
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
	fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
debs=("$work"/pkg/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
echo "  $(basename "$deb")"

echo "control: the version, and dependencies from the libraries linked"
version=$("$built_tool" --version)
[[ $version =~ ^selvarinth-world\ ([0-9]+\.[0-9]+\.[0-9]+)$ ]] || fail "--version says '$version'"
[[ $(dpkg-deb -f "$deb" Package) == selvarinth ]] || fail "package name $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Version) == "${BASH_REMATCH[1]}" ]] || fail "package version $(dpkg-deb -f "$deb" Version), tool ${BASH_REMATCH[1]}"
depends=$(dpkg-deb -f "$deb" Depends)
echo "  Depends: $depends"
for lib in libirrlicht1.8 libc6 libstdc++6; do
	[[ ", $depends," == *", $lib "* ]] || fail "Depends has no $lib: $depends"
done

echo "contents: programs, atlas, manual pages, desktop entry, icon, licence"
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/selvarinth usr/bin/selvarinth-world usr/libexec/selvarinth/selvarinth \
	usr/share/selvarinth/background.png usr/share/man/man1/selvarinth.1.gz \
	usr/share/man/man1/selvarinth-world.1.gz usr/share/applications/selvarinth.desktop \
	usr/share/icons/hicolor/scalable/apps/selvarinth.svg usr/share/doc/selvarinth/copyright \
	usr/share/doc/selvarinth/changelog.gz; do
	[[ -f $work/root/$f ]] || fail "the package has no $f"
done
cmp -s "$work/root/usr/share/selvarinth/background.png" "$source/media/background.png" ||
	fail "the installed atlas is not media/background.png"
cmp -s "$work/root/usr/share/bash-completion/completions/selvarinth-world" \
	"$source/packaging/selvarinth-world.bash-completion" || fail "the package has no bash completion for selvarinth-world"
desktop-file-validate "$work/root/usr/share/applications/selvarinth.desktop" ||
	fail "the desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/selvarinth.desktop")
[[ -x $work/root/usr/bin/$exec_line ]] || fail "the desktop entry starts '$exec_line', not the launcher"
# (not after a '.': debug information names sources as ./src/... on purpose)
if LC_ALL=C grep -rlP "(?<!\.)\Q$source\E" "$work/root" >"$work/paths.txt"; then
	fail "installed files name the source or build folder: $(tr '\n' ' ' <"$work/paths.txt")"
fi

# An unrelated folder, with a broken atlas of its own that neither program may take
elsewhere=$work/elsewhere
mkdir "$elsewhere"
echo "not a picture" >"$elsewhere/background.png"

echo "installed tool: its version and its installed atlas, from $elsewhere"
(cd "$elsewhere" && "$work/root/usr/bin/selvarinth-world" --version) | grep -qxF "$version" ||
	fail "the installed tool's --version is not '$version'"
(cd "$elsewhere" && "$work/root/usr/bin/selvarinth-world" png installed.png --scale 2 2>"$work/tool.err") ||
	fail "the installed tool could not draw: $(cat "$work/tool.err")"
"$built_tool" png "$work/reference.png" --scale 2 --atlas "$source/media/background.png" 2>/dev/null
cmp -s "$elsewhere/installed.png" "$work/reference.png" || fail "the installed tool drew another picture than with the atlas"

echo "installed viewer: textured, from $elsewhere, started through a link to the launcher"
start "$elsewhere"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/installed-viewer.png"
shows_map_and_sky "$work/installed-viewer.png"
textured "$work/installed-viewer.png" yes
close
only_ice_count "$elsewhere"
[[ ! -s $elsewhere/stderr.txt ]] || fail "the installed viewer said: $(cat "$elsewhere/stderr.txt")"

echo "launcher: without its data folder, one line and exit 1"
mkdir -p "$work/lonely/bin"
cp "$work/root/usr/bin/selvarinth" "$work/lonely/bin/"
status=0
"$work/lonely/bin/selvarinth" >"$work/lonely/out.txt" 2>"$work/lonely/err.txt" || status=$?
[[ $status -eq 1 && ! -s $work/lonely/out.txt ]] || fail "a launcher without its data folder gave exit $status"
grep -qx "selvarinth: no data folder at $work/lonely/bin/../share/selvarinth" "$work/lonely/err.txt" ||
	fail "a launcher without its data folder said: $(cat "$work/lonely/err.txt")"

echo "lintian"
status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || status=$?
sed 's/^/  /' "$work/lintian.txt"
[[ $status -eq 0 ]] || fail "lintian reports errors or warnings (exit $status)"

echo "PASS"
