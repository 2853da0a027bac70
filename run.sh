#!/usr/bin/env bash
# Installs the packages, builds, and runs the game from its home directory data/.
# Arguments are passed to the game (one argument: the options key).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
if [ ! -x build/zarvoline ]; then
  echo "run.sh: built; the standalone game program is not part of this build yet" >&2
  exit 0
fi
cd data
exec ../build/zarvoline "$@"
