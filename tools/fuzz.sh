#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs them on their seed corpora.
# Usage: tools/fuzz.sh TARGET MINUTES   one target for that long
#        tools/fuzz.sh --ci [SECONDS]   every target for SECONDS each (30 unless given)
#        tools/fuzz.sh --list           the targets
# New corpus entries go to build/fuzz/scratch/TARGET, never into fuzz/corpus; an input that
# breaks a target is written to build/fuzz/findings/TARGET/ and named in the output.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '3,5p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

mode="${1:-}"
case "$mode" in
  "" | -h | --help) usage ;;
  --ci) seconds="${2:-30}" ;;
  --list) ;;
  *)
    [ $# -eq 2 ] || usage
    target="$1"
    minutes="$2"
    [[ "$minutes" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "fuzz: MINUTES must be a number, got '$minutes'" >&2; exit 2; }
    seconds=$(awk -v m="$minutes" 'BEGIN { s = int(m * 60); print (s < 1 ? 1 : s) }')
    ;;
esac
if [ "$mode" = "--ci" ]; then
  [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "fuzz: SECONDS must be a whole number above 0, got '$seconds'" >&2; exit 2; }
fi

./tools/setup.sh
# Several targets may be started side by side: one build at a time.
mkdir -p build
(
  flock 9
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
) 9>build/.fuzz-build.lock

bin=build/fuzz/fuzz
mapfile -t targets < <(find "$bin" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sed 's/^fuzz_//' | sort)
if [ "$mode" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "$mode" != "--ci" ]; then
  if [ ! -x "$bin/fuzz_$target" ]; then
    echo "fuzz: no target '$target'; the targets are: ${targets[*]}" >&2
    exit 2
  fi
  targets=("$target")
fi

# The store's target writes its database files under TMPDIR: memory is quicker than disk.
scratch_tmp=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/sawdust-fuzz.XXXXXX")
trap 'rm -rf "$scratch_tmp"' EXIT
export TMPDIR="$scratch_tmp"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

passed=0
failed=0
for t in "${targets[@]}"; do
  corpus="fuzz/corpus/$t"
  work="build/fuzz/scratch/$t"
  findings="build/fuzz/findings/$t"
  log="build/fuzz/logs/$t.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus")
  echo "fuzz: $t for ${seconds} s (log $log)"
  if "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$findings/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done ' "$log" | sed "s/^/fuzz: $t: /" || true
    passed=$((passed + 1))
  else
    echo "fuzz: $t FAILED; the input and the report:" >&2
    grep -E 'Test unit written to' "$log" >&2 || true
    tail -n 40 "$log" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
