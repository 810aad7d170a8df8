#!/usr/bin/env bash
# Measures the CPU a program waiting for a key uses: runs it in its own tmux server (with a
# program directory of its own), sends the given keys to bring it where it should wait, then
# reads its user and system time and its wake-ups from /proc, and, with strace at hand, counts
# its poll calls. A measurement, not a test.
#
# Usage: idle_cpu.sh PROGRAM [SECONDS [KEY...]]   (default 30 seconds; keys as tmux send-keys
#        takes them, e.g. "idle_cpu.sh build/debug/src/penroster 20 Enter" for the main menu)
#        IDLE_LISTS=DIR copies the files of DIR into the program directory first (lists to load).
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-30}
shift $(($# < 2 ? $# : 2))
socket="penroster-idle-$$"
home=$(mktemp -d)
if [ -n "${IDLE_LISTS:-}" ]; then cp -r "$IDLE_LISTS"/. "$home"/; fi
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$home"' EXIT
export LC_ALL=C.UTF-8
tmux -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 \
  "exec env PENROSTER_HOME='$home' '$program'"
sleep 1
for key in "$@"; do
  tmux -L "$socket" send-keys -t idle "$key"
  sleep 0.5
done
pid=$(tmux -L "$socket" list-panes -t idle -F '#{pane_pid}')
# utime + stime in clock ticks from stat, the run time in nanoseconds from schedstat, and the
# voluntary context switches (each one a wake-up after sleeping) from status.
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
run_ns() { awk '{ print $1 }' "/proc/$pid/schedstat" 2>/dev/null || echo 0; }
wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
ticks_before=$(ticks); ns_before=$(run_ns); wakes_before=$(wakes)
sleep "$seconds"
ticks_after=$(ticks); ns_after=$(run_ns); wakes_after=$(wakes)
# Then, as long again, the poll calls counted by strace (apart: tracing itself wakes the program).
polls=
if command -v strace >/dev/null; then
  trace=$(mktemp)
  timeout -s INT "$seconds" strace -f -qq -c -e trace=poll,ppoll,select,pselect6,epoll_wait \
    -o "$trace" -p "$pid" || true
  polls=$(awk '$NF ~ /^(poll|ppoll|select|pselect6|epoll_wait)$/ { n += $4 } END { print n + 0 }' "$trace")
  rm -f "$trace"
fi
awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v s="$seconds" -v ns=$((ns_after - ns_before)) \
    -v w=$((wakes_after - wakes_before)) \
  'BEGIN {
     printf "utime+stime: %.2f s of CPU in %d s waiting for a key: %.3f%% of one core\n", t / hz, s, 100 * t / hz / s
     printf "schedstat:   %.4f s on the CPU: %.4f%% of one core\n", ns / 1e9, 100 * ns / 1e9 / s
     printf "wake-ups:    %d\n", w
   }'
[ -z "$polls" ] || echo "poll calls:  $polls in $seconds s"
