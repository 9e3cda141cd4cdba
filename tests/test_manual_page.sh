#!/bin/bash
# Checks that the tool's manual page names the commands, their FILE and
# options, and the options of every command, as its --help does.
# usage: test_manual_page.sh TOOL MANUAL_PAGE
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

here=$(dirname "$(realpath "$0")")
# shellcheck disable=SC2034 # read by tool_help.sh
help=$("$1" --help) || fail "$1 --help failed"
page=$(realpath "$2")
# shellcheck source=tests/tool_help.sh
. "$here/tool_help.sh"

# manual_terms SECTION: the term of each .TP entry of the section, without
# its fonts and quotes: 'png file [--scale n] [--atlas atlas]'
manual_terms() {
	awk -v section="$1" '
		/^\.SH / { inside = ($0 == ".SH " section); next }
		inside && taken { taken = 0; print }
		inside && /^\.TP/ { taken = 1 }' "$page" |
		sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/^\.[A-Z]+ //; s/"//g; s/ +/ /g'
}

echo "manual page: the commands of --help, each with its FILE and options"
[[ $(manual_terms COMMANDS | cut -d' ' -f1) == "$(help_commands)" ]] ||
	fail "the manual's commands '$(manual_terms COMMANDS | cut -d' ' -f1 | paste -sd' ')' are not --help's '$(help_commands | paste -sd' ')'"
for c in $(help_commands); do
	term=$(manual_terms COMMANDS | awk -v c="$c" '$1 == c')
	own=$(grep -oE -- '--[a-z-]+' <<< "$term" | paste -sd' ' || true)
	[[ $own == "$(help_command_options "$c" | paste -sd' ')" ]] ||
		fail "the manual gives $c the options '$own', --help '$(help_command_options "$c" | paste -sd' ')'"
	[[ $(cut -d' ' -f2 <<< "$term") == file ]] && manual_file=yes || manual_file=no
	[[ $(help_term "$c") == "$c FILE"* ]] && help_file=yes || help_file=no
	[[ $manual_file == "$help_file" ]] || fail "$c takes a file: manual $manual_file, --help $help_file"
done

echo "manual page: the options of --help"
manual_options=$(manual_terms OPTIONS | grep -oE -- '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort)
help_options=$(help_entries options | cut -f1 | grep -oE -- '--?[a-z][a-z-]*' | sort)
[[ $manual_options == "$help_options" ]] ||
	fail "the manual's options '$(paste -sd' ' <<< "$manual_options")' are not --help's '$(paste -sd' ' <<< "$help_options")'"

echo "all manual page checks passed"
