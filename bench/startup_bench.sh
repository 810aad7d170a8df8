#!/usr/bin/env bash
# Start-up as a whole process: `penroster --version`, and `penroster --query` of a company
# prefix with about 30 matches in a list of N contacts, beside sqlite3's `--version` and the
# same lookup on the same contacts (its table's index on company). Medians of interleaved runs
# (hyperfine when it is installed, else a loop of /usr/bin/time).
#
# Usage (from the top of the tree, after a release build and bench/real_binary_bench.sh N,
# which leaves the list BIG and sqlite3's table in the work directory):
#   bench/startup_bench.sh [N [PENROSTER]]   (default 1000000, build/release/src/penroster)
# PENROSTER_BENCH_DIR is the work directory (default /tmp/penroster-real-bench); QUERY the
# prefix (default "Contreras, G", 32 matches among the generator's million).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
program=$(realpath "${2:-$top/build/release/src/penroster}")
work=${PENROSTER_BENCH_DIR:-/tmp/penroster-real-bench}
query=${QUERY:-Contreras, G}
[ -f "$work/home/BIG.PRX" ] && [ -f "$work/baseline.db" ] ||
  { echo "run bench/real_binary_bench.sh $n first" >&2; exit 2; }
next=$(printf '%s' "$query" | sed 's/.$//')$(printf '%s' "${query: -1}" | tr 'A-Ya-y0-8' 'B-Zb-z1-9')
lookup="SELECT * FROM c WHERE company >= '$query' AND company < '$next'"
export PENROSTER_HOME="$work/home"
echo "matches: $("$program" --query "$query" BIG | tail -n +2 | wc -l)"
if command -v hyperfine >/dev/null; then
  hyperfine -N -w 3 -r 40 "$program --version" "sqlite3 --version"
  hyperfine -N -w 3 -r 40 "$program --query '$query' BIG" "sqlite3 $work/baseline.db \"$lookup\""
else
  for cmd in "$program --version" "sqlite3 --version"; do
    /usr/bin/time -f "%e s  $cmd" sh -c "for i in \$(seq 100); do $cmd >/dev/null; done"
  done
fi
echo "shared libraries the program starts with: $(ldd "$program" | wc -l)"
