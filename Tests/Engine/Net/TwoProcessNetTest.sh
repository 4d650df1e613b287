#!/usr/bin/env bash
# Real processes over UDP on 127.0.0.1: a host opens the site with "?listen", three players join
# by address and fill it, a fifth player is refused as full, the players leave and the host logs
# them out.
# Usage: TwoProcessNetTest.sh <zorvane executable> <scratch folder> [port]
set -u
GAME="$1"
DIR="$2"
PORT="${3:-27777}"
rm -rf "$DIR" && mkdir -p "$DIR"
# Paced at 60 frames a second with a 1/30 s step: game time runs at twice the wall clock.
COMMON=(-nullrhi -fixedstep=0.0333)

fail() { echo "FAIL: $*"; for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done; kill "${ALL[@]}" 2>/dev/null; exit 1; }
ALL=()

# shellcheck source=WaitForLog.sh
source "$(dirname "$0")/WaitForLog.sh"

# The port may be held by another program on this machine: try a few others before failing.
for TRY in 0 1 2 3; do
  "$GAME" "L_Site?listen" "${COMMON[@]}" -NetBindAddress=127.0.0.1 -NetPort="$PORT" -NetName=Hana -ExitAfterSeconds=240 \
    -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
  HOST=$!
  ALL+=("$HOST")
  wait_for "$DIR/host.out" "Listening on port\|Could not listen" 1 60 || fail "the host did not start listening"
  grep -q "Listening on port" "$DIR/host.out" && break
  kill -TERM "$HOST" 2>/dev/null; wait "$HOST" 2>/dev/null
  [ "$TRY" -eq 3 ] && fail "the host found no free port"
  PORT=$((PORT + 10))
done
PIDS=()
for NAME in Ann Ben Cid; do
  "$GAME" "127.0.0.1:$PORT" "${COMMON[@]}" -NetName="$NAME" -ExitAfterSeconds=30 -saved="$DIR/$NAME" > "$DIR/$NAME.out" 2>&1 &
  PIDS+=($!)
  ALL+=($!)
done
wait_for "$DIR/host.out" "Login: " 3 60 || fail "the host did not log three players in"
"$GAME" "127.0.0.1:$PORT" "${COMMON[@]}" -NetName=Dot -ExitAfterSeconds=4 -saved="$DIR/Dot" > "$DIR/Dot.out" 2>&1
for PID in "${PIDS[@]}"; do
  wait "$PID" || fail "a player's process failed"
done
wait_for "$DIR/host.out" "Logout: " 3 60 || fail "the host did not log three players out"
kill -TERM "$HOST"
wait "$HOST" || fail "the host's process failed"

grep -q "Refused Dot: .*full" "$DIR/host.out" || fail "the host did not refuse the fifth player as full"
grep -qi "FailureReceived.*full" "$DIR/Dot.out" || fail "the fifth player was not told the site is full"
for NAME in Ann Ben Cid; do
  grep -q "Login: $NAME" "$DIR/host.out" || fail "the host did not log $NAME in"
  grep -q "Logout: $NAME" "$DIR/host.out" || fail "the host did not log $NAME out"
  grep -q "Welcomed by host Hana" "$DIR/$NAME.out" || fail "$NAME did not see the host"
  grep -q "Map L_Site loaded" "$DIR/$NAME.out" || fail "$NAME did not load the host's map"
done
echo "two-process net test passed"
