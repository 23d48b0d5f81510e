# runner_lib.sh - shell functions the e2e runners (run_in_xvfb.sh,
# run_in_weston.sh) and the e2e scripts share; sourced, not run. wait_for
# reads start_timeout; on_signal calls the runner's own log and cleanup.

# Stops one child: a polite TERM, a KILL after two seconds, and a reap.
stop_process() {
  local pid=$1
  [[ -n $pid ]] || return 0
  kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  local tries
  for ((tries = 0; tries < 20; tries++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# Polls CONDITION (a command) every 50 ms until it succeeds, for at most
# start_timeout seconds, giving up early once process PID has died.
wait_for() {
  local pid=$1
  shift
  local deadline=$((SECONDS + start_timeout))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# wait_until SECONDS COMMAND...: true once COMMAND succeeds, false when
# SECONDS have passed first.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  while ! "$@"; do
    ((SECONDS >= deadline)) && return 1
    sleep 0.1
  done
}

# Ends the runner on signal N, with what it started.
on_signal() {
  log "got signal $1, stopping"
  cleanup
  exit $((128 + $1))
}
