#!/usr/bin/env bash
# Joining a crew between real processes on 127.0.0.1: a host opens a site and advertises it on
# the LAN beacon; players on the menu find it on the join page and join by its row (Ann, Cid)
# and by the typed address (Ben); a fifth player is refused from the list as full, and one of
# another build is refused by the host, each with the sentence the player sees.
# Usage: JoinTwoProcessTest.sh <zorvane executable> <scratch folder> <game port> <beacon port>
set -u
GAME="$1"
DIR="$2"
PORT="$3"
LAN="$4"
rm -rf "$DIR" && mkdir -p "$DIR"
# Paced at 60 frames a second with a 1/30 s step: game time runs at twice the wall clock.
COMMON=(-nullrhi -fixedstep=0.0333 -ZorvLanPort="$LAN")
ALL=()
fail() { echo "FAIL: $*"; for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done; kill "${ALL[@]}" 2>/dev/null; exit 1; }

# shellcheck source=../../Engine/Net/WaitForLog.sh
source "$(dirname "$0")/../../Engine/Net/WaitForLog.sh"

"$GAME" "L_Site?listen?new?seed=42" "${COMMON[@]}" -NetBindAddress=127.0.0.1 -NetPort="$PORT" -NetName=Hana -ExitAfterSeconds=300 \
  -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
HOST=$!
ALL+=("$HOST")
wait_for "$DIR/host.out" "LAN session advertised\|LAN session could not" 1 90 || fail "the host did not advertise its site"
grep -q "LAN session advertised: 'SITE 42" "$DIR/host.out" || fail "the host's beacon port $LAN was busy"

# By the list: the join page searches at once; the row is clicked once a search has answered.
BY_LIST="ZorvMenuShow Join;wait 4;ZorvMenuClick L_0"
BY_ADDRESS="ZorvMenuShow Join;ZorvMenuClick J_Field;ZorvMenuType 127.0.0.1:$PORT;ZorvMenuClick J_Go"
PIDS=()
"$GAME" "${COMMON[@]}" -NetName=Ann -ExitAfterSeconds=60 -saved="$DIR/Ann" "-ExecCmds=$BY_LIST" > "$DIR/Ann.out" 2>&1 &
PIDS+=($!)
"$GAME" "${COMMON[@]}" -NetName=Ben -ExitAfterSeconds=60 -saved="$DIR/Ben" "-ExecCmds=$BY_ADDRESS" > "$DIR/Ben.out" 2>&1 &
PIDS+=($!)
"$GAME" "${COMMON[@]}" -NetName=Cid -ExitAfterSeconds=60 -saved="$DIR/Cid" "-ExecCmds=$BY_LIST" > "$DIR/Cid.out" 2>&1 &
PIDS+=($!)
ALL+=("${PIDS[@]}")
wait_for "$DIR/host.out" "Login: " 3 90 || fail "the host did not log three players in"

# The site is full now (host and three): the list shows 4/4 and the row refuses.
# A search that has not answered yet lists nothing and the row's click finds no site; the page
# searches again every two seconds, so Dot presses the row again after each of the next two.
"$GAME" "${COMMON[@]}" -NetName=Dot -ExitAfterSeconds=14 -saved="$DIR/Dot" "-ExecCmds=$BY_LIST;wait 3;ZorvMenuClick L_0;wait 3;ZorvMenuClick L_0" \
  > "$DIR/Dot.out" 2>&1
# Another build, by address: the host's version check refuses it.
"$GAME" "${COMMON[@]}" -NetName=Eve -NetBuildId=zorvane-other -ExitAfterSeconds=14 -saved="$DIR/Eve" "-ExecCmds=$BY_ADDRESS" \
  > "$DIR/Eve.out" 2>&1
for PID in "${PIDS[@]}"; do
  wait "$PID" || fail "a player's process failed"
done
kill -TERM "$HOST"
wait "$HOST" || fail "the host's process failed"

for NAME in Ann Cid; do
  grep -q "LAN search: 1 site(s), first 'SITE 42 · TALLOW MOOR' at 127.0.0.1:$PORT" "$DIR/$NAME.out" || fail "$NAME did not list the site"
  grep -q "Joining 127.0.0.1:$PORT" "$DIR/$NAME.out" || fail "$NAME did not join by the list"
done
grep -q "Joining 127.0.0.1:$PORT" "$DIR/Ben.out" || fail "Ben did not join by the address"
for NAME in Ann Ben Cid; do
  grep -q "Map L_Site loaded" "$DIR/$NAME.out" || fail "$NAME did not load the host's map"
  grep -q "Login: $NAME" "$DIR/host.out" || fail "the host did not log $NAME in"
done
grep -q "Co-op: SITE 42 · TALLOW MOOR is full (4/4 crew)." "$DIR/Dot.out" || fail "the fifth player was not told the site is full"
grep -q "Login: Dot" "$DIR/host.out" && fail "the host let a fifth player in"
grep -q "Co-op: You and the host are on different versions of the game" "$DIR/Eve.out" || fail "another build was not told why"
grep -q "Refused Eve" "$DIR/host.out" || fail "the host did not refuse another build"
echo "join two-process test passed"
