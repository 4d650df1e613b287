#!/usr/bin/env bash
# Runs a game command line with its output passed through, then names how the process ended:
# "clean exit (status 0)" only when it returned 0. Rows judged by a log line add that phrase to
# their pattern, so a crash or an error exit after the line still fails the row.
# Usage: RunToCleanExit.sh <executable> [arguments...]
set -u
"$@" 2>&1
STATUS=$?
if [ "$STATUS" -eq 0 ]; then
    echo "RunToCleanExit: clean exit (status 0)"
else
    echo "RunToCleanExit: the process ended with status $STATUS"
fi
exit "$STATUS"
