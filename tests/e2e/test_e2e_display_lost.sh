#!/usr/bin/env bash
# test_e2e_display_lost.sh idle|animating|xkill, under run_in_xvfb.sh: the
# X server goes away under the running program (killed outright, while the
# program idles or animates), or xkill breaks the program's connection. The
# program must end with status 1 and one line on stderr: no signal, no core.
set -uo pipefail

mode=${1:?usage: $0 idle|animating|xkill}
exe=${EYEDIAGRAM_EXE:?EYEDIAGRAM_EXE names the program}
: "${E2E_XVFB_PID:?run this through run_in_xvfb.sh}"
workdir=$(mktemp -d "${TMPDIR:-/tmp}/test_e2e_display_lost.XXXXXX")
trap 'rm -rf "$workdir"' EXIT

fail() {
  echo "FAILED ($mode): $*"
  kill -KILL "$program_pid" 2>/dev/null
  exit 1
}

# Deadlines, not counts of tries or fixed pauses: on a loaded machine the
# program and every look at it take longer, and only the time that has
# passed says when to give up. Each wait ends as soon as its condition holds.
readonly window_deadline=${E2E_WINDOW_DEADLINE:-40}
readonly animation_deadline=${E2E_ANIMATION_DEADLINE:-40}
readonly exit_deadline=${E2E_EXIT_DEADLINE:-20}
# CPU time that an animating program reaches within that deadline and an idle
# one never does: half a second, in clock ticks.
readonly animation_ticks=$(($(getconf CLK_TCK) / 2))

# wait_until comes from the runners' shared functions.
source "$(dirname "${BASH_SOURCE[0]}")/runner_lib.sh"

# User plus system CPU time of the program, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }

program_gone() { ! kill -0 "$program_pid" 2>/dev/null; }
window=
window_shown() {
  window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Eye Diagram for E2PR4$' 2>/dev/null | head -n 1)
  [[ -n $window ]]
}
window_up_or_program_gone() { window_shown || program_gone; }
busy=0
animated() {
  busy=$(($(cpu_ticks) - before))
  ((busy >= animation_ticks))
}

"$exe" 2>"$workdir/stderr" &
program_pid=$!
wait_until "$window_deadline" window_up_or_program_gone ||
  fail "no window came up within ${window_deadline} s"
window_shown || fail "the program ended before its window came up: $(cat "$workdir/stderr")"

case $mode in
  idle) sleep 0.5 ;;
  animating)
    xdotool windowactivate --sync "$window" key alt+r || fail "xdotool could not press Alt+R"
    before=$(cpu_ticks)
    # The animation keeps a processor busy for as long as it is given one;
    # idle, the program uses none. However little of the processors a loaded
    # machine leaves it, an animating program gets there in the end.
    wait_until "$animation_deadline" animated ||
      fail "not animating after Alt+R: $busy ticks of CPU time in ${animation_deadline} s"
    ;;
  xkill) ;;
  *) fail "unknown mode" ;;
esac

if [[ $mode == xkill ]]; then
  xkill -id "$window" >/dev/null || fail "xkill failed"
else
  kill -KILL "$E2E_XVFB_PID"
fi

wait_until "$exit_deadline" program_gone ||
  fail "still running ${exit_deadline} s after the display went away"
wait "$program_pid"
status=$?
((status == 1)) || fail "ended with status $status (128 + N is signal N); stderr: $(cat "$workdir/stderr")"
lines=$(wc -l <"$workdir/stderr")
((lines == 1)) || fail "wrote $lines lines to stderr instead of one: $(cat "$workdir/stderr")"
echo "display lost ($mode): status 1, one line: $(cat "$workdir/stderr")"
