#!/usr/bin/env bash
# Copies the game's fonts and their licences from Debian's packages into data/fuentes/:
#   DejaVuSans.ttf  from fonts-dejavu-core
#   ETHNOCEN.TTF    Play Bold (SIL Open Font License 1.1) from fonts-play
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p data/fuentes
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf data/fuentes/DejaVuSans.ttf
cp /usr/share/fonts/truetype/play/Play-Bold.ttf data/fuentes/ETHNOCEN.TTF
# Their licences travel with them.
cp /usr/share/doc/fonts-dejavu-core/copyright data/fuentes/COPYING-DejaVu.txt
cp /usr/share/doc/fonts-play/copyright data/fuentes/COPYING-Play.txt
