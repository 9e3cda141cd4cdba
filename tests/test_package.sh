#!/usr/bin/env bash
# The Debian package as a user meets it: cpack builds it from the build
# folder, its dependencies come from the libraries linked, it unpacks into a
# scratch root with everything a desktop expects, both installed programs work
# from an unrelated folder (the tool with its installed atlas, the viewer
# textured through its launcher, closed as a user would), a launcher without
# its viewer says so, and lintian finds nothing to report.
# What desktops and software centres read validates (desktop entry, AppStream
# metainfo, icons in the hicolor sizes); the viewer answers --help and
# --version through its launcher without a window; the control file's Description, the
# machine-readable copyright and the manual pages say what they should;
# lintian --pedantic finds the programs hardened.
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
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli man; do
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

echo "contents: programs, atlas, manual pages, desktop entry, metainfo, icons, licence"
dpkg-deb -x "$deb" "$work/root"
app_id=org.example.selvarinth
desktop_file=$work/root/usr/share/applications/$app_id.desktop
metainfo=$work/root/usr/share/metainfo/$app_id.metainfo.xml
icon_sizes=(16 32 48 64 128 256)
for f in usr/bin/selvarinth usr/bin/selvarinth-world usr/libexec/selvarinth/selvarinth \
	usr/share/selvarinth/background.png usr/share/man/man1/selvarinth.1.gz \
	usr/share/man/man1/selvarinth-world.1.gz "${desktop_file#"$work/root/"}" "${metainfo#"$work/root/"}" \
	usr/share/icons/hicolor/scalable/apps/selvarinth.svg usr/share/doc/selvarinth/copyright \
	usr/share/doc/selvarinth/changelog.gz; do
	[[ -f $work/root/$f ]] || fail "the package has no $f"
done
for f in find.sbatch find-merge; do
	[[ -x $work/root/usr/share/selvarinth/cluster/$f ]] || fail "the package has no cluster script $f"
done
cmp -s "$work/root/usr/share/selvarinth/background.png" "$source/media/background.png" ||
	fail "the installed atlas is not media/background.png"
cmp -s "$work/root/usr/share/bash-completion/completions/selvarinth-world" \
	"$source/packaging/selvarinth-world.bash-completion" || fail "the package has no bash completion for selvarinth-world"
desktop-file-validate "$desktop_file" || fail "the desktop entry does not validate"
exec_line=$(sed -n 's/^Exec=//p' "$desktop_file")
[[ -x $work/root/usr/bin/$exec_line ]] || fail "the desktop entry starts '$exec_line', not the launcher"
# (not after a '.': debug information names sources as ./src/... on purpose)
if LC_ALL=C grep -rlP "(?<!\.)\Q$source\E" "$work/root" >"$work/paths.txt"; then
	fail "installed files name the source or build folder: $(tr '\n' ' ' <"$work/paths.txt")"
fi

echo "metainfo: valid AppStream for the desktop entry, the release in the change log"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
	fail "appstreamcli finds the metainfo invalid: $(tr '\n' ' ' <"$work/appstream.txt")"
xml_text() { sed -n "s|.*<$1\( [^>]*\)\{0,1\}>\(.*\)</$1>.*|\2|p" "$metainfo" | head -n 1; }
[[ $(xml_text id) == "$app_id" ]] || fail "the metainfo's id is '$(xml_text id)', the desktop entry's $app_id"
[[ $(xml_text launchable) == "$app_id.desktop" ]] ||
	fail "the metainfo launches '$(xml_text launchable)', not $app_id.desktop"
release=$(grep -o '<release [^>]*>' "$metainfo" | head -n 1 || true) # none: the check below says so
stamp=$(sed -n 's/^ -- .*>  //p' "$source/packaging/changelog" | head -n 1)
[[ $release == *"version=\"${version##* }\""* && $release == *"date=\"$(date -u -d "$stamp" +%F)\""* ]] ||
	fail "the metainfo's latest release is $release, the change log's ${version##* } of $stamp"
grep -q '<content_rating type="oars-1\.[01]"' "$metainfo" || fail "the metainfo has no OARS content rating"

echo "icons: PNG in ${icon_sizes[*]} pixels beside the SVG, rendered from it"
for size in "${icon_sizes[@]}"; do
	png=$work/root/usr/share/icons/hicolor/${size}x${size}/apps/selvarinth.png
	[[ -f $png ]] || fail "no ${size}x${size} icon"
	[[ $(file -b "$png") == "PNG image data, $size x $size, "* ]] || fail "the ${size}x${size} icon is $(file -b "$png")"
	if command -v rsvg-convert >/dev/null; then
		rsvg-convert -w "$size" -h "$size" -f png -o "$work/icon-$size.png" "$source/packaging/selvarinth.svg"
		differ=$(compare -metric AE -fuzz 2% "$png" "$work/icon-$size.png" null: 2>&1) || true
		[[ $differ == 0 ]] || fail "the ${size}x${size} icon is not the SVG's ($differ pixels differ): run scripts/make-icons"
	fi
done

echo "control: the Description names every command, export format and the heightmap"
description=$(dpkg-deb -f "$deb" Description)
commands=$("$built_tool" --help | awk '/^commands:/ { on = 1; next } /^[^ ]/ { on = 0 } on && /^  [a-z]/ { print $1 }')
[[ -n $commands ]] || fail "no commands in the tool's --help to look for"
for word in $commands glTF OBJ PLY STL; do
	[[ $description =~ (^|[^[:alnum:]])$word([^[:alnum:]]|$) ]] || fail "the Description does not name $word"
done

echo "copyright: machine-readable, with the licence of LICENSE"
copyright=$work/root/usr/share/doc/selvarinth/copyright
[[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
	fail "the copyright file has no DEP-5 Format line: $(head -n 1 "$copyright")"
# every Files paragraph names copyright holders and a licence whose text is given
awk -v RS= '/(^|\n)Files:/ && !(/\nCopyright: [^\n]+/ && /\nLicense: [^\n]+/) { bad = 1 } END { exit bad }' "$copyright" ||
	fail "a Files paragraph lacks Copyright or License"
for license in $(sed -n 's/^License: //p' "$copyright" | sort -u); do
	# the paragraph of its own that starts with the name
	awk -v RS= -v name="License: $license" 'index($0, name "\n") == 1' "$copyright" | tail -n +2 |
		sed -e 's/^ //' -e 's/^\.$//' >"$work/license-$license.txt"
	[[ -s $work/license-$license.txt ]] || fail "the copyright file has no text for the $license licence"
done
[[ -f $work/license-Zlib.txt ]] || fail "the copyright file does not give the zlib licence"
diff <(tail -n +4 "$source/LICENSE") "$work/license-Zlib.txt" >"$work/license.diff" ||
	fail "the copyright file's zlib text is not LICENSE's: $(head -n 6 "$work/license.diff" | tr '\n' ' ')"

echo "manual pages: the viewer's ENVIRONMENT, the tool's EXAMPLES run as shown"
man_section() { MANWIDTH=200 man -l "$1" 2>/dev/null | sed -n "/^$2\$/,/^[A-Z]/p"; }
environment=$(man_section "$work/root/usr/share/man/man1/selvarinth.1.gz" ENVIRONMENT)
LC_ALL=C grep -aq LP_NUM_THREADS "$work/root/usr/libexec/selvarinth/selvarinth" ||
	fail "the viewer's warning no longer names LP_NUM_THREADS: mend the manual page"
for variable in DISPLAY LP_NUM_THREADS; do
	grep -q "^ *$variable\$" <<<"$environment" || fail "the viewer's ENVIRONMENT does not name $variable"
done
mkdir "$work/examples"
examples=$(man_section "$work/root/usr/share/man/man1/selvarinth-world.1.gz" EXAMPLES | sed -n 's/^ *\(selvarinth-world .*\)/\1/p')
[[ $(wc -l <<<"$examples") -ge 3 ]] || fail "the tool's manual page has no EXAMPLES: $examples"
while read -r program arguments; do
	# shellcheck disable=SC2086 # the arguments as the page shows them
	(cd "$work/examples" && "$work/root/usr/bin/$program" $arguments >/dev/null 2>"$work/example.err") ||
		fail "the example '$program $arguments' failed: $(cat "$work/example.err")"
done <<<"$examples"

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

echo "installed cluster scripts: two shards as an array's tasks, merged, the tool from the PATH"
cluster=$work/root/usr/share/selvarinth/cluster
mkdir "$elsewhere/found"
(cd "$elsewhere" && for i in 0 1; do
	env -u SELVARINTH_WORLD PATH="$work/root/usr/bin:$PATH" SLURM_ARRAY_TASK_ID=$i SLURM_ARRAY_TASK_COUNT=2 \
		SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=1 "$cluster/find.sbatch" found --to 999 --size 16 || exit
done && env -u SELVARINTH_WORLD PATH="$work/root/usr/bin:$PATH" "$cluster/find-merge" found >found.tsv) 2>"$work/cluster.err" ||
	fail "the installed cluster scripts failed: $(cat "$work/cluster.err")"
"$built_tool" find --to 999 --size 16 | cmp -s - "$elsewhere/found.tsv" ||
	fail "the installed cluster scripts' merge differs from the search in one process"

echo "installed viewer: textured, from $elsewhere, started through a link to the launcher"
start "$elsewhere"
"$here/../scripts/fly-over" "$window"
import -window "$window" "$work/installed-viewer.png"
shows_map_and_sky "$work/installed-viewer.png"
textured "$work/installed-viewer.png" yes
close
only_ice_count "$elsewhere"
[[ ! -s $elsewhere/stderr.txt ]] || fail "the installed viewer said: $(cat "$elsewhere/stderr.txt")"

echo "launcher: without the viewer beside it, one line and exit 1"
mkdir -p "$work/lonely/bin"
cp "$work/root/usr/bin/selvarinth" "$work/lonely/bin/"
status=0
"$work/lonely/bin/selvarinth" >"$work/lonely/out.txt" 2>"$work/lonely/err.txt" || status=$?
[[ $status -eq 1 && ! -s $work/lonely/out.txt ]] || fail "a launcher without the viewer gave exit $status"
grep -qx "selvarinth: no viewer at $work/lonely/bin/../libexec/selvarinth/selvarinth" "$work/lonely/err.txt" ||
	fail "a launcher without the viewer said: $(cat "$work/lonely/err.txt")"

echo "launcher: the arguments reach the viewer; --help and --version without a window, misuse exit 2"
# arguments (words, '' an empty one); exit; what stdout's first line starts with; stderr's first line
while IFS=';' read -r arguments expected_status expected_out expected_err; do
	read -r -a words <<<"$arguments"
	words=("${words[@]//\'\'/}")
	status=0
	(cd "$work/lonely" && env -u DISPLAY "$viewer" "${words[@]}") \
		>"$work/lonely/out.txt" 2>"$work/lonely/err.txt" || status=$?
	[[ $status -eq $expected_status ]] || fail "selvarinth $arguments: exit $status, not $expected_status"
	[[ $(head -n 1 "$work/lonely/out.txt") == "$expected_out"* && ( -n $expected_out || ! -s $work/lonely/out.txt ) ]] ||
		fail "selvarinth $arguments printed: $(head -n 3 "$work/lonely/out.txt")"
	[[ $(head -n 1 "$work/lonely/err.txt") == "$expected_err" ]] ||
		fail "selvarinth $arguments said on standard error: $(cat "$work/lonely/err.txt")"
done <<CASES
--help;0;usage: selvarinth [--world K | --seed N];
--version;0;selvarinth ${version##* };
-x;2;;selvarinth: unknown option '-x'
--versio;0;selvarinth ${version##* };
help;2;;selvarinth: unexpected argument 'help'
--help=yes;2;;selvarinth: --help takes no value
--seed 5 --world 1;2;;selvarinth: --world and --seed both choose the world: give one
'';2;;selvarinth: unexpected argument ''
--seed 5;1;;selvarinth: cannot open the window: no display (DISPLAY is not set)
CASES

echo "lintian, pedantic: no hardening tags"
status=0
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || status=$?
sed 's/^/  /' "$work/lintian.txt"
[[ $status -eq 0 ]] || fail "lintian reports errors or warnings (exit $status)"
if grep -E '^[EWIP]: [^ ]+: hardening-' "$work/lintian.txt" >"$work/hardening.txt"; then
	fail "lintian finds programs not hardened: $(tr '\n' ' ' <"$work/hardening.txt")"
fi

echo "PASS"
