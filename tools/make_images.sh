#!/usr/bin/env bash
# Renders every SVG under art/ to the PNG of the same path under data/
# (art/imagenes/cursor.svg -> data/imagenes/cursor.png), at the SVG's own size.
# Frame sheets are single SVGs with their frames laid out side by side.
# Each PNG is written again with zlib at level 3: the same pixels, about the
# same size, and decoded three to four times faster than at the default
# level, which counts for the images the game decodes before its first frame.
# Needs rsvg-convert (librsvg2-bin), ImageMagick's convert and the DejaVu
# fonts, all installed by setup.sh.
# Usage: tools/make_images.sh [art/path.svg ...]   (no argument: every SVG)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v rsvg-convert >/dev/null; then
  echo "make_images.sh: rsvg-convert not found (Debian package librsvg2-bin)" >&2
  exit 1
fi
if ! command -v convert >/dev/null; then
  echo "make_images.sh: convert not found (Debian package imagemagick)" >&2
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
  # The colour type stays as rendered: RGB (2) for an opaque image, else RGBA.
  format=PNG32
  [ "$(od -An -tu1 -j25 -N1 "$out.part" | tr -d ' ')" = 2 ] && format=PNG24
  convert "$out.part" -strip -define png:compression-level=3 -define png:compression-filter=2 "$format:$out.part"
  mv -f "$out.part" "$out"
  echo "$out"
done
