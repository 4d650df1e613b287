#!/usr/bin/env bash
# Runs a host and its clients of one self-test scenario as separate processes on 127.0.0.1 and
# judges each by its own result line, as RunScenario.sh judges one run.
#   RunScenarioCrew.sh <zorvane> <saved dir> <port> <host scenario> <host result> <client scenario> <client result> [<client result> ...]
# One client is started for each client result given, with "ZorvMpIndex=" 1, 2, ... and
# "ZorvMpCrew=" the crew size (host and clients). ZORV_CREW_CLIENTS_AFTER: a line the host's
# log must show before the clients start (the clients then join a running shift); without it
# they start once the host's site is listening. ZORV_SCENARIO_ARGS go to every process;
# ZORV_SCENARIO_RES is the frame size of every process (320x180 unless set).
# Each process waits for the others up to "ZorvHostWait=" (ZORV_CREW_WAIT, 400 s), which also
# raises its run's time-out past every wait of the scenario. The clients quit by themselves
# after their result; the host keeps its site open until the last client has gone (a client
# still syncing the ground must not lose its host), then is asked to quit. Logs:
# <saved dir>/<name>.log.
set -uo pipefail
GAME="$1"; SAVED="$2"; PORT="$3"; HOST_SCENARIO="$4"; HOST_EXPECT="$5"; CLIENT_SCENARIO="$6"; shift 6
CLIENT_EXPECTS=("$@")
CREW=$((${#CLIENT_EXPECTS[@]} + 1))
WAIT="${ZORV_CREW_WAIT:-400}"
STEP="${ZORV_SCENARIO_STEP:-0.05}"
read -r -a EXTRA <<<"${ZORV_SCENARIO_ARGS:-}"
rm -rf "$SAVED" && mkdir -p "$SAVED"
source "$(dirname "$0")/../../Engine/Net/StopRunningJobs.sh"
trap stop_running_jobs EXIT
fail() { echo "RunScenarioCrew $HOST_SCENARIO: $*"; exit 1; }

# Paced at 20 frames a second: the host and its clients keep to the wall clock together. The
# crew's LAN beacon is on the port after the site's, so crews of other runs on the same machine
# never see each other's sites.
RES="${ZORV_SCENARIO_RES:-320x180}"
COMMON=(-offscreen "-resx=${RES%x*}" "-resy=${RES#*x}" "-fixedstep=$STEP" -fps=20 "-ZorvHostWait=$WAIT" "-ZorvMpCrew=$CREW" "-ZorvLanPort=$((PORT + 1))")
HOST_LOG="$SAVED/$HOST_SCENARIO.log"
timeout $((WAIT + 200)) "$GAME" "L_Site?listen?new?seed=42" "-ZorvAutoTest=$HOST_SCENARIO" "${COMMON[@]}" -ZorvMpIndex=0 -NetName=Hana \
    -NetBindAddress=127.0.0.1 "-NetPort=$PORT" "-saved=$SAVED/host" "${EXTRA[@]}" >"$HOST_LOG" 2>&1 &
HOST=$!

wait_for() {
  local pattern="$1" seconds="$2" waited=0
  until grep -q "$pattern" "$HOST_LOG" 2>/dev/null; do
    kill -0 "$HOST" 2>/dev/null || return 1
    sleep 0.5
    waited=$((waited + 1))
    [ "$waited" -ge $((seconds * 2)) ] && return 1
  done
  return 0
}
wait_for "AUTOTEST start scenario=$HOST_SCENARIO" 120 || fail "the host did not start its run"
if [ -n "${ZORV_CREW_CLIENTS_AFTER:-}" ]; then
  wait_for "$ZORV_CREW_CLIENTS_AFTER" "$WAIT" || fail "the host never logged '$ZORV_CREW_CLIENTS_AFTER'"
  # ZORV_CREW_CLIENTS_DELAY: seconds more before the clients start, so that they arrive well
  # after what that line announced (a door that opened 1.5 s ago is still seen swinging).
  sleep "${ZORV_CREW_CLIENTS_DELAY:-0}"
fi

NAMES=(Ann Ben Cid Dot Eve)
CLIENTS=()
for I in $(seq 1 $((CREW - 1))); do
  LOG="$SAVED/${CLIENT_SCENARIO}_$I.log"
  timeout $((WAIT + 200)) "$GAME" "127.0.0.1:$PORT" "-ZorvAutoTest=$CLIENT_SCENARIO" -ZorvAutoQuit "${COMMON[@]}" "-ZorvMpIndex=$I" \
      "-NetName=${NAMES[$((I - 1))]}" "-saved=$SAVED/client$I" "${EXTRA[@]}" >"$LOG" 2>&1 &
  CLIENTS+=($!)
done

judge() {
  local log="$1" scenario="$2" expect="$3" status="$4" exit_line="$5"
  grep -E "AUTOTEST" "$log" | sed "s|^|[$(basename "$log" .log)] |"
  [ "$status" -eq 0 ] || fail "$(basename "$log") ended with status $status"
  [ "$(grep -c "AUTOTEST RESULT " "$log")" -eq 1 ] || fail "$(basename "$log") has no single result line"
  grep -qE "AUTOTEST RESULT scenario=$scenario $expect\$" "$log" || fail "$(basename "$log"): the result line is not '$expect'"
  grep -qF "Exit requested ($exit_line)" "$log" || fail "$(basename "$log") did not quit ('$exit_line')"
}
STATUSES=()
for C in "${CLIENTS[@]}"; do
  wait "$C"
  STATUSES+=($?)
done
# The host's result comes before it is let go.
wait_for "AUTOTEST RESULT scenario=$HOST_SCENARIO" 60
# The game itself (the child of its time-out) quits on TERM, as a closed window does.
for GAME_PID in $(pgrep -P "$HOST"); do kill -TERM "$GAME_PID" 2>/dev/null; done
wait "$HOST"
HOST_STATUS=$?
judge "$HOST_LOG" "$HOST_SCENARIO" "$HOST_EXPECT" "$HOST_STATUS" signal
for I in $(seq 1 $((CREW - 1))); do
  judge "$SAVED/${CLIENT_SCENARIO}_$I.log" "$CLIENT_SCENARIO" "${CLIENT_EXPECTS[$((I - 1))]}" "${STATUSES[$((I - 1))]}" ZorvAutoQuit
done
echo "RunScenarioCrew $HOST_SCENARIO/$CLIENT_SCENARIO: passed"
