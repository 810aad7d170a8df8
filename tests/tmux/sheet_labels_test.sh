#!/usr/bin/env bash
# The real penroster binary in tmux with the sheet printer: PENROSTER_PRINTER=pdf:FILE, a new
# list of three contacts, PRINT, Entire Database, "Start at label : " answered 4, and the PDF
# read back with pdftotext -bbox: one Avery 5160 page with the first contact in
# label 4 (row 2, column 1) and the others after it; then a second job offered label 7.
#
# Usage: sheet_labels_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
command -v pdftotext >/dev/null 2>&1 || { echo "SKIP: pdftotext is not installed"; exit 77; }
penroster_setup sheets "$1"

first_start "PENROSTER_PRINTER='pdf:$home/labels.pdf' PENROSTER_SHEET=5160"

three_contacts_list CLIENTS "Sheet road"

keys p
expect "PRINT"
keys e
expect "Start from Current Record ?"
keys n
expect "Start at label : 1"
keys BSpace
typed 4
keys Enter
expect "MAIN MENU"
[ -s "$home/labels.pdf" ] || fail "no PDF was written"

# Where the words are: Avery 5160 labels are 2 5/8 x 1 in at 3/16 in from the left and 1/2 in
# from the top, 2 3/4 in apart across; label 4 is row 2, column 1 (72 points to the inch).
pdftotext -bbox "$home/labels.pdf" "$home/labels.html"
grep -c '<page ' "$home/labels.html" | grep -qx 1 || fail "not one page"
in_label() {  # word column row: the word lies inside that label of 5160, within 0.5 mm
  awk -v word="$1" -v col="$2" -v row="$3" '
    $0 ~ ">" word "</word>" {
      match($0, /xMin="[0-9.]+"/); x0 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /xMax="[0-9.]+"/); x1 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMax="[0-9.]+"/); y1 = substr($0, RSTART + 6, RLENGTH - 7)
      lx = 13.5 + (col - 1) * 198; ly = 36 + (row - 1) * 72; t = 1.42
      found = 1
      if (x0 < lx - t || x1 > lx + 189 + t || y0 < ly - t || y1 > ly + 72 + t) exit 1
    }
    END { exit found ? 0 : 1 }' "$home/labels.html"
}
in_label Brown 1 2 || fail "Cy Brown is not in label 4"
in_label Jones 2 2 || fail "Bob Jones is not in label 5"
in_label Smith 3 2 || fail "Anna Smith is not in label 6"

# The next job offers the next free label of the sheet; Esc there ends the job, nothing written.
rm "$home/labels.pdf"
keys p
expect "PRINT"
keys e
expect "Start from Current Record ?"
keys n
expect "Start at label : 7"
keys Escape
expect "MAIN MENU"
[ ! -e "$home/labels.pdf" ] || fail "Esc at the start question wrote a PDF"
quit_program
echo "PASS"
