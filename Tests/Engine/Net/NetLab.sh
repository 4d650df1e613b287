# A small private network for the tests of per-address limits, sourced by their scripts: the
# host's own machine (loopback) is exempt from those limits, so the machines that test them are
# network namespaces made here, each with one address of 10.77.0.0/24, joined by a bridge in
# the hub namespace (10.77.0.1). Nothing in them reaches any other network: no namespace has a
# route out, and nothing is added to the machine's own namespace. Everything is removed on exit.
#
#   lab_up || exit 77            # skip where namespaces cannot be made (not root, no netns)
#   lab_machine NAME 10.77.0.N   # a namespace "$LAB-NAME" with that address
#   lab_run NAME command...      # runs a command in that machine (lab_run hub ... in the hub)
#
# Each lab is named after the script's process, so labs of tests running at once never meet.

LAB="zvlab$$"
LAB_MACHINES=()
LAB_HUB="$LAB-hub"

lab_down() {
  local ns
  for ns in "${LAB_MACHINES[@]}" "$LAB_HUB"; do
    # Whatever a test left running in a machine goes with it.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
    ip netns del "$ns" 2>/dev/null
  done
  LAB_MACHINES=()
}

lab_up() {
  [ "$(id -u)" = 0 ] || { echo "SKIP: network namespaces need root"; return 1; }
  command -v ip > /dev/null || { echo "SKIP: no ip command"; return 1; }
  ip netns add "$LAB_HUB" 2> /dev/null || { echo "SKIP: network namespaces cannot be made here"; return 1; }
  trap lab_down EXIT
  trap 'exit 130' INT TERM
  ip -n "$LAB_HUB" link set lo up &&
    ip -n "$LAB_HUB" link add br0 type bridge &&
    ip -n "$LAB_HUB" addr add 10.77.0.1/24 dev br0 &&
    ip -n "$LAB_HUB" link set br0 up || { echo "SKIP: no bridge in a namespace"; return 1; }
  ip -n "$LAB_HUB" route add 255.255.255.255/32 dev br0 2> /dev/null
  return 0
}

lab_machine() {
  local name="$1" address="$2" ns="$LAB-$1" port="p${#LAB_MACHINES[@]}"
  ip netns add "$ns" || return 1
  LAB_MACHINES+=("$ns")
  ip link add "$port" netns "$LAB_HUB" type veth peer name eth0 netns "$ns" &&
    ip -n "$LAB_HUB" link set "$port" master br0 up &&
    ip -n "$ns" link set lo up &&
    ip -n "$ns" addr add "$address/24" dev eth0 &&
    ip -n "$ns" link set eth0 up || return 1
  # Broadcasts (the LAN beacon's searches) go out on the lab's wire only.
  ip -n "$ns" route add 255.255.255.255/32 dev eth0 2> /dev/null
  return 0
}

lab_run() {
  local name="$1"
  shift
  if [ "$name" = hub ]; then
    ip netns exec "$LAB_HUB" "$@"
  else
    ip netns exec "$LAB-$name" "$@"
  fi
}

# shellcheck source=WaitForLog.sh
source "$(dirname "${BASH_SOURCE[0]}")/WaitForLog.sh"
# Waits until FILE has COUNT lines matching PATTERN, at most SECONDS (a bound on a broken run,
# not the thing waited for).
lab_wait_for() { wait_for "$@"; }
