#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Idempotent: when everything is present it only asks dpkg and returns.
#   usage: scripts/setup.sh [--web]   (--web: also the web build's toolchain, browser and library sources)
set -euo pipefail
web=0
[ "${1:-}" = "--web" ] && web=1

packages=(
  build-essential cmake ninja-build pkg-config git python3
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libx11-dev libepoxy-dev libsqlite3-dev nlohmann-json3-dev libstb-dev libcli11-dev libfreetype-dev libcairo2-dev libfontconfig-dev
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgbm1 fonts-dejavu-core
  xvfb xauth xdotool
)
# The web build: emscripten, tclsh (SQLite's amalgamation), dpkg-dev (apt-get source), the browser the
# tests drive (playwright-core comes from npm, with the machine's Node.js).
if [ $web = 1 ]; then
  packages+=(emscripten tcl dpkg-dev chromium)
fi

sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo="sudo"; fi

# The web build compiles SDL2, Bullet, SQLite and FreeType from Debian's own sources: a deb-src entry
# for the same suites as the system's deb entry, in a file of its own.
web_sources=/etc/apt/sources.list.d/tossbrawl-src.sources
added_sources=0
if [ $web = 1 ] && [ ! -e $web_sources ]; then
  echo "setup: adding $web_sources"
  sed -n '/^Types: deb$/,/^$/p' /etc/apt/sources.list.d/debian.sources | sed 's/^Types: deb$/Types: deb-src/' |
    $sudo tee $web_sources >/dev/null
  added_sources=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  [ $added_sources = 1 ] && $sudo apt-get update -qq
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ] && [ -z "$sudo" ]; then
  echo "setup: missing packages (${missing[*]}) and not root; install them or run as root" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq || ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "setup: apt-get could not install: ${missing[*]}" >&2
  exit 1
fi
