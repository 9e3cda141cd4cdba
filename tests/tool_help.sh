# shellcheck shell=bash disable=SC2154 # $help is the sourcing test's
# What selvarinth-world's --help says, read back for the tests that compare
# the completion and the manual page with it. Sourced after $help is set to
# the text of --help.

# help_entries SECTION: the entries of "commands:" or "options:", one a line,
# each as its term, a tab, then its help lines joined by spaces.
help_entries() {
	awk -v section="$1:" '
		/^[a-z]+:$/ { inside = ($0 == section); next }
		!inside { next }
		/^                          / { sub(/^ +/, ""); text = text (text == "" ? "" : " ") $0; next }
		/^  [^ ]/ {
			if (term != "") print term "\t" text
			line = substr($0, 3)
			if (match(line, /  +/)) { term = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
			else { term = line; text = "" }
		}
		END { if (term != "") print term "\t" text }' <<< "$help"
}

# help_commands: the commands, in their order
help_commands() {
	help_entries commands | cut -f1 | cut -d' ' -f1
}

# help_term COMMAND: the command's line of --help, "png FILE [--scale N] [--atlas FILE]"
help_term() {
	help_entries commands | cut -f1 | awk -v c="$1" '$1 == c'
}

# help_command_options COMMAND: the options only some commands take, that this one takes
help_command_options() {
	help_term "$1" | grep -o -- '\[--[a-z-]*' | tr -d '['
}

# help_common_options: the options of every command, short and long forms:
# those under "options:" that no command's line names
help_common_options() {
	local named word
	named=$(help_entries commands | cut -f1 | grep -o -- '\[--[a-z-]*' | tr -d '[' | sort -u)
	for word in $(help_entries options | cut -f1 | grep -o -- '--*[a-z][a-z-]*'); do
		grep -qx -- "${word}" <<< "$named" || echo "$word"
	done
}

# help_valued_options: every option shown with a value after it
help_valued_options() {
	{ help_entries commands; help_entries options; } | cut -f1 |
		grep -o -- '--[a-z-]* [A-Z]' | cut -d' ' -f1 | sort -u
}

# help_extensions COMMAND: the extensions its FILE may end in, from its help lines
help_extensions() {
	help_entries commands | awk -F'\t' -v c="$1" '{ split($1, w, " ") } w[1] == c { print $2 }' |
		grep -oE '(^| )\.[a-z0-9]+' | tr -d ' .' | sort -u
}

# help_format_values: what --format takes
help_format_values() {
	help_entries commands | cut -f2 | grep -oE -- '--format [a-z0-9]+(, [a-z0-9]+)*( or [a-z0-9]+)?' |
		head -n 1 | sed 's/^--format //; s/,//g; s/ or / /' | tr ' ' '\n'
}
