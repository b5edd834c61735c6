#!/usr/bin/env bash
# Libraries built from Debian's own sources into prefixes cached outside the clone.
#   tools/deps.sh native          builds the window's SDL2, SDL_image, SDL_ttf and SDL_mixer if
#                                 they are missing and prints their prefix (tools/setup.sh runs it)
#   tools/deps.sh native-prefix   prints that prefix if it is built, else says so and fails
#                                 (CMake asks it when SAWDUST_DEPS_PREFIX is not given)
# The window's prefix holds a static SDL2 that opens its back ends (X11, Wayland, PulseAudio,
# ALSA...) with dlopen when they are first used, as SDL's own build does and Debian's does not:
# Debian's libSDL2 links them all, some fifty shared libraries mapped and relocated before the
# first frame. Beside it, built against it: static SDL_image (PNG through stb, saving through
# miniz), static SDL_ttf (FreeType's own kerning, no harfbuzz, Debian's libfreetype) and static
# SDL_mixer (Ogg through stb_vorbis and WAVE, no other decoder): Debian's builds of those bring
# some forty more (glib, fluidsynth, jack...) that the window would never use. It lives in
# ${SAWDUST_DEPS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/sawdust-deps}/<key>, the key taken from the
# sources' Debian versions, the compiler, the system FreeType and the recipes.
# tools/web.sh sources this file for the same machinery.
set -euo pipefail

deps_who=${deps_who:-deps}
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

say() { echo "$deps_who: $*" >&2; }
die() { echo "$deps_who: $*" >&2; exit 1; }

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

installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }

# apt with a private source list and state: deb-src lines without touching the machine's apt
# configuration or its package lists. Each cache keeps its own, in $cache_root/apt.
apt_src_dir=
apt_src() {
  local tool=$1; shift
  "$tool" -o Dir::Etc::SourceList="$apt_src_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$apt_src_dir/lists" -o Dir::Cache="$apt_src_dir/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)" "$@"
}

# With "refresh", reads Debian's source lists when they are missing or a day old; without, only
# points apt_src at the lists already there.
prepare_apt_src() {
  apt_src_dir="$cache_root/apt"
  [ "${1:-}" = refresh ] || return 0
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
  [ -f "$apt_src_dir/sources.list" ] || return 0
  apt_src apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

# The recipe for each library: its cmake options. Changing them changes the cache keys. The
# window's SDL2 and SDL_image have recipes of their own (recipe_set=native); the browser's are
# the plain ones.
recipe_set=
recipe() {
  if [ "$recipe_set" = native ]; then
    case $1 in
      # Every back end that SDL can open at run time does so (the *_SHARED options, also the
      # default upstream, spelled out); KMS/DRM, Vulkan and the rarer sound servers are left out,
      # and so is D-Bus, which SDL_Init would open with systemd, gcrypt and the compressors
      # behind it for input methods and thread priorities the game has no use for.
      libsdl2) echo "-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_PIPEWIRE=ON -DSDL_PIPEWIRE_SHARED=ON -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBSAMPLERATE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_NAS=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_OSS=OFF -DSDL_KMSDRM=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_VULKAN=OFF -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON -DSDL_DUMMYVIDEO=ON -DSDL_OFFSCREEN=ON -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_RPATH=OFF" ; return ;;
      libsdl2-image) echo "-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF" ; return ;;
    esac
  fi
  case $1 in
    freetype) echo "-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON" ;;
    libsdl2) echo "-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF" ;;
    libsdl2-ttf) echo "-DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF" ;;
    libsdl2-image) echo "-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF" ;;
    libsdl2-mixer) echo "-DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_DEPS_SHARED=OFF" ;;
    nlohmann-json3) echo "-DJSON_BuildTests=OFF" ;;
    googletest) echo "-Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON" ;;
  esac
}

src_dir_glob() {
  case $1 in
    libsdl2) echo "libsdl2-2*" ;;
    *) echo "$1-[0-9]*" ;;
  esac
}

# The cache key of a prefix: a hash of what it is built from. Prints "key<TAB>text".
# Usage: prefix_key LEAD PACKAGE...  (LEAD names the toolchain and whatever else it depends on)
prefix_key() {
  local text=$1 p v; shift
  for p in "$@"; do
    v=$(source_version "$p")
    [ -n "$v" ] || die "Debian has no source package $p (or its source lists are not read yet: run tools/setup.sh)"
    text+=" $p=$v [$(recipe "$p")]"
  done
  printf '%s\t%s\n' "$(printf '%s' "$text" | sha256sum | cut -c1-16)" "$text"
}

# Fetches the Debian sources of PACKAGE... into WORK.
fetch_sources() {
  local work=$1 p; shift
  for p in "$@"; do
    (cd "$work" && apt_src apt-get source -qq "$p=$(source_version "$p")" >/dev/null 2>&1) ||
      die "cannot fetch the source of $p"
  done
}

# Configures, builds and installs the unpacked source of PACKAGE in WORK into PREFIX with its
# recipe; CONFIGURE is the array of the cmake command and options every library of that prefix
# shares (emcmake for the browser's).
configure=()
build_source() {
  local work=$1 p=$2 prefix=$3 dir
  dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name "$(src_dir_glob "$p")" | head -1)
  [ -n "$dir" ] || die "no unpacked source for $p"
  say "  $p"
  # shellcheck disable=SC2046
  "${configure[@]}" -S "$dir" -B "$dir/_build" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF $(recipe "$p") >"$dir/_build.log" 2>&1 ||
    { tail -30 "$dir/_build.log"; die "configuring $p failed (log: $dir/_build.log)"; }
  cmake --build "$dir/_build" -j "$jobs" >>"$dir/_build.log" 2>&1 &&
    cmake --install "$dir/_build" >>"$dir/_build.log" 2>&1 ||
    { tail -30 "$dir/_build.log"; die "building $p failed (log: $dir/_build.log)"; }
}

# Builds PACKAGE... in that order into PREFIX (recording KEY_TEXT there), unless a complete build
# is there already. The work folder is left behind on failure, for its logs.
build_prefix() {
  local prefix=$1 key_text=$2 p; shift 2
  [ -f "$prefix/.complete" ] && return 0
  local work="$prefix.work"
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix"
  printf '%s\n' "$key_text" >"$prefix/versions.txt"
  fetch_sources "$work" "$@"
  for p in "$@"; do build_source "$work" "$p" "$prefix"; done
  rm -rf "$work"
  touch "$prefix/.complete"
}

# The window's prefix, SDL2 first: the others are built against it.
native_sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer)
# No music through an outside player either: that is not ours.
native_flags="-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DSDL2MIXER_CMD=OFF"

# What building it needs: the tools, FreeType, and the headers of every back end that SDL's
# configure looks for to open it later (X11 and its extensions, Wayland, libdecor, xkbcommon,
# PulseAudio, ALSA, PipeWire, EGL and GL).
native_packages=(dpkg-dev cmake ninja-build gcc pkg-config libfreetype-dev xz-utils
  libx11-dev libxext-dev libxrandr-dev libxi-dev libxcursor-dev libxfixes-dev libxss-dev
  libxkbcommon-dev libwayland-dev libdecor-0-dev libpulse-dev libasound2-dev
  libpipewire-0.3-dev libegl-dev libgl-dev libgles-dev)

# Sets $native_key and $native_key_text from what is on this machine.
native_key() {
  local lead line
  lead="native $(cc -dumpfullversion 2>/dev/null || echo none) [$native_flags]"
  lead+=" libfreetype-dev=$(installed_version libfreetype-dev)"
  line=$(recipe_set=native prefix_key "$lead" "${native_sources[@]}")
  native_key=${line%%$'\t'*}
  native_key_text=${line#*$'\t'}
}

native_main() {
  cache_root=${SAWDUST_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sawdust-deps}
  case $1 in
    native)
      install_packages "${native_packages[@]}"
      prepare_apt_src refresh
      native_key
      local prefix="$cache_root/$native_key"
      if [ ! -f "$prefix/.complete" ]; then
        say "building SDL2, SDL_image, SDL_ttf and SDL_mixer for the window into $prefix (a minute, once)"
        # shellcheck disable=SC2206
        configure=(cmake $native_flags -DCMAKE_PREFIX_PATH="$prefix")
        recipe_set=native
        build_prefix "$prefix" "$native_key_text" "${native_sources[@]}"
      fi
      echo "$prefix"
      ;;
    native-prefix)
      prepare_apt_src
      native_key
      local prefix="$cache_root/$native_key"
      [ -f "$prefix/.complete" ] || die "the window's SDL2, SDL_image, SDL_ttf and SDL_mixer are not built ($prefix): run tools/setup.sh"
      echo "$prefix"
      ;;
    *)
      echo "usage: tools/deps.sh native|native-prefix" >&2
      exit 2
      ;;
  esac
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  native_main "${1:-}"
fi
