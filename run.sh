#!/usr/bin/env bash
# Installs the packages, builds, and runs the game from its home directory data/.
# Arguments are passed to the game (one argument: the options key).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
cd data
exec ../build/zarvoline "$@"
