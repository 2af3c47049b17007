#!/usr/bin/env python3
"""Times this build's chip, digi-mix and tracker benchmarks beside an older tree's, in one run.

Usage: bench/compareWithBase.py BASE_TREE [BUILD_DIR] [--core N] [--repeats N]

BASE_TREE is a checkout with a release build in BASE_TREE/build/release. The chip benchmark
(bench/chipBench.cpp, which builds against a tree without render forms too) is compiled against
the base tree's headers and engine library; the digi-mix and tracker benchmark and the
five-minute songs' load and render (a tune of tones, noise and envelope; a song with a SID
square and the sync-buzzer every frame) are the base build's own. Every program runs pinned to one core (taskset), the two trees taking turns, the
whole repeated; the table gives each benchmark's median CPU time a sample, the spread (lowest to
highest) and the base's median over this build's.
"""
import argparse
import csv
import io
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Samples of one iteration of each benchmark compared (the five-minute songs: load and render).
SAMPLES = {"BM_ChipRender": 882, "BM_MixRender": 11025, "BM_TrackerRender": 11025,
           "FiveMinuteYm6/LoadAndRender": 300 * 44100, "FiveMinuteSong/LoadAndRender": 300 * 44100}


def build_base_chip_bench(base, out):
    lib = os.path.join(base, "build", "release", "libymmusic_core.a")
    subprocess.run(["g++", "-O3", "-DNDEBUG", "-std=c++17", "-I", base, "-I",
                    os.path.join(base, "api"), os.path.join(HERE, "chipBench.cpp"), lib,
                    "-lbenchmark_main", "-lbenchmark", "-lpthread", "-o", out], check=True)


def run(program, core, min_time, only):
    out = subprocess.run(["taskset", "-c", str(core), program, "--benchmark_format=csv",
                          "--benchmark_min_time=%g" % min_time, "--benchmark_filter=" + only],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for row in csv.DictReader(io.StringIO(out[out.index("name,"):])):
        if row.get("error_occurred") == "true" or not row["cpu_time"]:
            continue
        per = next(v for k, v in SAMPLES.items() if row["name"].startswith(k))
        unit = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[row["time_unit"]]
        rows[row["name"]] = float(row["cpu_time"]) * unit / per   # ns a sample
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("base")
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build", "release"))
    ap.add_argument("--core", type=int, default=1)
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--min-time", type=float, default=0.2)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        base_chip = os.path.join(tmp, "chipBenchBase")
        build_base_chip_bench(args.base, base_chip)
        base_bench = os.path.join(args.base, "build", "release", "bench")
        new_bench = os.path.join(args.build, "bench")
        # (base program, this build's, the benchmarks compared)
        pairs = [(base_chip, os.path.join(new_bench, "chipBench"), "."),
                 (os.path.join(base_bench, "samplePlayersBench"),
                  os.path.join(new_bench, "samplePlayersBench"), "."),
                 (os.path.join(base_bench, "songBench"), os.path.join(new_bench, "songBench"),
                  "LoadAndRender"),
                 (os.path.join(base_bench, "loadAndPlayBench"),
                  os.path.join(new_bench, "loadAndPlayBench"), "LoadAndRender")]
        base_times, new_times = {}, {}
        for _ in range(args.repeats):
            for base_program, new_program, only in pairs:
                for program, times in ((base_program, base_times), (new_program, new_times)):
                    for name, t in run(program, args.core, args.min_time, only).items():
                        times.setdefault(name, []).append(t)
    # The base tree times its one chip form as the baseline form: every form of this build is
    # set beside it.
    def base_name(name):
        if name.startswith("BM_ChipRender/"):
            return name.rsplit("/", 1)[0] + "/form:0"
        return name
    print("%-34s %22s %22s %7s" % ("benchmark (ns a sample)", "base median [spread]",
                                   "this median [spread]", "speedup"))
    for name in sorted(new_times):
        b = base_times.get(base_name(name))
        n = new_times[name]
        fmt = lambda t: "%6.3f [%5.3f-%5.3f]" % (statistics.median(t), min(t), max(t))
        ratio = "%6.2fx" % (statistics.median(b) / statistics.median(n)) if b else "-"
        print("%-34s %22s %22s %7s" % (name, fmt(b) if b else "-", fmt(n), ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
