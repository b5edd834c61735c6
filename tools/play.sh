#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target sawdust
exec ./build/default/src/sawdust "$@"
