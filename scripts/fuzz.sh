#!/usr/bin/env bash
# Builds the fuzz targets (clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer;
# the fuzz preset) and runs each one from its seeds in fuzz/corpus/<target>.
#   scripts/fuzz.sh            10,000 inputs each (the short run of the test script)
#   scripts/fuzz.sh N          N inputs each
#   scripts/fuzz.sh full       10,000,000 inputs each, on four workers
# An input that crashes a target, trips a sanitizer or breaks a target's check is written to
# build/fuzz/artifacts/ and the script fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
runs=${1:-10000}
workers=1
if [ "$runs" = full ]; then
  runs=10000000
  workers=4
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
artifacts="$top/build/fuzz/artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "-- $name: $runs inputs" >&2
  status=0
  if [ "$workers" -eq 1 ]; then
    "$target" -runs="$runs" -artifact_prefix="$artifacts/$name-" "$work" "${seeds[@]}" \
      >"$work/fuzz.log" 2>&1 || status=$?
  else
    # Each worker takes its share of the inputs; their logs are read together.
    (cd "$work" && "$target" -jobs="$workers" -workers="$workers" -runs=$((runs / workers)) \
      -artifact_prefix="$artifacts/$name-" "$work" "${seeds[@]/#/$top/}" >/dev/null 2>&1) ||
      status=$?
  fi
  grep -h -E '^(Done|==[0-9]+==ERROR|SUMMARY)' "$work"/*.log >&2 || true
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    echo "$name failed: see $artifacts" >&2
    exit 1
  fi
done
