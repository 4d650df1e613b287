#!/usr/bin/env bash
# Terrain sync between real processes over UDP on 127.0.0.1: a host opens the terrain test map
# with "?listen" and digs a row of holes over time; players join while it digs, take the ground
# in snapshot parts, apply the later digs, and report their terrain hash. Passes when the host's
# log shows, for every player, a report with the host's last seq and hash marked MATCH.
# Usage: TerrainTwoProcessTest.sh <zorvane executable> <scratch folder> <port> <players 1-3>
set -u
GAME="$1"
DIR="$2"
PORT="$3"
PLAYERS="$4"
DIGS=60
rm -rf "$DIR" && mkdir -p "$DIR"
# Paced at 60 frames a second with a 0.2 s step: game time runs twelve times the wall clock, so
# the 30 s hash reports come every 2.5 s. Each process is also bounded in wall time.
COMMON=(-nullrhi -fixedstep=0.2)

fail() { echo "FAIL: $*"; for f in "$DIR"/*.out; do echo "--- $f"; grep -E "Terrain|Net|Login|Logout|Error|Warning" "$f" | grep -v "ZorvTerrainDigs: dig"; done; exit 1; }

# One dig a second of game time for 60 s; the players start 1 s of wall time (12 s of game time) in.
# Other runs on this machine may hold the port: then the next of a few ports is tried.
HOST=""
for _ in 0 1 2 3; do
  timeout 90 "$GAME" "L_TerrainTest?listen" "${COMMON[@]}" -NetBindAddress=127.0.0.1 -NetPort="$PORT" -NetName=Hana \
    -ExitAfterSeconds=200 "-ExecCmds=ZorvTerrainDigs $DIGS 1" -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
  HOST=$!
  for ((WAIT = 0; WAIT < 100; ++WAIT)); do
    grep -qE "Listening on port|Could not listen" "$DIR/host.out" && break
    sleep 0.1
  done
  if ! grep -q "Could not listen" "$DIR/host.out"; then sleep 1; break; fi
  kill "$HOST" 2>/dev/null; wait "$HOST" 2>/dev/null
  echo "port $PORT is taken; trying $((PORT + 10))"
  PORT=$((PORT + 10))
done
PIDS=()
for ((I = 1; I <= PLAYERS; ++I)); do
  timeout 90 "$GAME" "127.0.0.1:$PORT" "${COMMON[@]}" -NetName="Player$I" -ExitAfterSeconds=160 -saved="$DIR/p$I" \
    > "$DIR/p$I.out" 2>&1 &
  PIDS+=($!)
done
for PID in "${PIDS[@]}"; do
  wait "$PID" || fail "a player's process failed"
done
wait "$HOST" || fail "the host's process failed"

LAST=$(grep -o "ZorvTerrainDigs: dig $DIGS of $DIGS, seq [0-9]*, hash [0-9a-f]*" "$DIR/host.out") || fail "the host did not finish its digs"
SEQ=$(echo "$LAST" | sed -E 's/.*seq ([0-9]+), hash.*/\1/')
HASH=$(echo "$LAST" | sed -E 's/.*hash ([0-9a-f]+)$/\1/')
for ((I = 1; I <= PLAYERS; ++I)); do
  SYNCED=$(grep -o "Client terrain synced: [0-9]* bytes, seq [0-9]*" "$DIR/p$I.out") || fail "Player$I never synced its terrain"
  AT=$(echo "$SYNCED" | sed -E 's/.*seq //')
  { [ "$AT" -gt 0 ] && [ "$AT" -lt "$SEQ" ]; } || fail "Player$I did not join while the host was digging (snapshot at seq $AT)"
done
MATCHES=$(grep -o "Terrain hash report from [A-Za-z_0-9]*: seq $SEQ hash $HASH -> server seq $SEQ hash $HASH : MATCH" \
  "$DIR/host.out" | sed -E 's/.*from ([A-Za-z_0-9]*):.*/\1/' | sort -u | wc -l)
[ "$MATCHES" -eq "$PLAYERS" ] || fail "$MATCHES of $PLAYERS players reported seq $SEQ hash $HASH as MATCH"
# A report sent while a batch is on the way may trail the host by a seq; at the same seq the hashes
# must agree.
if grep -oE "seq [0-9]+ hash [0-9a-f]+ -> server seq [0-9]+ hash [0-9a-f]+ : DIFFERENT" "$DIR/host.out" |
  awk 'NF && $2 == $8 { found = 1 } END { exit !found }'; then
  fail "a player's ground differed from the host's at the same seq"
fi
echo "terrain two-process test passed: $PLAYERS player(s) at seq $SEQ hash $HASH"
