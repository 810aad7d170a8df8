#!/usr/bin/env bash
# Builds and runs every test: once in a debug build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh"
jobs=$(nproc)
for preset in debug asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests" >&2
  ctest --preset "$preset" -j "$jobs"
done
