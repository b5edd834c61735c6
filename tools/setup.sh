#!/usr/bin/env bash
# Installs every Debian package that building, playing and testing Sawdust need, and builds the
# window's SDL2, SDL_image, SDL_ttf and SDL_mixer from Debian's sources into their cached prefix
# (tools/deps.sh, which installs the back ends' headers that SDL's build looks for).
# Idempotent: packages already present are skipped and the prefix is built once.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libfreetype-dev dpkg-dev xz-utils
  libsqlite3-dev nlohmann-json3-dev librsvg2-dev libcairo2-dev fonts-dejavu-core fonts-droid-fallback
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils
  clang-14 libclang-rt-14-dev libc++-14-dev libc++abi-14-dev
  libvorbis-dev
  libcurl4-openssl-dev ca-certificates openssl libssl-dev
)

deps_who=setup
# shellcheck source=tools/deps.sh
. tools/deps.sh
install_packages "${packages[@]}"
./tools/deps.sh native >/dev/null || die "building SDL2, SDL_image, SDL_ttf and SDL_mixer for the window failed"
