#!/usr/bin/env bash
# An exception that escapes start-up (here raised from a toolkit call by a
# preloaded library) reaches the message box: a window titled as the
# program appears, and the main window never does. Once the box is
# answered the program ends with the status its entry point documents, 0,
# and writes nothing on stderr.
set -uo pipefail

exe=${EYEDIAGRAM_EXE:?EYEDIAGRAM_EXE names the program}
shim=${1:?the library that raises at start-up}
workdir=$(mktemp -d "${TMPDIR:-/tmp}/test_e2e_startup_exception.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# wait_until comes from the runners' shared functions.
source "$(dirname "${BASH_SOURCE[0]}")/runner_lib.sh"

box=
box_shown() { box=$(xdotool search --onlyvisible --name '^eyediagram$' 2>/dev/null | head -1); [[ -n $box ]]; }
program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }

LD_PRELOAD=$shim "$exe" 2>"$workdir/stderr" &
program_pid=$!
if wait_until 30 box_shown; then
  xdotool search --onlyvisible --name '^Eye Diagram for E2PR4$' >/dev/null 2>&1 &&
    fail "the main window came up after the failure"
  xdotool windowactivate --sync "$box" key Return
  wait_until 20 program_gone || { fail "the program did not end after the box"; kill -KILL "$program_pid"; }
else
  fail "no message box came up within 30 s"
  kill -KILL "$program_pid"
fi
wait "$program_pid"
status=$?
[[ $status == 0 ]] || fail "the program ended with status $status, not 0"
[[ -s $workdir/stderr ]] && fail "the program wrote to stderr: $(cat "$workdir/stderr")"

((failures == 0)) || exit 1
echo "startup exception: shown in the message box, status 0"
