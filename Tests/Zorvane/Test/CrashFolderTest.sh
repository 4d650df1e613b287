#!/usr/bin/env bash
# A test run that asks for a crash ("ZorvTestCrash") ends crashed and leaves its crash folder in
# the saved folder's Crashes/: the context file with the fatal line and the run's log.
#   CrashFolderTest.sh <zorvane> <saved dir> <port>
set -uo pipefail
GAME="$1"; SAVED="$2"; PORT="$3"
rm -rf "$SAVED"
mkdir -p "$SAVED"
timeout 120 "$GAME" "L_Site?listen?new?seed=42" -ZorvAutoTest=crashtest -offscreen -resx=320 -resy=180 -fixedstep=0.05 -benchmark \
    -NetBindAddress=127.0.0.1 "-NetPort=$PORT" "-saved=$SAVED" "-ExecCmds=ZorvTestCrash" >"$SAVED/out.txt" 2>&1
STATUS=$?
fail() { echo "CrashFolderTest: $*"; exit 1; }
[ "$STATUS" -ne 0 ] && [ "$STATUS" -ne 124 ] || fail "the game did not crash (status $STATUS)"
FOLDERS=("$SAVED"/Crashes/Crash-*)
[ -d "${FOLDERS[0]}" ] || fail "no crash folder in $SAVED/Crashes"
CONTEXT="${FOLDERS[0]}/CrashContext.runtime-xml"
grep -qF "<ErrorMessage>ZorvTestCrash: the crash a test run asked for.</ErrorMessage>" "$CONTEXT" || fail "no error message in $CONTEXT"
grep -qF "<EngineMode>Game</EngineMode>" "$CONTEXT" || fail "no engine mode in $CONTEXT"
grep -qF "FieldNotes: crashing on purpose (ZorvTestCrash) to test crash reports" "${FOLDERS[0]}/Zorvane.log" || fail "the log in the crash folder lacks the warning"
echo "CrashFolderTest: the crash left its folder"
