#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures: the engine and store benchmarks in
# bench/, then the window's own frame timing (CPU time per frame over 600 frames, no vsync,
# under a virtual display when there is no display), then the window beside its peer.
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

# The solver's two-core figure, beside the all-core one above.
echo "== bench_solver on two cores (taskset -c 0,1; nproc: $(nproc), pinned: $(taskset -c 0,1 nproc))"
taskset -c 0,1 build/default/bench/bench_solver --benchmark_filter='/2/' "$@"

# The window: one level at rest, and the same level played to its win and into the next level.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/level.json" <<'LEVEL'
{"hard": false, "Level": 0, "Width": 5, "Height": 5,
 "ListPosBluePrintBlock": [[1,1],[3,1],[5,1],[1,2],[2,2],[3,2],[4,2],[5,2],[2,3],[3,3],[4,3],[3,4]]}
LEVEL
window() {
  local cmd=(./build/default/src/sawdust --bench-frames 600 --size 540x960 --data-dir "$work/data" "$@")
  if [ -n "${DISPLAY:-}" ]; then "${cmd[@]}"; else xvfb-run -a -s "-screen 0 1080x1920x24" "${cmd[@]}"; fi
}
summary() {
  sed -n 's/.*"cpu_ms_median":\([0-9.]*\),"cpu_ms_p99":\([0-9.]*\).*"first_frame_ms":\([0-9.]*\).*/  cpu per frame: median \1 ms, p99 \2 ms; launch to first frame \3 ms/p'
}
for run in "at rest:" "played:RRURRDRRUULULULLDLD"; do
  name=${run%%:*}; moves=${run#*:}
  echo "== window ($name)"
  if [ -n "$moves" ]; then
    line=$(window --level "$work/level.json" --moves "$moves" 2>/dev/null | grep '"bench":"window"')
  else
    line=$(window --level "$work/level.json" 2>/dev/null | grep '"bench":"window"')
  fi
  echo "$line"
  echo "$line" | summary
done

# The window beside a small GTK puzzle game on the same virtual display: first frame, peak
# memory and idle CPU, each against the peer (Debian's sgt-puzzles, installed when missing).
if ! command -v sgt-inertia >/dev/null && [ ! -x /usr/games/sgt-inertia ]; then
  echo "bench: installing sgt-puzzles (the window's peer)" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends sgt-puzzles >/dev/null ||
    echo "bench: sgt-puzzles could not be installed; the window's figures alone" >&2
fi
echo "== window beside sgt-inertia (bench/window.sh)"
./bench/window.sh

# The browser build beside them, where its toolchain is installed (tools/web.sh setup): launch
# to first frame and the game's work per frame in headless chromium at a phone's size.
if command -v emcc >/dev/null; then
  echo "== web (headless chromium, software WebGL)"
  ./tools/web.sh bench
fi
