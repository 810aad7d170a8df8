#!/usr/bin/env bash
# Prints the include graph between the layers of src/: one line per edge "from -> to  N", N the
# number of #include lines of files in `from` that name a header of `to`. The rooms of
# platform/ are nodes of their own (platform/host, platform/keyed, platform/machine,
# platform/terminal); main is src/main.cpp. Every edge runs down the layer rule, none up or
# sideways (cmake/check_layers.cmake fails the build on one).
# Run from a checkout (or give its top directory): scripts/include_graph.sh [TOP]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top/src"
# The node of a path relative to src/: platform/ROOM, the first folder, or main.
node='function node(p) {
        if (p == "main.cpp") return "main"
        if (p ~ /^platform\/[a-z_]+\//) { split(p, part, "/"); return "platform/" part[2] }
        sub(/\/.*$/, "", p); return p
      }'
grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*$|\1 \2|' |
  awk "$node"' { from = node($1); to = node($2); if (from != to) n[from " -> " to]++ }
       END { for (e in n) printf "%-40s %4d\n", e, n[e] }' | sort
