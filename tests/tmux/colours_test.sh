#!/usr/bin/env bash
# The real penroster binary in tmux, the Colours screen: a new screen background (red, 4) is
# saved with PgDn; the main screen is drawn in it at once and again after a restart, read back
# from the pane's colours (capture-pane -e). Control+Enter keeps an unsaved change for the run
# only. With NO_COLOR set the program runs as on a monochrome display: no colour reaches the
# terminal, and the Colours screen still edits and saves.
#
# Usage: colours_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
penroster_setup colours "$1"
typed() { tmux -L "$socket" send-keys -t "$pane" -l "$1"; sleep 0.1; }
# The pane with its colours, one row per line.
coloured() { tmux -L "$socket" capture-pane -p -e -t "$pane"; }
# The background in force where a text first shows on the pane, as tmux keeps it: the last
# background given before it ("48;5;N" in the 256-colour palette, "49" the terminal's own).
# Blanks at the end of a row are left out of a capture, so only a cell before text tells.
background_at() {
  coloured | awk -v text="$1" '{ all = all $0 "\n" } END { i = index(all, text); if (i) print substr(all, 1, i) }' \
    | grep -oE '48;5;[0-9]+|\[(0|49)?m' | tail -n 1 | sed 's/^\[\(0\|49\)\?m$/49/'
}
# Waits until the background at a text is the one wanted (up to about 10 s).
expect_background() {
  for _ in $(seq 1 200); do
    [ "$(background_at "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$3 (the background at \"$1\" is $(background_at "$1"), not $2)"
}
# Waits until line N of PRX.CFG, its CR taken off, reads as wanted (up to about 10 s).
expect_config_line() {
  for _ in $(seq 1 200); do
    [ "$(sed -n "$1p" "$home/PRX.CFG" | tr -d '\r')" = "$2" ] && return 0
    sleep 0.05
  done
  fail "$3 (PRX.CFG line $1: $(sed -n "$1p" "$home/PRX.CFG"))"
}
# CGA black, red (AA0000) and blue (0000AA) in the 256-colour palette.
black="48;5;16"
red="48;5;124"
blue="48;5;19"

# A list to work on: Utilities is offered only with a list loaded.
first_start
new_list CLIENTS "Shop"
add_contact Smith
keys Escape
expect "MAIN MENU"
expect "RECORDS  1"
expect_background "CURRENT FILE" "$black" "the main screen is not black at first"

# Utilities > Colors: the chart and the model; item 1 (screen background) takes 4 and the model
# turns red at once; PgDn saves; Control+Enter returns to the main screen in the new colours.
keys u
expect "UTILITIES"
keys c
expect "Foreground Colors"
expect "Screen Background :"
expect "PgUp - Get old colors from disk"
keys Enter
typed "4"
expect_background "SETTING PROMPT" "$red" "the model did not take the red background"
keys PageDown
expect_config_line 16 "7 4 15 7" "PgDn did not save the red screen"
keys C-j
expect "MAIN MENU"
expect "CURRENT FILE CLIENTS"
expect_background "CURRENT FILE" "$red" "the main screen is not red after the Colours screen"
quit

# A restart reads the saved colours: the main screen comes up red.
start
expect "MAIN MENU"
expect_background "CURRENT FILE" "$red" "the main screen is not red after a restart"

# An unsaved change kept with Control+Enter holds for the run only: blue (1), no PgDn.
open_list CLIENTS
keys u c
expect "Foreground Colors"
keys Enter
typed "1"
keys C-j
expect "MAIN MENU"
expect_background "CURRENT FILE" "$blue" "the unsaved blue was not kept for the run"
quit
start
expect "MAIN MENU"
expect_background "CURRENT FILE" "$red" "the unsaved colour survived a restart"
quit

# NO_COLOR: the monochrome screen, no colour sent; the Colours screen still works: Escape gives
# back the file's colours and PgDn saves a change (a menu background of 5).
start NO_COLOR=1
expect "MAIN MENU"
open_list CLIENTS
keys u c
expect "Foreground Colors"
expect "Memo Background :"
keys Enter Enter Enter
typed "5"
keys PageDown
expect_config_line 15 "0 5" "PgDn did not save under NO_COLOR"
coloured | grep -qE '[34]8;5;' && fail "colours were sent with NO_COLOR set"
keys Escape
expect "MAIN MENU"
coloured | grep -qE '[34]8;5;' && fail "colours were sent with NO_COLOR set"
quit
echo "PASS"
