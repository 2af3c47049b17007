#!/usr/bin/env bash
# The engine's unit suites of the release build under valgrind memcheck: no read of memory that
# was never written, no invalid or double free, no leak. LeakSanitizer checks the same suites in
# the asan build; memcheck adds reads of uninitialised memory and the optimised code as shipped.
# The packer's round trips of lh5Test are left out (they pack megabytes and take minutes here);
# the depacker's streams are kept.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build=${YM_MEMCHECK_BUILD:-build/release}  # another build directory for a run by hand
[ -d "$build/tests" ] || bash scripts/build.sh release
suites=(lifecycleLeakTest apiTest musicTest formatsTest loaderTest archiveTest mixTest trackerTest
        computeTest framePlayerTest embeddedSongTest "lh5Test --gtest_filter=Lh5Stream.*")
log=$(mktemp -d /tmp/memcheck.XXXXXX)
run() {
  local name=${1%% *}
  [ -x "$build/tests/$name" ] || { echo "memcheck: $name is not built, skipped"; return 0; }
  # shellcheck disable=SC2086
  if valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
      --show-leak-kinds=definite,indirect --suppressions=scripts/memcheck/gtest.supp \
      "$build/tests/"$1 >"$log/$name.log" 2>&1; then
    echo "memcheck: $name clean"
  else
    echo "memcheck: $name FAILED"
    grep -v '^\[ \|^\[==\|^\[--' "$log/$name.log" | tail -n 80
    return 1
  fi
}
failed=0
for s in "${suites[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  ( run "$s" >"$log/${s%% *}.result" 2>&1 && echo ok >"$log/${s%% *}.verdict" ) &
done
wait
for s in "${suites[@]}"; do
  n=${s%% *}
  cat "$log/$n.result"
  [ -e "$log/$n.verdict" ] || failed=1
done
[ "$failed" = 0 ] && rm -rf "$log"
exit $failed
