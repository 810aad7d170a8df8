#!/usr/bin/env bash
# The real penroster binary on a program directory that cannot be written (a read-only bind
# mount of a directory holding a list): start-up says so once, with the directory and the
# reason, and then the main menu; quitting leaves the directory as it was.
#
# Needs root for the mount; exits 77 (skipped) without it.
# Usage: readonly_home_test.sh PATH_TO_PENROSTER
set -euo pipefail
. "$(dirname "$0")/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: the read-only mount needs root"; exit 77; }
penroster_setup readonly "$1"
writable=$(mktemp -d)
readonly_home="$home/ro"
mkdir "$readonly_home"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; umount "$readonly_home" 2>/dev/null || true; rm -rf "$home" "$writable"' EXIT

# A list and its settings made where they can be written, then the directory mounted
# read-only.
home="$writable" first_start
new_list CLIENTS "Read only"
add_contact Smith Anna
keys Escape
expect "RECORDS  1"
quit
mount --bind "$writable" "$readonly_home" 2>/dev/null &&
  mount -o remount,bind,ro "$readonly_home" 2>/dev/null || { echo "SKIP: no read-only bind mount here"; exit 77; }
before=$(ls -la --time-style=full-iso "$readonly_home")

home="$readonly_home" start
expect "The program's directory cannot be written:"
expect "$readonly_home"
expect "Read-only file system"
keys Enter
expect "MAIN MENU"
screen | grep -qF "cannot be written" && fail "the notice stayed after its key"
quit
[ "$(ls -la --time-style=full-iso "$readonly_home")" = "$before" ] || fail "the directory changed"
echo "PASS"
