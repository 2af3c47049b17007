# What the runs under Wine share, sourced once $work names the run's own folder: the folder and
# the processes listed in pids are gone at the end (Wine's server is stopped first); check
# counts and reports outcomes (each line starts with $checkPrefix, when set), waitFor polls.
pids=()
cleanup() {
  wineserver -k >/dev/null 2>&1
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() { # check NAME COMMAND...: runs the command, counts and reports the outcome
  local name=$1; shift
  if "$@"; then
    echo "PASS ${checkPrefix:-}$name"; passed=$((passed + 1))
  else
    echo "FAIL ${checkPrefix:-}$name"; failed=$((failed + 1)); return 1
  fi
}
waitFor() { # waitFor SECONDS COMMAND...: polls the command until it succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
