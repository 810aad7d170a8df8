#!/usr/bin/env bash
# Builds PENROSTER and starts it. The lists live in PENROSTER_HOME, by default
# ~/.local/share/penroster (never inside the build tree, which a clean rebuild wipes).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake --preset release -S "$top" >/dev/null
cmake --build --preset release --target penroster -j "$(nproc)" >/dev/null
export PENROSTER_HOME="${PENROSTER_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/penroster}"
mkdir -p "$PENROSTER_HOME"
exec "$top/build/release/src/penroster" "$@"
