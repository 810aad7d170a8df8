#!/usr/bin/env bash
# Import and export of N generated contacts (default 1,000,000): the baseline of sqlite3's own
# CSV import of the same contacts with four CREATE INDEX, then transfer_bench (SDF import into a
# new list, mail-merge export, the walk of the list). Run from the top of the source tree after
# a release build:
#   cmake --preset release && cmake --build --preset release --target transfer_bench
#   bench/transfer_bench.sh [N]
# GEN_CONTACTS names the generator (default ../shared/tools/gen_contacts.py beside the tree).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
dir=${PENROSTER_BENCH_DIR:-/tmp/penroster-transfer-bench}
mkdir -p "$dir"
data="$dir/data"
gen=${GEN_CONTACTS:-$top/../shared/tools/gen_contacts.py}
[ -f "$data/contacts_$n.sdf" ] || python3 "$gen" "$n" "$data"

rm -f "$dir/baseline.db"
start=$(date +%s.%N)
sqlite3 "$dir/baseline.db" <<SQL
CREATE TABLE c(last,first,company,address1,address2,city,state,zip,phone1,ext,phone2,notes,key);
.import --csv --skip 1 $data/contacts_$n.csv c
CREATE INDEX c_last ON c(last);
CREATE INDEX c_key ON c(key);
CREATE INDEX c_company ON c(company);
CREATE INDEX c_zip ON c(zip);
SQL
end=$(date +%s.%N)
printf 'sqlite3 baseline  %8.2f s  (.import and four CREATE INDEX)\n' "$(echo "$end - $start" | bc)"
rm -f "$dir/baseline.db" "$dir"/IMPORTED.PRX* "$dir/OUT.MLR"
PENROSTER_BENCH_DIR="$dir" "$top/build/release/bench/transfer_bench" "$data/contacts_$n.sdf"
