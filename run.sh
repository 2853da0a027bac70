#!/usr/bin/env bash
# Installs the packages that building and playing need, builds the game, and runs it from its home directory data/.
# Arguments are passed to the game (one argument: the options key).
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh build
cd data
exec ../build/zarvoline "$@"
