#!/usr/bin/env bash
# Runs the LAN-join pair as two processes on 127.0.0.1 and judges the client by its result line.
#   RunScenarioLanJoin.sh <zorvane> <saved dir> <port> <host result> <client result> [shot ...]
# The host is a listen site running "lanjoin" as the pair's host on <port>, advertised on the LAN beacon at
# <port> + 1; the client starts on the menu with "ZorvAutoTest=lanjoin", finds the host in the
# JOIN page's list, plays, comes back to the menu and rejoins by address ("ZorvJoinPort=").
# Both are paced to the wall clock (the beacon answers in real time). The host is asked to quit
# once the client has. Logs: <saved dir>/host.log and <saved dir>/lanjoin.log.
set -uo pipefail
GAME="$1"; SAVED="$2"; PORT="$3"; HOST_EXPECT="$4"; EXPECT="$5"; shift 5
rm -rf "$SAVED" && mkdir -p "$SAVED"
HOST_LOG="$SAVED/host.log"
LOG="$SAVED/lanjoin.log"
source "$(dirname "$0")/../../Engine/Net/StopRunningJobs.sh"
trap stop_running_jobs EXIT
fail() { echo "RunScenarioLanJoin: $*"; exit 1; }
COMMON=(-offscreen -fixedstep=0.05 -fps=20 "-ZorvLanPort=$((PORT + 1))")

timeout 400 "$GAME" "L_Site?listen?new?seed=42" -ZorvAutoTest=lanjoin -ZorvAutoQuit -ZorvHostWait=300 "${COMMON[@]}" -resx=320 -resy=180 -NetName=Hana -NetBindAddress=127.0.0.1 "-NetPort=$PORT" \
    "-saved=$SAVED/host" >"$HOST_LOG" 2>&1 &
HOST=$!
WAITED=0
until grep -q "LAN session advertised" "$HOST_LOG" 2>/dev/null; do
  kill -0 "$HOST" 2>/dev/null || fail "the host ended before it advertised its site"
  sleep 0.5
  WAITED=$((WAITED + 1))
  [ "$WAITED" -ge 240 ] && fail "the host did not advertise its site within 120 s"
done

timeout 300 "$GAME" L_Menu -ZorvAutoTest=lanjoin -ZorvAutoQuit "${COMMON[@]}" -resx=960 -resy=540 -NetName=Ann -NetBindAddress=127.0.0.1 \
    "-ZorvJoinPort=$PORT" "-saved=$SAVED/client" >"$LOG" 2>&1
STATUS=$?
grep -E "AUTOTEST" "$LOG"
wait "$HOST"
HOST_STATUS=$?
grep -E "AUTOTEST" "$HOST_LOG" | sed "s|^|[host] |"
[ "$HOST_STATUS" -eq 0 ] || fail "the host ended with status $HOST_STATUS"
grep -qE "AUTOTEST RESULT scenario=lanjoin $HOST_EXPECT\$" "$HOST_LOG" || fail "the host's result line is not '$HOST_EXPECT'"

[ "$STATUS" -eq 0 ] || fail "the client ended with status $STATUS"
grep -qF "AUTOTEST start scenario=lanjoin" "$LOG" || fail "no start line"
[ "$(grep -c "AUTOTEST RESULT " "$LOG")" -eq 1 ] || fail "no single result line"
grep -qE "AUTOTEST RESULT scenario=lanjoin $EXPECT\$" "$LOG" || fail "the result line is not '$EXPECT'"
grep -qF "Exit requested (ZorvAutoQuit)" "$LOG" || fail "the client did not quit after the result"
for SHOT in "$@"; do
  [ -s "$SAVED/client/AutoTest/lanjoin_${SHOT}.png" ] || fail "no shot $SHOT"
done
echo "RunScenarioLanJoin: passed"
