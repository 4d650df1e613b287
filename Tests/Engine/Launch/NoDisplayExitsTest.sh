#!/usr/bin/env bash
# A run that asks for a window on a machine with no display says so in one line, names
# -offscreen, and exits with an error within seconds instead of playing an offscreen game that
# reads no input.
# Usage: NoDisplayExitsTest.sh <zorvane executable> <scratch folder>
set -u
GAME="$1"
DIR="$2"
rm -rf "$DIR" && mkdir -p "$DIR"
fail() { echo "FAIL: $*"; cat "$DIR/run.out"; exit 1; }

timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$GAME" L_Menu -saved="$DIR/Saved" >"$DIR/run.out" 2>&1
STATUS=$?
[ "$STATUS" -ne 124 ] || fail "still running after 30 s"
[ "$STATUS" -ne 0 ] || fail "exited with status 0"
LINES=$(grep -c "No window could be opened" "$DIR/run.out")
[ "$LINES" -eq 1 ] || fail "$LINES lines saying no window could be opened (expected 1)"
grep "No window could be opened" "$DIR/run.out" | grep -q -- "-offscreen" || fail "the line does not name -offscreen"
grep -q "Renderer: " "$DIR/run.out" && fail "a renderer was made anyway"
echo "no display: exited with status $STATUS, saying: $(grep "No window could be opened" "$DIR/run.out")"
