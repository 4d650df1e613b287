# Sourced by the tests of real processes: wait_for FILE PATTERN COUNT SECONDS waits (at most
# SECONDS) until FILE holds COUNT lines matching PATTERN; a busy machine starts processes slowly,
# so the steps follow the logs rather than fixed sleeps. Returns 1 when the time is up.
wait_for() {
  local file="$1" pattern="$2" count="$3" seconds="$4" waited=0
  # A log its process has not opened yet counts as no lines, not as the lines waited for.
  while [ "$(cat "$file" 2>/dev/null | grep -c "$pattern")" -lt "$count" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -ge $((seconds * 5)) ] && return 1
  done
  return 0
}
