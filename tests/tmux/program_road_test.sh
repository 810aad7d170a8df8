#!/usr/bin/env bash
# The real penroster binary in tmux: first start in a fresh directory (message 62, the main
# screen, F1 help, quit with a clean terminal, PRX.CFG written in CR LF), then the typical road:
# a new list with a comment, two contacts added, quit, restart, load the list: both are there.
#
# Usage: program_road_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
penroster_setup road "$1"

first_start
expect "CURRENT FILE RAWMODE"
keys F1
expect "OVERVIEW"
expect "F1 gives context sensitive help"
keys Space
expect "MAIN MENU"
quit_program
# The terminal is left as it was found: the program's screen gone, the cursor shown, no keypad
# mode, and the shell's next line on a plain screen without colours.
flags=$(tmux -L "$socket" display -p -t road '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
[ "$flags" = "0 1 0 0" ] || fail "terminal modes not restored (alternate cursor keypad): $flags"
[ "$(tmux -L "$socket" capture-pane -p -e -t road | head -n 1)" = "EXITED-0" ] \
  || fail "the terminal is not clean after the program"
[ -f "$home/PRX.CFG" ] || fail "PRX.CFG was not written"
tail -c 47 "$home/PRX.CFG" | od -c | grep -q '\\r  \\n' || fail "PRX.CFG lines do not end in CR LF"
printf '1 1 1 0 0 0 0 1 1 0 \r\n1 5 1\r\n0 3\r\n7 0 15 7\r\n3 2 1\r\n1 1\r\n' > "$home/expected"
tail -c "$(stat -c %s "$home/expected")" "$home/PRX.CFG" | cmp -s - "$home/expected" \
  || fail "PRX.CFG lines 13-18 are not the built-in ones"
tmux -L "$socket" kill-server

# The typical road: Files with no list goes straight to the new-file prompt.
start
expect "MAIN MENU"
new_list CLIENTS "Customers of the shop"
add_contact Smith Anna
add_contact Jones Bob "Acme Corp"
keys Escape
expect "MAIN MENU"
expect "RECORDS  2"
quit
[ -f "$home/CLIENTS.PRX" ] || fail "CLIENTS.PRX was not created"

start
expect "MAIN MENU"
keys f
expect "FILES"
expect "CLIENTS"
expect "Records : 2"
expect "Customers of the shop"
keys Enter
expect "CURRENT FILE CLIENTS"
expect "RECORDS  2"
expect "Jones"
keys Down
expect "Smith"
quit_program
echo "PASS"
