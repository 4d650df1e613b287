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
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
ZORV_SAN_BUILD_DIR="${ZORV_SAN_BUILD_DIR:-$BUILD_DIR-san}" bash scripts/test_sanitized.sh
