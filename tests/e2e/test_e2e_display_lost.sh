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

# User plus system CPU time of the program, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$program_pid/stat"; }

"$exe" 2>"$workdir/stderr" &
program_pid=$!
window=
for ((tries = 0; tries < 200; tries++)); do
  window=$(xdotool search --onlyvisible --pid "$program_pid" --name '^Eye Diagram for E2PR4$' 2>/dev/null | head -n 1)
  [[ -n $window ]] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window came up"
  sleep 0.1
done
[[ -n $window ]] || fail "no window came up within 20 s"

case $mode in
  idle) sleep 0.5 ;;
  animating)
    xdotool windowactivate --sync "$window" key alt+r || fail "xdotool could not press Alt+R"
    # The animation keeps a processor busy; idle, the program uses none.
    before=$(cpu_ticks)
    sleep 2
    busy=$(($(cpu_ticks) - before))
    ((busy >= 50)) || fail "not animating after Alt+R: $busy ticks of CPU time in 2 s"
    ;;
  xkill) ;;
  *) fail "unknown mode" ;;
esac

if [[ $mode == xkill ]]; then
  xkill -id "$window" >/dev/null || fail "xkill failed"
else
  kill -KILL "$E2E_XVFB_PID"
fi

for ((tries = 0; tries < 100; tries++)); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "still running 10 s after the display went away"
wait "$program_pid"
status=$?
((status == 1)) || fail "ended with status $status (128 + N is signal N); stderr: $(cat "$workdir/stderr")"
lines=$(wc -l <"$workdir/stderr")
((lines == 1)) || fail "wrote $lines lines to stderr instead of one: $(cat "$workdir/stderr")"
echo "display lost ($mode): status 1, one line: $(cat "$workdir/stderr")"
