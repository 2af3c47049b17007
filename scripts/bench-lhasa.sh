#!/usr/bin/env bash
# Unpacking speed of our LH5 depacker next to lhasa's, on the same large archive in one run:
# prints both in MB/s of output and their ratio. Builds the release preset when needed.
#   scripts/bench-lhasa.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/release}
if [ ! -x "$build/bench/lh5Bench" ]; then
  bash scripts/build.sh release
  build=build/release
fi
command -v lhasa >/dev/null || { echo "lhasa is not installed (scripts/setup.sh test)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive="$build/bench/lh5Bench.lzh"   # kept between runs: packing it takes a few seconds

# Ours: the benchmark packs the archive when it is missing, then unpacks it in memory.
YM_LH5_BENCH_ARCHIVE="$archive" "$build/bench/lh5Bench" --benchmark_filter=unpackLargeArchive \
  --benchmark_format=json >"$work/ours.json"
ours=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print(b["bytes_per_second"]/1e6)' "$work/ours.json")

# lhasa: test mode unpacks and checks the CRC without writing a file. Best of five runs.
unpacked=$(python3 -c 'import sys,struct; d=open(sys.argv[1],"rb").read(15); print(struct.unpack("<I",d[11:15])[0])' "$archive")
best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s.%N)
  lhasa -tq "$archive" >/dev/null
  end=$(date +%s.%N)
  t=$(python3 -c "print($end - $start)")
  if [ -z "$best" ] || python3 -c "import sys; sys.exit(0 if $t < $best else 1)"; then best=$t; fi
done
theirs=$(python3 -c "print($unpacked / $best / 1e6)")

python3 - "$ours" "$theirs" "$unpacked" "$(stat -c %s "$archive")" <<'PY'
import sys
ours, theirs, size, archive = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
print(f"archive: {archive} bytes, {size} bytes unpacked")
print(f"ours:  {ours:8.1f} MB/s")
print(f"lhasa: {theirs:8.1f} MB/s")
print(f"ratio: {ours / theirs:8.2f}")
PY
