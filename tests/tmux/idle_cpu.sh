#!/usr/bin/env bash
# Measures the CPU a program waiting for a key uses: runs it in its own tmux server for a
# while and reads its user and system time from /proc. A measurement, not a test.
#
# Usage: idle_cpu.sh PROGRAM [SECONDS]   (default 30 seconds)
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-30}
socket="penroster-idle-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
export LC_ALL=C.UTF-8
tmux -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 "exec '$program'"
sleep 1
pid=$(tmux -L "$socket" list-panes -t idle -F '#{pane_pid}')
# utime + stime in clock ticks from stat, and the run time in nanoseconds from schedstat.
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
run_ns() { awk '{ print $1 }' "/proc/$pid/schedstat" 2>/dev/null || echo 0; }
ticks_before=$(ticks); ns_before=$(run_ns)
sleep "$seconds"
ticks_after=$(ticks); ns_after=$(run_ns)
awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v s="$seconds" -v ns=$((ns_after - ns_before)) \
  'BEGIN {
     printf "utime+stime: %.2f s of CPU in %d s waiting for a key: %.3f%% of one core\n", t / hz, s, 100 * t / hz / s
     if (ns > 0) printf "schedstat:   %.4f s on the CPU: %.4f%% of one core\n", ns / 1e9, 100 * ns / 1e9 / s
   }'
