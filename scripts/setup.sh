#!/usr/bin/env bash
# Installs the Debian packages the game, its data tools and its tests need
# (the list in DEVELOPERS.md: keep the two in step), then configures and
# builds everything (program, tools, data.pak, tests).
# Usage: scripts/setup.sh [build-dir]    (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl1.2-compat-dev libsdl-image1.2-dev libsdl-ttf2.0-dev
  libglu1-mesa-dev libgl1-mesa-dri zlib1g-dev libminizip-dev libmikmod-dev
  libpng-dev
  libgtest-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils libx11-dev xdotool
  fonts-dejavu-core
  desktop-file-utils appstream man-db
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
echo "== configuring $build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
echo "== building ($jobs jobs)"
cmake --build "$build" -j "$jobs"
