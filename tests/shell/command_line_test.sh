#!/usr/bin/env bash
# The real penroster binary's command line, as a script sees it: --help and --version print to
# standard output and exit 0 without a terminal (no controlling terminal, no TERM, nothing
# written to the program's directory); standard output that cannot take the text is a failure;
# any other argument gives one usage line on standard error and exit 64.
#
# Usage: command_line_test.sh PATH_TO_PENROSTER
set -uo pipefail
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the binary detached from any terminal; sets status, out and err.
run() {
  env -u TERM PENROSTER_HOME="$work/home" setsid "$binary" "$@" \
    </dev/null >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --version
[ "$status" -eq 0 ] || fail "--version exited $status"
[ "$out" = "penroster 1.21" ] || fail "--version printed: $out"
[ -z "$err" ] || fail "--version wrote to standard error: $err"

run --help
[ "$status" -eq 0 ] || fail "--help exited $status"
[ "$(head -n 1 "$work/out")" = "Usage: penroster [--help | --version]" ] \
  || fail "--help does not start with its usage line"
[ -z "$err" ] || fail "--help wrote to standard error: $err"
grep -q $'\e' "$work/out" && fail "--help wrote terminal control sequences"
[ -z "$(ls -A "$work/home")" ] || fail "--help or --version wrote into the program's directory"

for args in "-x" "foo" "--HELP" "-h" "--" "" "--help --version" "--version extra"; do
  # shellcheck disable=SC2086  # the case's words are the arguments ("" is one empty one)
  if [ -z "$args" ]; then run ""; else run $args; fi
  [ "$status" -eq 64 ] || fail "'$args' exited $status, not 64"
  [ -z "$out" ] || fail "'$args' wrote to standard output: $out"
  [ "$err" = "usage: penroster [--help | --version]" ] || fail "'$args' wrote: $err"
done

if [ -w /dev/full ]; then
  for option in --version --help; do
    env -u TERM setsid "$binary" "$option" </dev/null >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 74 ] || fail "$option on a full disk exited $status, not 74"
    grep -q "cannot write to standard output" "$work/err" || fail "$option: no message on a full disk"
  done
fi
echo "PASS"
