#!/usr/bin/env bash
# Two copies of the game on one machine, as a tester runs a host and a client side by side: the
# client shares its saved folder (and so "Playtester.json") with the copy that answered the
# sign-in card. The client starts while the record is still unanswered, the other copy's answer
# (SKIP) lands in the file, and the client joins the host: the card must not come up again over
# the client's site. The client runs in a window on a display of its own, as a player starts it
# (the card is only shown to a window); skipped (status 77) where no virtual display starts.
#   SignInTwoCopiesTest.sh <zorvane> <scratch folder> <port>
set -u
GAME="$1"; DIR="$2"; PORT="$3"
rm -rf "$DIR" && mkdir -p "$DIR/host" "$DIR/shared"
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
HOST_LOG="$DIR/host.log"
LOG="$DIR/client.log"
source "$(dirname "$0")/../../Engine/Net/StopRunningJobs.sh"
trap stop_running_jobs EXIT
fail() { echo "SIGN-IN TWO COPIES FAILED: $*"; tail -20 "$LOG" 2>/dev/null; exit 1; }
LAN="-ZorvLanPort=$((PORT + 1))"
# The shared record as a copy of the game writes it: no name, asked at a launch or not.
write_record() {
  printf '{\r\n\t"id": "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",\r\n\t"name": "",\r\n\t"asked_launch": %s,\r\n\t"asked_f8": false\r\n}' "$1" \
      >"$DIR/shared/Playtester.json"
}
# Waits until the log holds one of the lines (fixed texts), failing when the process ends first.
#   wait_for <pid> <log> <what it waits for> <text> [text ...]
wait_for() {
  local PID="$1" FILE="$2" WHAT="$3"; shift 3
  local PATTERNS=()
  for TEXT in "$@"; do PATTERNS+=(-e "$TEXT"); done
  until grep -qF "${PATTERNS[@]}" "$FILE" 2>/dev/null; do
    kill -0 "$PID" 2>/dev/null || fail "it ended before $WHAT"
    sleep 0.2
  done
}

timeout 300 "$GAME" "L_Site?listen?new?seed=42" -offscreen -resx=320 -resy=180 -fps=20 -NetName=Hana -NetBindAddress=127.0.0.1 \
    "-NetPort=$PORT" "$LAN" "-saved=$DIR/host" >"$HOST_LOG" 2>&1 &
HOST=$!
wait_for "$HOST" "$HOST_LOG" "the host opened its site" "LAN session advertised"

# The other copy has read the record (no name, not asked) and shows its card; this one starts
# and reads the same record.
write_record false
timeout 280 xvfb-run -a -s "-screen 0 1280x720x24" "$GAME" "127.0.0.1:$PORT" -resx=480 -resy=270 -NetName=Ann "$LAN" \
    "-saved=$DIR/shared" >"$LOG" 2>&1 &
CLIENT=$!
wait_for "$CLIENT" "$LOG" "the client's field notes started" "FieldNotes: F8 ready"
# The other copy's tester skips its card (long before this one's is due: the menu waits 6 s and
# a site 3 s after it stands).
write_record true

# The client asks once its map has stood long enough: the card, or the line that the answer
# was found.
ASKED="FieldNotes: playtester sign-in (first launch)"
FOUND="the sign-in was answered in another copy of the game on this machine"
wait_for "$CLIENT" "$LOG" "the client's launch questions" "$ASKED" "$FOUND"
grep -qF "$ASKED" "$LOG" && fail "the sign-in card came up again on the client: $(grep -F "$ASKED" "$LOG")"
grep -q "Welcomed by host Hana" "$LOG" || fail "the client never joined the host"
WHERE=menu
grep -F -e "Map L_Site loaded" -e "$FOUND" "$LOG" | head -1 | grep -q "Map L_Site loaded" && WHERE="joined site"
grep -q '"asked_launch": true' "$DIR/shared/Playtester.json" || fail "the shared record lost the other copy's answer"
echo "sign-in two copies test passed: the client found the other copy's answer on its $WHERE and asked nothing"
