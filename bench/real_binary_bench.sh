#!/usr/bin/env bash
# What a user waits for, timed on the real clock through the real binary in tmux (the terminal
# front end, the real store, the real printer file): an SDF import of N generated contacts into
# a new list, the export of that list as DEL, a DEL import of that export into a second new
# list, and PRINT, Entire Database as labels (3 across, 5 lines) to a file. Beside them, sqlite3
# doing the same work: .import of the CSV plus four CREATE INDEX, and `sqlite3 -csv` of the
# list's table in Last Name order. Peak memory of each program run is read from /proc.
#
# Usage (from the top of the tree, after a release build):
#   bench/real_binary_bench.sh [N [PENROSTER]]    (default 1000000, build/release/src/penroster)
# PENROSTER_BENCH_DIR is the work directory (default /tmp/penroster-real-bench); GEN_CONTACTS
# the generator (default ../shared/tools/gen_contacts.py beside the tree). Timed driver, not a
# test: each figure is one run; run it several times and take medians on a shared machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
program=$(realpath "${2:-$top/build/release/src/penroster}")
work=${PENROSTER_BENCH_DIR:-/tmp/penroster-real-bench}
gen=${GEN_CONTACTS:-$top/../shared/tools/gen_contacts.py}
mkdir -p "$work/data"
[ -f "$work/data/contacts_$n.sdf" ] || python3 "$gen" "$n" "$work/data" >/dev/null

socket="penroster-real-bench-$$"
pane=bench
home="$work/home"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
screen() { tmux -L "$socket" capture-pane -p -t "$pane"; }
fail() { echo "FAIL: $*" >&2; screen >&2 || true; exit 1; }
keys() { tmux -L "$socket" send-keys -t "$pane" "$@"; }
typed() { tmux -L "$socket" send-keys -t "$pane" -l "$1"; }
now() { date +%s.%N; }
# Waits (looking every 10 ms, up to $2 seconds, default 10) until the screen shows $1.
expect() {
  local limit=$(( ${2:-10} * 100 ))
  for _ in $(seq 1 "$limit"); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.01
  done
  fail "expected to see: $1"
}
pid_of_program() { pgrep -P "$(tmux -L "$socket" list-panes -t "$pane" -F '#{pane_pid}')" | head -1; }
peak_mb() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# One run of the program, from its main menu to its exit; $1 is put before the program in env.
start() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x 80 -y 25 \
    "env TERM=xterm-256color LC_ALL=C.UTF-8 ${1:-} PENROSTER_HOME='$home' '$program'; sleep 600"
  if [ ! -f "$home/PRX.CFG" ]; then
    expect "Error in Configuration.  Using Defaults."
    keys Enter
  fi
  expect "MAIN MENU"
}
stop() {
  keys Escape
  expect "Quit ?"
  keys y
  sleep 0.3
  tmux -L "$socket" kill-server 2>/dev/null || true
}
# A new list NAME holding one contact (a list left empty is removed), from the main menu.
new_list() {
  keys f
  [ ! -f "$home/BIG.PRX" ] || { expect "FILES"; keys Escape; }
  expect "File Name :"; typed "$1"; keys Enter
  expect "New File Comment :"; keys Enter
  expect "EDITING COMMANDS"; typed "Zyzzyva"; sleep 0.2; keys F7; sleep 0.5; keys Escape
  expect "CURRENT FILE $1"
  expect "RECORDS  1 "
  expect "MAIN MENU"
}
# Times from the key $1 until the screen shows $2 (the menu the import screen took the place of).
timed() {
  local last=$1 shown=$2 start end
  start=$(now)
  keys "$last"
  expect "$shown" 600
  end=$(now)
  echo "$end - $start" | bc
}

rm -rf "$home"
mkdir -p "$home"
cp "$work/data/contacts_$n.sdf" "$home/BIG.SDF"
count=$(printf "%'d" "$n" 2>/dev/null || echo "$n")

start
# SDF import into a new list.
new_list BIG
keys u; expect "UTILITIES"; keys i; expect "SDF"; keys s; expect "File Name"
typed BIG
sdf_import=$(timed Enter "MAIN MENU")
# DEL export of that list.
keys u; expect "UTILITIES"; keys e; expect "SDF"; keys d; expect "File Name"
typed OUT
rm -f "$home/OUT.DEL"
start_export=$(now)
keys Enter
for _ in $(seq 1 60000); do [ -f "$home/OUT.DEL" ] && break; sleep 0.005; done
del_export=$(echo "$(now) - $start_export" | bc)
expect "MAIN MENU" 600
peak_a=$(peak_mb "$(pid_of_program)")
stop

# DEL import of the export into a second new list, in a run of its own (its own peak memory).
start
new_list AGAIN
keys u; expect "UTILITIES"; keys i; expect "SDF"; keys d; expect "File Name"
typed OUT
del_import=$(timed Enter "MAIN MENU")
peak_b=$(peak_mb "$(pid_of_program)")
stop

# Labels: the Design screen at 3 across (F5 twice), then PRINT, Entire Database, to a file.
rm -f "$home/labels.out"
start "PENROSTER_PRINTER='$home/labels.out'"
keys f; expect "FILES"
for _ in 1 2 3; do screen | grep -qF "Records : $((n + 1))" && break; keys Down; sleep 0.3; done
keys Enter; expect "CURRENT FILE BIG"
keys d; expect "TEST LABEL"; keys F5; keys F5; sleep 0.3; keys Escape; expect "ACROSS  3"
keys p; expect "Entire Database"; keys e; expect "Start from Current Record ?"
size_before=0
start_labels=$(now)
keys n
# The job is done when the printer file stops growing and the menu is back.
last=-1
while :; do
  size=$(stat -c %s "$home/labels.out" 2>/dev/null || echo 0)
  if [ "$size" = "$last" ] && screen | grep -qF "MAIN MENU" && ! screen | grep -qF "Printing"; then break; fi
  last=$size
  sleep 0.005
done
labels=$(echo "$(now) - $start_labels" | bc)
peak_c=$(peak_mb "$(pid_of_program)")
stop

# sqlite3 on the same contacts: .import of the CSV and the four indexes; the list's table
# exported in Last Name order (its index on last).
rm -f "$work/baseline.db"
start_sqlite=$(now)
sqlite3 "$work/baseline.db" <<SQL
CREATE TABLE c(last,first,company,address1,address2,city,state,zip,phone1,ext,phone2,notes,key);
.import --csv --skip 1 $work/data/contacts_$n.csv c
CREATE INDEX c_last ON c(last);
CREATE INDEX c_key ON c(key);
CREATE INDEX c_company ON c(company);
CREATE INDEX c_zip ON c(zip);
SQL
sqlite_import=$(echo "$(now) - $start_sqlite" | bc)
start_sqlite=$(now)
sqlite3 -csv "$work/baseline.db" "SELECT * FROM c ORDER BY last" >"$work/baseline.csv"
sqlite_export=$(echo "$(now) - $start_sqlite" | bc)

printf 'the real binary, %s contacts (%s)\n' "$n" "$program"
printf '  %-36s %8.2f s   peak %s MB (run with the export)\n' "SDF import into a new list" "$sdf_import" "$peak_a"
printf '  %-36s %8.2f s\n' "DEL export" "$del_export"
printf '  %-36s %8.2f s   peak %s MB\n' "DEL import into a new list" "$del_import" "$peak_b"
printf '  %-36s %8.2f s   %.0f labels/s, peak %s MB\n' "labels, Entire Database, to a file" "$labels" "$(echo "$n / $labels" | bc -l)" "$peak_c"
printf 'sqlite3\n'
printf '  %-36s %8.2f s\n' ".import and four CREATE INDEX" "$sqlite_import"
printf '  %-36s %8.2f s\n' "-csv of that table ORDER BY last" "$sqlite_export"
