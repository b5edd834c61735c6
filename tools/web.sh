#!/usr/bin/env bash
# The browser build.
#   tools/web.sh setup          installs emscripten and builds the libraries the game needs (SDL2,
#                               SDL2_ttf, SDL2_image, SDL2_mixer, freetype, nlohmann-json) from
#                               Debian's own sources into a prefix cached outside the clone
#   tools/web.sh build          builds the game into build/web/site/ (index.html at its root)
#   tools/web.sh serve [PORT]   builds, then serves the site on 127.0.0.1:PORT (default 8080)
#   tools/web.sh test           builds, then plays the site in Debian's chromium (tests/web)
#   tools/web.sh bench          builds, then times its start and its frames there (bench/web.mjs)
#   tools/web.sh unit           the engine, infrastructure, progress and game test suites as wasm
#                               under node
# The prefix lives in ${SAWDUST_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/sawdust-web}/<key>, the key
# taken from emscripten's and the sources' Debian versions and from this recipe, so a second
# setup takes seconds and a changed recipe builds afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

export NODE_PATH=/usr/share/nodejs
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cache_root=${SAWDUST_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sawdust-web}
sources=(libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer freetype nlohmann-json3)

say() { echo "web: $*" >&2; }
die() { echo "web: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# apt with a private source list and state: deb-src lines without touching the machine's apt
# configuration or its package lists.
apt_src_dir=
apt_src() {
  local tool=$1; shift
  "$tool" -o Dir::Etc::SourceList="$apt_src_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$apt_src_dir/lists" -o Dir::Cache="$apt_src_dir/cache" \
    -o Debug::NoLocking=1 "$@"
}

prepare_apt_src() {
  apt_src_dir="$cache_root/apt"
  mkdir -p "$apt_src_dir/lists/partial" "$apt_src_dir/cache/archives/partial"
  cat >"$apt_src_dir/sources.list" <<'LIST'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
LIST
  # Refreshed at most once a day: versions only change with Debian's point releases.
  if [ -z "$(find "$apt_src_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 2>/dev/null | head -1)" ]; then
    apt_src apt-get update -qq >/dev/null || die "cannot read Debian's source lists"
  fi
}

source_version() {
  apt_src apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

# The recipe for each library: its cmake options. Changing them changes the cache key.
recipe() {
  case $1 in
    freetype) echo "-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON" ;;
    libsdl2) echo "-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF" ;;
    libsdl2-ttf) echo "-DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF" ;;
    libsdl2-image) echo "-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF" ;;
    libsdl2-mixer) echo "-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_DEPS_SHARED=OFF" ;;
    nlohmann-json3) echo "-DJSON_BuildTests=OFF" ;;
  esac
}

# Sets $prefix to the cached dependency prefix, building it if it is missing.
ensure_prefix() {
  install_packages emscripten dpkg-dev cmake ninja-build xz-utils
  prepare_apt_src
  local key_text="emscripten $(dpkg-query -W -f='${Version}' emscripten)" p v
  for p in "${sources[@]}"; do
    v=$(source_version "$p")
    [ -n "$v" ] || die "Debian has no source package $p"
    key_text+=" $p=$v [$(recipe "$p")]"
  done
  local key
  key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
  prefix="$cache_root/$key"
  if [ -f "$prefix/.complete" ]; then return 0; fi

  say "building the libraries into $prefix (a few minutes, once)"
  local work="$cache_root/work-$key"
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  printf '%s\n' "$key_text" >"$prefix/versions.txt"
  for p in "${sources[@]}"; do
    (cd "$work" && apt_src apt-get source -qq "$p=$(source_version "$p")" >/dev/null 2>&1) ||
      die "cannot fetch the source of $p"
  done
  # freetype first: SDL2_ttf finds it in the prefix.
  for p in freetype nlohmann-json3 libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer; do
    local dir
    dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name "$(src_dir_glob "$p")" | head -1)
    [ -n "$dir" ] || die "no unpacked source for $p"
    say "  $p"
    # shellcheck disable=SC2046
    emcmake cmake -S "$dir" -B "$dir/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF $(recipe "$p") >"$dir/_build.log" 2>&1 ||
      { tail -30 "$dir/_build.log"; die "configuring $p failed (log: $dir/_build.log)"; }
    cmake --build "$dir/_build" -j "$jobs" >>"$dir/_build.log" 2>&1 &&
      cmake --install "$dir/_build" >>"$dir/_build.log" 2>&1 ||
      { tail -30 "$dir/_build.log"; die "building $p failed (log: $dir/_build.log)"; }
  done
  rm -rf "$work"
  touch "$prefix/.complete"
}

# What the suites that run as wasm need beside the game's libraries, in a prefix of its own:
# GoogleTest, and SQLite for the desktop store they test (the browser itself keeps its
# preferences in IndexedDB). SQLite's single-file source is generated by its own build on this
# machine, then compiled for wasm; these are its flags.
sqlite_flags="-O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0"
ensure_test_prefix() {
  ensure_prefix
  install_packages tcl gcc make
  local gv sv key
  gv=$(source_version googletest)
  sv=$(source_version sqlite3)
  [ -n "$gv" ] || die "Debian has no source package googletest"
  [ -n "$sv" ] || die "Debian has no source package sqlite3"
  key=$(printf 'emscripten %s googletest=%s sqlite3=%s [%s]' "$(dpkg-query -W -f='${Version}' emscripten)" \
    "$gv" "$sv" "$sqlite_flags" | sha256sum | cut -c1-16)
  test_prefix="$cache_root/test-$key"
  [ -f "$test_prefix/.complete" ] && return 0
  say "building GoogleTest and SQLite into $test_prefix"
  local work="$cache_root/work-test-$key"
  rm -rf "$work" "$test_prefix"
  mkdir -p "$work" "$test_prefix/lib" "$test_prefix/include"
  (cd "$work" && apt_src apt-get source -qq "googletest=$gv" "sqlite3=$sv" >/dev/null 2>&1) ||
    die "cannot fetch the sources of googletest and sqlite3"
  local dir
  dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'googletest-*' | head -1)
  emcmake cmake -S "$dir" -B "$dir/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$test_prefix" \
    -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON >"$dir/_build.log" 2>&1 &&
    cmake --build "$dir/_build" -j "$jobs" >>"$dir/_build.log" 2>&1 &&
    cmake --install "$dir/_build" >>"$dir/_build.log" 2>&1 ||
    { tail -30 "$dir/_build.log"; die "building googletest failed (log: $dir/_build.log)"; }
  dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'sqlite3-*' | head -1)
  [ -n "$dir" ] || die "no unpacked source for sqlite3"
  mkdir -p "$dir/_build"
  # shellcheck disable=SC2086
  (cd "$dir/_build" && ../configure --disable-tcl && make -j "$jobs" sqlite3.c &&
    emcc $sqlite_flags -c sqlite3.c -o sqlite3.o && emar rcs "$test_prefix/lib/libsqlite3.a" sqlite3.o &&
    cp sqlite3.h sqlite3ext.h "$test_prefix/include/") >"$dir/_build.log" 2>&1 ||
    { tail -30 "$dir/_build.log"; die "building sqlite3 failed (log: $dir/_build.log)"; }
  rm -rf "$work"
  touch "$test_prefix/.complete"
}

run_unit() {
  ensure_test_prefix
  local dir="$root/build/web/unit"
  emcmake cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSAWDUST_WEB_UNIT_TESTS=ON \
    -DCMAKE_PREFIX_PATH="$prefix;$test_prefix" -DCMAKE_FIND_ROOT_PATH="$prefix;$test_prefix" >/dev/null
  local suites=(engine_tests infra_tests progress_tests game_tests)
  cmake --build "$dir" -j "$jobs" --target "${suites[@]}"
  local suite skipped failed=0 log="$dir/last.log"
  for suite in "${suites[@]}"; do
    # Emscripten 3.1.6 would fetch() its .wasm when node has fetch, which takes no file paths.
    if node --no-experimental-fetch "$dir/tests/$suite.js" >"$log" 2>&1; then
      skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:$/\1/p' "$log" | head -1)
      say "$suite (wasm, node): $(grep -E '^\[  PASSED  \]' "$log")${skipped:+ ($skipped skipped: they read what the program prints, which node cannot capture)}"
    else
      cat "$log"
      say "$suite (wasm, node) failed"
      failed=1
    fi
  done
  return $failed
}

src_dir_glob() {
  case $1 in
    libsdl2) echo "libsdl2-2*" ;;
    nlohmann-json3) echo "nlohmann-json3-*" ;;
    *) echo "$1-[0-9]*" ;;
  esac
}

build_site() {
  ensure_prefix
  # The sounds are rendered by our synthesizer, a program of this machine: the desktop build's.
  ./tools/setup.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target sawdust_audio >/dev/null
  local dir="$root/build/web"
  emcmake cmake -S "$root" -B "$dir/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSAWDUST_WEB_AUDIO="$root/build/default/audio" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DSAWDUST_WEB_PREFIX="$prefix" \
    -DSAWDUST_WEB_SITE="$dir/site" >/dev/null
  cmake --build "$dir/cmake" -j "$jobs" --target sawdust_site
  local wasm="$dir/site/sawdust.wasm"
  [ -f "$wasm" ] || die "the build wrote no $wasm"
  say "site in build/web/site: sawdust.wasm $(size_of "$wasm") ($(gzip -9c "$wasm" | wc -c | human) gzipped)," \
    "sawdust.js $(size_of "$dir/site/sawdust.js"), sawdust.data $(size_of "$dir/site/sawdust.data")" \
    "($(gzip -9c "$dir/site/sawdust.data" | wc -c | human) gzipped)"
}

size_of() { wc -c <"$1" | human; }
human() { awk '{ printf "%.1f MB", $1 / 1048576 }'; }

case ${1:-} in
  setup) ensure_prefix; say "libraries ready in $prefix" ;;
  build) build_site ;;
  serve)
    build_site
    exec node "$root/tests/web/serve.mjs" "$root/build/web/site" "${2:-8080}"
    ;;
  unit) run_unit ;;
  test | bench)
    [ "$1" = test ] && run_unit
    build_site
    install_packages chromium
    (cd "$root/tests/web" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --silent; })
    if [ "$1" = bench ]; then exec node "$root/bench/web.mjs" "${@:2}"; fi
    exec node --test "$root/tests/web/"
    ;;
  *)
    echo "usage: tools/web.sh setup|build|serve [PORT]|test|bench [SECONDS]|unit" >&2
    exit 2
    ;;
esac
