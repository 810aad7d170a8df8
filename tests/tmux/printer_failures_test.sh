#!/usr/bin/env bash
# The real penroster binary in tmux, printing in raw mode: a print command that fails is told
# within its job (the error box with its exit status and the first line it wrote on its
# standard error), for `|false` and for a command that does not exist; and the record typed
# at Edit in raw mode (NO OPEN) is what the labels print.
#
# Usage: printer_failures_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
penroster_setup printer "$1"

# Print, 2 labels of the working record, to a command; the box comes before the main menu.
print_two() {
  keys p
  expect "Number of Labels :"
  keys 2 Enter
}

first_start "PENROSTER_PRINTER='|false'"
print_two
expect "The print command failed: exit status 1"
keys Enter
expect "MAIN MENU"
screen | grep -qF "The printer is not ready" && fail "a printer question after the box"
quit_program

start "PENROSTER_PRINTER='|nosuchcommand-penroster -o raw'"
expect "MAIN MENU"
print_two
expect "The print command failed: exit status 127"
expect "nosuchcommand-penroster: not found"
keys Enter
expect "MAIN MENU"
quit_program

# Raw mode: Edit, "Raw" in Last, F7: NO OPEN; then two labels of the typed record.
start
expect "MAIN MENU"
keys e
expect "EDITING COMMANDS"
typed "Raw"
keys F7
expect "NO OPEN"
keys Enter
expect "MAIN MENU"
screen | grep -qF "Raw" || fail "the panel lost the typed record"
print_two
expect "MAIN MENU"
quit_program
# The built-in format: 5 lines of 3 inch labels (pitch 31), a CR before the first row.
{
  printf '\r'
  for _ in 1 2; do
    printf '%-31s\r\n' " Raw"
    for _ in 1 2 3 4; do printf '%31s\r\n' ""; done
    printf '\r\n'
  done
} > "$home/expected"
cmp "$home/LPT1.PRN" "$home/expected" \
  || { od -c "$home/LPT1.PRN" | head -40 >&2; fail "the raw-mode labels differ"; }
echo "PASS"
