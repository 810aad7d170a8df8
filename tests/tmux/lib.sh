# Shared by the tmux tests: reading the pane back and waiting for text on it.
# The caller sets $socket (its tmux server) and $pane (the target) before using these.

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
