#!/usr/bin/env bash
# The real penroster binary in tmux at 80 x 24, the common default size of a terminal: the
# too-small notice says how to leave, Ctrl+C there ends the program at once with the
# terminal's settings as they were (stty -a equal) and the list whole, and at start the program
# asks once for 80 x 25 with the xterm window-size request (tmux does not take it).
#
# Usage: small_window_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
penroster_setup small "$1"

# Runs the program in a pane of $1 rows, the terminal's settings taken before and after it and
# what it writes to the terminal kept in $home/output.bin.
start_sized() {
  next_server
  rm -f "$home/output.bin" "$home/stty.before" "$home/stty.after"
  tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x 80 -y "$1" \
    "sleep 0.5; stty -a > '$home/stty.before'; env TERM=xterm-256color PENROSTER_HOME='$home' '$binary'; st=\$?; stty -a > '$home/stty.after'; echo EXITED-\$st; sleep 30"
  tmux -L "$socket" pipe-pane -o -t "$pane" "cat > '$home/output.bin'"
}
notice_then_ctrl_c() {
  expect "This window is too small for PENROSTER."
  expect "Ctrl+C ends PENROSTER; your lists are kept."
  keys C-c
  expect "EXITED-0"
  # The settings, all but the window's size (which the first case changes on purpose).
  local settings='s/rows [0-9]*; columns [0-9]*; //'
  diff <(sed "$settings" "$home/stty.before") <(sed "$settings" "$home/stty.after") >&2 \
    || fail "stty -a differs after Ctrl+C"
}

# A contact stored at 80 x 25, then the window shrinks to 80 x 24 at the main menu.
start_sized 25
config_notice_answered
new_list CLIENTS "Small window"
add_contact "Keller" "Ida"
keys Escape
expect "RECORDS  1"
tmux -L "$socket" resize-window -t "$pane" -x 80 -y 24
notice_then_ctrl_c
tmux -L "$socket" kill-server

# Started at 80 x 24: the request for 80 x 25 goes out once, then the notice.
start_sized 24
notice_then_ctrl_c
requests=$(grep -o $'\e\\[8;25;80t' "$home/output.bin" | wc -l)
[ "$requests" -eq 1 ] || fail "the window-size request was sent $requests times"

# Nothing was lost: the contact is in the list.
PENROSTER_HOME="$home" "$binary" --query kel CLIENTS | grep -q "^Keller	Ida" \
  || fail "the contact stored before Ctrl+C is missing"
echo "PASS"
