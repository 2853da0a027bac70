#!/usr/bin/env bash
# Installs every Debian package the project needs (idempotent), then configures and builds.
# Usage: ./setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
  libglew-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev
  libtinyxml-dev libphysfs-dev zlib1g-dev libcrypto++-dev
  libxmlrpc-c++8-dev libcurl4-openssl-dev libbox2d-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core fonts-dejavu-extra fonts-play
  sox libsox-fmt-all lame vorbis-tools openssl python3 librsvg2-bin
  libx11-dev libxtst-dev xdotool imagemagick
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: missing packages (${missing[*]}); run as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${1:-build}
shift || true
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
