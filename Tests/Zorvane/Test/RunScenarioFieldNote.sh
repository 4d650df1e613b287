#!/usr/bin/env bash
# Runs the field-note scenarios against a stand-in notes service on the loopback
# (NotesStub.py), as the game would talk to the real one.
#   RunScenarioFieldNote.sh solo <zorvane> <saved dir> <port> <stub port> <result> <check result> [shot ...]
#     "fieldnote" on a fresh site, then "fieldnotecheck" in a new process on the same folder.
#   RunScenarioFieldNote.sh pair <zorvane> <saved dir> <port> <stub port> <host result> <client result>
#     "fnhost" hosts a site, "fnclient" joins it; each files a note from its own machine.
set -uo pipefail
MODE="$1"; GAME="$2"; SAVED="$3"; PORT="$4"; STUB_PORT="$5"; FIRST_EXPECT="$6"; SECOND_EXPECT="$7"; shift 7
HERE="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$SAVED"
mkdir -p "$SAVED"
python3 "$HERE/NotesStub.py" "$STUB_PORT" "$SAVED/stub.log" >"$SAVED/stub.out" 2>&1 &
STUB=$!
trap 'kill $STUB 2>/dev/null' EXIT
for _ in $(seq 1 50); do
    grep -q "listening" "$SAVED/stub.out" 2>/dev/null && break
    sleep 0.1
done
grep -q "listening" "$SAVED/stub.out" || { echo "RunScenarioFieldNote: the stub did not start"; cat "$SAVED/stub.out"; exit 1; }
NOTES="-ZorvNotesUrl=http://127.0.0.1:$STUB_PORT/api/notes -ZorvHeartbeatSeconds=4"

if [ "$MODE" = solo ]; then
    # The photo of the moment is the frame at 1600 x 900. Paced: the slip comes up, the photo is
    # read back and the notes go out on the wall clock, which an unpaced run outruns many times.
    export ZORV_SCENARIO_FPS=20
    ZORV_SCENARIO_RES=1600x900 ZORV_SCENARIO_ARGS="$NOTES" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/first" "$PORT" fieldnote "$FIRST_EXPECT" "$@" || exit 1
    ZORV_SCENARIO_KEEP=1 ZORV_SCENARIO_ARGS="$NOTES" ZORV_SCENARIO_MAP="L_Site?listen" \
        "$HERE/RunScenario.sh" "$GAME" "$SAVED/first" "$PORT" fieldnotecheck "$SECOND_EXPECT" || exit 1
    echo "RunScenarioFieldNote fieldnote/fieldnotecheck: passed"
    exit 0
fi

# The crew pair: the host's site and a client joining it, each filing from its own machine; the
# photos are of 960 x 540 frames.
ZORV_SCENARIO_RES=960x540 ZORV_SCENARIO_ARGS="$NOTES" \
    "$HERE/RunScenarioCrew.sh" "$GAME" "$SAVED/pair" "$PORT" fnhost "$FIRST_EXPECT" fnclient "$SECOND_EXPECT" || exit 1
echo "RunScenarioFieldNote fnhost/fnclient: passed"
