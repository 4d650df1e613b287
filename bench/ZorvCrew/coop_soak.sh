#!/usr/bin/env bash
# A long co-op soak on 127.0.0.1: a host plays the self-test "soakhost" on L_Site (seed 42) and
# CLIENTS clients (default 3) play "soakclient" for SECONDS (default 1800): every worker digs,
# the host blasts, keeps a belt fed beside a collector bot, drives a dumper round and autosaves
# every AUTOSAVE seconds (default a tenth of the run, 30 to 180 s). The last client leaves after
# a third of the run and is started again to rejoin. At the end the host posts its ground hash
# and belts' fingerprint and every client checks its own against them. Then judged and printed:
#   - every process's result line (no failed check), every client's ground and belts the host's;
#   - the host's memory (VmRSS every 10 s): the last third's highest under the first third's
#     highest plus MEM_MARGIN_MB (default 48: the offscreen host's resident size swings by
#     about 100 MB from report to report), in runs of at least MEM_JUDGE_SECONDS (600);
#   - the host's frame times (a window each 10 s): in the windows without a save or a join, the
#     longest frame's game-thread processor time under FRAME_BUDGET_MS (default 50, the 20 fps
#     pace) in all but a tenth of them; the windows with a save or a join are reported.
# Logs in <scratch folder>/<name>.log.
# Usage: coop_soak.sh <zorvane executable> <scratch folder> [seconds] [port]
set -uo pipefail
GAME="$1"
DIR="$2"
SECONDS_WANTED="${3:-1800}"
PORT="${4:-29700}"
CLIENTS="${CLIENTS:-3}"
MEM_MARGIN_MB="${MEM_MARGIN_MB:-48}"
FRAME_BUDGET_MS="${FRAME_BUDGET_MS:-50}"
AUTOSAVE="${AUTOSAVE:-$((SECONDS_WANTED / 10 < 30 ? 30 : SECONDS_WANTED / 10 > 180 ? 180 : SECONDS_WANTED / 10))}"
LEAVE_AFTER=$((SECONDS_WANTED / 3))
WAIT=$((SECONDS_WANTED + 400))
NAMES=(Ann Ben Cid)
rm -rf "$DIR" && mkdir -p "$DIR"
PIDS=()
cleanup() { for P in "${PIDS[@]}"; do kill "$P" 2>/dev/null; done; }
trap cleanup EXIT
fail() { echo "COOP SOAK FAILED: $*"; exit 1; }
# shellcheck source=../../Tests/Engine/Net/WaitForLog.sh
. "$(dirname "$0")/../../Tests/Engine/Net/WaitForLog.sh"

# Paced at 20 frames a second, as the crew scenarios are: host and clients keep to the clock.
COMMON=(-offscreen -resx=320 -resy=180 -fixedstep=0.05 -fps=20 -ZorvAutoQuit "-ZorvHostWait=$WAIT" "-ZorvMpCrew=$((CLIENTS + 1))"
  "-ZorvLanPort=$((PORT + 1))" "-ZorvSoakSeconds=$SECONDS_WANTED")
HOST_LOG="$DIR/soakhost.log"
timeout $((WAIT + 200)) "$GAME" "L_Site?listen?new?seed=42" -ZorvAutoTest=soakhost "${COMMON[@]}" -ZorvMpIndex=0 -NetName=Hana \
  -NetBindAddress=127.0.0.1 "-NetPort=$PORT" -LogFrameTimes=10 "-ZorvSoakAutosave=$AUTOSAVE" "-saved=$DIR/host" >"$HOST_LOG" 2>&1 &
HOST=$!
PIDS+=("$HOST")
wait_for "$HOST_LOG" "AUTOTEST PASS: soakhost: generator 1, belt 1, collector bot 1 and dumper 1 set up\|AUTOTEST FAIL" 1 180 ||
  fail "the host did not set its site up"
grep -q "AUTOTEST FAIL" "$HOST_LOG" && fail "$(grep -m1 "AUTOTEST FAIL" "$HOST_LOG")"
grep -q "Listening on port" "$HOST_LOG" || fail "the host is not listening on port $PORT"

client() { # client <index> <log> [extra switches]
  local I="$1" LOG="$2"
  shift 2
  timeout $((WAIT + 200)) "$GAME" "127.0.0.1:$PORT" -ZorvAutoTest=soakclient "${COMMON[@]}" "-ZorvMpIndex=$I" "-NetName=${NAMES[$((I - 1))]}" \
    "-saved=$DIR/client$I" "$@" >"$LOG" 2>&1
}
CLIENT_PIDS=()
for ((I = 1; I <= CLIENTS; ++I)); do
  if [ "$I" -eq "$CLIENTS" ]; then
    # The leaver: out after a third of the run, back a few seconds later as a fresh process.
    (client "$I" "$DIR/soakclient_${I}_left.log" "-ZorvSoakLeaveAfter=$LEAVE_AFTER" && sleep 5 && client "$I" "$DIR/soakclient_$I.log") &
  else
    client "$I" "$DIR/soakclient_$I.log" &
  fi
  CLIENT_PIDS+=($!)
  PIDS+=($!)
done
STATUSES=()
for P in "${CLIENT_PIDS[@]}"; do
  wait "$P"
  STATUSES+=($?)
done
wait_for "$HOST_LOG" "AUTOTEST RESULT scenario=soakhost" 1 240 || fail "the host gave no result"
wait "$HOST"
HOST_STATUS=$?

judge() { # judge <log> <scenario> <status>
  local LOG="$1" SCENARIO="$2" STATUS="$3"
  grep -E "AUTOTEST (FAIL|RESULT)" "$LOG" | sed "s|^|[$(basename "$LOG" .log)] |"
  [ "$STATUS" -eq 0 ] || fail "$(basename "$LOG") ended with status $STATUS"
  grep -qE "AUTOTEST RESULT scenario=$SCENARIO pass=[0-9]+ fail=0\$" "$LOG" || fail "$(basename "$LOG") failed a check"
}
judge "$HOST_LOG" soakhost "$HOST_STATUS"
[ -f "$DIR/soakclient_${CLIENTS}_left.log" ] && judge "$DIR/soakclient_${CLIENTS}_left.log" soakclient 0
for ((I = 1; I <= CLIENTS; ++I)); do
  LOG="$DIR/soakclient_$I.log"
  judge "$LOG" soakclient "${STATUSES[$((I - 1))]}"
  grep -q "AUTOTEST PASS: soakclient: the ground is the host's" "$LOG" || fail "client $I did not match the host's ground"
  grep -q "AUTOTEST PASS: soakclient: the belts are the host's" "$LOG" || fail "client $I did not match the host's belts"
  echo "client $I: $(grep -o "SOAK client [0-9]*: .*" "$LOG")"
done
echo "host: $(grep -o "SOAK host posted: .*" "$HOST_LOG")"
echo "host: $(grep -c "Site saved:" "$HOST_LOG") saves, $(grep -c "Login: " "$HOST_LOG") logins, $(grep -c "Logout: " "$HOST_LOG") logouts"

# Memory: t and rss of every report; the first and last thirds of the run.
grep -o "SOAK host t=[0-9]* rss=[0-9]* KB" "$HOST_LOG" | sed -E 's/.*t=([0-9]+) rss=([0-9]+).*/\1 \2/' >"$DIR/rss.txt"
[ -s "$DIR/rss.txt" ] || fail "the host logged no memory"
read -r FIRST_MAX LAST_MAX LAST_T <<<"$(awk -v T="$SECONDS_WANTED" '
  { if ($1 <= T / 3 && $2 > f) f = $2; if ($1 >= 2 * T / 3 && $2 > l) l = $2; t = $1 }
  END { print f, l, t }' "$DIR/rss.txt")"
echo "host memory (MB at t s): $(awk '{ printf "%d@%d ", $2 / 1024, $1 }' "$DIR/rss.txt")"
echo "host heap in use (MB at t s): $(grep -o "SOAK host t=[0-9]* rss=[0-9]* KB heap=[0-9]*" "$HOST_LOG" | sed -E 's/.*t=([0-9]+).*heap=([0-9]+)/\1 \2/' |
  awk '{ printf "%d@%d ", $2 / 1024, $1 }')"
echo "host memory: first third's highest $((FIRST_MAX / 1024)) MB, last third's highest $((LAST_MAX / 1024)) MB (margin $MEM_MARGIN_MB MB), last report at t=$LAST_T s"
# Every figure is printed before the memory and frame checks are judged.
PROBLEMS=""
[ "$LAST_MAX" -gt 0 ] || PROBLEMS+="no memory report in the last third; "
# A run shorter than MEM_JUDGE_SECONDS (default 600) is printed but not judged on memory: its
# thirds are the start, the joins and the first saves, not a curve.
if [ "$SECONDS_WANTED" -ge "${MEM_JUDGE_SECONDS:-600}" ]; then
  [ "$LAST_MAX" -le $((FIRST_MAX + MEM_MARGIN_MB * 1024)) ] || PROBLEMS+="the host's memory grew: $((FIRST_MAX / 1024)) MB to $((LAST_MAX / 1024)) MB; "
else
  echo "host memory: a ${SECONDS_WANTED} s run is not judged on memory (MEM_JUDGE_SECONDS=${MEM_JUDGE_SECONDS:-600})"
fi

# Frame times: the windows of the run, each marked by whether a save or a join fell in it (a
# save holds the game thread for a few hundred milliseconds: reported, judged apart).
awk '/Site saved:|Login: / { busy = 1 } /Frame times: / { print busy + 0, $0; busy = 0 }' "$HOST_LOG" >"$DIR/frames.txt"
[ -s "$DIR/frames.txt" ] || fail "the host logged no frame times"
awk -v B="$FRAME_BUDGET_MS" '
  { match($0, /mean [0-9.]+/); m = substr($0, RSTART + 5, RLENGTH - 5) + 0
    match($0, /longest [0-9.]+/); l = substr($0, RSTART + 8, RLENGTH - 8) + 0
    match($0, /\([0-9.]+ ms of processor/); c = substr($0, RSTART + 1, RLENGTH - 17) + 0
    match($0, /the process [0-9.]+/); p = substr($0, RSTART + 12, RLENGTH - 12) + 0
    if ($1 == 1) { bn++; if (c > bc) bc = c; if (l > bl) bl = l; next }
    sm += m; sp += p; n++; if (l > ml) ml = l; if (c > mc) mc = c; if (c >= B) over++ }
  END { printf "host frames: %d windows of 10 s without a save or a join: mean frame %.2f ms on the clock, longest %.2f ms, longest game-thread processor time %.2f ms, the process %.2f ms of processor time a frame; %d windows at or over %d ms\n", n, sm / n, ml, mc, sp / n, over, B
        printf "host frames: %d windows with a save or a join: longest frame %.2f ms on the clock, %.2f ms of game-thread processor time\n", bn, bl, bc
        exit !(n > 0 && over * 10 <= n) }' "$DIR/frames.txt" ||
  PROBLEMS+="more than a tenth of the host's quiet frame windows held a frame of $FRAME_BUDGET_MS ms of processor time or more; "
[ -z "$PROBLEMS" ] || fail "$PROBLEMS"
echo "coop soak passed ($SECONDS_WANTED s, host and $CLIENTS clients)"
