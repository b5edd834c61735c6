#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
for b in build/default/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
