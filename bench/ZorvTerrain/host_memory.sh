#!/usr/bin/env bash
# A -nullrhi host of L_Site on seed 42 with three -nullrhi clients: the host's resident size
# (VmRSS) and high-water mark (VmHWM) from /proc at 30, 60, 120, 300, 450 and 600 seconds after
# the clients start, up to HOST_SECONDS (default 60). DUG=1 (the default) first digs the join bench's
# holes (the middles of the chunks under 12 x 12 columns, seven chunks down: about a thousand dug
# chunks) from a command file; DUG=0 measures the fresh site. HEAPTRACK=1 runs the host under
# heaptrack in raw mode and kills it at the end without its shutdown, so that what it "leaked"
# is what it held at that moment; interpret the raw file with heaptrack_interpret.
# Usage: host_memory.sh <zorvane executable> <scratch folder> [port]
set -u
GAME="$1"
DIR="$2"
PORT="${3:-29680}"
DUG="${DUG:-1}"
SECONDS_WANTED="${HOST_SECONDS:-60}"
rm -rf "$DIR"
mkdir -p "$DIR"
NEED=0
: > "$DIR/digs.txt"
if [ "$DUG" = 1 ]; then
  for ((LEVEL = 0; LEVEL < 7; ++LEVEL)); do for ((Y = -6; Y < 6; ++Y)); do for ((X = -6; X < 6; ++X)); do
    echo "ZorvTerrainDigAt $((800 * X + 400)) $((800 * Y + 400)) $((800 * LEVEL + 300)) 150" >> "$DIR/digs.txt"
  done; done; done
  NEED=1008
fi
PRE=()
[ "${HEAPTRACK:-0}" = 1 ] && PRE=(heaptrack -r -o "$DIR/heaptrack")
"${PRE[@]}" "$GAME" "L_Site?listen?new?seed=42" -nullrhi -NetBindAddress=127.0.0.1 -NetPort="$PORT" -NetName=Hana \
  -ExitAfterSeconds=$((SECONDS_WANTED + 200)) -ExecCmdsFile="$DIR/digs.txt" -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
HOST=$!
for ((W = 0; W < 6000; ++W)); do
  [ "$(grep -c "ZorvTerrainDigAt: dug" "$DIR/host.out")" -ge "$NEED" ] && grep -q "Listening on port" "$DIR/host.out" && break
  sleep 0.1
done
[ "${HEAPTRACK:-0}" = 1 ] && HOST=$(pgrep -P "$HOST" | head -1)
NAMES=(Ann Ben Cat)
for I in 0 1 2; do
  "$GAME" "127.0.0.1:$PORT" -nullrhi -NetName="${NAMES[$I]}" -ExitAfterSeconds=$((SECONDS_WANTED + 40)) -saved="$DIR/c$I" > "$DIR/c$I.out" 2>&1 &
done
T0=$(date +%s)
for S in 30 60 120 300 450 600; do
  [ "$S" -gt "$SECONDS_WANTED" ] && break
  while [ $(($(date +%s) - T0)) -lt "$S" ]; do sleep 1; done
  echo "t=$S $(grep -E 'VmRSS|VmHWM' "/proc/$HOST/status" | tr -s ' \t' ' ' | tr '\n' ' ')"
done
while [ $(($(date +%s) - T0)) -lt "$SECONDS_WANTED" ]; do sleep 1; done
if [ "${HEAPTRACK:-0}" = 1 ]; then kill -9 "$HOST"; else kill -INT "$HOST"; fi
wait
