#!/usr/bin/env bash
# The real penroster binary in tmux: a new list of three contacts, the Design screen set to 3
# labels across (the status panel shows it), then PRINT, Entire Database to a file target
# (PENROSTER_PRINTER), and the bytes of the file compared with the labels the format gives.
#
# Usage: labels_print_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
penroster_setup labels "$1"

first_start "PENROSTER_PRINTER='$home/labels.out'"

three_contacts_list CLIENTS "Label road"

# Design: F5 twice gives 3 across; Esc shows it in the status panel.
keys d
expect "SELECTED FIELDS"
expect "TEST LABEL"
keys F5
keys F5
sleep 0.3
keys Escape
expect "MAIN MENU"
expect "ACROSS  3"

# PRINT, Entire Database, from the first record.
keys p
expect "PRINT"
keys e
expect "Start from Current Record ?"
keys n
expect "MAIN MENU"
quit_program

# Built-in format: Name, Company, Address 1, City,State, Zip; 5 lines; 3 inch labels (text
# 28, pitch 31); the contacts in Last Name order, one row of three, then the empty line.
{
  printf '%-31s%-31s%-31s\r\n' "Cy Brown" "Bob Jones" "Anna Smith"
  printf '%-31s%-31s%-31s\r\n' "" "Acme Corp" ""
  for _ in 1 2 3; do printf '%93s\r\n' ""; done
  printf '\r\n'
} > "$home/expected"
cmp "$home/labels.out" "$home/expected" \
  || { od -c "$home/labels.out" | head -40 >&2; fail "the printed labels differ"; }
echo "PASS"
