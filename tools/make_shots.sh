#!/usr/bin/env bash
# Remakes the level thumbnails data/imagenes/misshots/shot<code>.png, one for
# each data/xml/fases/fase<code>.xml, drawn by the game's own world view
# (zarvoline-shots, built beside the game: this script builds it first) under
# Xvfb with software OpenGL.
# Usage: tools/make_shots.sh [build-dir]   (default: build, as ./setup.sh makes it)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "make_shots.sh: $build is not a build directory; run ./setup.sh $build first" >&2
  exit 1
fi
cmake --build "$build" --target zarvoline-shots -j 4
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$build/zarvoline-shots" data
