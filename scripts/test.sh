#!/usr/bin/env bash
# Sets up, builds and runs every test: unit tests, the game's automation tests and the
# headless game checks, then the unit tests once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test_sanitized.sh, into "<build dir>-san"; any sanitizer
# report fails). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR="${ZORV_BUILD_DIR:-build}"
SAN_DIR="${ZORV_SAN_BUILD_DIR:-$BUILD_DIR-san}"
# The sanitized build compiles while the suite runs, at the lowest priority: the game runs of the
# suite wait on the wall clock much of the time, and the compiler takes only the processor time
# they leave, starting no new compile while the machine is fully loaded (which also keeps the
# compilers' memory beside the games' small). Its output goes to a log shown when it fails.
mkdir -p "$SAN_DIR"
ZORV_SAN_BUILD_DIR="$SAN_DIR" ZORV_SAN_LOAD_LIMIT="$(nproc)" nice -n 19 bash scripts/test_sanitized.sh build >"$SAN_DIR/build.log" 2>&1 &
SAN_BUILD=$!
STATUS=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600 || STATUS=$?
if ! wait "$SAN_BUILD"; then
    cat "$SAN_DIR/build.log"
    echo "test.sh: the sanitized build failed" >&2
    exit 1
fi
[ "$STATUS" -eq 0 ] || exit "$STATUS"
ZORV_SAN_BUILD_DIR="$SAN_DIR" bash scripts/test_sanitized.sh test
