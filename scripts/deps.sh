#!/usr/bin/env bash
# Installs the Debian packages PENROSTER needs to build and run (with --tests: to test), when
# any is missing.
# apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsqlite3-dev libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux procps clang libclang-rt-14-dev sqlite3)
# The shared store's client library.
packages+=(libpq-dev)
# The sheet printer: cairo and pango, and a font for its labels.
packages+=(libcairo2-dev libpango1.0-dev fonts-dejavu-core)
# With --tests, also the programs the README's recipes and the manual page check run: enscript
# and Ghostscript (labels to PDF), groff and man (the manual page),
# khard and Python 3 (the peers of --import and --export);
# and a PostgreSQL server, for the throw-away one the tests of the shared store start (the
# program itself only connects to a server).
if [ "${1:-}" = "--tests" ]; then
  packages+=(enscript ghostscript groff-base man-db postgresql khard python3 poppler-utils)
fi
# With --package (and --tests, whose run builds and checks the package): what
# scripts/package.sh builds the Debian package with, and lintian to check it.
if [ "${1:-}" = "--package" ] || [ "${1:-}" = "--tests" ]; then
  packages+=(debhelper dpkg-dev lintian man-db)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing packages (${missing[*]}) and no root or sudo to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
