#!/usr/bin/env bash
# Unpacking speed of our LH5 depacker next to lhasa's, on the same archives in one run: the
# large archive of register planes of bench/lh5Bench, and the mixed archive of bench/lh5MixedBench
# (register planes, text and random bytes, a third each) with each of its kinds alone. Prints
# both speeds in MB/s of output per CPU second, medians of five runs each, and their ratio.
# Builds the release preset when needed.
#   scripts/bench-lhasa.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/release}
if [ ! -x "$build/bench/lh5Bench" ] || [ ! -x "$build/bench/lh5MixedBench" ]; then
  bash scripts/build.sh release
  build=build/release
fi
command -v lhasa >/dev/null || { echo "lhasa is not installed (scripts/setup.sh test)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Archives are kept between runs: packing them takes a few seconds.
archive="$build/bench/lh5Bench.lzh"
mixedDir="$build/bench"

# Ours: the benchmarks pack their archives when they are missing, then unpack them in memory.
YM_LH5_BENCH_ARCHIVE="$archive" "$build/bench/lh5Bench" --benchmark_filter=unpackLargeArchive \
  --benchmark_repetitions=5 --benchmark_format=json >"$work/large.json"
YM_LH5_MIXED_DIR="$mixedDir" "$build/bench/lh5MixedBench" \
  --benchmark_repetitions=5 --benchmark_format=json >"$work/mixed.json"

# The median speed of a benchmark in MB/s, from Google Benchmark's JSON.
ours() {
  python3 - "$1" "$2" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = [b for b in runs if b.get("aggregate_name") == "median" and b["run_name"].startswith(sys.argv[2])]
print(median[0]["bytes_per_second"] / 1e6)
PY
}

# lhasa's test mode unpacks and checks the CRC without writing a file: the median CPU time
# (user and system) of five runs, as Google Benchmark reports CPU time for ours, so that other
# work on the machine slows neither side.
lhasaSpeed() {
  python3 - "$1" <<'PY'
import resource, statistics, struct, subprocess, sys
archive = sys.argv[1]
unpacked = struct.unpack("<I", open(archive, "rb").read(15)[11:15])[0]
times = []
for _ in range(5):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["lhasa", "-tq", archive], check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print(unpacked / statistics.median(times) / 1e6)
PY
}

report() {
  python3 - "$@" <<'PY'
import struct, sys, os
name, archive, ours, theirs = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
size = struct.unpack("<I", open(archive, "rb").read(15)[11:15])[0]
print(f"{name}: {os.path.getsize(archive)} bytes packed, {size} unpacked")
print(f"  ours:  {ours:8.1f} MB/s")
print(f"  lhasa: {theirs:8.1f} MB/s")
print(f"  ratio: {ours / theirs:8.2f}")
PY
}

report "register planes (large)" "$archive" "$(ours "$work/large.json" unpackLargeArchive)" \
  "$(lhasaSpeed "$archive")"
for kind in mixed planes text random; do
  a="$mixedDir/lh5Mixed-$kind.lzh"
  report "$kind" "$a" "$(ours "$work/mixed.json" "unpack/$kind")" "$(lhasaSpeed "$a")"
done
