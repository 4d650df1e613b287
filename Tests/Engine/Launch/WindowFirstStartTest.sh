#!/usr/bin/env bash
# A player's very first start, in a window on a machine without a GPU (the virtual display's GL is
# a software rasteriser): on a fresh saved folder the game starts windowed at LOW, in a window of
# the software start's size made to fit the screen (and shows it), and keeps that; the desktop it
# measures by is the display's own. Each screen size is a fresh start that quits after a few
# frames; the kept settings are read back from the saved folder's Config. A second start in a
# folder is no first launch, and its window is given what the first one kept. Skipped (status 77)
# where no virtual display can be started.
# Usage: WindowFirstStartTest.sh <zorvane executable> <scratch folder>
set -u
GAME="$1"
DIR="$2"
rm -rf "$DIR" && mkdir -p "$DIR"
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
FAILED=0
fail() { echo "FAIL ($CASE): $*"; FAILED=1; }

# The value of Key in [Section] of an ini file, or nothing.
ini() {
    awk -v S="[$2]" -v K="$3" '
        /^\[/ { In = ($0 == S); next }
        In { P = index($0, "="); if (P > 0 && substr($0, 1, P - 1) == K) { print substr($0, P + 1); exit } }' "$1"
}

# start <folder> <screen>: one start in a window on a virtual screen of that size.
start() {
    timeout 120 xvfb-run -a -s "-screen 0 $2x24" "$GAME" L_Menu -ExitAfterFrames=8 "-ExecCmds=Screenshot frame" -saved="$1/Saved" \
        >"$1/run.out" 2>&1
}

# The width and height of a PNG picture, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" 2>/dev/null | awk '{ printf "%d %d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# screen, then the kept window mode, width, height, quality and render scale. The start is 1280 x
# 720, made smaller to fit a smaller screen; the render scale follows the desktop's pixel count
# (about as many as 3840 x 2160 are drawn: 75 % of 5120 x 2880).
CASES=(
    "1280x720  2 1280 720 0 100"
    "1024x768  2 1024 576 0 100"
    "5120x2880 2 1280 720 0 75"
)
for Row in "${CASES[@]}"; do
    read -r SCREEN MODE W H QUALITY SCALE <<<"$Row"
    CASE="screen $SCREEN"
    RUN="$DIR/$SCREEN"
    mkdir -p "$RUN"
    start "$RUN" "$SCREEN"
    STATUS=$?
    [ "$STATUS" -ne 124 ] || { fail "still running after 120 s"; cat "$RUN/run.out"; continue; }
    [ "$STATUS" -eq 0 ] || { fail "exited with status $STATUS"; cat "$RUN/run.out"; continue; }
    if ! grep -Eq "Renderer: Window, [0-9]+x[0-9]+ on .*(llvmpipe|softpipe|swrast|Software)" "$RUN/run.out"; then
        echo "SKIP: the virtual display's GL is not a software rasteriser here"
        grep "Renderer:" "$RUN/run.out"
        exit 77
    fi
    INI="$RUN/Saved/Config/GameUserSettings.ini"
    [ -f "$INI" ] || { fail "no settings kept in $INI"; cat "$RUN/run.out"; continue; }
    GOT="$(ini "$INI" Engine.Video FullscreenMode) $(ini "$INI" Engine.Video ResolutionSizeX) $(ini "$INI" Engine.Video ResolutionSizeY)"
    GOT="$GOT $(ini "$INI" /Script/Zorvane.Settings Quality) $(ini "$INI" Engine.Video QualityLevel)"
    GOT="$GOT $(ini "$INI" /Script/Zorvane.Settings RenderScale) $(ini "$INI" /Script/Zorvane.Settings VideoConfigured)"
    WANT="$MODE $W $H $QUALITY $QUALITY $SCALE True"
    [ "$GOT" = "$WANT" ] || fail "kept mode, size, quality, engine quality, render scale, configured: '$GOT', not '$WANT'"
    grep -q "Video: first launch on a software rasteriser, windowed ${W}x${H} at LOW (desktop $SCREEN" "$RUN/run.out" ||
        fail "no software first-launch line for ${W}x${H} on the desktop $SCREEN: $(grep 'Video:' "$RUN/run.out")"
    grep -q "borderless at the desktop" "$RUN/run.out" && fail "a borderless first launch was logged after the software start"
    # The window shows the kept size, whatever size it was opened at.
    FRAME="$(png_size "$RUN/Saved/Screenshots/frame.png")"
    [ "$FRAME" = "$W $H" ] || fail "the window's frame is '$FRAME', not '$W $H'"
    echo "$CASE: kept '$GOT'"
done

# Started again in the folder of the small screen: no first launch is made, the kept settings
# stand, and the window, opened at 1280 x 720 as always, is given the kept 1024 x 576.
CASE="second start on 1024x768"
RUN="$DIR/1024x768"
cp "$RUN/Saved/Config/GameUserSettings.ini" "$DIR/first.ini"
mv "$RUN/run.out" "$RUN/first.out"
rm -f "$RUN/Saved/Screenshots/frame.png"
start "$RUN" 1024x768 || fail "exited with status $?"
grep -q "Video: first launch" "$RUN/run.out" && fail "a second first launch: $(grep 'Video:' "$RUN/run.out")"
cmp -s "$DIR/first.ini" "$RUN/Saved/Config/GameUserSettings.ini" || fail "the kept settings changed: $(diff "$DIR/first.ini" "$RUN/Saved/Config/GameUserSettings.ini")"
FRAME="$(png_size "$RUN/Saved/Screenshots/frame.png")"
[ "$FRAME" = "1024 576" ] || fail "the window's frame is '$FRAME', not the kept '1024 576'"

[ "$FAILED" -eq 0 ] || exit 1
echo "window first start passed"
