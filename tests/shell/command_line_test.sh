#!/usr/bin/env bash
# The real penroster binary's command line, as a script sees it: --help and --version print to
# standard output and exit 0 without a terminal (no controlling terminal, no TERM, nothing
# written to the program's directory); standard output that cannot take the text is a failure;
# a usage error is named on standard error with the usage line after it, exit 64; the query
# mode answers for a missing list without a terminal and without creating anything.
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

usage="Usage: penroster [--help | --version | --query TEXT [--format=FORMAT] LIST |
                  --import FILE [OPTION]... LIST | --export LIST [-o FILE] [OPTION]... |
                  --labels LIST [OPTION]... | --sheets]"
try="Try 'penroster --help' for more information."

run --help
[ "$status" -eq 0 ] || fail "--help exited $status"
[ "$(head -n 3 "$work/out")" = "$usage" ] || fail "--help does not start with its usage line"
for option in --query --format --import --export --output --charset --dry-run --skip-duplicates \
              --bom --help --version; do
  grep -q -- "^  $option" "$work/out" || fail "--help does not list $option"
done
[ -z "$err" ] || fail "--help wrote to standard error: $err"
grep -q $'\e' "$work/out" && fail "--help wrote terminal control sequences"
[ -z "$(ls -A "$work/home")" ] || fail "--help or --version wrote into the program's directory"

# Usage errors: what is wrong, the usage line, the pointer to --help; exit 64, nothing on
# standard output.
while IFS='|' read -r args message; do
  # shellcheck disable=SC2086  # the case's words are the arguments
  run $args
  [ "$status" -eq 64 ] || fail "'$args' exited $status, not 64"
  [ -z "$out" ] || fail "'$args' wrote to standard output: $out"
  [ "$err" = "penroster: $message"$'\n'"$usage"$'\n'"$try" ] || fail "'$args' wrote: $err"
done <<'CASES'
--bogus|unrecognized option '--bogus'
-x|invalid option -- 'x'
foo|extra operand 'foo'
--HELP|unrecognized option '--HELP'
--help=1|option '--help' doesn't allow an argument
--query|option '--query' requires an argument
--query Sm|missing list operand after 'Sm'
--query Sm A B|extra operand 'B'
--import a.csv|missing list operand after 'a.csv'
--export L --dry-run|option '--dry-run' needs '--import'
CASES
run ""
[ "$status" -eq 64 ] && [ "$(head -n 1 "$work/err")" = "penroster: extra operand ''" ] \
  || fail "an empty argument: exit $status, $err"

# The query mode without a terminal: a list that is not there is one line on standard error
# and exit 2; a program directory that is not there is not created.
run --query Sm CLIENTS
[ "$status" -eq 2 ] || fail "--query on a missing list exited $status, not 2"
[ -z "$out" ] || fail "--query on a missing list wrote to standard output: $out"
[ "$err" = "penroster: CLIENTS: no such list in $(realpath "$work/home")" ] \
  || fail "--query on a missing list wrote: $err"
env -u TERM PENROSTER_HOME="$work/absent" setsid "$binary" --query Sm CLIENTS \
  </dev/null >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "--query without a program directory exited $status, not 2"
[ -e "$work/absent" ] && fail "--query created the program directory"
[ -z "$(ls -A "$work/home")" ] || fail "--query wrote into the program's directory"

if [ -w /dev/full ]; then
  for option in --version --help; do
    env -u TERM setsid "$binary" "$option" </dev/null >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 74 ] || fail "$option on a full disk exited $status, not 74"
    grep -q "cannot write to standard output" "$work/err" || fail "$option: no message on a full disk"
  done
fi
# A PENROSTER_SYNC that is neither full nor normal is refused before the screen opens.
PENROSTER_SYNC=sometimes PENROSTER_HOME="$work/home" env -u TERM setsid "$binary" </dev/null \
  >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 78 ] || fail "PENROSTER_SYNC=sometimes exited $status, not 78"
grep -q "PENROSTER_SYNC is neither 'full' nor 'normal'" "$work/err" ||
  fail "PENROSTER_SYNC=sometimes: no message ($(cat "$work/err"))"
# Control bytes from the command line and from PENROSTER_HOME reach standard error escaped, as
# \xHH: a message never sends the terminal a command (here a window title and a bell).
esc=$'\e]0;owned\a'
while IFS='|' read -r what expected; do
  case "$what" in
    option) run "--x${esc}" ;;
    operand) run --query Sm "L${esc}" ;;
    format) run --query Sm "--format=a${esc}" CLIENTS ;;
  esac
  grep -q $'[\x01-\x1f\x7f]' "$work/err" && fail "$what: a raw control byte on standard error: $err"
  grep -qF -- "$expected" "$work/err" || fail "$what: not escaped: $err"
done <<'CASES'
option|--x\x1B]0;owned\x07'
operand|L\x1B]0;owned\x07
format|a\x1B]0;owned\x07
CASES
mkdir "$work/home${esc}"
env -u TERM PENROSTER_HOME="$work/home${esc}" setsid "$binary" --query Sm CLIENTS \
  </dev/null >"$work/out" 2>"$work/err"
grep -q $'[\x01-\x1f\x7f]' "$work/err" && fail "PENROSTER_HOME: a raw control byte: $(cat "$work/err")"
grep -qF 'home\x1B]0;owned\x07' "$work/err" || fail "PENROSTER_HOME: not escaped: $(cat "$work/err")"
touch "$work/file${esc}"  # a home under a plain file cannot be made
PENROSTER_HOME="$work/file${esc}/x" env -u TERM setsid "$binary" </dev/null >"$work/out" \
  2>"$work/err"
grep -q $'[\x01-\x1f\x7f]' "$work/err" && fail "PENROSTER_HOME at start: a raw control byte: $(cat "$work/err")"
grep -qF 'file\x1B]0;owned\x07' "$work/err" || fail "PENROSTER_HOME at start: not escaped: $(cat "$work/err")"

# --import and --export as a script meets them: their failures, each with its exit status and
# one line on standard error; --dry-run changes nothing.
rm -rf "$work/home" && mkdir "$work/home"
printf 'Last Name,First Name,Company,City\r\nSmith,Anna,Acme,Boston\r\n' >"$work/in.csv"
while IFS='|' read -r expected_status args expected; do
  # shellcheck disable=SC2086  # the case's words are the arguments
  run $args
  [ "$status" -eq "$expected_status" ] || fail "'$args' exited $status, not $expected_status: $err"
  grep -qF -- "$expected" <<<"$err$out" || fail "'$args' said: $out$err"
done <<CASES
2|--import $work/none.csv L|none.csv: cannot be read (No such file or directory)
64|--import $work/in.csv BAD/NAME|is not a list name
64|--import $work/in.csv --charset=EBCDIC L|invalid argument 'EBCDIC' for '--charset'
64|--import $work/in.csv --format=asc L|ASCII files cannot be imported
0|--import $work/in.csv --dry-run L|1 contacts would be imported into L (nothing was changed)
2|--export L|L: no such list in
0|--import $work/in.csv L|1 contacts imported into L (a new list)
74|--export L -o $work/no/such/dir/x.csv|cannot be written (No such file or directory)
0|--export L|Smith,Anna,Acme,,,Boston
CASES
[ -z "$(ls "$work/home" | grep -v '^L\.PRX')" ] || fail "files beside the list: $(ls "$work/home")"
# The program's own formats come out byte for byte as Utilities > Export writes them.
run --export L --format=sdf
sdf=$(printf '%-30s%-25s%-25s%-20s%-2s%-10s%-14s%-4s%-14s%-40s%-6s%-15s%-10s' Acme "" "" Boston \
  "" "" "" "" "" "" "" Smith Anna)
[ "$(od -An -c "$work/out")" = "$(printf '%s\r\n' "$sdf" | od -An -c)" ] || fail "SDF export: $out"
run --export L --format=mlr
[ "$out" = $'"Acme","","Boston","","","Smith","Anna"\r' ] || fail "mail-merge export: $out"
PENROSTER_CHARSET=latin9 run --export L
[ "$status" -eq 78 ] || fail "PENROSTER_CHARSET=latin9 exited $status, not 78"
echo "PASS"
