#!/usr/bin/env bash
# Builds the unit test programs with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-san/ (or $ZORV_SAN_BUILD_DIR) and runs their tests: the unit tests only, not the game's
# scenarios or two-process checks (the game itself is not built here, which keeps this quick).
# Any sanitizer report fails its test, and the script exits non-zero.
# "build" or "test" as the first argument does only that half (scripts/test.sh builds while the
# main suite runs); no argument does both.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${ZORV_SAN_BUILD_DIR:-build-san}"
PHASE="${1:-all}"
if [ "$PHASE" != test ]; then
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORV_SANITIZE=ON \
      -DZORV_ENGINE_LINK_CHECKS=OFF -DZORV_GAME_LINK_CHECKS=OFF
  fi
  # ZORV_SAN_LOAD_LIMIT: start no new compile while the machine's load is above it.
  LOAD_LIMIT=()
  if [ -n "${ZORV_SAN_LOAD_LIMIT:-}" ]; then
    LOAD_LIMIT=(-- -l "$ZORV_SAN_LOAD_LIMIT")
  fi
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target EngineTests ZorvTerrainTests ZorvContentTests ZorvaneTests "${LOAD_LIMIT[@]}"
fi
[ "$PHASE" != build ] || exit 0
# Leaks are not what this run looks for (objects the tests make live until exit). The game's own
# crash handler keeps SIGSEGV (handle_segv=0): a crash test checks the line it writes, and a real
# crash still fails its test.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:strict_string_checks=1:handle_segv=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD_DIR" -L unit --output-on-failure -j"$(nproc)" --timeout 600
