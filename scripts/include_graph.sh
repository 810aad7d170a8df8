#!/usr/bin/env bash
# Prints the include graph between the folders of src/: one line per edge "from -> to  N",
# N the number of #include lines of files in `from` that name a header of `to`.
# Run from a checkout (or give its top directory): scripts/include_graph.sh [TOP]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top/src"
grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's|^\./([a-z_]+)/[^:]*:[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)/.*$|\1 \2|;
          s|^\./main\.cpp:[[:space:]]*#[[:space:]]*include[[:space:]]*"([a-z_]+)/.*$|main \1|' |
  awk '$1 != $2 { n[$1 " -> " $2]++ } END { for (e in n) printf "%-22s %4d\n", e, n[e] }' | sort
