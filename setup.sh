#!/usr/bin/env bash
# Installs the Debian packages the project needs (idempotent), then configures and builds.
# Usage: ./setup.sh [--tests] [build-dir] [extra cmake args...]
# Without --tests: the packages that building and playing the game need, and a
# build of the game and its level tools alone. With --tests: also the packages
# of the tests, benchmarks, fuzzing and art tools, and a build of all of them.
set -euo pipefail
cd "$(dirname "$0")"

# Building and playing.
BUILD_PACKAGES=(
  build-essential cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev libsdl-mixer1.2-dev
  libglew-dev libgl1-mesa-dev libgl1-mesa-dri libglu1-mesa-dev
  libtinyxml-dev libphysfs-dev zlib1g-dev libcrypto++-dev
  libxmlrpc-c++8-dev libcurl4-openssl-dev libbox2d-dev
)
# Tests, benchmarks, fuzzing and the art tools (tools/).
TEST_PACKAGES=(
  git
  libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core fonts-dejavu-extra fonts-play
  sox libsox-fmt-all lame vorbis-tools openssl python3 librsvg2-bin
  libx11-dev libxtst-dev xdotool imagemagick
)

TESTS=OFF
PACKAGES=("${BUILD_PACKAGES[@]}")
if [ "${1:-}" = "--tests" ]; then
  shift
  TESTS=ON
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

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
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_TESTS=$TESTS "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
