# Sourced by the package checks: check NAME COMMAND... runs the command, prints PASS or FAIL
# with the name and counts; finish prints the closing count and returns non-zero on a failure.
passed=0
failed=0
check() {
  local name=$1; shift
  if "$@"; then echo "PASS $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
