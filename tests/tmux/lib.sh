# Shared by the tmux tests: reading the pane back and waiting for text on it.
# The caller sets $socket (its tmux server) and $pane (the target) before using these, or
# penroster_setup below does.

screen() { tmux -L "$socket" capture-pane -p -t "$pane"; }
fail() { echo "FAIL: $*" >&2; echo "--- screen:" >&2; screen >&2 || true; exit 1; }
# Waits until the screen shows the text (up to about 10 s).
expect() {
  for _ in $(seq 1 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "expected to see: $1"
}

# The tests of the real penroster binary. penroster_setup NAME PATH_TO_PENROSTER sets $binary, a
# fresh PENROSTER_HOME in $home (removed at exit with the last tmux server) and the pane "road".
penroster_setup() {
  binary=$(realpath "$2")
  base="penroster-$1-$$"
  run=0
  socket="$base-0"
  home=$(mktemp -d)
  pane=road
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$home"' EXIT
}
keys() { tmux -L "$socket" send-keys -t "$pane" "$@"; }
# Types text at once, as a paste: keys beyond the 15 of the keyboard ring wait their turn.
typed() { tmux -L "$socket" send-keys -t "$pane" -l "$1"; }
# Each run of the program gets a tmux server of its own (a server just killed may still be
# going away on its socket): next_server names it.
next_server() {
  run=$((run + 1))
  socket="$base-$run"
}
# A run of the program in an 80 x 25 pane; $1 is put before the program in env.
start() {
  next_server
  tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x 80 -y 25 \
    "env TERM=xterm-256color ${1:-} PENROSTER_HOME='$home' '$binary'; echo EXITED-\$?; sleep 30"
}
# The configuration notice of a first start in an empty home answered, then the main menu.
config_notice_answered() {
  expect "Error in Configuration.  Using Defaults."
  keys Enter
  expect "MAIN MENU"
}
# The first start in an empty home: the configuration notice, then the main menu.
first_start() {
  start "$@"
  config_notice_answered
}
# Esc, "Quit ?" answered y, and the program gone with status 0.
quit_program() {
  keys Escape
  expect "Quit ?"
  keys y
  expect "EXITED-0"
}
quit() {
  quit_program
  tmux -L "$socket" kill-server
}
# From the main menu with no list loaded: a new list NAME with the comment COMMENT, up to the
# editing screen.
new_list() {
  keys f
  expect "File Name :"
  typed "$1"
  keys Enter
  expect "New File Comment :"
  [ -z "$2" ] || typed "$2"
  keys Enter
  expect "EDITING COMMANDS"
}
# On the editing screen: a contact added with F7, its fields typed in screen order from Last
# Name (Enter between them).
add_contact() {
  typed "$1"
  shift
  for field in "$@"; do
    keys Enter
    typed "$field"
  done
  keys F7
  sleep 0.3
}
# From the main menu with no list loaded: a new list NAME with the comment COMMENT and three
# contacts (Last, First, Company: Smith Anna; Jones Bob Acme Corp; Brown Cy), back at the main
# menu with RECORDS 3.
three_contacts_list() {
  new_list "$1" "$2"
  for contact in "Smith|Anna|" "Jones|Bob|Acme Corp" "Brown|Cy|"; do
    IFS='|' read -r last first company <<<"$contact"
    add_contact "$last" "$first" ${company:+"$company"}
  done
  keys Escape
  expect "RECORDS  3"
}
# From the main menu: the list NAME loaded from the Files menu.
open_list() {
  keys f
  expect "FILES"
  expect "$1"
  keys Enter
  expect "CURRENT FILE $1"
}
# Waits until the screen stops changing (up to $1 looks, 0.2 s apart; 100 unless told).
settle() {
  local last="" now
  for _ in $(seq 1 "${1:-100}"); do
    now=$(screen)
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.2
  done
  fail "the screen never settled"
}
