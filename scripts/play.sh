#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${ZORV_BUILD_DIR:-build}"
exec "$BUILD_DIR/bin/zorvane" "$@"
