#!/usr/bin/env bash
# Builds and runs every test: once in a debug build, once with AddressSanitizer and
# UndefinedBehaviorSanitizer. After CTest (one process per test) each test binary also runs
# once whole, in one process, in shuffled order, the binaries beside each other: a test that
# leans on state an earlier test left behind, or a structure left out of the program state's
# reset, fails there. The seed is printed; GTEST_RANDOM_SEED=N runs the same order again. Last, each fuzz target runs a
# short while (scripts/fuzz.sh). The tests of the PostgreSQL store run on a throw-away server
# in a temporary directory (scripts/pg_test_server.sh). The release build of the program and,
# as root, the Debian package's test (tests/package/package_test.sh) follow the two builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/deps.sh" --tests
# A throw-away PostgreSQL server for the tests of the shared store, stopped and removed when
# the script ends, whether the tests pass or not.
pg_dir=$("$top/scripts/pg_test_server.sh" start)
trap '"$top/scripts/pg_test_server.sh" stop "$pg_dir"' EXIT
set -a
. "$pg_dir/env"
set +a
jobs=$(nproc)
# Each phase says when it began, in minutes and seconds since the start.
at() { printf '%d:%02d' $((SECONDS / 60)) $((SECONDS % 60)); }
for preset in debug asan; do
  echo "== $preset build (at $(at))" >&2
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests (at $(at))" >&2
  ctest --preset "$preset" -j "$jobs"
  seed=${GTEST_RANDOM_SEED:-$(( (RANDOM % 99999) + 1 ))}
  echo "== $preset tests, each binary in one process, shuffled (seed $seed), side by side (at $(at))" >&2
  # The binaries run at the same time, each into a log of its own; each says whether it
  # passed, and a failed one's log is printed whole.
  logs=$(mktemp -d)
  pids=()
  names=()
  while read -r binary; do
    name=$(basename "$binary")
    PENROSTER_SOURCE_DIR="$top" "$binary" --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_brief=1 >"$logs/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
  done < "build/$preset/tests/test_binaries.txt"
  failed=0
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      echo "-- ${names[$i]} (seed $seed): passed" >&2
    else
      echo "-- ${names[$i]} (seed $seed): FAILED; its output:" >&2
      cat "$logs/${names[$i]}.log" >&2
      failed=1
    fi
  done
  rm -rf "$logs"
  [ "$failed" -eq 0 ] || exit 1
done
echo "== release build of the program (for cmake --install build/release) (at $(at))" >&2
cmake --preset release >/dev/null
cmake --build --preset release --target penroster -j "$jobs"
echo "== the Debian package: built, checked with lintian, installed, used, removed (at $(at))" >&2
status=0
"$top/tests/package/package_test.sh" || status=$?
[ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
echo "== fuzz targets, a short run of each (at $(at))" >&2
"$top/scripts/fuzz.sh"
echo "== done (at $(at))" >&2
