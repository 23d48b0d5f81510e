#!/usr/bin/env bash
# The built program's command line and its start without a display, run with
# no display at all: --help and --version answer and exit 0, an unknown
# option is a usage error (status 2), no display or one that cannot be opened
# is one line and status 1, and the toolkit's own -platform reaches the
# toolkit.
set -uo pipefail

exe=${EYEDIAGRAM_EXE:?EYEDIAGRAM_EXE names the program}
version=${E2E_VERSION:?E2E_VERSION is the project version}
workdir=$(mktemp -d "${TMPDIR:-/tmp}/test_e2e_command_line.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
failures=0
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# expect STATUS STDOUT-LINES STDERR-LINES STDOUT-PATTERN STDERR-PATTERN -- ARGS...
# Runs the program (for at most 10 s) and checks its status, how many lines
# it wrote to each stream, and that each matches its extended regex (an
# empty pattern checks nothing).
expect() {
  local status=$1 out_lines=$2 err_lines=$3 out_pattern=$4 err_pattern=$5
  shift 6
  timeout 10 "$exe" "$@" >"$workdir/out" 2>"$workdir/err" </dev/null
  local got=$? what="eyediagram $*"
  ((got == status)) || fail "$what: status $got, expected $status"
  (($(wc -l <"$workdir/out") == out_lines)) || fail "$what: stdout is not $out_lines lines: $(cat "$workdir/out")"
  (($(wc -l <"$workdir/err") == err_lines)) || fail "$what: stderr is not $err_lines lines: $(cat "$workdir/err")"
  [[ -z $out_pattern ]] || grep -Eq -- "$out_pattern" "$workdir/out" || fail "$what: stdout does not match $out_pattern"
  [[ -z $err_pattern ]] || grep -Eq -- "$err_pattern" "$workdir/err" || fail "$what: stderr does not match $err_pattern"
}

help_lines=$("$exe" --help 2>/dev/null | wc -l)
((help_lines > 3)) || fail "--help printed $help_lines lines"
expect 0 "$help_lines" 0 '^Usage: eyediagram \[options\]$' '' -- --help
expect 0 "$help_lines" 0 '--version' '' -- -h
expect 0 1 0 "^eyediagram ${version//./\\.}\$" '' -- --version
expect 2 0 2 '' "^eyediagram: .*'frobnicate'.*" -- --frobnicate
expect 2 0 2 '' "--help" -- surplus-argument
expect 1 0 1 '' 'DISPLAY.*WAYLAND_DISPLAY' --
DISPLAY=:64999 expect 1 0 1 '' '^eyediagram: cannot open the display .*:64999' --

# -platform goes to the toolkit: the program starts without any display.
XDG_RUNTIME_DIR=$workdir "$exe" -platform offscreen >"$workdir/out" 2>"$workdir/err" &
pid=$!
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  ((status == 0)) || fail "-platform offscreen: status $status after SIGTERM"
else
  wait "$pid"
  fail "-platform offscreen: ended at once with status $?: $(cat "$workdir/err")"
fi

((failures == 0)) || exit 1
echo "command line: help, version, usage errors, no display and -platform as expected"
