#!/usr/bin/env bash
# Remakes the level thumbnails data/imagenes/misshots/shot<code>.png, one for
# each data/xml/fases/fase<code>.xml, drawn by the game's own world view
# (zarvoline-shots, built beside the game) under Xvfb with software OpenGL.
# Usage: tools/make_shots.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${1:-build}/zarvoline-shots"
if [ ! -x "$tool" ]; then
  echo "make_shots.sh: $tool not found; build the project first" >&2
  exit 1
fi
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tool" data
