#!/usr/bin/env bash
# The real penroster binary on two PCs (two program directories) sharing one list on the
# PostgreSQL test server (PENROSTER_TEST_PG, started by scripts/test.sh): a list made on the
# first shows in the second's FILES window, a contact the second adds shows on the first at
# its next key. A PENROSTER_STORE that is not a connection string stops the program with a
# message that does not repeat it; one the server refuses, with the server's answer. Exits 77
# (skipped) without a server.
#
# Usage: shared_lists_test.sh PATH_TO_PENROSTER
set -euo pipefail
[ -n "${PENROSTER_TEST_PG:-}" ] || { echo "SKIP: no server (PENROSTER_TEST_PG)"; exit 77; }
. "$(dirname "$0")/lib.sh"
penroster_setup shared "$1"

# A value that libpq cannot read: refused before the screen is touched, the value not shown.
set +e
message=$(PENROSTER_HOME="$home" PENROSTER_STORE="host=office password=s3cret colour=blue" \
  "$binary" 2>&1 </dev/null)
status=$?
set -e
[ $status -eq 78 ] || fail "an unreadable PENROSTER_STORE exits $status, not 78"
echo "$message" | grep -q "PENROSTER_STORE is not a PostgreSQL connection string" ||
  fail "no message for an unreadable PENROSTER_STORE: $message"
if echo "$message" | grep -q "s3cret"; then fail "the message shows the password"; fi
# A server that answers no: its answer, before the screen.
set +e
message=$(PENROSTER_HOME="$home" PENROSTER_STORE="$PENROSTER_TEST_PG dbname=nosuchlist" \
  "$binary" 2>&1 </dev/null)
status=$?
set -e
[ $status -eq 78 ] || fail "a refusing server exits $status, not 78"
echo "$message" | grep -q 'refused: .*database "nosuchlist" does not exist' ||
  fail "the server's answer is not shown: $message"

# The lists of this test in a schema of its own, dropped at the end.
schema="tmux_shared_$$"
psql "$PENROSTER_TEST_PG" -qc "CREATE SCHEMA $schema" >/dev/null
trap 'tmux -L "$base-1" kill-server 2>/dev/null || true; tmux -L "$base-2" kill-server 2>/dev/null || true
      psql "$PENROSTER_TEST_PG" -qc "DROP SCHEMA $schema CASCADE" >/dev/null 2>&1 || true
      rm -rf "$base_home"' EXIT
store="PENROSTER_STORE='$PENROSTER_TEST_PG options=-csearch_path=$schema'"

base_home=$home
pc1_home="$home/pc1" pc2_home="$home/pc2"
mkdir "$pc1_home" "$pc2_home"
home=$pc1_home
first_start "$store"
pc1=$socket
new_list SHARED "The office list"
add_contact Smith Anna
keys Escape
expect "MAIN MENU"
expect "RECORDS  1"
[ -z "$(ls "$pc1_home" | grep -i '\.prx$')" ] || fail "the list was made in the program directory"

home=$pc2_home
first_start "$store"
pc2=$socket
keys f
expect "FILES"
expect "SHARED"
expect "Records : 1"
expect "The office list"
keys Enter
expect "CURRENT FILE SHARED"
expect "Smith"
keys a
expect "EDITING COMMANDS"
add_contact Young Bob
keys Escape
expect "MAIN MENU"
expect "RECORDS  2"

# The first PC steps on from Smith: the second's contact is there.
socket=$pc1
keys Down
expect "Young"
quit_program
socket=$pc2
quit_program
count=$(psql "$PENROSTER_TEST_PG" -Atc "SELECT record_count FROM $schema.penroster_files WHERE name = 'SHARED.PRX'")
[ "$count" = "3" ] || fail "the server counts $count records in SHARED.PRX, not the header and 2"
echo "PASS"
