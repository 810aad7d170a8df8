#!/usr/bin/env bash
# The Debian package, built and installed as a user would: scripts/package.sh builds it,
# lintian finds no error or warning, dpkg installs it, `penroster --version` and
# `man -w penroster` answer, the installed program started by its full path (as a desktop
# launcher starts it) keeps its lists in the user's data directory of a temporary HOME (a list
# made there in tmux, then found by the query mode), nothing is written beside the program in
# /usr/bin, the modules of the PostgreSQL store and of the sheet printer load from where the
# package put them (and what only they link is recommended, not required), and `dpkg -r`
# leaves nothing of the package behind.
#
# Needs root (it installs into /usr); exits 77 (skipped) without it, or when a penroster
# package is installed already (it is left alone).
# Usage: package_test.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then echo "SKIP: the package test installs into /usr: run as root"; exit 77; fi
if dpkg-query -W -f='${Status}' penroster 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: a penroster package is installed already"; exit 77
fi

work=$(mktemp -d)
. "$top/tests/tmux/lib.sh"
socket="penroster-package-$$"
pane=package
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  if dpkg-query -W -f='${Status}' penroster 2>/dev/null | grep -q "install ok installed"; then
    dpkg -r penroster >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

deb=$("$top/scripts/package.sh" "$work/dist")
lintian --fail-on error,warning --pedantic "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"
# What only the modules link (libpq; cairo and pango) is recommended, not required.
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libpq* | *libcairo* | *libpango*) fail "Depends: $depends" ;; esac
dpkg-deb -f "$deb" Recommends | grep -q libcairo2 || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"

version=$(sed -nE 's/^project\(penroster VERSION ([0-9.]+).*/\1/p' "$top/CMakeLists.txt")
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"
[ "$(/usr/bin/penroster --version)" = "penroster $version" ] || fail "--version: $(/usr/bin/penroster --version)"
[ "$(man -w penroster)" = /usr/share/man/man1/penroster.1.gz ] || fail "man -w: $(man -w penroster)"
zcat /usr/share/man/man1/penroster.1.gz | grep -q "\"penroster $version\"" || fail "the manual page's version"
[ -f /usr/share/penroster/contacts.sql ] || fail "no /usr/share/penroster/contacts.sql"
[ -f /usr/share/doc/penroster/copyright ] || fail "no copyright file"
files=$(dpkg -L penroster)

# A user with a fresh HOME starts the installed program by its full path.
user_home="$work/home"
mkdir -p "$user_home"
data="$user_home/.local/share/penroster"
tmux -L "$socket" -f /dev/null new-session -d -s "$pane" -x 80 -y 25 \
  "env -u PENROSTER_HOME -u XDG_DATA_HOME -u PENROSTER_STORE TERM=xterm-256color HOME='$user_home' /usr/bin/penroster; echo EXITED-\$?; sleep 30"
expect "Error in Configuration.  Using Defaults."
keys Enter
expect "MAIN MENU"
new_list CLIENTS "Installed"
add_contact Smith Anna
keys Escape
expect "RECORDS  1"
quit_program
tmux -L "$socket" kill-server

[ -f "$data/CLIENTS.PRX" ] || fail "the list is not in $data"
[ -f "$data/PRX.CFG" ] || fail "PRX.CFG is not in $data"
for name in PRX.CFG CLIENTS.PRX CLIENTS.NTE LPT1.PRN; do
  [ ! -e "/usr/bin/$name" ] || fail "/usr/bin/$name was written"
done
out=$(env -u PENROSTER_HOME -u XDG_DATA_HOME HOME="$user_home" /usr/bin/penroster --query Sm CLIENTS)
echo "$out" | grep -q "^Smith	Anna" || fail "the query mode did not find Smith: $out"
# The PostgreSQL store's module is found where the package put it: a server out of reach is
# the answer, not a missing module.
out=$(PENROSTER_STORE="host=$work/no-server dbname=lists" /usr/bin/penroster --query Sm CLIENTS 2>&1 || true)
case "$out" in *penroster-pg*) fail "the installed program cannot load its PostgreSQL module: $out" ;; esac
# And the sheet printer's: --labels writes the list's labels as a PDF.
env -u PENROSTER_HOME -u XDG_DATA_HOME HOME="$user_home" /usr/bin/penroster --labels CLIENTS \
  -o "$work/labels.pdf" || fail "--labels through the installed program: exit status $?"
head -c 5 "$work/labels.pdf" | grep -q '^%PDF-' || fail "--labels wrote no PDF"

dpkg -r penroster >/dev/null || fail "dpkg -r failed"
while IFS= read -r path; do
  [ -n "$path" ] && [ ! -d "$path" ] || continue
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done <<<"$files"
for dir in /usr/share/doc/penroster /usr/share/penroster; do
  [ ! -e "$dir" ] || fail "$dir is left after dpkg -r"
done
echo "PASS"
