#!/usr/bin/env bash
# Typing ahead in the real penroster binary in tmux, keys sent at once as a paste is:
#  - a 40-character comment and a contact with a 25-character address, each pasted with the
#    keys that end it, are stored whole;
#  - 1,100 contacts typed in one burst of 2,200 keys (name, F7) are all added;
#  - 1,000 Down keys sent at once move exactly 1,000 records;
#  - keys typed while the too-small notice is up wait for the page: an Esc then acts, and the
#    "yyy" typed behind it never answers the "Quit ? " it brings up.
#
# Usage: typeahead_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
# keys puts every argument in one send-keys: tmux writes them to the terminal together.
penroster_setup typeahead "$1"
# The record panel's line for a field, e.g. panel_line "Last:".
panel_line() { screen | grep -F -- "$1" | head -n 1; }

comment="Customers of the west wing, second floor"
address="1234 Long Meadow Road Apt"
[ ${#comment} -eq 40 ] && [ ${#address} -eq 25 ] || fail "the test's texts have the wrong length"

first_start
keys f
expect "File Name :"
keys CLIENTS Enter "$comment" Enter
expect "EDITING COMMANDS"
keys Whitmore Enter Eleanor Enter "Acme Corp" Enter "$address" F7
# 1,100 contacts A0000 ... A1099 in one burst, then Esc back to the menu.
burst=()
for i in $(seq -w 0 1099); do burst+=("A$i" F7); done
keys "${burst[@]}" Escape
expect "MAIN MENU"
expect "RECORDS  1101"
quit

start
expect "MAIN MENU"
keys f
expect "Records : 1101"
expect "$comment"
keys Enter
expect "CURRENT FILE CLIENTS"
expect "A0000"
keys -N 1000 Down
settle
case "$(panel_line "Last:")" in
  *"Last: A1000 "*) ;;
  *) fail "1,000 Down keys did not move exactly 1,000 records" ;;
esac
keys -N 100 Down
settle
panel_line "Last:" | grep -qF "Last: Whitmore" || fail "the pasted contact is not after the burst"
panel_line "First:" | grep -qF "First:Eleanor" || fail "the pasted first name was not stored"
panel_line "Address1:" | grep -qF "Address1: $address" || fail "the pasted address was not stored whole"

# The page hidden behind the notice: the Esc and the y's typed there wait for it.
tmux -L "$socket" resize-window -t road -x 60 -y 20
sleep 0.3
screen | grep -qF "MAIN MENU" && fail "the page still shows in a window too small for it"
keys Escape
sleep 0.3  # longer than the escape delay: a lone Esc, not Alt+y
keys yyy
sleep 0.3
tmux -L "$socket" resize-window -t road -x 80 -y 25
expect "Quit ?"
settle
screen | grep -qF "EXITED" && fail "keys typed ahead of \"Quit ? \" answered it"
keys n
expect "MAIN MENU"
settle
screen | grep -qF "EXITED" && fail "the program ended"
quit_program
echo "PASS"
