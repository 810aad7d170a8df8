#!/usr/bin/env bash
# The manual page docs/penroster.1: groff and man render it without a warning; it names every
# environment variable the program reads (as found in src/) and every option `penroster --help`
# lists, and --help lists every option the page gives; both give the same exit statuses.
#
# Usage: manual_page_test.sh PATH_TO_PENROSTER SOURCE_DIR
set -uo pipefail
binary=$1
source=$2
page="$source/docs/penroster.1"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
export LC_ALL=C.UTF-8

if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff -man -ww warns: $warnings"
else
  fail "groff is not installed (scripts/deps.sh --tests installs it)"
fi
if command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l warns: $warnings"
fi

# The page as plain text, and one section of it.
text=$(MANWIDTH=200 groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
section() { awk -v name="$1" '/^[A-Z]/ { on = ($0 == name) } on' <<<"$text"; }

# Every environment variable read in src/ (getenv or program_home's env), but the terminal's
# type and the user's home, which every program reads.
env_names=$(grep -rhoE '(getenv|env)\("[A-Z_]+"\)' "$source/src" | grep -oE '[A-Z_]{2,}' | sort -u)
for name in $env_names; do
  case $name in TERM | HOME) continue ;; esac
  grep -qw -- "$name" <<<"$text" || fail "the manual page does not name $name"
done
for name in PENROSTER_HOME PENROSTER_PRINTER PENROSTER_STORE PENROSTER_CHARSET NO_COLOR ESCDELAY; do
  section ENVIRONMENT | grep -qE "^ +$name\$" || fail "ENVIRONMENT has no entry for $name"
done

# The options: those --help lists, those the page's OPTIONS section gives.
help=$(env -u TERM "$binary" --help)
help_options=$(grep -oE '^  --[a-z]+' <<<"$help" | tr -d ' ' | sort -u)
page_options=$(section OPTIONS | grep -oE '^ +--[a-z]+' | tr -d ' ' | sort -u)
[ -n "$help_options" ] || fail "--help lists no option"
[ "$help_options" = "$page_options" ] \
  || fail "options differ: --help has [$(echo $help_options)], the page [$(echo $page_options)]"

# The exit statuses.
help_codes=$(sed -n '/^Exit status/,$p' <<<"$help" | grep -oE '\b[0-9]+\b' | sort -un)
page_codes=$(section "EXIT STATUS" | grep -oE '^ +[0-9]+( |$)' | tr -d ' ' | sort -un)
[ "$(echo $help_codes)" = "0 1 2 64 74 78" ] || fail "--help gives exit statuses $(echo $help_codes)"
[ "$(echo $page_codes)" = "$(echo $help_codes)" ] \
  || fail "exit statuses differ: the page gives $(echo $page_codes)"

[ $status -eq 0 ] && echo "manual page: all checks passed"
exit $status
