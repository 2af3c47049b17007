#!/usr/bin/env bash
# Instructions per sample of the chip's render, counted by valgrind's callgrind (perf counters
# may be unavailable): bench/chipBench's two songs, effect voices idle and a SID and a drum
# active, each the median of three runs. Builds the release preset when needed.
#   scripts/chip-instructions.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/release}
[ -x "$build/bench/chipBench" ] || { bash scripts/build.sh release; build=build/release; }
command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/setup.sh test)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The inclusive count of YmChip::render divided by the samples it rendered: the benchmark
# renders 882 samples per call.
perSample() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$build/bench/chipBench" \
    --benchmark_filter="$1" --benchmark_min_time=0.02 >/dev/null 2>&1
  callgrind_annotate --tree=caller --inclusive=yes "$work/out" | perl -ne '
    if (/^\s*([\d,]+).*<.*\(([\d,]+)x\)/) { ($ir, $calls) = ($1, $2); s/,//g for $ir, $calls; }
    if (!$done && /\*\s+\S*YmChip::render\(short/) { printf "%.1f\n", $ir / ($calls * 882); $done = 1 }'
}

for bench in BM_ChipRenderTonesNoiseEnvelope BM_ChipRenderWithSidAndDrum; do
  runs=$(for _ in 1 2 3; do perSample "$bench"; done | sort -n)
  echo "$bench: $(echo "$runs" | sed -n 2p) instructions per sample (runs: $(echo $runs))"
done
