#!/usr/bin/env bash
# Two real processes over UDP on 127.0.0.1: a host and three clients fill the site, a fifth
# player is refused as full, the clients leave and the host logs them out.
# Usage: TwoProcessNetTest.sh <zorvane executable> <scratch folder> [port]
set -u
GAME="$1"
DIR="$2"
PORT="${3:-27777}"
rm -rf "$DIR" && mkdir -p "$DIR"

fail() { echo "FAIL: $*"; for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done; exit 1; }

"$GAME" -nullrhi -NetHost="$PORT" -NetSeconds=30 -NetName=Host -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
HOST=$!
sleep 0.5
PIDS=()
for NAME in Ann Ben Cid; do
  "$GAME" -nullrhi -NetJoin=127.0.0.1:"$PORT" -NetName="$NAME" -NetSeconds=4 -saved="$DIR/$NAME" > "$DIR/$NAME.out" 2>&1 &
  PIDS+=($!)
done
sleep 2
"$GAME" -nullrhi -NetJoin=127.0.0.1:"$PORT" -NetName=Dot -NetSeconds=1 -saved="$DIR/Dot" > "$DIR/Dot.out" 2>&1
DOT=$?
for PID in "${PIDS[@]}"; do
  wait "$PID" || fail "a client did not join and leave cleanly"
done
wait "$HOST" || fail "the host failed"

[ "$DOT" -eq 2 ] || fail "the fifth player was not refused (exit $DOT)"
grep -qi "full" "$DIR/Dot.out" || fail "the refusal does not say the site is full"
for NAME in Ann Ben Cid; do
  grep -q "Login: $NAME" "$DIR/host.out" || fail "the host did not log $NAME in"
  grep -q "Logout: $NAME" "$DIR/host.out" || fail "the host did not log $NAME out"
  grep -q "Client sees host Host" "$DIR/$NAME.out" || fail "$NAME did not see the host"
done
echo "two-process net test passed"
