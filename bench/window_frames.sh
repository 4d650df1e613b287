#!/usr/bin/env bash
# The game in a window on a virtual display, drawn by the software rasteriser as on a machine
# without a GPU: how long a start takes to its first frame, and what the played site's frames
# cost at LOW and MEDIUM.
#
# First frame: RUNS starts (default 7) of the main menu and of L_Site, each on a fresh saved
# folder (a first launch: windowed at LOW), and as many headless (-nullrhi) for comparison;
# prints each start's "First frame done" milliseconds and the median, and keeps the median
# windowed menu start's log (its start spans) as first_frame.out.
#
# Played frames: L_Site at each level in LEVELS (default "0 1"), 1280 x 720, the worker standing
# at the spawn point (the launch's sign-in question already answered), for PLAY_SECONDS (default
# 20) after a few seconds to settle; prints the frame
# times the game logs every five seconds (mean, median, longest, and the whole process's
# processor time a frame) and their medians.
#
# Usage: window_frames.sh <zorvane executable> <scratch folder> [first|played|both]
set -u
GAME="$1"
DIR="$2"
WHAT="${3:-both}"
RUNS="${RUNS:-7}"
LEVELS="${LEVELS:-0 1}"
PLAYED="${PLAY_SECONDS:-20}"
rm -rf "$DIR" && mkdir -p "$DIR"
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 1; }

# The median of the numbers on stdin.
median() { sort -n | awk '{ V[NR] = $1 } END { if (NR) print V[int((NR + 1) / 2)] }'; }

# first_ms <log>: the milliseconds of its "First frame done" line.
first_ms() { sed -n 's/.*First frame done \([0-9]*\) ms after.*/\1/p' "$1" | head -1; }

if [ "$WHAT" != played ]; then
    for MAP in L_Menu L_Site; do
        for MODE in window nullrhi; do
            TIMES=()
            for ((I = 0; I < RUNS; ++I)); do
                RUN="$DIR/first_${MAP}_${MODE}_$I"
                mkdir -p "$RUN"
                if [ "$MODE" = window ]; then
                    timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" "$MAP" -ExitAfterFrames=3 -saved="$RUN/Saved" >"$RUN/run.out" 2>&1
                else
                    timeout 120 "$GAME" "$MAP" -nullrhi -ExitAfterFrames=3 -saved="$RUN/Saved" >"$RUN/run.out" 2>&1
                fi
                TIMES+=("$(first_ms "$RUN/run.out")")
            done
            MEDIAN="$(printf '%s\n' "${TIMES[@]}" | median)"
            echo "first frame, $MAP, $MODE: ${TIMES[*]} ms; median $MEDIAN ms"
            if [ "$MAP" = L_Menu ] && [ "$MODE" = window ]; then
                for ((I = 0; I < RUNS; ++I)); do
                    if [ "$(first_ms "$DIR/first_${MAP}_${MODE}_$I/run.out")" = "$MEDIAN" ]; then
                        cp "$DIR/first_${MAP}_${MODE}_$I/run.out" "$DIR/first_frame.out"
                        break
                    fi
                done
            fi
        done
    done
fi

if [ "$WHAT" != first ]; then
    for LEVEL in $LEVELS; do
        RUN="$DIR/played_q$LEVEL"
        mkdir -p "$RUN"
        # A first start keeps the software start's settings; the level is then written in.
        timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" L_Menu -ExitAfterFrames=3 -saved="$RUN/Saved" >"$RUN/setup.out" 2>&1
        INI="$RUN/Saved/Config/GameUserSettings.ini"
        [ -f "$INI" ] || { echo "no settings were kept in $INI"; exit 1; }
        sed -i -e "s/^Quality=.*/Quality=$LEVEL/" -e "s/^QualityLevel=.*/QualityLevel=$LEVEL/" "$INI"
        # The launch's playtester question counts as answered, so the frames timed are the site's
        # and not the sign-in card dimming the whole screen over it (asked once per machine).
        TESTER="$RUN/Saved/Playtester.json"
        if [ -f "$TESTER" ]; then
            sed -i 's/"asked_launch": *false/"asked_launch": true/' "$TESTER"
        else
            echo '{"asked_launch": true}' >"$TESTER"
        fi
        timeout $((PLAYED + 120)) xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" L_Site -LogFrameTimes=5 \
            -ExitAfterSeconds=$((PLAYED + 10)) "-ExecCmds=Screenshot played_q$LEVEL" -saved="$RUN/Saved" >"$RUN/run.out" 2>&1
        # The first two windows hold the start and the ground's streaming.
        LINES="$(grep "Frame times:" "$RUN/run.out" | tail -n +3)"
        [ -n "$LINES" ] || { echo "level $LEVEL: no frame times were logged"; tail -5 "$RUN/run.out"; continue; }
        MEAN="$(sed -n 's/.*mean \([0-9.]*\) ms.*/\1/p' <<<"$LINES" | median)"
        MED="$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$LINES" | median)"
        CPU="$(sed -n 's/.*the process \([0-9.]*\) ms of processor.*/\1/p' <<<"$LINES" | median)"
        echo "played frame, L_Site at level $LEVEL, 1280x720 window: mean $MEAN ms, median $MED ms, process $CPU ms of processor time a frame"
        sed 's/^/    /' <<<"$LINES"
    done
fi
