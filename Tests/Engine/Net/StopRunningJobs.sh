# Sourced by the tests of real processes: stop_running_jobs stops (TERM) whatever the script
# started in the background that is still running, as its EXIT trap. Only the shell's jobs still
# running, never a process id kept from when it was started: an id whose process has ended is
# soon another's, since the suite starts thousands of processes and threads a minute, and a
# kept id once stopped another test's game.
stop_running_jobs() {
  local running
  running=$(jobs -pr)
  [ -z "$running" ] || kill $running 2>/dev/null
  return 0
}
