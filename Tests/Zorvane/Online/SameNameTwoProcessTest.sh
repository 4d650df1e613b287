#!/usr/bin/env bash
# Two players of one login name between real processes on 127.0.0.1, with USER unset: a host and
# two joiners all log in as "Player". One joiner is a second copy of the game on the host's own
# saved folder (it reads the host's player id), the other a machine of its own. Each must be a
# worker of its own: three badges, three starter kits, each joiner welcomed under an id of its
# own, and a joiner who leaves and comes back gets back its own kit and badge, not empty hands.
# Usage: SameNameTwoProcessTest.sh <zorvane executable> <scratch folder> <game port>
set -u
GAME="$1"
DIR="$2"
PORT="$3"
rm -rf "$DIR" && mkdir -p "$DIR"
# Paced at 60 frames a second with a 1/30 s step: game time runs at twice the wall clock.
COMMON=(-nullrhi -fixedstep=0.0333 -NetName=Player -ZorvName=Player)
ALL=()
fail() { echo "FAIL: $*"; for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done; kill "${ALL[@]}" 2>/dev/null; exit 1; }

# shellcheck source=../../Engine/Net/WaitForLog.sh
source "$(dirname "$0")/../../Engine/Net/WaitForLog.sh"
# The badges of the "is on site" lines in the host's log, in order.
badges() { grep -o "Player (badge EMP-[0-9]\{4\}) is on site" "$DIR/host.out" | grep -o "EMP-[0-9]\{4\}"; }
join() {
  env -u USER -u LOGNAME "$GAME" "127.0.0.1:$PORT" "${COMMON[@]}" -ExitAfterSeconds=240 -saved="$2" > "$DIR/$1.out" 2>&1 &
  LAST=$!
  ALL+=("$LAST")
}

env -u USER -u LOGNAME "$GAME" "L_Site?listen?new?seed=42" "${COMMON[@]}" -NetBindAddress=127.0.0.1 -NetPort="$PORT" \
  -ExitAfterSeconds=300 -saved="$DIR/shared" > "$DIR/host.out" 2>&1 &
HOST=$!
ALL+=("$HOST")
wait_for "$DIR/host.out" "Listening on port\|Could not listen" 1 90 || fail "the host did not start listening"
grep -q "Listening on port" "$DIR/host.out" || fail "the host found port $PORT busy"
wait_for "$DIR/host.out" "is on site" 1 90 || fail "the host's own worker was not announced"
grep -rqx "Id=[0-9a-f]\{32\}" "$DIR/shared" || fail "the host kept no player id with its profile"

join twin "$DIR/shared"
TWIN=$LAST
join other "$DIR/other"
OTHER=$LAST
wait_for "$DIR/host.out" "Login: Player" 2 120 || fail "the host did not log both joiners in"
wait_for "$DIR/host.out" "is on site" 3 60 || fail "the joiners were not announced"
[ "$(badges | sort -u | wc -l)" -eq 3 ] || fail "three workers of one name do not wear three badges: $(badges | tr '\n' ' ')"
[ "$(grep -c "Player got the starter kit" "$DIR/host.out")" -eq 3 ] || fail "not every worker got a starter kit"
grep -q "had the starter kit on this site already" "$DIR/host.out" && fail "a worker was refused the starter kit"
grep -q "Welcomed by host Player as [0-9a-f]\{32\}\.2;" "$DIR/twin.out" || fail "the second copy on the host's folder was not welcomed as another player of its id"
grep -q "Welcomed by host Player as [0-9a-f]\{32\};" "$DIR/other.out" || fail "the other machine was not welcomed under an id of its own"
OTHER_ID=$(grep -o "Welcomed by host Player as [0-9a-f]\{32\};" "$DIR/other.out" | head -1 | grep -o "[0-9a-f]\{32\}")
TWIN_ID=$(grep -o "Welcomed by host Player as [0-9a-f]\{32\}" "$DIR/twin.out" | head -1 | grep -o "[0-9a-f]\{32\}")
[ "$OTHER_ID" != "$TWIN_ID" ] || fail "two machines drew one id"
FIRST_BADGES=$(badges | tail -n 2 | tr '\n' ' ')

# The other machine leaves and comes back: its own kit and badge, no second starter kit.
kill -TERM "$OTHER"
wait "$OTHER"
wait_for "$DIR/host.out" "Kept $OTHER_ID's kit for rejoin" 1 60 || fail "the host kept no kit for the joiner who left"
join other-again "$DIR/other"
wait_for "$DIR/host.out" "Login: Player" 3 120 || fail "the host did not log the returning joiner in"
wait_for "$DIR/host.out" "Player got back what was kept for them" 1 60 || fail "the returning joiner did not get its kit back"
wait_for "$DIR/host.out" "is on site" 4 60 || fail "the returning joiner was not announced"
grep -q "had the starter kit on this site already" "$DIR/host.out" && fail "the returning joiner was refused a kit"
[ "$(grep -c "Player got the starter kit" "$DIR/host.out")" -eq 3 ] || fail "the returning joiner got a second starter kit"
BACK=$(badges | tail -n 1)
case " $FIRST_BADGES " in
  *" $BACK "*) ;;
  *) fail "the returning joiner wears $BACK, not the badge it had ($FIRST_BADGES)" ;;
esac

kill -TERM "$TWIN" "$LAST" 2>/dev/null
wait "$TWIN" "$LAST" 2>/dev/null
kill -TERM "$HOST"
wait "$HOST" || fail "the host's process failed"
echo "same-name two-process test passed: badges $(badges | tr '\n' ' ')"
