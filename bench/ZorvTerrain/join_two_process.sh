#!/usr/bin/env bash
# Two processes on 127.0.0.1 (or more): a host opens L_Site on seed 42 and digs round holes at
# the middles of the chunks under 12 x 12 columns, seven chunks down (about a thousand dug
# chunks, as the join bench digs), then CLIENTS clients (1 to 3, default 1) join it at once.
# Prints each client's times from its connect to the snapshot's install and to its first frame
# with the ground in under its worker, and from its process's start to that frame (the wait of
# a player who starts the game with the host's address), the host's send of each snapshot, and
# the slowest join.
# CLIENT_RENDER replaces the clients' render options (-nullrhi: clients that draw nothing).
# CLIENT_SECONDS is how long each client stays (default 30; the join is over in a few seconds).
# Usage: join_two_process.sh <zorvane executable> <scratch folder> [port]
set -u
GAME="$1"
DIR="$2"
PORT="${3:-29640}"
CLIENTS="${CLIENTS:-1}"
CLIENT_SECONDS="${CLIENT_SECONDS:-30}"
NAMES=(Ann Ben Cat)
rm -rf "$DIR" && mkdir -p "$DIR"
DIGS=""
for ((LEVEL = 0; LEVEL < 7; ++LEVEL)); do
  for ((Y = -6; Y < 6; ++Y)); do
    for ((X = -6; X < 6; ++X)); do
      DIGS+="ZorvTerrainDigAt $((800 * X + 400)) $((800 * Y + 400)) $((800 * LEVEL + 300)) 150;"
    done
  done
done
timeout 300 "$GAME" "L_Site?listen?new?seed=42" -nullrhi -NetBindAddress=127.0.0.1 -NetPort="$PORT" -NetName=Hana \
  -ExitAfterSeconds=240 "-ExecCmds=$DIGS" -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
HOST=$!
for ((WAIT = 0; WAIT < 1200; ++WAIT)); do
  [ "$(grep -c "ZorvTerrainDigAt: dug" "$DIR/host.out")" -ge 1008 ] && grep -q "Listening on port" "$DIR/host.out" && break
  sleep 0.1
done
sleep 2
JOINERS=()
for ((I = 0; I < CLIENTS; ++I)); do
  OUT="$DIR/client.out"
  [ "$CLIENTS" -gt 1 ] && OUT="$DIR/client$I.out"
  timeout 120 "$GAME" "127.0.0.1:$PORT" ${CLIENT_RENDER:--offscreen -resx=320 -resy=180} -NetName="${NAMES[$I]}" -ExitAfterSeconds="$CLIENT_SECONDS" \
    -saved="$DIR/client$I" > "$OUT" 2>&1 &
  JOINERS+=($!)
done
wait "${JOINERS[@]}"
kill "$HOST" 2>/dev/null
wait "$HOST" 2>/dev/null
ms() { echo "$1" | sed -E 's/^\[([0-9.]+)-([0-9]+)\.([0-9]+)\.([0-9]+):([0-9]+)\].*/\2 \3 \4 \5/' | awk '{print (($1*60+$2)*60+$3)*1000+$4}'; }
grep -o "Terrain sync to [^:]*: [0-9]* parts.*\|Terrain snapshot for [^:]*: all .*" "$DIR/host.out" | sed 's/^/host: /'
SLOWEST=0
SLOWEST_START=0
for ((I = 0; I < CLIENTS; ++I)); do
  OUT="$DIR/client.out"
  [ "$CLIENTS" -gt 1 ] && OUT="$DIR/client$I.out"
  STARTED=$(grep -m1 "LogInit: Log: Zorvane starting." "$OUT")
  CONNECT=$(grep -m1 -E "LogNet: Log: Joining " "$OUT")
  SYNCED=$(grep -m1 -E "Client terrain (installed|synced)" "$OUT")
  GROUND=$(grep -m1 "the ground under" "$OUT")
  echo "client: $SYNCED"
  echo "client: $GROUND"
  [ -n "$CONNECT" ] && [ -n "$SYNCED" ] && [ -n "$GROUND" ] || { echo "a line is missing; see $OUT"; exit 1; }
  TO_GROUND=$(( $(ms "$GROUND") - $(ms "$CONNECT") ))
  START_TO_GROUND=$(( $(ms "$GROUND") - $(ms "$STARTED") ))
  echo "${NAMES[$I]}: connect to install: $(( $(ms "$SYNCED") - $(ms "$CONNECT") )) ms; connect to ground under the worker: $TO_GROUND ms;" \
    "process start to connect: $(( $(ms "$CONNECT") - $(ms "$STARTED") )) ms, to ground under the worker: $START_TO_GROUND ms"
  [ "$TO_GROUND" -gt "$SLOWEST" ] && SLOWEST=$TO_GROUND
  [ "$START_TO_GROUND" -gt "$SLOWEST_START" ] && SLOWEST_START=$START_TO_GROUND
done
[ "$CLIENTS" -gt 1 ] && echo "slowest of $CLIENTS clients, connect to ground under the worker: $SLOWEST ms; process start to it: $SLOWEST_START ms"
exit 0
