#!/usr/bin/env bash
# Runs one self-test scenario as CI does and judges it by the game's own result line.
#   RunScenario.sh <zorvane> <saved dir> <port> <scenario> <expected result> [shot ...]
# <expected result> is the tail of the result line, "pass=11 fail=0" for instance. The game runs
# offscreen at a small frame size with a fixed step as fast as the machine allows, in a fresh
# saved folder of its own, and must quit by itself about 2 s after the result line. Each shot
# named after the result must exist in the folder's AutoTest/ as "<scenario>_<shot>.png".
# ZORV_SCENARIO_KEEP=1 keeps what the folder holds: the check run of a save and check pair
# plays on the site its first run saved there (RunScenarioPair.sh). The log is <scenario>.log.
set -uo pipefail
GAME="$1"; SAVED="$2"; PORT="$3"; SCENARIO="$4"; EXPECT="$5"; shift 5
# A fresh site on the real site map unless the scenario asks for another start.
MAP="${ZORV_SCENARIO_MAP:-L_Site?listen?new?seed=42}"
STEP="${ZORV_SCENARIO_STEP:-0.05}"
# The frame size, "<width>x<height>": the menus lay out for nothing smaller than 960x540.
RES="${ZORV_SCENARIO_RES:-320x180}"
# A scenario that waits on work done against the wall clock (a site thumbnail is encoded on the
# thread pool) runs paced at ZORV_SCENARIO_FPS frames a second, so game time keeps to real time.
PACING=-benchmark
if [ -n "${ZORV_SCENARIO_FPS:-}" ]; then
    PACING="-fps=$ZORV_SCENARIO_FPS"
fi

if [ -z "${ZORV_SCENARIO_KEEP:-}" ]; then
    rm -rf "$SAVED"
fi
mkdir -p "$SAVED"
# A second launch plays on the sites a first launch saved: ZORV_SCENARIO_SAVES_FROM names that
# run's saved folder, whose saved sites, written expectations and player id are copied in before
# the game starts.
if [ -n "${ZORV_SCENARIO_SAVES_FROM:-}" ]; then
    [ -d "$ZORV_SCENARIO_SAVES_FROM/SaveGames" ] || { echo "RunScenario $SCENARIO: no saved sites in $ZORV_SCENARIO_SAVES_FROM"; exit 1; }
    cp -r "$ZORV_SCENARIO_SAVES_FROM/SaveGames" "$SAVED/"
    mkdir -p "$SAVED/AutoTest"
    find "$ZORV_SCENARIO_SAVES_FROM/AutoTest" -maxdepth 1 -name '*.txt' -exec cp {} "$SAVED/AutoTest/" \; 2>/dev/null || true
    # The same player starts the game again: the host knows a worker by the player id their
    # profile keeps, so the first launch's id comes along with its sites (and nothing else of
    # its settings).
    ID_LINE=$(grep -h -m1 -x "Id=[0-9a-f]\{32\}" "$ZORV_SCENARIO_SAVES_FROM/Config/GameUserSettings.ini" 2>/dev/null)
    if [ -n "$ID_LINE" ]; then
        mkdir -p "$SAVED/Config"
        printf '[Zorvane.Player]\n%s\n' "$ID_LINE" >"$SAVED/Config/GameUserSettings.ini"
    fi
fi
LOG="$SAVED/$SCENARIO.log"
# ZORV_SCENARIO_DAMAGED_SLOT: a slot whose save file is garbage before the game starts.
if [ -n "${ZORV_SCENARIO_DAMAGED_SLOT:-}" ]; then
    mkdir -p "$SAVED/SaveGames"
    printf 'ZORVANE damaged save: these bytes are no site\n%.0s' $(seq 1 20) >"$SAVED/SaveGames/Zorvane_${ZORV_SCENARIO_DAMAGED_SLOT}.sav"
fi
# ZORV_SCENARIO_ARGS: further switches for the game (words split at spaces).
read -r -a EXTRA <<<"${ZORV_SCENARIO_ARGS:-}"
timeout 600 "$GAME" "$MAP" "-ZorvAutoTest=$SCENARIO" -ZorvAutoQuit -offscreen "-resx=${RES%x*}" "-resy=${RES#*x}" \
    "-fixedstep=$STEP" "$PACING" -NetBindAddress=127.0.0.1 "-NetPort=$PORT" "-saved=$SAVED" "${EXTRA[@]}" >"$LOG" 2>&1
STATUS=$?
grep -E "AUTOTEST" "$LOG"

fail() { echo "RunScenario $SCENARIO: $*"; exit 1; }
[ "$STATUS" -eq 0 ] || fail "the game ended with status $STATUS"
grep -qF "AUTOTEST start scenario=$SCENARIO" "$LOG" || fail "no start line"
RESULTS=$(grep -c "AUTOTEST RESULT " "$LOG")
[ "$RESULTS" -eq 1 ] || fail "$RESULTS result lines"
grep -qE "AUTOTEST RESULT scenario=$SCENARIO $EXPECT\$" "$LOG" || fail "the result line is not '$EXPECT'"
# A scenario that quits the game its own way names the exit it must end with.
EXIT_LINE="Exit requested (${ZORV_SCENARIO_EXIT:-ZorvAutoQuit})"
grep -qF "$EXIT_LINE" "$LOG" || fail "the game did not quit after the result ('$EXIT_LINE')"
SHOTS=()
for SHOT in "$@"; do
    FILE="$SAVED/AutoTest/${SCENARIO}_${SHOT}.png"
    [ -s "$FILE" ] || fail "no screenshot $FILE"
    SHOTS+=("$FILE")
done
# Every shot must hold a picture: a frame of one colour is a camera in the ground or a frame
# drawn before the world, whatever the scenario's own checks say.
if [ "${#SHOTS[@]}" -gt 0 ]; then
    python3 "$(dirname "$0")/ShotIsNotBlank.py" "${SHOTS[@]}" || fail "a screenshot is blank"
fi
echo "RunScenario $SCENARIO: passed ($EXPECT)"
