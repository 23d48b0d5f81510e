#!/usr/bin/env bash
# How the built program starts, run with no display at all: --help and
# --version answer and exit 0, an unknown option is a usage error (status 2),
# no display or one that cannot be opened is one line and status 1, the
# toolkit's own -platform reaches the toolkit, and without a font for the
# axis labels the program warns once and goes on.
set -uo pipefail

exe=${EYEDIAGRAM_EXE:?EYEDIAGRAM_EXE names the program}
version=${E2E_VERSION:?E2E_VERSION is the project version}
workdir=$(mktemp -d "${TMPDIR:-/tmp}/test_e2e_starting.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
failures=0
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Deadlines, not fixed pauses: on a loaded machine the program takes longer
# to start, and only the time that has passed says when to give up.
readonly run_deadline=${E2E_RUN_DEADLINE:-30}
readonly start_deadline=${E2E_START_DEADLINE:-40}

# wait_until comes from the runners' shared functions.
source "$(dirname "${BASH_SOURCE[0]}")/runner_lib.sh"

# expect STATUS STDOUT-LINES STDERR-LINES STDOUT-PATTERN STDERR-PATTERN -- ARGS...
# Runs the program (for at most run_deadline seconds) and checks its status,
# how many lines it wrote to each stream, and that each matches its extended
# regex (an empty pattern checks nothing).
expect() {
  local status=$1 out_lines=$2 err_lines=$3 out_pattern=$4 err_pattern=$5
  shift 6
  timeout "$run_deadline" "$exe" "$@" >"$workdir/out" 2>"$workdir/err" </dev/null
  local got=$? what="eyediagram $*"
  ((got == status)) || fail "$what: status $got, expected $status"
  (($(wc -l <"$workdir/out") == out_lines)) || fail "$what: stdout is not $out_lines lines: $(cat "$workdir/out")"
  (($(wc -l <"$workdir/err") == err_lines)) || fail "$what: stderr is not $err_lines lines: $(cat "$workdir/err")"
  [[ -z $out_pattern ]] || grep -Eq -- "$out_pattern" "$workdir/out" || fail "$what: stdout does not match $out_pattern"
  [[ -z $err_pattern ]] || grep -Eq -- "$err_pattern" "$workdir/err" || fail "$what: stderr does not match $err_pattern"
}

help_lines=$("$exe" --help 2>"$workdir/err" | wc -l)
((help_lines > 3)) || fail "--help printed $help_lines lines"
expect 0 "$help_lines" 0 '^Usage: eyediagram \[options\]$' '' -- --help
expect 0 "$help_lines" 0 '--version' '' -- -h
expect 0 1 0 "^eyediagram ${version//./\\.}\$" '' -- --version
expect 2 0 1 '' "^eyediagram: unknown option '--frobnicate' \(see 'eyediagram --help'\)$" -- --frobnicate
expect 2 0 1 '' "--help" -- surplus-argument
expect 1 0 1 '' 'DISPLAY.*WAYLAND_DISPLAY' --
DISPLAY=:64999 expect 1 0 1 '' '^eyediagram: cannot open the display .*:64999' --

program_gone() { ! kill -0 "$pid" 2>/dev/null; }
# The program catches SIGTERM once its toolkit is up (any warning about
# fonts written before that) and it has set up its quit signals, which then
# close its window whenever they come.
catches_sigterm() {
  local caught
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) &&
    (((0x$caught >> (15 - 1)) & 1))
}
started_or_gone() { catches_sigterm || program_gone; }

# Starts the program on the offscreen platform, which needs no display,
# waits until it is up, sees that it keeps running for a second and ends it
# with SIGTERM; WHAT names the case.
run_offscreen() {
  local what=$1
  shift
  XDG_RUNTIME_DIR=$workdir "$@" "$exe" -platform offscreen >"$workdir/out" 2>"$workdir/err" &
  pid=$!
  if ! wait_until "$start_deadline" started_or_gone; then
    kill -KILL "$pid"
    wait "$pid"
    fail "$what: not up within ${start_deadline} s: $(cat "$workdir/err")"
    return
  fi
  program_gone || sleep 1
  if program_gone; then
    wait "$pid"
    fail "$what: ended at once with status $?: $(cat "$workdir/err")"
    return
  fi
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  ((status == 0)) || fail "$what: status $status after SIGTERM"
}

# -platform goes to the toolkit: the program starts without any display.
run_offscreen "-platform offscreen" env
grep -q 'no font' "$workdir/err" && fail "-platform offscreen: a font warning: $(cat "$workdir/err")"

# A font configuration that knows no fonts at all.
cat >"$workdir/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$workdir/font-cache</cachedir></fontconfig>
CONF
run_offscreen "no fonts" env FONTCONFIG_FILE="$workdir/fonts.conf"
warnings=$(grep -c '^eyediagram: no font for the axis labels' "$workdir/err")
((warnings == 1)) || fail "no fonts: $warnings warnings instead of one: $(cat "$workdir/err")"

((failures == 0)) || exit 1
echo "starting: help, version, usage errors, no display, -platform and no fonts as expected"
