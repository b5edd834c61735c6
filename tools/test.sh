#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests under a virtual display).
# Usage: tools/test.sh [preset]   presets: default (the default), ci, clang, sanitize;
#        tools/test.sh web        the browser build played in chromium (tools/web.sh test)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
if [ "$preset" = web ]; then
  exec ./tools/web.sh test
fi

./tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

# intercept_tls_get_addr=0: under Debian 12's glibc the sanitizer runtime's record of the
# thread-local blocks of libraries loaded at run time (SDL opens its back ends so) can go
# stale, and the leak check at the window's exit then reads a bogus block and crashes
# ("Tracer caught signal 11") instead of reporting.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
xvfb-run -a -s "-screen 0 1080x1920x24" ctest --preset "$preset"
