#!/usr/bin/env bash
# Replays the regression inputs and seed corpus of every fuzz target, then fuzzes each target for
# a bounded time, at most `nproc` targets at a time, each with a fixed seed.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]    (defaults: 60, build/fuzz)
# Build BUILD_DIR first with the fuzz preset (scripts/build.sh fuzz). New corpus entries go to a
# work directory, never into fuzz/corpus/. A crash, leak, timeout or out-of-memory fails the
# run and prints the input in base64, ready to be added to fuzz/regressions/TARGET/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
build=${2:-build/fuzz}
# YM_FUZZ_TARGETS may name some of the targets only (separated by spaces).
read -r -a targets <<<"${YM_FUZZ_TARGETS:-fuzzLoad fuzzArchive fuzzDepack fuzzParseFrames fuzzParseMix fuzzParseTracker}"
jobs=$(nproc)
# YM_FUZZ_WORK keeps the work directory, and so the corpus grown so far, from one run to the next
# (for long runs by hand); by default it is a fresh scratch directory.
if [ -n "${YM_FUZZ_WORK:-}" ]; then
  scratch=$YM_FUZZ_WORK
  mkdir -p "$scratch"
  rm -f "$scratch"/*/artifacts/* "$scratch"/*/replay/*
else
  scratch=$(mktemp -d /tmp/ymfuzz.XXXXXX)
fi
echo "fuzz: scratch directory $scratch"

# One load, parse or depack must stay well under a second even in this instrumented build; an
# input that takes longer than YM_FUZZ_TIMEOUT seconds (default 5, generous for a loaded CI
# machine) counts as a fault.
common=(-dict=fuzz/ym.dict -timeout="${YM_FUZZ_TIMEOUT:-5}" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1)

printArtifacts() {
  local dir=$1
  for f in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$dir"/slow-unit-*; do
    [ -e "$f" ] || continue
    echo "fuzz: failing input $(basename "$f") ($(stat -c %s "$f") bytes), base64:"
    base64 -w 76 "$f"
  done
}

# Every regression input and seed must run clean: each once, no fuzzing.
replay() {
  local t=$1 out=$scratch/$t
  mkdir -p "$out/replay"
  local dirs=()
  for d in fuzz/regressions/$t fuzz/corpus/$t; do
    [ -d "$d" ] && [ -n "$(ls -A "$d")" ] && dirs+=("$d")
  done
  [ ${#dirs[@]} -eq 0 ] && return 0
  if ! "$build/fuzz/$t" "${common[@]}" -runs=0 -artifact_prefix="$out/replay/" "${dirs[@]}" \
      >"$out/replay.log" 2>&1; then
    echo "fuzz: $t fails on a committed input"
    tail -n 60 "$out/replay.log"
    printArtifacts "$out/replay"
    return 1
  fi
}

fuzzOne() {
  local t=$1 seed=$2 out=$scratch/$t
  mkdir -p "$out/corpus" "$out/artifacts"
  local seeds=()
  [ -d fuzz/corpus/$t ] && seeds+=(fuzz/corpus/$t)
  if "$build/fuzz/$t" "${common[@]}" -seed="$seed" -max_total_time="$seconds" \
      -artifact_prefix="$out/artifacts/" "$out/corpus" "${seeds[@]}" >"$out/fuzz.log" 2>&1; then
    echo "fuzz: $t clean: $(grep -E '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE)' "$out/fuzz.log" | tr '\n' ' ')"
  else
    echo "fuzz: $t FAILED"
    tail -n 80 "$out/fuzz.log"
    printArtifacts "$out/artifacts"
    return 1
  fi
}

failed=0
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then
    echo "fuzz: $build/fuzz/$t is missing: build the fuzz preset first" >&2
    exit 1
  fi
  replay "$t" || failed=1
done

# Fixed seeds, one per target, so that a CI run can be repeated. Each job leaves its report and
# its verdict in the scratch directory.
seed=1
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  ( if fuzzOne "$t" "$seed" >"$scratch/$t.result" 2>&1; then echo ok; else echo failed; fi \
      >"$scratch/$t.verdict" ) &
  seed=$((seed + 1))
done
wait
for t in "${targets[@]}"; do
  cat "$scratch/$t.result"
  [ "$(cat "$scratch/$t.verdict" 2>/dev/null)" = ok ] || failed=1
done
[ "$failed" = 0 ] || { echo "fuzz: failures above (logs in $scratch)"; exit 1; }
[ -n "${YM_FUZZ_WORK:-}" ] || rm -rf "$scratch"
echo "fuzz: every target ran clean"
