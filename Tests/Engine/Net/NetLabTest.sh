#!/usr/bin/env bash
# The host against machines of other addresses, on a private network of namespaces made here
# (NetLab.sh): loopback addresses are exempt from the per-address limits these test.
#   halfopen  12 machines keep 4 connection requests each that never finish (raw ENet requests,
#             again every quarter second): more than the host keeps handshakes for (8 machines'
#             worth), so the oldest give way; 3 players from 3 other machines must get in meanwhile.
#   stallers  8 machines join and never load the map; 3 players from 3 other machines must get in
#             while the 8 still hold on (a join that has not finished holds no crew slot).
#   lan       a site advertised from one machine; 8 machines answer every search with 250 made-up
#             sites each and a copy of the real site's id; every search must list the real site
#             at its own address.
# The host is a real game host for halfopen and stallers; the other machines run ZorvaneTests'
# ZorvNetLab helpers. Skips (77) where namespaces cannot be made.
# Usage: NetLabTest.sh MODE <zorvane executable> <ZorvaneTests executable> <scratch folder>
set -u
MODE="$1"
GAME="$2"
TESTS="$3"
DIR="$4"
HERE="$(cd "$(dirname "$0")" && pwd)"
. "$HERE/NetLab.sh"
rm -rf "$DIR" && mkdir -p "$DIR"
lab_up || exit 77
# Debian's own interpreter: a version manager's shim can wait on a lock of its own.
PY=$(command -v /usr/bin/python3 || command -v python3)

fail() {
  echo "NET LAB FAILED ($MODE): $*"
  for f in "$DIR"/*.out; do echo "--- $f"; tail -n 25 "$f"; done
  exit 1
}

start_host() {
  lab_run hub "$GAME" "L_Site?listen?new?seed=42" -nullrhi -fixedstep=0.0333 -NetBindAddress=10.77.0.1 -NetPort=7777 -NetName=Host \
    -NetBuildId=lab -ExitAfterSeconds=600 -saved="$DIR/host" > "$DIR/host.out" 2>&1 &
  lab_wait_for "$DIR/host.out" "Listening on port\|Could not listen" 1 240 || fail "the host did not start"
  grep -q "Listening on port" "$DIR/host.out" || fail "the host could not listen"
}

# join NAME MACHINE STALL SECONDS: a player (STALL 0) or a staller (1) from MACHINE.
join() {
  lab_run "$2" env ZORV_LAB_HOST=10.77.0.1 ZORV_LAB_PORT=7777 ZORV_LAB_NAME="$1" ZORV_LAB_BUILD=lab ZORV_LAB_STALL="$3" \
    ZORV_LAB_SECONDS="$4" "$TESTS" --gtest_filter=ZorvNetLab.Join > "$DIR/$1.out" 2>&1
}

# Three players from three machines of their own; each must get in.
players_get_in() {
  local i pids=()
  for i in 1 2 3; do lab_machine "r$i" "10.77.0.$((30 + i))" || fail "no machine r$i"; done
  for i in 1 2 3; do
    join "Real$i" "r$i" 0 30 &
    pids+=($!)
  done
  for i in 1 2 3; do wait "${pids[$((i - 1))]}"; done
  for i in 1 2 3; do
    grep -q "lab: Real$i in" "$DIR/Real$i.out" || fail "Real$i did not get in ($(grep -o 'refused: .*' "$DIR/Real$i.out"))"
    grep -q "Login: Real$i" "$DIR/host.out" || fail "the host did not log Real$i in"
  done
}

case "$MODE" in
halfopen)
  for i in $(seq 1 12); do lab_machine "f$i" "10.77.0.$((10 + i))" || fail "no machine f$i"; done
  start_host
  for i in $(seq 1 12); do
    lab_run "f$i" "$PY" "$HERE/HalfOpenFlood.py" 10.77.0.1 7777 4 60 0.25 > "$DIR/flood$i.out" 2>&1 &
  done
  for i in $(seq 1 12); do lab_wait_for "$DIR/flood$i.out" "flood: first" 1 30 || fail "flood $i did not start"; done
  players_get_in
  echo "host: $(grep -o 'Let go of [0-9]* connection requests.*' "$DIR/host.out" | head -n 3 | tr '\n' ';')"
  ;;
stallers)
  for i in $(seq 1 8); do lab_machine "s$i" "10.77.0.$((10 + i))" || fail "no machine s$i"; done
  start_host
  for i in $(seq 1 8); do join "Stall$i" "s$i" 1 90 & done
  for i in $(seq 1 8); do lab_wait_for "$DIR/Stall$i.out" "lab: Stall$i welcomed\|lab: Stall$i refused" 1 60 || fail "Stall$i heard nothing"; done
  WELCOMED=$(cat "$DIR"/Stall*.out | grep -c "lab: Stall[0-9]* welcomed")
  echo "stallers welcomed: $WELCOMED of 8"
  players_get_in
  # The stallers were still holding on when the players got in.
  for i in $(seq 1 8); do grep -q "refused\|Logout: Stall" "$DIR/Stall$i.out" && fail "Stall$i was gone before the players came"; done
  ;;
lan)
  lab_machine real 10.77.0.2 || fail "no machine for the real host"
  for i in $(seq 1 8); do lab_machine "f$i" "10.77.0.$((10 + i))" || fail "no machine f$i"; done
  LAN=(env ZORV_LAB_BEACON=14001 ZORV_LAB_SECONDS=90)
  lab_run real "${LAN[@]}" ZORV_LAB_LANHOST=1 "$TESTS" --gtest_filter=ZorvNetLab.LanHost > "$DIR/real.out" 2>&1 &
  lab_wait_for "$DIR/real.out" "lab: host advertising" 1 60 || fail "the real host did not advertise"
  lab_run hub "${LAN[@]}" ZORV_LAB_SEARCHES=1 "$TESTS" --gtest_filter=ZorvNetLab.LanSearch > "$DIR/first.out" 2>&1
  ID=$(grep -o "lab: row [0-9a-f]* 10.77.0.2:7777" "$DIR/first.out" | awk '{print $3}' | head -n 1)
  [ -n "$ID" ] || fail "the real host was not found before the fakes came"
  for i in $(seq 1 8); do
    lab_run "f$i" "${LAN[@]}" ZORV_LAB_FAKES=250 ZORV_LAB_COPY="$ID" ZORV_LAB_NAME="fake$i" "$TESTS" --gtest_filter=ZorvNetLab.LanFakes > "$DIR/fake$i.out" 2>&1 &
  done
  for i in $(seq 1 8); do lab_wait_for "$DIR/fake$i.out" "lab: fake$i ready" 1 60 || fail "fake $i did not start"; done
  lab_run hub "${LAN[@]}" ZORV_LAB_SEARCHES=5 ZORV_LAB_EXPECT_ID="$ID" ZORV_LAB_EXPECT_AT=10.77.0.2:7777 "$TESTS" \
    --gtest_filter=ZorvNetLab.LanSearch > "$DIR/search.out" 2>&1
  RC=$?
  grep "lab: search" "$DIR/search.out"
  [ "$RC" -eq 0 ] || fail "a search did not list the real host"
  ;;
*)
  echo "unknown mode $MODE"
  exit 2
  ;;
esac
echo "net lab $MODE passed"
