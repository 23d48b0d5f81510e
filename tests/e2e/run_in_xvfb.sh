#!/usr/bin/env bash
# run_in_xvfb.sh COMMAND [ARG...]
#
# Runs COMMAND inside a fresh virtual X server (Xvfb, one screen at 96 dpi)
# managed by openbox, with DISPLAY pointing at it and the server's process id
# in E2E_XVFB_PID (for the tests of a server that goes away), and exits with
# COMMAND's status. Each run gets its own server on a display number that
# Xvfb picks itself (-displayfd), so any number of runs may go on in parallel.
#
# Environment:
#   E2E_START_TIMEOUT  seconds allowed for Xvfb and openbox to come up (30)
#   E2E_RUN_TIMEOUT    seconds allowed for COMMAND; then it is terminated (90)
#   E2E_SCREEN         the screen, as Xvfb's -screen takes it (1024x768x24)
#
# Exit status: COMMAND's; 124 when it timed out; 125 when the X server or the
# window manager could not be started; 128+N when this script got signal N.
# The server, the window manager and COMMAND are gone when the script ends.
set -uo pipefail

readonly start_timeout=${E2E_START_TIMEOUT:-30}
readonly run_timeout=${E2E_RUN_TIMEOUT:-90}
readonly screen=${E2E_SCREEN:-1024x768x24}

xvfb_pid=
wm_pid=
watchdog_pid=
command_pid=
workdir=

# stop_process, wait_for and on_signal
source "$(dirname "${BASH_SOURCE[0]}")/runner_lib.sh"

log() { echo "run_in_xvfb: $*" >&2; }

show_log() {
  [[ -s $1 ]] || return 0
  log "--- $(basename "$1") ---"
  cat "$1" >&2
}

cleanup() {
  stop_process "$command_pid"
  stop_process "$wm_pid"
  stop_process "$xvfb_pid"
  stop_process "$watchdog_pid"
  command_pid= wm_pid= xvfb_pid= watchdog_pid=
  [[ -n $workdir ]] && rm -rf "$workdir"
  workdir=
}

fail_to_start() {
  log "$1"
  [[ -n $workdir ]] && { show_log "$workdir/xvfb.log"; show_log "$workdir/openbox.log"; }
  cleanup
  exit 125
}

display_number_written() { [[ $(<"$workdir/display") == *[0-9]* ]]; }
window_manager_ready() { DISPLAY=$display wmctrl -m >/dev/null 2>&1; }

trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM
trap cleanup EXIT

(($# > 0)) || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
for tool in Xvfb openbox wmctrl timeout; do
  command -v "$tool" >/dev/null ||
    fail_to_start "$tool not found; run scripts/install-deps --test"
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/run_in_xvfb.XXXXXX") ||
  fail_to_start "cannot make a temporary directory"
: >"$workdir/display"

# Output of the helpers goes to files, never to our stdout: whoever reads our
# output (CTest) waits for every writer to close it.
Xvfb -displayfd 3 -screen 0 "$screen" -dpi 96 -nolisten tcp -noreset \
  3>"$workdir/display" </dev/null >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for "$xvfb_pid" display_number_written ||
  fail_to_start "Xvfb did not come up within ${start_timeout}s"
display=:$(tr -dc 0-9 <"$workdir/display")

# Should this script be killed outright (SIGKILL, no traps run), a watchdog
# ends what it started: COMMAND, and the server, which takes the window
# manager and every other client down with it. It waits on a FIFO that nobody
# writes rather than on sleep, so that stopping it leaves no child behind.
parent=$$
mkfifo "$workdir/tick"
(
  trap - HUP INT TERM EXIT
  exec 9<>"$workdir/tick"
  while kill -0 "$parent" 2>/dev/null; do read -r -t 1 -u 9; done
  [[ -s $workdir/command.pid ]] && kill -TERM "$(<"$workdir/command.pid")"
  kill -TERM "$xvfb_pid"
  sleep 1
  rm -rf "$workdir"
) </dev/null >/dev/null 2>&1 &
watchdog_pid=$!

# openbox reads no configuration of the user's: defaults from /etc/xdg only.
mkdir -p "$workdir/config" "$workdir/cache" "$workdir/runtime"
chmod 700 "$workdir/runtime"
DISPLAY=$display XDG_CONFIG_HOME=$workdir/config XDG_CACHE_HOME=$workdir/cache \
  openbox --sm-disable </dev/null >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
wait_for "$wm_pid" window_manager_ready ||
  fail_to_start "openbox did not become ready on $display within ${start_timeout}s"

# timeout runs COMMAND in a process group of its own and, when time is up,
# ends the whole group: COMMAND and anything it launched.
export DISPLAY=$display E2E_XVFB_PID=$xvfb_pid
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$workdir/runtime}
timeout --kill-after=5 "$run_timeout" "$@" &
command_pid=$!
echo "$command_pid" >"$workdir/command.pid"
wait "$command_pid" 2>/dev/null  # quiet about a server a test has killed
status=$?
command_pid=
((status == 124)) && log "command timed out after ${run_timeout}s: $*"

cleanup
exit "$status"
