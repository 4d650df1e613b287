#!/usr/bin/env bash
# A headless run's sound is the silent loopback output, which needs no system sound service:
# with the home, config, cache, runtime and temporary folders all pointed at one empty folder,
# a run with -nullrhi leaves that folder empty (only the run's own saved folder is written),
# and so does one with -offscreen but for Mesa's shader cache, which the software renderer
# keeps in the user's cache folder on purpose (it spares later runs the shader compiles).
# Usage: HeadlessAudioTouchesNoSystemFolderTest.sh <zorvane executable> <scratch folder>
set -u
GAME="$1"
DIR="$2"
rm -rf "$DIR" && mkdir -p "$DIR"
fail() { echo "FAIL: $*"; cat "$DIR"/*.out; exit 1; }
# The software renderer's shader cache stays where the user's runs keep it, so the offscreen run
# does not compile every shader again from cold (minutes on a busy machine).
export MESA_SHADER_CACHE_DIR="${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/mesa_shader_cache}"

for MODE in -nullrhi -offscreen; do
  USER_DIR="$DIR/user$MODE"
  mkdir -p "$USER_DIR"
  HOME="$USER_DIR" TMPDIR="$USER_DIR" XDG_CONFIG_HOME="$USER_DIR" XDG_CACHE_HOME="$USER_DIR" XDG_DATA_HOME="$USER_DIR" \
    XDG_RUNTIME_DIR="$USER_DIR" timeout 280 "$GAME" L_Menu "$MODE" -resx=320 -resy=180 -fixedstep=0.0333 -benchmark \
    -ExitAfterFrames=10 -saved="$DIR/Saved$MODE" >"$DIR/run$MODE.out" 2>&1 || fail "$MODE: the game exited with $?"
  grep -q "OpenAL Soft loopback output" "$DIR/run$MODE.out" || fail "$MODE: no loopback output was opened"
  LEFT=$(find "$USER_DIR" -mindepth 1 -path "$USER_DIR/mesa_shader_cache*" -prune -o -print)
  [ -z "$LEFT" ] || fail "$MODE: the run wrote outside its saved folder: $LEFT"
  echo "$MODE: loopback sound, nothing written outside the saved folder"
done
