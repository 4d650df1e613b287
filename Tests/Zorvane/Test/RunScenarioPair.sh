#!/usr/bin/env bash
# Runs a save and check pair of self-test scenarios as CI does: the first run on a fresh site,
# then the check run in a new process on the same saved folder, where the game continues the
# site the first run saved last. Each must end with its own expected result line.
#   RunScenarioPair.sh <zorvane> <saved dir> <port> <first> <first result> <check> <check result> [shot of the first ...]
# ZORV_SCENARIO_MAP starts the first run (RunScenario.sh's fresh site unless set);
# ZORV_SCENARIO_CHECK_MAP starts the check run (the site map without a new site).
set -uo pipefail
GAME="$1"; SAVED="$2"; PORT="$3"; FIRST="$4"; FIRST_EXPECT="$5"; CHECK="$6"; CHECK_EXPECT="$7"; shift 7
HERE="$(cd "$(dirname "$0")" && pwd)"
"$HERE/RunScenario.sh" "$GAME" "$SAVED" "$PORT" "$FIRST" "$FIRST_EXPECT" "$@" || exit 1
ZORV_SCENARIO_KEEP=1 ZORV_SCENARIO_MAP="${ZORV_SCENARIO_CHECK_MAP:-L_Site?listen}" \
    "$HERE/RunScenario.sh" "$GAME" "$SAVED" "$PORT" "$CHECK" "$CHECK_EXPECT" || exit 1
echo "RunScenarioPair $FIRST/$CHECK: passed"
