#!/usr/bin/env bash
# A run in a window, as a player starts it, on a display of its own: the window is opened beside
# the map's load, the first frames are drawn into it at the size asked for, its events are read,
# and the run ends cleanly. Skipped (status 77) where no virtual display can be started.
# Usage: WindowStartTest.sh <zorvane executable> <scratch folder>
set -u
GAME="$1"
DIR="$2"
rm -rf "$DIR" && mkdir -p "$DIR"
fail() { echo "FAIL: $*"; cat "$DIR/run.out"; exit 1; }
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }

timeout 120 xvfb-run -a -s "-screen 0 1920x1080x24" "$GAME" L_Menu -resx=960 -resy=540 -ExitAfterFrames=5 -saved="$DIR/Saved" \
    >"$DIR/run.out" 2>&1
STATUS=$?
[ "$STATUS" -ne 124 ] || fail "still running after 120 s"
[ "$STATUS" -eq 0 ] || fail "exited with status $STATUS"
grep -q "Renderer: Window, 960x540 on " "$DIR/run.out" || fail "no window's renderer at the size asked for"
grep -q "First frame done" "$DIR/run.out" || fail "no first frame"
grep -q "Start: window system checked" "$DIR/run.out" || fail "the display was not checked on the game thread"
grep -q "Start: render device opened" "$DIR/run.out" || fail "no window opened"
grep -q "No window could" "$DIR/run.out" && fail "a window was refused"
echo "window start: $(grep -o 'First frame done [0-9]* ms' "$DIR/run.out")"
