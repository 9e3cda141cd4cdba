#!/bin/bash
# Checks the labels of every test in a build folder, as CTest lists them:
# none of the tests the sanitizer pass repeats (-L unit) fetches, opens a
# window, is slow or starts a cluster's daemons, and none has no label at all.
# usage: test_labels.sh CTEST BUILD_DIR
set -euo pipefail
ctest=$1 build=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
# the names of the tests with label $1 (a regular expression), one a line, sorted
named() { "$ctest" --test-dir "$build" -N -L "$1" | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }

all=$(named .)
[[ -n $all ]] || fail "no tests listed in $build"
unit=$(named '^unit$')
[[ -n $unit ]] || fail "no unit tests listed"
for other in network gl slow cluster; do
	both=$(comm -12 <(echo "$unit") <(named "^$other\$"))
	[[ -z $both ]] || fail "labelled unit and $other: $(echo "$both" | tr '\n' ' ')"
done
unlabelled=$(comm -23 <("$ctest" --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort) <(echo "$all"))
[[ -z $unlabelled ]] || fail "without a label: $(echo "$unlabelled" | tr '\n' ' ')"
echo "labels: no unit test also network, gl, slow or cluster; every test labelled"
