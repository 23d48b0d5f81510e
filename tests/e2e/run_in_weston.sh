#!/usr/bin/env bash
# run_in_weston.sh COMMAND [ARG...]
#
# Runs COMMAND under a fresh headless Wayland compositor (weston with its
# headless backend and desktop shell, one 1024x768 output, no configuration
# of the user's) and exits with COMMAND's status. COMMAND gets WAYLAND_DISPLAY
# naming the compositor's socket in a private XDG_RUNTIME_DIR, no DISPLAY and
# no QT_QPA_PLATFORM, so a Qt program picks its native Wayland platform the
# way it does on a Wayland desktop; and, for tests that look at what the
# compositor saw or make it go away:
#   E2E_WESTON_LOG  weston's log, with every protocol request and event
#   E2E_WESTON_PID  weston's process id
#
# Environment:
#   E2E_START_TIMEOUT  seconds allowed for weston to come up (30)
#   E2E_RUN_TIMEOUT    seconds allowed for COMMAND; then it is terminated (90)
#
# Exit status: COMMAND's; 124 when it timed out; 125 when weston could not be
# started; 128+N when this script got signal N. weston and COMMAND are gone
# when the script ends.
set -uo pipefail

readonly start_timeout=${E2E_START_TIMEOUT:-30}
readonly run_timeout=${E2E_RUN_TIMEOUT:-90}
readonly socket=wayland-e2e

weston_pid=
command_pid=
workdir=

# stop_process, wait_for and on_signal
source "$(dirname "${BASH_SOURCE[0]}")/runner_lib.sh"

log() { echo "run_in_weston: $*" >&2; }
weston_ready() {
  [[ -S $workdir/runtime/$socket ]] && grep -q 'desktop_ready' "$workdir/weston.log" 2>/dev/null
}

cleanup() {
  stop_process "$command_pid"
  stop_process "$weston_pid"
  command_pid= weston_pid=
  [[ -n $workdir ]] && rm -rf "$workdir"
  workdir=
}

fail_to_start() {
  log "$1"
  [[ -n $workdir && -s $workdir/weston.log ]] && { log "--- weston.log ---"; tail -n 30 "$workdir/weston.log" >&2; }
  cleanup
  exit 125
}

trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM
trap cleanup EXIT

(($# > 0)) || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
for tool in weston timeout; do
  command -v "$tool" >/dev/null ||
    fail_to_start "$tool not found; run scripts/install-deps --test"
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/run_in_weston.XXXXXX") ||
  fail_to_start "cannot make a temporary directory"
mkdir -p "$workdir/runtime" "$workdir/config"
chmod 700 "$workdir/runtime"

# The compositor's own output goes to its log, never to our stdout: whoever
# reads our output (CTest) waits for every writer to close it.
XDG_RUNTIME_DIR=$workdir/runtime XDG_CONFIG_HOME=$workdir/config \
  weston --backend=headless-backend.so --no-config --width=1024 --height=768 \
  --socket="$socket" --idle-time=0 --log="$workdir/weston.log" --logger-scopes=log,proto \
  </dev/null >/dev/null 2>&1 &
weston_pid=$!

# Ready once the shell's own client has set up the desktop.
wait_for "$weston_pid" weston_ready ||
  fail_to_start "weston did not come up within ${start_timeout}s"

unset DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$workdir/runtime WAYLAND_DISPLAY=$socket
export E2E_WESTON_LOG=$workdir/weston.log E2E_WESTON_PID=$weston_pid
timeout --kill-after=5 "$run_timeout" "$@" &
command_pid=$!
# (The shell reports weston's end, when a test ends it, on its stderr.)
wait "$command_pid" 2>/dev/null
status=$?
command_pid=
((status == 124)) && log "command timed out after ${run_timeout}s: $*"

cleanup
exit "$status"
