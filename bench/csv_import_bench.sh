#!/usr/bin/env bash
# penroster --import of N generated contacts as CSV with a header row (default 1,000,000),
# beside the screen's import of the same file (Utilities > Import > Delimited): each three
# times into a new list, the median of each printed, and their ratio. Run from the top of the
# source tree after a release build:
#   cmake --preset release && cmake --build --preset release --target penroster csv_import_bench
#   bench/csv_import_bench.sh [N]
# GEN_CONTACTS names the generator (default ../shared/tools/gen_contacts.py beside the tree).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
dir=${PENROSTER_BENCH_DIR:-/tmp/penroster-csv-bench}
mkdir -p "$dir/data" "$dir/cli"
gen=${GEN_CONTACTS:-$top/../shared/tools/gen_contacts.py}
csv="$dir/data/contacts_$n.csv"
[ -f "$csv" ] || python3 "$gen" "$n" "$dir/data" --formats csv
binary="$top/build/release/src/penroster"
screen="$top/build/release/bench/csv_import_bench"

median() { sort -n | sed -n 2p; }
cli_times=() screen_times=() closed_times=()
for run in 1 2 3; do
  rm -f "$dir"/cli/CLI.PRX*
  start=$(date +%s.%N)
  PENROSTER_HOME="$dir/cli" "$binary" --import "$csv" CLI >/dev/null
  end=$(date +%s.%N)
  cli_times+=("$(echo "$end - $start" | bc)")
  result=$(PENROSTER_BENCH_DIR="$dir" "$screen" "$csv")
  screen_times+=("$(awk '{print $3}' <<<"$result")")
  closed_times+=("$(awk '{print $7}' <<<"$result")")
done
cli=$(printf '%s\n' "${cli_times[@]}" | median)
screen=$(printf '%s\n' "${screen_times[@]}" | median)
closed=$(printf '%s\n' "${closed_times[@]}" | median)
stored=$(PENROSTER_HOME="$dir/cli" "$binary" --export CLI | tail -n +2 | wc -l)
printf 'penroster --import  %8.2f s  (median of %s)  %s contacts\n' "$cli" "${cli_times[*]}" "$stored"
printf 'screen import       %8.2f s  (median of %s)\n' "$screen" "${screen_times[*]}"
printf '  and list closed   %8.2f s  (median of %s)\n' "$closed" "${closed_times[*]}"
printf 'ratio               %8.2f  (%.2f to the screen import with its list closed)\n' \
  "$(echo "$cli / $screen" | bc -l)" "$(echo "$cli / $closed" | bc -l)"
