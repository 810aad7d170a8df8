#!/usr/bin/env bash
# The terminal front end in a real terminal: runs the key-echo fixture in tmux, sends the byte
# sequences terminals send, and compares the screen (capture-pane) with the golden files:
# F1, F10, Alt+letter, Ctrl+J, Shift+Tab, Ctrl+Left and a lone Esc arrive as their PC codes,
# box-drawing characters, arrows and the check mark show as their glyphs, colours are the CGA
# colours, a small window gets its notice, a key wait sleeps without waking, a busy job is
# painted while it runs, Ctrl+Z and SIGTERM leave the terminal as found, NO_COLOR gives the
# monochrome adapter.
#
# Usage: keys_test.sh KEYECHO_BINARY
#        (with PENROSTER_UPDATE_GOLDEN=1, the one switch of every golden file, it writes the
#        golden files instead)
set -euo pipefail
fixture=$(realpath "$1")
golden="$(cd "$(dirname "$0")" && pwd)/golden"
regenerate=0
if [[ "${PENROSTER_UPDATE_GOLDEN:-}" == "1" ]]; then regenerate=1; fi

socket="penroster-keys-$$"
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
unset NO_COLOR ESCDELAY
cat > "$work/tmux.conf" <<'CONF'
set -g default-terminal "tmux-256color"
set -g status off
set -g escape-time 0
CONF

pane=keys
tm() { tmux -L "$socket" "$@"; }
. "$(dirname "$0")/lib.sh"
# The same for a line matching an extended regular expression.
expect_line() {
  for _ in $(seq 1 100); do
    screen | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "expected a line matching: $1"
}
# Waits until the fixture has echoed that many keys.
expect_count() { expect_line "Keys: $1( |\$)"; }
count=0
# Sends one key (tmux send-keys arguments) and waits until the fixture has echoed it.
key() {
  count=$((count + 1))
  tm send-keys -t "$pane" "$@"
  expect_count "$count"
}
# Sends raw bytes (hex) that make one key.
bytes() { key -H "$@"; }
# Compares a capture with its golden file, or writes the golden file.
check() {
  local name=$1 file=$2
  if ((regenerate)); then
    cp "$file" "$golden/$name"
    echo "wrote $golden/$name"
  elif ! diff -u "$golden/$name" "$file" >&2; then
    fail "screen differs from golden/$name"
  fi
}

tm -f "$work/tmux.conf" new-session -d -s "$pane" -x 80 -y 25 \
  "stty -g > '$work/before'; '$fixture'; echo \"EXITED-\$?\"; stty -g > '$work/after'; sleep 60"
expect_count 0

# Keys as tmux itself sends them for its TERM (tmux-256color).
key F1
key F10
key M-x
key C-j
key BTab
key C-Left
key Escape
key C-PageUp
key Enter
key Tab
key BSpace
key Up
key DC
# The same and other keys as raw bytes of other terminal families.
bytes 1b 5b 31 31 7e           # F1, VT220/rxvt
bytes 1b 5b 5b 41              # F1, Linux console
bytes 1b 5b 32 31 3b 35 7e     # Ctrl+F10, xterm
bytes 1b 71                    # Alt+Q by ESC prefix
bytes ed                       # Alt+M by the meta bit (not UTF-8)
bytes 0a                       # Ctrl+J: Ctrl+Enter
bytes 1b 5b 32 37 3b 35 3b 31 33 7e   # Ctrl+Enter, xterm modifyOtherKeys
bytes 1b 5b 31 33 3b 35 75     # Ctrl+Enter, CSI u
bytes 1b 5b 5a                 # Shift+Tab
bytes 1b 5b 31 3b 35 44        # Ctrl+Left, xterm
bytes 1b 4f 64                 # Ctrl+Left, rxvt
bytes 1b 5b 31 3b 35 46        # Ctrl+End
bytes 1b 5b 36 3b 35 7e        # Ctrl+PgDn
bytes 1b 5b 31 3b 35 48        # Ctrl+Home
bytes 1b                       # a lone Esc: 1/27 after the delay
bytes 03                       # Ctrl+C: character 3
bytes 08                       # ^H: Backspace
bytes 7f                       # DEL: Backspace
bytes 1b 5b 39 39 7e 7a        # an unknown sequence, swallowed, then z
tm pipe-pane -t "$pane" -o "cat > '$work/bell'"
bytes e2 82 ac 62              # the euro sign (no code: a beep), then b
tm pipe-pane -t "$pane"
[[ $(tr -cd '\a' < "$work/bell" | wc -c) == 1 ]] || fail "a character without a code gave no single bell"
key -l 'é'                     # UTF-8 with a code page 437 code
key -l '½'
check keys.txt <(screen)
tm capture-pane -p -e -t "$pane" -S 0 -E 8 > "$work/colours"
check colours.txt "$work/colours"

# A window smaller than 80 x 25 shows the notice; back at 80 x 25 the page is redrawn whole.
tm resize-window -t "$pane" -x 60 -y 20
expect "too small"
check small.txt <(screen)
tm resize-window -t "$pane" -x 80 -y 25
expect_count "$count"
check keys.txt <(screen)

# Waiting for a key, the fixture sleeps until one comes: no wake-up at every timer tick.
fixture_pid=$(pgrep -P "$(tm list-panes -t "$pane" -F '#{pane_pid}')" -x tmux_keyecho)
[[ -n "$fixture_pid" ]] || fail "no fixture process"
wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$fixture_pid/status"; }
wakes_before=$(wakes)
sleep 2
wakes_after=$(wakes)
((wakes_after - wakes_before <= 4)) || fail "the key wait woke $((wakes_after - wakes_before)) times in 2 s"

# A busy job that makes no service call (Ctrl+B: a count written to video memory for 2 s) is
# painted while it runs, not only when it ends.
tm send-keys -t "$pane" -H 02
expect "Job at"
screen | grep -qF "Job done" && fail "the busy job was not painted while it ran"
expect "Job done"

tm send-keys -t "$pane" C-q
expect "EXITED-0"
cmp -s "$work/before" "$work/after" || fail "the terminal's mode was not restored"
screen | grep -qF "PENROSTER terminal check" && fail "the program's screen stayed after exit"

# Ctrl+Z suspends to the shell with the terminal as it was, fg brings the screen back, and
# SIGTERM ends the run cleanly.
pane=jobs
tm new-session -d -s "$pane" -x 80 -y 25 "env PS1='$ ' bash --norc --noprofile -i"
expect_line '^\$$' 
tm send-keys -t "$pane" "stty -g > '$work/shell'" Enter
tm send-keys -t "$pane" "'$fixture'" Enter
expect_count 0
count=0
key a
tm send-keys -t "$pane" C-z
expect "Stopped"
screen | grep -qF "PENROSTER terminal check" && fail "the program's screen stayed on suspend"
tm send-keys -t "$pane" "stty -g > '$work/suspended'" Enter
tm send-keys -t "$pane" fg Enter
expect "30/97"
expect "PENROSTER terminal check"
key b
cmp -s "$work/shell" "$work/suspended" || fail "the terminal's mode was not restored on suspend"
pid=$(ps -o pid= --ppid "$(tm list-panes -t "$pane" -F '#{pane_pid}')" | head -1)
[[ -n "$pid" ]] || fail "no fixture process"
kill -TERM "$pid"
tm send-keys -t "$pane" "echo EXITED-\$?; stty -g > '$work/ended'" Enter
expect "EXITED-143"
cmp -s "$work/shell" "$work/ended" || fail "the terminal's mode was not restored after SIGTERM"
screen | grep -qF "PENROSTER terminal check" && fail "the program's screen stayed after SIGTERM"

# A crash signal: the handler puts the terminal back before the signal takes its course.
tm send-keys -t "$pane" clear Enter "'$fixture' 2>/dev/null" Enter
expect_count 0
pid=$(ps -o pid= --ppid "$(tm list-panes -t "$pane" -F '#{pane_pid}')" | head -1)
kill -SEGV "$pid"
tm send-keys -t "$pane" "echo CRASHED-\$?; stty -g > '$work/crashed'" Enter
expect_line "CRASHED-[1-9]"
cmp -s "$work/shell" "$work/crashed" || fail "the terminal's mode was not restored after SIGSEGV"
screen | grep -qF "PENROSTER terminal check" && fail "the program's screen stayed after SIGSEGV"

# NO_COLOR set and not empty: the machine starts with the monochrome adapter in mode 7, and the
# terminal gets no colours; set but empty, it is the colour VGA in mode 3.
tm send-keys -t "$pane" clear Enter "NO_COLOR=1 '$fixture'" Enter
expect "mode 7"
tm capture-pane -p -e -t "$pane" | grep -qE '[34]8;5;' && fail "colours were sent with NO_COLOR set"
tm send-keys -t "$pane" C-q
tm send-keys -t "$pane" clear Enter "NO_COLOR= '$fixture'" Enter
expect "mode 3"
tm send-keys -t "$pane" C-q
echo "PASS"
