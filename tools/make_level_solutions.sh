#!/usr/bin/env bash
# Remakes the reference solutions tests/levels/fase<code>.save of the game's
# levels from their polylines tests/levels/fase<code>.tracks, through the
# game's own solution writer (zarvoline-solution, built beside the game).
# Usage: tools/make_level_solutions.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
tool="${1:-build}/zarvoline-solution"
if [ ! -x "$tool" ]; then
  echo "make_level_solutions.sh: $tool not found; build the project first" >&2
  exit 1
fi
for tracks in tests/levels/fase*.tracks; do
  code=$(basename "$tracks" .tracks)
  "$tool" data "xml/fases/$code.xml" "$tracks" "tests/levels/$code.save"
  echo "tests/levels/$code.save"
done
