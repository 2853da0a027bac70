#!/usr/bin/env bash
# Renders every SVG under art/ to the PNG of the same path under data/
# (art/imagenes/cursor.svg -> data/imagenes/cursor.png), at the SVG's own size.
# Frame sheets are single SVGs with their frames laid out side by side.
# Needs rsvg-convert (librsvg2-bin) and the DejaVu fonts, both installed by setup.sh.
# Usage: tools/make_images.sh [art/path.svg ...]   (no argument: every SVG)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v rsvg-convert >/dev/null; then
  echo "make_images.sh: rsvg-convert not found (Debian package librsvg2-bin)" >&2
  exit 1
fi

if [ $# -gt 0 ]; then
  sources=("$@")
else
  mapfile -t sources < <(find art -name '*.svg' | LC_ALL=C sort)
fi

for svg in "${sources[@]}"; do
  case "$svg" in
    art/*.svg) ;;
    *) echo "make_images.sh: $svg is not an SVG under art/" >&2; exit 1 ;;
  esac
  out="data/${svg#art/}"
  out="${out%.svg}.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert --format=png --output="$out.part" "$svg"
  mv -f "$out.part" "$out"
  echo "$out"
done
