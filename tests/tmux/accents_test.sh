#!/usr/bin/env bash
# The real penroster binary in tmux: letters with accents typed as the terminal sends them
# (UTF-8) go into the record form, are stored in the list's code page 437, show again after a
# restart, and the query mode finds them, in either case.
#
# Usage: accents_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
penroster_setup accents "$1"

first_start
new_list CLIENTS "Accents"
add_contact "Müller" "José" "Ärzte Verband"
keys Escape
expect "RECORDS  1"
expect "Müller"
expect "José"
quit_program

start
expect "MAIN MENU"
open_list CLIENTS
expect "Müller"
expect "José"
expect "Ärzte Verband"
quit_program

# code page 437 in the list: ü 81h, é 82h.
want=$(printf 'M\xc3\xbcller\tJos\xc3\xa9\t\xc3\x84rzte Verband\t\t\t\t\n')
for text in "Mü" "mÜ" "mül" "äRZ"; do
  got=$(PENROSTER_HOME="$home" "$binary" --query "$text" CLIENTS | sed -n 2p)
  [ "$got" = "$want" ] || fail "--query $text gave: $got"
done
echo "PASS"
