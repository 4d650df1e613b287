#!/usr/bin/env bash
# The host soak over UDP on 127.0.0.1: a real game host with "?listen", and in a second process
# the crowd of ZorvHostSoak.Crowd (joins and leaves, stalled joiners, a flood of refused calls,
# then a real player who must be in within two seconds). The host logs its frame times once a
# second; once the real player is in, the host's frames must stay under 16 ms of the game
# thread's processor time (see the check at the end). Prints the figures (clock times too). ZORV_SOAK_LONG=1 in the environment runs the long evening.
# Usage: NetHostSoakTwoProcess.sh <zorvane executable> <ZorvaneTests executable> <scratch folder> [port]
set -u
GAME="$1"
CROWD="$2"
DIR="$3"
PORT="${4:-28750}"
rm -rf "$DIR" && mkdir -p "$DIR"
HOST=""
fail() { echo "HOST SOAK FAILED: $*"; tail -n 40 "$DIR/host.out"; [ -n "$HOST" ] && kill "$HOST" 2>/dev/null; exit 1; }

wait_for() {
  local file="$1" pattern="$2" seconds="$3" waited=0
  until grep -q "$pattern" "$file" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -ge $((seconds * 5)) ] && return 1
  done
  return 0
}

for TRY in 0 1 2 3; do
  # A 1/30 s step at 60 frames a second: the host's time-outs run at twice the wall clock.
  "$GAME" "L_Site?listen" -nullrhi -fixedstep=0.0333 -NetBindAddress=127.0.0.1 -NetPort="$PORT" -NetName=Host -NetBuildId=soak \
    -LogFrameTimes=1 -ExitAfterSeconds=1200 -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
  HOST=$!
  wait_for "$DIR/host.out" "Listening on port\|Could not listen" 60 || fail "the host did not start listening"
  grep -q "Listening on port" "$DIR/host.out" && break
  kill -TERM "$HOST" 2>/dev/null; wait "$HOST" 2>/dev/null
  [ "$TRY" -eq 3 ] && fail "the host found no free port"
  PORT=$((PORT + 1))
done
# Let the map settle (three seconds of frames), then mark where the crowd starts in the host's log.
waited=0
until [ "$(grep -c "Frame times: " "$DIR/host.out")" -ge 3 ]; do
  sleep 0.2
  waited=$((waited + 1))
  [ "$waited" -ge 300 ] && fail "the host logged no frame times"
done
rss() { awk '/VmRSS/ {print $2}' "/proc/$HOST/status"; }
RSS_BEFORE=$(rss)
START_LINE=$(wc -l < "$DIR/host.out")
ZORV_SOAK_PORT="$PORT" ZORV_SOAK_BUILD=soak "$CROWD" --gtest_filter=ZorvHostSoak.Crowd > "$DIR/crowd.out" 2>&1
CROWD_RC=$?
END_LINE=$(wc -l < "$DIR/host.out")
RSS_AFTER=$(rss)
kill -TERM "$HOST"
wait "$HOST" || fail "the host's process failed"
grep "^soak:" "$DIR/crowd.out"
[ "$CROWD_RC" -eq 0 ] || { grep -B2 -A8 "Failure\|FAILED" "$DIR/crowd.out" | head -60; fail "the crowd's checks failed"; }

sed -n "$((START_LINE + 1)),${END_LINE}p" "$DIR/host.out" > "$DIR/soak.out"
# During the evening (its first window holds the first join, which loads the worker's content
# once for the session) the figures are reported; the frames judged are those once the real
# player has joined: what the evening left the host with.
REAL_LINE=$(grep -n "Join request from Real" "$DIR/soak.out" | head -n 1 | cut -d: -f1)
[ -n "$REAL_LINE" ] || fail "the real player never reached the host"
head -n "$REAL_LINE" "$DIR/soak.out" | grep "Frame times: " > "$DIR/evening.out"
tail -n +"$REAL_LINE" "$DIR/soak.out" | grep "Frame times: " | tail -n +2 > "$DIR/frames.out"
EVENING=$(grep -o "longest [0-9.]* ms" "$DIR/evening.out" | awk '{ if ($2 > m) m = $2 } END { printf "%.2f", m }')
EVENING_CPU=$(grep -o "([0-9.]* ms of processor time" "$DIR/evening.out" | tr -d '(' | awk '{ if ($1 > m) m = $1 } END { printf "%.2f", m }')
EVENING_MEAN=$(grep -o "mean [0-9.]* ms" "$DIR/evening.out" | awk '{ s += $2; n++ } END { printf "%.2f", s / n }')
LOGINS=$(grep -c "Login: " "$DIR/soak.out")
LOGOUTS=$(grep -c "Logout: " "$DIR/soak.out")
WORST=$(grep -o "longest [0-9.]* ms" "$DIR/frames.out" | awk '{ if ($2 > m) m = $2 } END { printf "%.2f", m }')
WORST_CPU=$(grep -o "([0-9.]* ms of processor time" "$DIR/frames.out" | tr -d '(' | awk '{ if ($1 > m) m = $1 } END { printf "%.2f", m }')
MEAN=$(grep -o "mean [0-9.]* ms" "$DIR/frames.out" | awk '{ if ($2 > m) m = $2 } END { printf "%.2f", m }')
WINDOWS=$(grep -c "Frame times: " "$DIR/frames.out")
LOGBYTES=$(wc -c < "$DIR/soak.out")
echo "soak: during the evening: $(wc -l < "$DIR/evening.out") one-second windows, mean frame $EVENING_MEAN ms, longest $EVENING ms on the clock, $EVENING_CPU ms of processor time"
echo "soak: host logins $LOGINS, logouts $LOGOUTS; after the real player joined: $WINDOWS one-second windows, worst mean frame $MEAN ms, longest frame $WORST ms on the clock, $WORST_CPU ms of the game thread's processor time"
echo "soak: host resident memory $((RSS_BEFORE / 1024)) MB before the crowd, $((RSS_AFTER / 1024)) MB after; host log grew $((LOGBYTES / 1024)) KB"
[ "$WINDOWS" -gt 0 ] || fail "the host logged no frame times"
# Judged by the game thread's own processor time: on a shared machine a frame's clock time also
# holds the moments other processes had the processor. Every window's mean frame must be under
# 16 ms, and so must its longest in every window but one (a lone spike of a busy machine is
# reported above, not failed).
OVER=$(grep -o "([0-9.]* ms of processor time" "$DIR/frames.out" | tr -d '(' | awk '$1 >= 16.0 { n++ } END { print n + 0 }')
awk -v w="$MEAN" 'BEGIN { exit !(w < 16.0) }' || fail "the host's mean frame reached $MEAN ms"
[ "$OVER" -le 1 ] || fail "$OVER windows held a frame of 16 ms of processor time or more (longest $WORST_CPU ms)"
[ "$LOGINS" -eq "$LOGOUTS" ] || fail "the host logged $LOGINS players in but $LOGOUTS out"
echo "host soak passed"
