#!/usr/bin/env bash
# Memos in the real penroster binary in tmux: a memo written to the contact on screen is saved,
# the program quits, and after a restart the memo is in the memo list and opens with its text;
# a 2,000-character paragraph pasted into the editor is stored with every character.
#
# Usage: memo_test.sh PATH_TO_PENROSTER
set -euo pipefail
export LC_ALL=C.UTF-8
. "$(dirname "$0")/lib.sh"
penroster_setup memo "$1"
# The 20 rows of the memo's text area (screen rows 3-22), frame and trailing blanks cut.
text_area() { screen | sed -n '4,23p' | sed -E 's/^ │ //; s/ *│ *$//'; }

# A list with one contact.
first_start
new_list CLIENTS ""
add_contact Smith Anna
keys Escape
expect "RECORDS  1"

# A memo to Anna Smith, saved.
keys m
expect "To: Anna Smith"
expect "Memos:  0"
typed "Lunch on Friday"
keys Enter
typed "Meet at noon in the usual place."
keys F2
expect "Save Current Memo ? : N"
keys y
expect "Memos:  1"
keys F10
expect "Quit ? : N"
keys y
expect "MAIN MENU"
quit
[ -f "$home/CLIENTS.NTE" ] || fail "CLIENTS.NTE was not created"

# After a restart the memo is listed and opens with its text.
start
expect "MAIN MENU"
open_list CLIENTS
keys m
expect "Memos:  1"
keys F5
expect "Page  1 of 1"
expect "Lunch on Friday"
keys Enter
expect "Meet at noon in the usual place."

# A new memo: a 2,000-character paragraph pasted at once.
keys F3
expect "Clear contents of this memo ? : N"
keys y
settle 150
paragraph=""
i=0
while [ ${#paragraph} -lt 2000 ]; do
  paragraph+="word$i "
  [ $((i % 9)) -eq 8 ] && paragraph+="and, then. "
  i=$((i + 1))
done
paragraph=${paragraph:0:2000}
typed "Pasted"
keys Enter
typed "$paragraph"
settle 150
keys F2
expect "Save Current Memo ? : N"
keys y
expect "Memos:  2"
keys F10
expect "Quit ? : N"
keys y
expect "MAIN MENU"
quit

# The pasted memo read back from the file: every character there, in order.
start
expect "MAIN MENU"
open_list CLIENTS
keys m
expect "Memos:  2"
keys F5
expect "Page  1 of 1"
keys Enter
expect "Subject: Pasted"
keys Enter
settle 150
first=$(text_area)
for _ in $(seq 1 39); do keys Down; done
settle 150
second=$(text_area)
# Lines 1-20, then lines 21-40 (the view now shows 21-40).
# Only the paragraph's own characters are compared: blanks, line ends and the frame go.
stored=$(printf '%s\n%s\n' "$first" "$second" | tr -cd 'a-z0-9,.')
wanted=$(printf '%s' "$paragraph" | tr -cd 'a-z0-9,.')
[ ${#wanted} -gt 1500 ] || fail "the paragraph is short"
[ "$stored" = "$wanted" ] || fail "the pasted paragraph is not stored whole"
keys F10
expect "Quit ? : N"
keys y
expect "MAIN MENU"
quit
echo "PASS"
