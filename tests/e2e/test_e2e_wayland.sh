#!/usr/bin/env bash
# The program as a Wayland client, under run_in_weston.sh: with only
# WAYLAND_DISPLAY set it opens its window natively, with its title and an app
# id equal to its desktop entry's name, and SIGTERM closes that window and
# ends it with status 0. When the compositor goes away it ends with one line
# on stderr and status 1.
set -uo pipefail

exe=${EYEDIAGRAM_EXE:?EYEDIAGRAM_EXE names the program}
app_id=${E2E_APP_ID:?E2E_APP_ID names the desktop entry of the program}
: "${E2E_WESTON_LOG:?run this through run_in_weston.sh}" "${E2E_WESTON_PID:?}"
workdir=$(mktemp -d "${TMPDIR:-/tmp}/test_e2e_wayland.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
failures=0
program_pid=
status=
log_start=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Deadlines, not counts of tries: on a loaded machine each look at the
# compositor's log takes longer, and only the time that has passed says when
# to give up. Each wait ends as soon as its condition holds.
readonly window_deadline=${E2E_WINDOW_DEADLINE:-40}
readonly exit_deadline=${E2E_EXIT_DEADLINE:-20}

# wait_until comes from the runners' shared functions.
source "$(dirname "${BASH_SOURCE[0]}")/runner_lib.sh"

program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }
window_up_or_program_gone() { window_shown || program_gone; }

# The compositor's record, since the program was started, of the client that
# titled its window as ours.
client_log() {
  local client
  client=$(tail -n +"$log_start" "$E2E_WESTON_LOG" |
    grep -m1 'xdg_toplevel@[0-9]*\.set_title("Eye Diagram for E2PR4")' | grep -o 'client 0x[0-9a-f]*')
  [[ -n $client ]] && tail -n +"$log_start" "$E2E_WESTON_LOG" | grep -F "$client "
}

# Questions about that record read all of it before they match: a grep -q
# that stops at its first match ends the writer of its pipe with SIGPIPE,
# which pipefail turns into a failure however the match went.
app_id_set() {
  local record
  record=$(client_log) && [[ $record == *"set_app_id(\"$app_id\")"* ]]
}
window_destroyed() {
  local record
  record=$(client_log) && [[ $record =~ xdg_toplevel@[0-9]+\.destroy\(\) ]]
}

# The window is up once the compositor has configured it and received a
# buffer at least the client area's size, attached and committed after that.
window_shown() {
  client_log | awk '
    /ack_configure/ { acked = 1 }
    acked && /create_buffer/ { split($0, f, /[(,)]/); if (f[4] + 0 >= 614 && f[5] + 0 >= 469) big = 1 }
    big && /attach\(wl_buffer/ { attached = 1 }
    attached && /wl_surface@[0-9]*\.commit\(\)/ { shown = 1 }
    END { exit !shown }'
}

start_program() {
  log_start=$(($(wc -l <"$E2E_WESTON_LOG") + 1))
  "$exe" 2>"$workdir/stderr" &
  program_pid=$!
  if ! wait_until "$window_deadline" window_up_or_program_gone; then
    fail "no window came up within ${window_deadline} s"
    return 1
  fi
  window_shown && return 0
  fail "the program ended before its window came up: $(cat "$workdir/stderr")"
  return 1
}

# Waits for the program to end (killing it after exit_deadline seconds); its
# exit status goes to status.
wait_program() {
  if ! wait_until "$exit_deadline" program_gone; then
    fail "the program did not end within ${exit_deadline} s"
    kill -KILL "$program_pid"
  fi
  wait "$program_pid"
  status=$?
}

# SIGTERM ends the program as a close of its window does.
if start_program; then
  wait_until "$window_deadline" app_id_set ||
    fail "the app id is not \"$app_id\" within ${window_deadline} s: $(client_log | grep -o 'set_app_id(.*)')"
  kill -TERM "$program_pid"
  wait_program
  [[ $status == 0 ]] || fail "after SIGTERM the program ended with status $status"
  # The compositor may write its record of the close after the client has
  # gone.
  wait_until "$exit_deadline" window_destroyed || fail "the window was not closed"
  [[ -s $workdir/stderr ]] && fail "the program wrote to stderr: $(cat "$workdir/stderr")"
fi

# The compositor goes away under the running program.
if start_program; then
  kill -KILL "$E2E_WESTON_PID"
  wait_program
  [[ $status == 1 ]] || fail "after the compositor went away the program ended with status $status"
  lines=$(wc -l <"$workdir/stderr")
  [[ $lines == 1 ]] || fail "the program wrote $lines lines to stderr: $(cat "$workdir/stderr")"
fi

((failures == 0)) || exit 1
echo "wayland: window, app id, SIGTERM and a compositor that goes away all as expected"
