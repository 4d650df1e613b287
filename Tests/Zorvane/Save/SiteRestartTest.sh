#!/usr/bin/env bash
# A new site, exit, restart and reload, twice, as a player would: three game processes one after
# the other on one saved folder. Nothing is dug, so nothing may change between the runs: not the
# money, the deepest footage, the day, the act or the achievements. Then the host reloads once
# more and a player with a save of its own joins: the joining game runs no site of its own (no
# load, no restore, no start) and the host's figures still stay.
# Usage: SiteRestartTest.sh <zorvane executable> <scratch folder> [port]
set -u
GAME="$1"
DIR="$2"
PORT="${3:-27795}"
rm -rf "$DIR" && mkdir -p "$DIR"
COMMON=(-nullrhi -fixedstep=0.0333 -benchmark -ExitAfterFrames=600 -NetBindAddress=127.0.0.1 -NetPort="$PORT" -saved="$DIR/Saved")
SUMMARY="$DIR/Saved/SaveGames/Zorvane_Autosave.site.json"

fail() { echo "FAIL: $*"; for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done; exit 1; }

# The figures a run leaves in the site's summary, on one line.
figures() { grep -E '"(day|deepest_m|balance_cents)"' "$SUMMARY" | tr -d ' \t\n'; }

run() {
  local name="$1" url="$2"
  timeout 120 "$GAME" "$url" "${COMMON[@]}" > "$DIR/$name.out" 2>&1 || fail "$name: the game exited with $?"
  grep -q "Exit save (engine exit): site 'Autosave' saved" "$DIR/$name.out" || fail "$name: no exit save"
  for line in "\[Company\] FOOTAGE:" "\[Company\] ACHIEVEMENT:" "\[Company\] ACT " "New depth record"; do
    if grep -q "$line" "$DIR/$name.out"; then fail "$name: nothing was dug, yet the log says: $(grep "$line" "$DIR/$name.out" | head -1)"; fi
  done
}

run new "L_Site?listen?new?seed=42"
grep -q "(slot Autosave) started" "$DIR/new.out" || fail "new: the site did not start"
FIRST="$(figures)"
[ -n "$FIRST" ] || fail "new: no site summary"
for reload in reload1 reload2; do
  run "$reload" "L_Site?listen?load=Autosave"
  grep -q "Loaded 'Autosave'" "$DIR/$reload.out" || fail "$reload: the site was not loaded"
  grep -q "(slot Autosave) restored" "$DIR/$reload.out" || fail "$reload: the site was not restored"
  NOW="$(figures)"
  [ "$NOW" = "$FIRST" ] || fail "$reload: the site's figures changed from $FIRST to $NOW"
done
# The host reloads with a player joining; the player's folder holds a save of the same slot.
mkdir -p "$DIR/player" && cp -r "$DIR/Saved" "$DIR/player/Saved"
# Other runs on this machine may hold the port: then the next of a few ports is tried.
HOSTPORT=$((PORT + 1))
HOST=""
for _ in 0 1 2 3; do
  timeout 120 "$GAME" "L_Site?listen?load=Autosave" -nullrhi -fixedstep=0.0333 -NetBindAddress=127.0.0.1 -NetPort="$HOSTPORT" -NetName=Hana \
    -ExitAfterSeconds=30 -saved="$DIR/Saved" > "$DIR/host.out" 2>&1 &
  HOST=$!
  for ((WAIT = 0; WAIT < 300; ++WAIT)); do
    grep -qE "Listening on port|not open to other players" "$DIR/host.out" && break
    sleep 0.1
  done
  grep -q "Listening on port" "$DIR/host.out" && break
  kill "$HOST" 2>/dev/null; wait "$HOST" 2>/dev/null
  HOSTPORT=$((HOSTPORT + 10))
done
grep -q "Listening on port" "$DIR/host.out" || fail "host: the site did not open to players"
timeout 60 "$GAME" "127.0.0.1:$HOSTPORT" -nullrhi -fixedstep=0.0333 -NetName=Ivo -ExitAfterSeconds=12 -saved="$DIR/player/Saved" \
  > "$DIR/player.out" 2>&1 || { kill "$HOST" 2>/dev/null; fail "player: the game exited with $?"; }
wait "$HOST" || fail "host: the game exited with $?"
grep -q "Map L_Site loaded .*none: a client of the host" "$DIR/player.out" || fail "player: the host's map did not open as a client's"
for line in "Loaded '" "Site restored from save" "(slot " "Exit save" "Saved '"; do
  if grep -qF "$line" "$DIR/player.out"; then fail "player: a joining game ran a site of its own: $(grep -F "$line" "$DIR/player.out" | head -1)"; fi
done
grep -q "Loaded 'Autosave'" "$DIR/host.out" || fail "host: the site was not loaded"
NOW="$(figures)"
[ "$NOW" = "$FIRST" ] || fail "host with a player: the site's figures changed from $FIRST to $NOW"
echo "Site restart: the figures stayed $FIRST over two reloads and a reload with a player joining"
