# Checks shared by the tests that drive selvarinth-world from outside.
# Sourced with the test's arguments, TOOL SCRATCH_DIR ATLAS: sets $tool and
# $atlas and leaves the shell in a fresh, empty scratch folder.

fail() { ended=1; echo "FAIL: $*" >&2; exit 1; }
# skip REASON: the test cannot run here; CTest counts exit 77 as skipped
skip() { ended=1; echo "SKIP: $*"; exit 77; }
# Under set -e a command that fails outside a check ends the test at once:
# say which, so that no test ends without a word. A test with an EXIT trap
# of its own calls this first in it.
unfinished() {
	local rc=$?
	[[ $rc == 0 || -n ${ended:-} ]] || echo "FAIL: exit $rc from: $BASH_COMMAND" >&2
	rm -f "${tool_errors:-}"
}
trap unfinished EXIT

# Where a check sends the tool's standard error, for told to show in its
# message: the lines but the ice count, on one line.
tool_errors=$(mktemp)
told() { grep -v '^there are' "$tool_errors" | head -n 3 | tr '\n' ' ' || true; }

tool=$(realpath "$1")
atlas=$(realpath "$3")
[[ -r $atlas ]] || fail "no atlas at $atlas"
rm -rf "$2"
mkdir -p "$2"
cd "$2"

# nothing but the expected files: no temporary left over
only_files() {
	local have
	have=$(ls -A | sort | tr '\n' ' ')
	[[ $have == "$* " ]] || fail "$(pwd) holds '$have', expected '$* '"
}

# expect_usage_errors ARGS...: each ARGS string, split on spaces, is bad
# usage: exit 2, nothing on stdout, on stderr one line with the reason and
# one that points to --help
expect_usage_errors() {
	local args rc
	for args in "$@"; do
		set +e
		# shellcheck disable=SC2086 # split on purpose
		"$tool" $args > out.txt 2> err.txt
		rc=$?
		set -e
		[[ $rc == 2 ]] || fail "'$args' gave exit $rc, not 2: $(head -n 2 err.txt)"
		[[ ! -s out.txt ]] || fail "'$args' wrote to stdout: $(head -c 200 out.txt)"
		[[ $(head -n 1 err.txt) == "selvarinth-world: "* ]] || fail "'$args' gave no reason: $(head -n 2 err.txt)"
		[[ $(wc -l < err.txt) == 2 && $(sed -n 2p err.txt) == "Try 'selvarinth-world --help'." ]] ||
			fail "'$args' said more or less than its reason and where to look: $(head -n 4 err.txt)"
	done
	rm -f out.txt err.txt
}

# expect_failure MESSAGE ARGS...: exit 1 with the one line MESSAGE (an
# extended regular expression for the whole line after the program's name);
# stdout goes to $stdout when set
expect_failure() {
	local message=$1 rc
	shift
	set +e
	"$tool" "$@" > "${stdout:-out.txt}" 2> err.txt
	rc=$?
	set -e
	[[ $rc == 1 ]] || fail "'$*' gave exit $rc, not 1: $(grep -v '^there are' err.txt | head -n 3)"
	grep -qxE "selvarinth-world: $message" err.txt || fail "'$*' said: $(grep -v '^there are' err.txt)"
	[[ $(grep -vc '^there are' err.txt) == 1 ]] || fail "'$*' said more than one line: $(head -n 4 err.txt)"
	rm -f out.txt err.txt
}
