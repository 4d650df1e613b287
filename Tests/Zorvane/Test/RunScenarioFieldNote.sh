#!/usr/bin/env bash
# Runs the field-note scenarios against a stand-in notes service on the loopback
# (NotesStub.py), as the game would talk to the real one.
#   RunScenarioFieldNote.sh solo <zorvane> <saved dir> <port> <stub port> <result> <check result> [shot ...]
#     "fieldnote" on a fresh site, then "fieldnotecheck" in a new process on the same folder.
#   RunScenarioFieldNote.sh pair <zorvane> <saved dir> <port> <stub port> <host result> <client result>
#     "fnhost" hosts a site, "fnclient" joins it; each files a note from its own machine.
#   RunScenarioFieldNote.sh core <zorvane> <saved dir> <port> <stub port> <menu result> <crash result>
#     "fieldnotemenu" on the main menu at a first launch; then a launch that crashes on purpose
#     and "crashsend" at the launch after it, which offers and sends the crash report.
#   RunScenarioFieldNote.sh sample <zorvane> <saved dir> <port> <stub port> <result> -
#     "fieldnotesample": one sample note from the site the game opens on.
#   RunScenarioFieldNote.sh clicks <zorvane> <saved dir> <port> <stub port> <result> - [shot ...]
#     "clicks": the in-game screens worked by mouse, with a note over the pause menu.
set -uo pipefail
MODE="$1"; GAME="$2"; SAVED="$3"; PORT="$4"; STUB_PORT="$5"; FIRST_EXPECT="$6"; SECOND_EXPECT="$7"; shift 7
HERE="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$SAVED"
mkdir -p "$SAVED"
python3 "$HERE/NotesStub.py" "$STUB_PORT" "$SAVED/stub.log" >"$SAVED/stub.out" 2>&1 &
source "$HERE/../../Engine/Net/StopRunningJobs.sh"
trap stop_running_jobs EXIT
for _ in $(seq 1 50); do
    grep -q "listening" "$SAVED/stub.out" 2>/dev/null && break
    sleep 0.1
done
grep -q "listening" "$SAVED/stub.out" || { echo "RunScenarioFieldNote: the stub did not start"; cat "$SAVED/stub.out"; exit 1; }
NOTES="-ZorvNotesUrl=http://127.0.0.1:$STUB_PORT/api/notes -ZorvHeartbeatSeconds=4"
# The tests that answer the sign-in slips and the crash prompt switch them on, as self-tests
# go without them.
SLIPS="-ZorvSlips"

if [ "$MODE" = solo ]; then
    # The photo of the moment is the frame at 1600 x 900. Paced: the slip comes up, the photo is
    # read back and the notes go out on the wall clock, which an unpaced run outruns many times.
    export ZORV_SCENARIO_FPS=20
    ZORV_SCENARIO_RES=1600x900 ZORV_SCENARIO_ARGS="$NOTES $SLIPS" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/first" "$PORT" fieldnote "$FIRST_EXPECT" "$@" || exit 1
    ZORV_SCENARIO_KEEP=1 ZORV_SCENARIO_ARGS="$NOTES $SLIPS" ZORV_SCENARIO_MAP="L_Site?listen" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/first" "$PORT" fieldnotecheck "$SECOND_EXPECT" || exit 1
    echo "RunScenarioFieldNote fieldnote/fieldnotecheck: passed"
    exit 0
fi

if [ "$MODE" = core ]; then
    # The ticker scenarios need no site; they run paced, as their slips and sends keep to the
    # wall clock, and quit their own way.
    API="-ZorvApiBase=http://127.0.0.1:$STUB_PORT"
    export ZORV_SCENARIO_FPS=20 ZORV_SCENARIO_RES=960x540 ZORV_SCENARIO_MAP=L_Menu
    export ZORV_SCENARIO_EXIT="field notes core test done"
    ZORV_SCENARIO_ARGS="$API $SLIPS" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/menu" "$PORT" fieldnotemenu "$FIRST_EXPECT" signin board signin_f8 form stamp || exit 1
    # The launch that crashes has no notes address, so nothing asks it anything first.
    mkdir -p "$SAVED/crash"
    timeout 300 "$GAME" L_Menu -ZorvAutoTest=crashsend -ZorvTestCrash -offscreen -resx=960 -resy=540 -fps=20 \
        -NetBindAddress=127.0.0.1 "-NetPort=$PORT" "-saved=$SAVED/crash" >"$SAVED/crash/crashing.log" 2>&1
    STATUS=$?
    [ "$STATUS" -ne 0 ] || { echo "RunScenarioFieldNote: the crashing launch ended normally"; exit 1; }
    grep -qF "FieldNotes: crashing on purpose (ZorvTestCrash) to test crash reports" "$SAVED/crash/crashing.log" ||
        { echo "RunScenarioFieldNote: the launch did not crash on purpose"; tail -20 "$SAVED/crash/crashing.log"; exit 1; }
    ls "$SAVED"/crash/Crashes/*/CrashContext.runtime-xml >/dev/null 2>&1 ||
        { echo "RunScenarioFieldNote: the crash left no crash folder"; exit 1; }
    ZORV_SCENARIO_KEEP=1 ZORV_SCENARIO_ARGS="$API $SLIPS -ZorvCrashPrompt" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/crash" "$PORT" crashsend "$SECOND_EXPECT" prompt || exit 1
    grep -q "^/api/crash 201 " "$SAVED/stub.log" || { echo "RunScenarioFieldNote: the stub never took a crash report"; exit 1; }
    echo "RunScenarioFieldNote fieldnotemenu/crashsend: passed"
    exit 0
fi

if [ "$MODE" = clicks ]; then
    # The in-game screens by mouse, a note filed over the pause menu among them; it ends with the
    # pause menu's QUIT TO DESKTOP.
    ZORV_SCENARIO_FPS=20 ZORV_SCENARIO_RES=960x540 ZORV_SCENARIO_EXIT=quit ZORV_SCENARIO_ARGS="$NOTES" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/clicks" "$PORT" clicks "$FIRST_EXPECT" "$@" || exit 1
    echo "RunScenarioFieldNote clicks: passed"
    exit 0
fi

if [ "$MODE" = sample ]; then
    ZORV_SCENARIO_FPS=20 ZORV_SCENARIO_RES=960x540 ZORV_SCENARIO_EXIT="field notes sample done" ZORV_SCENARIO_ARGS="$NOTES" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/sample" "$PORT" fieldnotesample "$FIRST_EXPECT" || exit 1
    grep -q "^/api/notes 201 " "$SAVED/stub.log" || { echo "RunScenarioFieldNote: the stub never took the sample note"; exit 1; }
    echo "RunScenarioFieldNote fieldnotesample: passed"
    exit 0
fi

# The crew pair: the host's site and a client joining it, each filing from its own machine; the
# photos are of 960 x 540 frames.
ZORV_SCENARIO_RES=960x540 ZORV_SCENARIO_ARGS="$NOTES $SLIPS" \
    "$HERE/RunScenarioCrew.sh" "$GAME" "$SAVED/pair" "$PORT" fnhost "$FIRST_EXPECT" fnclient "$SECOND_EXPECT" || exit 1
echo "RunScenarioFieldNote fnhost/fnclient: passed"
