#!/usr/bin/env bash
# Two processes on 127.0.0.1: a host opens L_Site on seed 42 and digs round holes at the middles
# of the chunks under 12 x 12 columns, seven chunks down (about a thousand dug chunks, as the join
# bench digs), then a client joins it. Prints the client's times from its connect to the
# snapshot's install and to its first frame with the ground in under its worker. CLIENT_RENDER
# replaces the client's render options (-nullrhi: a client that draws nothing).
# Usage: join_two_process.sh <zorvane executable> <scratch folder> [port]
set -u
GAME="$1"
DIR="$2"
PORT="${3:-29640}"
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
timeout 120 "$GAME" "127.0.0.1:$PORT" ${CLIENT_RENDER:--offscreen -resx=320 -resy=180} -NetName=Ann -ExitAfterSeconds=30 -saved="$DIR/client" \
  > "$DIR/client.out" 2>&1
kill "$HOST" 2>/dev/null
wait "$HOST" 2>/dev/null
ms() { echo "$1" | sed -E 's/^\[([0-9.]+)-([0-9]+)\.([0-9]+)\.([0-9]+):([0-9]+)\].*/\2 \3 \4 \5/' | awk '{print (($1*60+$2)*60+$3)*1000+$4}'; }
CONNECT=$(grep -m1 -E "LogNet: Log: Joining " "$DIR/client.out")
SYNCED=$(grep -m1 "Client terrain synced" "$DIR/client.out")
GROUND=$(grep -m1 "the ground under" "$DIR/client.out")
echo "host: $(grep -m1 -o "Terrain sync to [^:]*: [0-9]* parts" "$DIR/host.out")"
echo "client: $SYNCED"
echo "client: $GROUND"
[ -n "$CONNECT" ] && [ -n "$SYNCED" ] && [ -n "$GROUND" ] || { echo "a line is missing; see $DIR"; exit 1; }
echo "connect to install: $(( $(ms "$SYNCED") - $(ms "$CONNECT") )) ms; connect to ground under the worker: $(( $(ms "$GROUND") - $(ms "$CONNECT") )) ms"
