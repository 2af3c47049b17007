#!/usr/bin/python3
"""Decoding speed of the GStreamer plugin: songs per second through
filesrc ! decodebin ! fakesink, one pipeline per song as an application plays them.

    /usr/bin/python3 bench/gstDecodeBench.py [BUILD_DIR] [SECONDS]

BUILD_DIR (build/release by default) holds the plugin in gst/. Two sets: the eight golden
songs in turn (0.6 to 6.4 s each: the cost of setting a song up dominates), and the built-in
song (76.8 s, an archive: the cost of rendering dominates). Each set runs for SECONDS (5 by
default) of wall time; the registry is a fresh one, scanned before timing starts.
"""
import glob
import os
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.dirname(here)
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(source, "build/release"))
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
work = tempfile.mkdtemp(prefix="ymgstbench-")
os.environ["GST_REGISTRY"] = os.path.join(work, "registry.bin")
os.environ["GST_PLUGIN_PATH"] = os.path.join(build, "gst")

import gi  # noqa: E402

gi.require_version("Gst", "1.0")
from gi.repository import Gst  # noqa: E402

Gst.init(None)
if not Gst.ElementFactory.find("ymmusicdec"):
    sys.exit(f"no ymmusicdec in {build}/gst: build the release preset first")


def play(path):
    """Decodes one song to its end; the seconds of sound it gave."""
    pipeline = Gst.parse_launch(f'filesrc location="{path}" ! decodebin ! fakesink sync=false')
    pipeline.set_state(Gst.State.PLAYING)
    message = pipeline.get_bus().timed_pop_filtered(60 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
    ok, duration = pipeline.query_duration(Gst.Format.TIME)
    pipeline.set_state(Gst.State.NULL)
    if message is None or message.type != Gst.MessageType.EOS:
        sys.exit(f"{path}: did not play to its end")
    return duration / Gst.SECOND


def measure(name, songs):
    play(songs[0])  # warm up the caches
    count, sound = 0, 0.0
    start = time.perf_counter()
    cpu = time.process_time()
    while time.perf_counter() - start < seconds:
        sound += play(songs[count % len(songs)])
        count += 1
    wall = time.perf_counter() - start
    cpu = time.process_time() - cpu
    print(f"{name:14} {count:6d} songs in {wall:5.2f} s: {count / wall:8.1f} songs/s, "
          f"{sound / wall:7.0f} s of sound per second ({cpu / wall * 100:.0f}% of a core in this process)")


print(f"{Gst.version_string()}, plugin from {build}/gst")
measure("golden songs", sorted(glob.glob(os.path.join(source, "tests/data/golden/*.ym"))))
measure("built-in song", [os.path.join(source, "data/embeddedSong.lzh")])
