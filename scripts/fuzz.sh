#!/usr/bin/env bash
# Replays the regression inputs and seed corpus of every fuzz target, then fuzzes the targets.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]    (defaults: 60, build/fuzz)
#   scripts/fuzz.sh --minutes M [BUILD_DIR]
# Build BUILD_DIR first with the fuzz preset (scripts/build.sh fuzz).
#
# The bounded run (CI's) fuzzes each target for SECONDS, at most `nproc` targets at a time, each
# with a fixed seed; new corpus entries go to a scratch directory, never into fuzz/corpus/.
#
# The long run (--minutes) fuzzes every target at once for M minutes, niced, with a random seed
# (printed), from a corpus kept between runs in YM_FUZZ_CORPUS (default build/fuzz-corpus/,
# outside git). Afterwards it merges what the run found into that target's minimized corpus
# (YM_FUZZ_CORPUS/TARGET/min) and reports, per source file, the edges of the engine's code the
# minimized corpus reaches (libFuzzer's -print_coverage). Failing inputs are kept in
# YM_FUZZ_CORPUS/TARGET/artifacts/.
#
# Either way a crash, leak, timeout or out-of-memory fails the run and prints the input in
# base64, ready to be added to fuzz/regressions/TARGET/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
minutes=
if [ "${1:-}" = --minutes ]; then
  minutes=${2:?--minutes needs a number of minutes}
  [[ "$minutes" =~ ^[0-9]+$ ]] && [ "$minutes" -gt 0 ] || { echo "fuzz: --minutes takes a whole number above 0" >&2; exit 2; }
  shift 2
  seconds=$((minutes * 60))
  build=${1:-build/fuzz}
else
  seconds=${1:-60}
  build=${2:-build/fuzz}
fi
# The targets are those the build lists (fuzz/CMakeLists.txt names them); YM_FUZZ_TARGETS may
# name some of them only (separated by spaces).
[ -f "$build/fuzz/targets.txt" ] || { echo "fuzz: no $build/fuzz/targets.txt: build $build with the fuzz preset first" >&2; exit 2; }
read -r -a targets <<<"${YM_FUZZ_TARGETS:-$(cat "$build/fuzz/targets.txt")}"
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

# The long run's work for one target: fuzz for the whole time (a failure is kept and the fuzzing
# goes on for the time left), then merge into the minimized corpus and measure its coverage.
longOne() {
  local t=$1 out=$scratch/$t dir=$kept/$t
  mkdir -p "$out/grow" "$dir/min" "$dir/artifacts"
  local seeds=() before runs=0 executed=0 findings=0 start end left
  [ -d fuzz/corpus/$t ] && seeds+=(fuzz/corpus/$t)
  before=$(find "$dir/min" -type f | wc -l)
  start=$(date +%s)
  end=$((start + seconds))
  while left=$((end - $(date +%s))); [ "$left" -gt 0 ]; do
    runs=$((runs + 1))
    local log=$out/fuzz-$runs.log
    if ! nice -n 10 "$build/fuzz/$t" "${common[@]}" -max_total_time="$left" \
        -artifact_prefix="$dir/artifacts/" "$out/grow" "$dir/min" "${seeds[@]}" >"$log" 2>&1; then
      findings=$((findings + 1))
      echo "fuzz: $t FAILED (run $runs):"
      grep -E '^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" | head -n 8
      # A target that fails again at once would only pile up copies of the same fault.
      [ "$findings" -ge 20 ] && { echo "fuzz: $t stopped after $findings failing inputs"; break; }
    fi
    grep -m1 -o 'Seed: [0-9]*' "$log" | sed "s/^/fuzz: $t run $runs /"
    executed=$((executed + $(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1 | grep . || echo 0)))
  done
  # The minimized corpus: the fewest inputs of the old one, the new finds and the seeds that
  # together reach every feature any of them reaches.
  rm -rf "$out/min.new"
  mkdir -p "$out/min.new"
  nice -n 10 "$build/fuzz/$t" "${common[@]}" -merge=1 "$out/min.new" "$dir/min" "$out/grow" "${seeds[@]}" \
    >"$out/merge.log" 2>&1 || { echo "fuzz: $t merge failed"; tail -n 20 "$out/merge.log"; return 1; }
  rm -rf "$dir/min"
  mv "$out/min.new" "$dir/min"
  nice -n 10 "$build/fuzz/$t" "${common[@]}" -runs=0 -print_coverage=1 "$dir/min" >"$out/coverage.log" 2>&1 || true
  echo "fuzz: $t: $executed executions in $((seconds / 60)) min ($((executed / seconds))/s), $runs run(s)," \
    "$findings failing input(s); minimized corpus $before -> $(find "$dir/min" -type f | wc -l) inputs," \
    "$(grep -o 'cov: [0-9]* ft: [0-9]*' "$out/merge.log" | tail -n 1)"
  coverageByFile "$out/coverage.log" | sed "s/^/fuzz: $t   /"
  printArtifacts "$dir/artifacts"
  [ "$findings" = 0 ]
}

# Sums libFuzzer's COVERED_FUNC and UNCOVERED_FUNC lines (edges reached of the edges there are)
# per source file of the project; the instrumented library code outside it is left out.
coverageByFile() {
  local root
  root=$(pwd)
  awk -v root="$root/" '
    /^(COVERED|UNCOVERED)_FUNC: / {
      file = $NF; sub(/:[0-9]+$/, "", file)
      if (index(file, root) != 1) next
      file = substr(file, length(root) + 1)
      if (file ~ /^(build|fuzz|tests)\//) next
      split($5, e, "/"); hit[file] += e[1]; all[file] += e[2]
    }
    END { for (f in all) printf "%-32s %5d / %5d edges  %5.1f%%\n", f, hit[f], all[f], all[f] ? 100 * hit[f] / all[f] : 0 }
  ' "$1" | sort
}

if [ -n "$minutes" ]; then
  kept=${YM_FUZZ_CORPUS:-build/fuzz-corpus}
  mkdir -p "$kept"
  echo "fuzz: $minutes min per target, all ${#targets[@]} at once; corpus kept in $kept"
  for t in "${targets[@]}"; do
    ( if longOne "$t" >"$scratch/$t.result" 2>&1; then echo ok; else echo failed; fi \
        >"$scratch/$t.verdict" ) &
  done
  wait
  report=$kept/report-$(date -u +%Y%m%dT%H%M%SZ).txt
  for t in "${targets[@]}"; do
    cat "$scratch/$t.result"
    [ "$(cat "$scratch/$t.verdict" 2>/dev/null)" = ok ] || failed=1
  done >"$report"
  cat "$report"
  [ "$failed" = 0 ] || { echo "fuzz: failures above (logs in $scratch, inputs in $kept/*/artifacts)"; exit 1; }
  rm -rf "$scratch"
  echo "fuzz: every target ran clean (report in $report)"
  exit 0
fi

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
