#!/usr/bin/env bash
# The sheet printer is a module of its own (penroster-sheet.so): the program links none of
# cairo, pango or libpq, and a copy of the program without its module beside it tells the
# missing module in its own way, as a failure of the printer: --labels says it in one line on
# standard error with exit status 78 and writes nothing; on the screen, PRINT, Entire Database
# with PENROSTER_PRINTER=pdf:FILE shows it in the error box and the program goes on.
#
# Usage: sheet_module_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
command -v readelf >/dev/null 2>&1 || { echo "SKIP: readelf is not installed"; exit 77; }
penroster_setup sheet-module "$1"

needed=$(readelf -d "$binary" | grep NEEDED || true)
case "$needed" in
  *libcairo* | *libpango* | *libpq*) fail "the program itself links $needed" ;;
esac

alone="$home/alone"
mkdir "$alone"
cp "$binary" "$alone/penroster"
printf 'last,first,company\nSmith,Anna,\nJones,Bob,Acme Corp\n' >"$home/in.csv"
PENROSTER_HOME="$home" "$alone/penroster" --import "$home/in.csv" CLIENTS >/dev/null

status=0
PENROSTER_HOME="$home" "$alone/penroster" --labels CLIENTS -o "$home/out.pdf" \
  >"$home/stdout" 2>"$home/stderr" || status=$?
[ "$status" -eq 78 ] || fail "--labels without its module: exit status $status"
[ "$(wc -l <"$home/stderr")" -eq 1 ] || fail "not one line on standard error: $(cat "$home/stderr")"
grep -q '^penroster: the sheet printer cannot be loaded: penroster-sheet.so' "$home/stderr" ||
  fail "standard error: $(cat "$home/stderr")"
[ ! -e "$home/out.pdf" ] && [ ! -s "$home/stdout" ] || fail "--labels without its module wrote"

binary="$alone/penroster"
first_start "PENROSTER_PRINTER='pdf:$home/labels.pdf'"
open_list CLIENTS
keys p
expect "PRINT"
keys e
expect "Start from Current Record ?"
keys n
expect "penroster-sheet.so is not installed"
keys Enter
expect "MAIN MENU"
[ ! -e "$home/labels.pdf" ] || fail "a PDF was written"
quit_program
echo "PASS"
