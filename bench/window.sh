#!/usr/bin/env bash
# The window's start-up, peak memory and idle CPU beside sgt-inertia (Debian's sgt-puzzles),
# on a virtual display of its own. Usage: bench/window.sh [RUNS] (9 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
game=${SAWDUST_BINARY:-build/default/src/sawdust}
[ -x "$game" ] || { echo "bench: build the game first ($game)" >&2; exit 2; }
exec xvfb-run -a -s "-screen 0 1080x1920x24" \
  python3 bench/window.py --game "$game" --level assets/levels/normal/003.json --runs "${1:-9}"
