#!/usr/bin/python3
"""The GStreamer plugin as applications meet it: the command-line tools, decodebin, seeks,
properties, errors and hostile input. Every run scans into a registry of its own, so a plugin
that once failed to load is never remembered as broken.

References come from outside the plugin (tests/support/ymReference.py): `ymtool render` for
whole songs, and for seeks a new music driven through the engine's C interface exactly as the
decoder promises to drive one: loaded, seeked to the frame (the millisecond for a digi-mix song)
at or before the target, computed in requests of 11,025 samples and cut to the target.

Run by CTest (tests/cmake/gst.cmake) with YM_SOURCE_DIR, YM_GST_PLUGIN_DIR, YMTOOL and
YM_LIBRARY set; one argument names the test class to run.
"""
import atexit
import glob
import json
import os
import shutil
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ymReference import ENGINE, RATE, REQUEST, YMTOOL, facts, read, run, samples_of_ms, wav_data  # noqa: E402

WORK = tempfile.mkdtemp(prefix="ymgst-")
atexit.register(shutil.rmtree, WORK, True)
os.environ["GST_REGISTRY"] = os.path.join(WORK, "registry.bin")
os.environ["GST_PLUGIN_PATH"] = os.environ["YM_GST_PLUGIN_DIR"]
os.environ.pop("GST_PLUGIN_PATH_1_0", None)

import gi  # noqa: E402

gi.require_version("Gst", "1.0")
gi.require_version("GstApp", "1.0")
gi.require_version("GstBase", "1.0")
from gi.repository import Gst, GstApp, GstBase  # noqa: E402,F401

Gst.init(None)

SOURCE = os.environ["YM_SOURCE_DIR"]
GOLDEN = sorted(glob.glob(os.path.join(SOURCE, "tests/data/golden/*.ym")))
# The archives of songs: header levels 0 to 2, methods -lh5- to -lh7-, one song or several.
ARCHIVES = sorted(
    f for f in glob.glob(os.path.join(SOURCE, "tests/data/lha/*.lzh")) if "planes" not in f and "far" not in f
)


def song(name):
    return os.path.join(SOURCE, "tests/data/golden", name)


def sample_at(ns):
    """The first sample at or after a time in nanoseconds."""
    return -(-ns * RATE // Gst.SECOND)


def sample_time(sample):
    return sample * Gst.SECOND // RATE


class Player:
    """filesrc ! ymmusicdec ! appsink, playing as fast as it can."""

    def __init__(self, path, props=""):
        self.pipeline = Gst.parse_launch(
            f'filesrc location="{path}" ! ymmusicdec name=dec {props} ! '
            "appsink name=sink sync=false max-buffers=0"
        )
        self.sink = self.pipeline.get_by_name("sink")
        self.dec = self.pipeline.get_by_name("dec")
        self.segments = []
        self.pipeline.set_state(Gst.State.PAUSED)
        assert self.pipeline.get_state(10 * Gst.SECOND)[0] == Gst.StateChangeReturn.SUCCESS
        self.pipeline.set_state(Gst.State.PLAYING)

    def close(self):
        self.pipeline.set_state(Gst.State.NULL)

    def seek(self, ns, flags=Gst.SeekFlags.FLUSH | Gst.SeekFlags.ACCURATE, stop=-1):
        stop_type = Gst.SeekType.SET if stop >= 0 else Gst.SeekType.NONE
        return self.pipeline.seek(1.0, Gst.Format.TIME, flags, Gst.SeekType.SET, ns, stop_type, stop)

    def pull(self, count):
        """Up to count samples, fewer at EOS or the end of a segment; the timestamp of the
        first."""
        out, first = bytearray(), None
        while len(out) < 2 * count:
            sample = self.sink.try_pull_sample(2 * Gst.SECOND)
            if sample is None:
                break
            buf = sample.get_buffer()
            segment = sample.get_segment()
            if not self.segments or self.segments[-1] != (segment.start, segment.base):
                self.segments.append((segment.start, segment.base))
            if first is None:
                first = buf.pts
            out += buf.extract_dup(0, buf.get_size())
        return bytes(out[: 2 * count]), first

    def wait(self, types, timeout=10):
        return self.pipeline.get_bus().timed_pop_filtered(timeout * Gst.SECOND, types | Gst.MessageType.ERROR)


class ToolsTest(unittest.TestCase):
    def test_inspect_sees_element_and_type_finder(self):
        element = run(["gst-inspect-1.0", "ymmusicdec"])
        self.assertEqual(element.returncode, 0, element.stderr)
        text = element.stdout.decode()
        for expected in ("Codec/Decoder/Audio", "primary", "audio/x-ym", "S16LE", "loop", "filter", "song"):
            self.assertIn(expected, text)
        plugin = run(["gst-inspect-1.0", "ymmusic"]).stdout.decode()
        self.assertIn("audio/x-ym: ym, lzh, lha", plugin)

    def test_plugin_needs_no_sdl(self):
        plugin = os.path.join(os.environ["YM_GST_PLUGIN_DIR"], "libgstymmusic.so")
        libraries = run(["ldd", plugin], check=True).stdout.decode()
        self.assertIn("libgstreamer-1.0", libraries)
        self.assertNotIn("SDL", libraries)

    def test_typefind_names_every_song_and_archive(self):
        packed = []
        for path in GOLDEN:
            out = os.path.join(WORK, os.path.basename(path) + ".lzh")
            run([YMTOOL, "pack", path, out], check=True)
            packed.append(out)
        renamed = os.path.join(WORK, "packed.lha")
        shutil.copy(packed[0], renamed)
        for path in GOLDEN + ARCHIVES + packed + [renamed]:
            out = run(["gst-typefind-1.0", path]).stdout.decode()
            self.assertTrue(out.strip().endswith("audio/x-ym"), out)

    def test_typefind_probabilities(self):
        # An archive counts as its member's first bytes count; where they cannot be unpacked,
        # by the member's name.
        effects = read(song("ym6-effects.ym"))
        renamed = os.path.join(WORK, "member.bin")
        with open(renamed, "wb") as f:
            f.write(effects)
        packed = {}
        for path in (song("ym6-effects.ym"), renamed):
            packed[path] = os.path.join(WORK, os.path.basename(path) + ".lzh")
            run([YMTOOL, "pack", path, packed[path], "--force"], check=True)

        def broken(data):
            # A first block that asks for 31 code-length lengths, more than there are.
            start = data[0] + 2
            return data[:start] + b"\x00\x01\xff\xff" + data[start + 4 :]

        # A text first, then the song: two archives of one member each, the end mark of the
        # first one left out.
        text = os.path.join(WORK, "readme.txt")
        with open(text, "wb") as f:
            f.write(b"songs of our own, nothing more\n" * 4)
        run([YMTOOL, "pack", "--any", text, text + ".lzh", "--force"], check=True)
        text_then_song = read(text + ".lzh")[:-1] + read(packed[song("ym6-effects.ym")])

        P = Gst.TypeFindProbability
        lha = os.path.join(SOURCE, "tests/data/lha")
        cases = {
            "checked tag": (effects, P.MAXIMUM),
            "bare dump": (read(song("ym3-song.ym")), P.LIKELY),
            "check string missing": (effects[:4] + bytes(8) + effects[12:], P.POSSIBLE),
            "archive of a song": (read(packed[song("ym6-effects.ym")]), P.MAXIMUM),
            "archive of a song named otherwise": (read(packed[renamed]), P.MAXIMUM),
            "broken archive of a .ym": (broken(read(packed[song("ym6-effects.ym")])), P.LIKELY),
            "broken archive of another name": (broken(read(packed[renamed])), P.POSSIBLE),
            "archive of no song": (read(os.path.join(lha, "jlha-l0-planes.lzh")), None),
            "archive of a text": (read(text + ".lzh"), None),
            "a text, then a song": (text_then_song, P.MAXIMUM),
            "level-1 archive": (read(os.path.join(lha, "jlha-l1-lh5.lzh")), P.MAXIMUM),
            "level-2 archive, -lh7-": (read(os.path.join(lha, "jlha-l2-lh7-members.lzh")), P.MAXIMUM),
            "level-0 archive, -lh6-": (read(os.path.join(lha, "jlha-l0-lh6-members.lzh")), P.MAXIMUM),
            "broken level-1 archive": (broken(read(os.path.join(lha, "jlha-l1-lh5.lzh"))), None),
        }
        for name, (data, want) in cases.items():
            caps, probability = GstBase.type_find_helper_for_data(None, data)
            with self.subTest(name):
                if want is None:
                    self.assertTrue(caps is None or caps.to_string() != "audio/x-ym", caps)
                else:
                    self.assertEqual((caps.to_string(), probability), ("audio/x-ym", want))

    def test_typefind_of_an_archive_pushed_in_pieces(self):
        # A pushed stream of unknown size holds only what has come so far when the type is
        # found: a level-2 archive of songs is claimed from it, one of no song is not.
        for name, want in (("jlha-l2-lh7-members.lzh", ["audio/x-ym"]), ("jlha-l1-lh6-far.lzh", [])):
            data = read(os.path.join(SOURCE, "tests/data/lha", name))
            pipeline = Gst.parse_launch("appsrc name=src ! typefind name=tf ! fakesink")
            found = []
            pipeline.get_by_name("tf").connect("have-type", lambda tf, p, caps: found.append(caps.to_string()))
            src = pipeline.get_by_name("src")
            pipeline.set_state(Gst.State.PLAYING)
            for at in range(0, len(data), 1000):
                src.emit("push-buffer", Gst.Buffer.new_wrapped(data[at : at + 1000]))
            src.emit("end-of-stream")
            pipeline.get_bus().timed_pop_filtered(10 * Gst.SECOND, Gst.MessageType.EOS | Gst.MessageType.ERROR)
            pipeline.set_state(Gst.State.NULL)
            with self.subTest(name):
                self.assertEqual([c for c in found if c == "audio/x-ym"], want)

    def test_discoverer_reports_duration_seekability_and_tags(self):
        # A Latin-1 title: the tags carry it as UTF-8.
        data = bytearray(read(song("ym6-effects.ym")))
        at = data.index(b"YM6 effects")
        data[at + 4] = 0xE9
        path = os.path.join(WORK, "latin1.ym")
        with open(path, "wb") as f:
            f.write(data)
        out = run(["gst-discoverer-1.0", "-v", path]).stdout.decode("utf-8")
        for expected in (
            "Duration: 0:00:06.400000000",
            "Seekable: yes",
            "title: YM6 \u00e9ffects",
            "artist: gen.py",
            "comment: two slots, four types",
            "audio codec: YM 6",
        ):
            self.assertIn(expected, out)

    def test_gst_play_plays_to_the_end(self):
        result = run(["gst-play-1.0", "--audiosink=fakesink sync=true", song("ym3b-loop16.ym")])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class RenderTest(unittest.TestCase):
    def decode(self, path, chain="decodebin"):
        out = os.path.join(WORK, os.path.basename(path) + ".gst.wav")
        launch = ["gst-launch-1.0", "-q", "filesrc", f"location={path}", "!"] + chain.split()
        launch += ["!", "audioconvert", "!", "wavenc", "!", "filesink", f"location={out}"]
        result = run(launch)
        self.assertEqual(result.returncode, 0, result.stderr)
        return wav_data(out)

    def reference(self, path, *options):
        out = os.path.join(WORK, os.path.basename(path) + ".ref.wav")
        run([YMTOOL, "render", path, "-o", out, "--force", *options], check=True)
        return wav_data(out)

    def song_renders(self, path):
        """ymtool's render of each song of a file, in the file's order."""
        out = os.path.join(WORK, "renders", "")
        shutil.rmtree(out, True)
        run([YMTOOL, "render", path, "-o", out], check=True)
        stem = os.path.join(out, os.path.splitext(os.path.basename(path))[0])
        members = [f.get("member", "") for f in json.loads(run([YMTOOL, "info", "--json", path], check=True).stdout)]
        return [wav_data(os.path.join(stem, os.path.splitext(m)[0] + ".wav") if m else stem + ".wav") for m in members]

    def test_every_song_equals_ymtool_render(self):
        # decodebin plays a file's first song; the property song chooses another.
        for path in GOLDEN + ARCHIVES:
            renders = self.song_renders(path)
            with self.subTest(os.path.basename(path)):
                self.assertEqual(self.decode(path), renders[0])
                for index in range(1, len(renders)):
                    self.assertEqual(self.decode(path, f"ymmusicdec song={index}"), renders[index], index)

    def test_tags_and_table_of_songs_equal_ymtool_info(self):
        # For each song of each file: the title (the display title: a song without one takes
        # its member's name), the duration and the song count as `ymtool info` gives them, and
        # a table of contents naming every song of the file.
        for path in GOLDEN + ARCHIVES:
            songs = json.loads(run([YMTOOL, "info", "--json", path], check=True).stdout)
            want_toc = [(f["title"], f["durationMs"] * Gst.MSECOND) for f in songs]
            for index, f in enumerate(songs):
                with self.subTest(os.path.basename(path), song=index):
                    tags, toc = self.tags_of(path, index)
                    self.assertEqual(tags.get_string(Gst.TAG_TITLE), (True, f["title"]))
                    self.assertEqual(tags.get_uint64(Gst.TAG_DURATION), (True, f["durationMs"] * Gst.MSECOND))
                    self.assertEqual(tags.get_uint(Gst.TAG_TRACK_COUNT), (True, len(songs)))
                    entries = [(e.get_tags().get_string(Gst.TAG_TITLE)[1], e.get_tags().get_uint64(Gst.TAG_DURATION)[1]) for e in toc.get_entries()]
                    self.assertEqual(entries, want_toc)

    @staticmethod
    def tags_of(path, index):
        """The tags and the table of contents on the bus while song index of path plays."""
        player = Player(path, f"song={index}")
        tags, toc = Gst.TagList.new_empty(), None
        bus = player.pipeline.get_bus()
        kinds = Gst.MessageType.TAG | Gst.MessageType.TOC | Gst.MessageType.EOS
        while (message := bus.timed_pop_filtered(5 * Gst.SECOND, kinds)) is not None:
            if message.type == Gst.MessageType.EOS:
                break
            if message.type == Gst.MessageType.TAG:
                tags = tags.merge(message.parse_tag(), Gst.TagMergeMode.REPLACE)
            else:
                toc = message.parse_toc()[0]
            player.pull(10**9)
        player.close()
        return tags, toc

    def test_a_title_that_is_not_utf8_is_read_as_latin1(self):
        # ED A0 80 would be a surrogate in UTF-8, which RFC 3629 excludes: the title is Latin-1.
        data = bytearray(read(song("ym6-effects.ym")))
        at = data.index(b"YM6 effects")
        data[at : at + 3] = b"\xed\xa0\x80"
        path = os.path.join(WORK, "surrogate.ym")
        with open(path, "wb") as f:
            f.write(data)
        tags, _ = self.tags_of(path, 0)
        self.assertEqual(tags.get_string(Gst.TAG_TITLE), (True, "\u00ed\u00a0\u0080 effects"))

    def test_a_song_index_past_the_last_is_an_error(self):
        path = os.path.join(SOURCE, "tests/data/lha/jlha-l0-lh5-members.lzh")
        result = run(["gst-launch-1.0", "-q", "filesrc", f"location={path}", "!", "ymmusicdec", "song=2", "!", "fakesink"])
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no song 2: the file holds 2", result.stderr.decode() + result.stdout.decode())

    def test_a_song_pushed_in_pieces_of_unknown_size(self):
        # No size upstream: the collect ends with the stream.
        path = song("ym6-effects.ym")
        data = read(path)
        pipeline = Gst.parse_launch("appsrc name=src ! ymmusicdec ! appsink name=sink sync=false max-buffers=0")
        src, sink = pipeline.get_by_name("src"), pipeline.get_by_name("sink")
        pipeline.set_state(Gst.State.PLAYING)
        for at in range(0, len(data), 1000):
            src.emit("push-buffer", Gst.Buffer.new_wrapped(data[at : at + 1000]))
        src.emit("end-of-stream")
        got, buffers = bytearray(), []
        while (sample := sink.try_pull_sample(5 * Gst.SECOND)) is not None:
            buf = sample.get_buffer()
            buffers.append((buf.offset, buf.offset_end, buf.pts, buf.duration))
            got += buf.extract_dup(0, buf.get_size())
        pipeline.set_state(Gst.State.NULL)
        self.assertEqual(bytes(got), self.reference(path))
        # Buffers of 11,025 samples (the last one shorter), their offsets counting samples and
        # their times following from them.
        total = len(got) // 2
        starts = list(range(0, total, REQUEST))
        want = [(a, min(a + REQUEST, total)) for a in starts]
        self.assertEqual([b[:2] for b in buffers], want)
        for first, end, pts, duration in buffers:
            self.assertEqual((pts, pts + duration), (sample_time(first), sample_time(end)))

    def test_filter_off(self):
        path = song("ym2-sweep.ym")
        self.assertEqual(self.decode(path, "ymmusicdec filter=false"), self.reference(path, "--no-filter"))

    def test_stereo_and_voices_through_decodebin_equal_ymtool_render(self):
        # decodebin's decoder takes the properties as it is made; its caps say two channels.
        path = os.path.join(SOURCE, "data/embeddedSong.lzh")
        pipeline = Gst.parse_launch(
            f'filesrc location="{path}" ! decodebin name=d ! appsink name=sink sync=false max-buffers=0'
        )

        def setup(_bin, _sub, element):
            if element.get_factory().get_name() == "ymmusicdec":
                element.set_property("stereo", "abc")
                element.set_property("separation", 70)
                element.set_property("voice-mask", 5)

        pipeline.get_by_name("d").connect("deep-element-added", setup)
        sink = pipeline.get_by_name("sink")
        pipeline.set_state(Gst.State.PLAYING)
        got, channels = bytearray(), set()
        while True:
            sample = sink.try_pull_sample(5 * Gst.SECOND)
            if sample is None:
                break
            channels.add(sample.get_caps().get_structure(0).get_value("channels"))
            got += sample.get_buffer().extract_dup(0, sample.get_buffer().get_size())
        pipeline.set_state(Gst.State.NULL)
        self.assertEqual(channels, {2})
        want = self.reference(path, "--stereo", "abc", "--separation", "70", "--voices", "A,C")
        self.assertEqual(bytes(got), want)

    def test_a_layout_set_while_playing_changes_the_caps_at_the_next_buffer(self):
        # The sink holds one buffer at a time, so that the decoder waits for the test.
        path = os.path.join(SOURCE, "data/embeddedSong.lzh")
        pipeline = Gst.parse_launch(
            f'filesrc location="{path}" ! ymmusicdec name=dec ! appsink name=sink sync=false max-buffers=1'
        )
        sink, dec = pipeline.get_by_name("sink"), pipeline.get_by_name("dec")
        pipeline.set_state(Gst.State.PLAYING)
        channels = []

        def pull_buffers(n):
            frames = 0
            for _ in range(n):
                sample = sink.try_pull_sample(5 * Gst.SECOND)
                if sample is None:
                    break
                ch = sample.get_caps().get_structure(0).get_value("channels")
                channels.append(ch)
                frames += sample.get_buffer().get_size() // (2 * ch)
            return frames

        first = pull_buffers(2)
        dec.set_property("stereo", "cba")
        rest = pull_buffers(100000)
        pipeline.set_state(Gst.State.NULL)
        # Mono by default; the buffers made before the change stay mono, then all are stereo,
        # and no sample is lost or doubled at the change.
        self.assertLessEqual(channels.index(2), 5)
        self.assertEqual(channels[0], 1)
        self.assertEqual(channels[-1], 2)
        self.assertEqual(channels, sorted(channels))
        self.assertEqual(first + rest, samples_of_ms(facts(path)["durationMs"]))

    def test_duration_is_known_before_playback(self):
        pipeline = Gst.parse_launch(f'filesrc location="{song("ym5-rate60-clock2000000.ym")}" ! ymmusicdec ! fakesink')
        pipeline.set_state(Gst.State.PAUSED)
        pipeline.get_state(10 * Gst.SECOND)
        self.assertEqual(pipeline.query_duration(Gst.Format.TIME), (True, 2 * Gst.SECOND))
        query = Gst.Query.new_seeking(Gst.Format.TIME)
        self.assertTrue(pipeline.query(query))
        self.assertEqual(query.parse_seeking()[1:], (True, 0, 2 * Gst.SECOND))
        pipeline.set_state(Gst.State.NULL)


class SeekTest(unittest.TestCase):
    # One song of each player, and the 60-frames-per-second one.
    SONGS = ["ym6-effects.ym", "ym5-rate60-clock2000000.ym", "ymt2-4v.ym", "mix-signed.ym"]

    def test_accurate_flushing_seeks_equal_a_new_music(self):
        for name in self.SONGS:
            path = song(name)
            end = samples_of_ms(facts(path)["durationMs"])
            # Forward, back, onto a frame start, to the start, near the end.
            targets = [end * 3 // 5 + 7, end // 4 + 1, (end // 2) // 882 * 882, 0, end - 300]
            player = Player(path)
            player.pull(5000)
            with self.subTest(name):
                for target in targets:
                    ns = sample_time(target) + 1 if target else 0
                    self.assertTrue(player.seek(ns))
                    got, first = player.pull(3 * REQUEST)
                    self.assertEqual(first, sample_time(sample_at(ns)))
                    self.assertEqual(got, ENGINE.seek_reference(path, sample_at(ns), 3 * REQUEST), target)
            player.close()

    def test_seek_at_or_past_the_end_gives_eos(self):
        path = song("ym3-song.ym")
        for past in (0, Gst.SECOND):
            player = Player(path)
            self.assertTrue(player.seek(6 * Gst.SECOND + past))
            got, _ = player.pull(1)
            self.assertEqual(got, b"")
            self.assertTrue(player.sink.is_eos())
            player.close()

    def test_segment_seeks_flushing_then_not(self):
        path = song("ymt1-3v-interleaved.ym")
        start, stop = 300 * Gst.MSECOND + 5, 700 * Gst.MSECOND
        count = sample_at(stop) - sample_at(start)
        want = ENGINE.seek_reference(path, sample_at(start), count)
        player = Player(path)
        flags = Gst.SeekFlags.SEGMENT | Gst.SeekFlags.ACCURATE
        self.assertTrue(player.seek(start, flags | Gst.SeekFlags.FLUSH, stop))
        for _ in range(2):
            got, _ = player.pull(count)
            self.assertEqual(got, want)
            message = player.wait(Gst.MessageType.SEGMENT_DONE)
            self.assertEqual(message.type, Gst.MessageType.SEGMENT_DONE)
            # The loop of a segment seek: again from the start, without a flush.
            self.assertTrue(player.seek(start, flags, stop))
        player.close()

    def test_non_flushing_seek_continues_the_running_time(self):
        path = song("ym2-sweep.ym")
        player = Player(path)
        target = 2 * Gst.SECOND + 123456
        self.assertTrue(player.seek(Gst.SECOND, Gst.SeekFlags.FLUSH | Gst.SeekFlags.SEGMENT, 1500 * Gst.MSECOND))
        player.pull(sample_at(1500 * Gst.MSECOND) - RATE)
        player.wait(Gst.MessageType.SEGMENT_DONE)
        self.assertTrue(player.seek(target, Gst.SeekFlags.ACCURATE))
        got, first = player.pull(10**9)
        self.assertEqual(first, sample_time(sample_at(target)))
        self.assertEqual(got, ENGINE.seek_reference(path, sample_at(target), 10**9))
        # The second segment starts where the first one's running time ended.
        self.assertEqual(player.segments[-1], (target, 500 * Gst.MSECOND))
        self.assertTrue(player.sink.is_eos())
        player.close()

    def test_non_flushing_seek_in_preroll_does_not_wait(self):
        # While paused the sink holds the streaming thread in preroll: the seek is taken up by
        # that thread once the pipeline plays, after the buffer sent before it.
        path = song("ym6-effects.ym")
        pipeline = Gst.parse_launch(f'filesrc location="{path}" ! ymmusicdec ! appsink name=sink sync=false')
        sink = pipeline.get_by_name("sink")
        pipeline.set_state(Gst.State.PAUSED)
        self.assertEqual(pipeline.get_state(10 * Gst.SECOND)[0], Gst.StateChangeReturn.SUCCESS)
        target = 3 * Gst.SECOND + 12345
        answered = []
        seek = threading.Thread(
            target=lambda: answered.append(pipeline.seek_simple(Gst.Format.TIME, Gst.SeekFlags.ACCURATE, target)),
            daemon=True,
        )
        seek.start()
        seek.join(20)
        self.assertEqual(answered, [True], "the seek waited for the paused sink")
        pipeline.set_state(Gst.State.PLAYING)
        first = sink.try_pull_sample(5 * Gst.SECOND).get_buffer()
        self.assertEqual(first.pts, 0)
        got = bytearray()
        while (sample := sink.try_pull_sample(5 * Gst.SECOND)) is not None:
            buf = sample.get_buffer()
            if not got:
                self.assertEqual(buf.pts, sample_time(sample_at(target)))
            got += buf.extract_dup(0, buf.get_size())
        pipeline.set_state(Gst.State.NULL)
        self.assertEqual(bytes(got), ENGINE.seek_reference(path, sample_at(target), 10**9))

    def test_loop_passes_the_end(self):
        path = song("ym3b-loop16.ym")  # 0.8 s, looping from frame 16 (0.32 s)
        player = Player(path, "loop=true")
        got, _ = player.pull(3 * RATE)
        self.assertEqual(got, ENGINE.render(read(path), 3 * RATE, loop=True))
        loop_start = sample_time(16 * 882)
        self.assertEqual(player.segments[:3], [(0, 0), (loop_start, 800 * Gst.MSECOND), (loop_start, 1280 * Gst.MSECOND)])
        self.assertEqual(player.pipeline.query_duration(Gst.Format.TIME), (True, 800 * Gst.MSECOND))
        # With loop on, a seek past the end lands where the loops would have brought it.
        self.assertTrue(player.seek(sample_time(RATE) + 1))
        got, first = player.pull(REQUEST)
        wrapped = 16 * 882 + (sample_at(sample_time(RATE) + 1) - samples_of_ms(800)) % (samples_of_ms(800) - 16 * 882)
        self.assertEqual(first, sample_time(wrapped))
        self.assertEqual(got, ENGINE.seek_reference(path, wrapped, REQUEST, loop=True))
        player.close()


class ErrorTest(unittest.TestCase):
    def error_of(self, chain, feed=None):
        pipeline = Gst.parse_launch(chain)
        if feed is not None:
            src = pipeline.get_by_name("src")
        pipeline.set_state(Gst.State.PLAYING)
        if feed is not None:
            if feed:
                src.emit("push-buffer", Gst.Buffer.new_wrapped(feed))
            src.emit("end-of-stream")
        message = pipeline.get_bus().timed_pop_filtered(10 * Gst.SECOND, Gst.MessageType.ERROR | Gst.MessageType.EOS)
        pipeline.set_state(Gst.State.NULL)
        self.assertIsNotNone(message, "neither error nor end of stream")
        return message.parse_error()[0].message if message.type == Gst.MessageType.ERROR else None

    def test_a_refused_file_gives_the_engines_or_the_song_layers_message(self):
        header = read(song("ym6-effects.ym"))
        cut_archive = read(os.path.join(SOURCE, "tests/data/lha/jlha-l1-lh5.lzh"))[:200]
        cases = {
            "ym4": (b"YM4!" + header[4:], ENGINE.load_error),
            "unchecked": (b"YM5!" + b"xxxxxxxx" + header[12:], ENGINE.load_error),
            "truncated": (header[:40], ENGINE.load_error),
            "unknown": (b"RIFF....WAVEfmt ", ENGINE.load_error),
            "empty": (b"", lambda data: "empty file"),
            "archive cut short": (cut_archive, lambda data: "the packed data are cut short"),
        }
        for name, (data, message) in cases.items():
            path = os.path.join(WORK, name + ".ym")
            with open(path, "wb") as f:
                f.write(data)
            expected = message(data)
            self.assertTrue(expected)
            with self.subTest(name):
                self.assertEqual(self.error_of(f'filesrc location="{path}" ! ymmusicdec ! fakesink'), expected)
                self.assertEqual(self.error_of("appsrc name=src ! ymmusicdec ! fakesink", data), expected)

    def test_a_stream_beyond_the_song_layers_limit_is_refused(self):
        # Declared larger than 256 MiB: refused at its first buffer, before anything is held.
        limit = 256 << 20
        refused = "larger than the limit of 256 MiB"
        chain = f"appsrc name=src size={limit + 1} ! ymmusicdec ! fakesink"
        self.assertEqual(self.error_of(chain, read(song("ym2-sweep.ym"))), refused)
        # Of unknown size: refused at the buffer that would pass the limit.
        pipeline = Gst.parse_launch("appsrc name=src block=false ! ymmusicdec ! fakesink")
        src = pipeline.get_by_name("src")
        pipeline.set_state(Gst.State.PLAYING)
        piece = Gst.Buffer.new_wrapped(read(song("ym6-effects.ym"))[:16] + bytes((16 << 20) - 16))
        for _ in range(limit // piece.get_size() + 1):
            src.emit("push-buffer", piece)
        message = pipeline.get_bus().timed_pop_filtered(10 * Gst.SECOND, Gst.MessageType.ERROR | Gst.MessageType.EOS)
        pipeline.set_state(Gst.State.NULL)
        self.assertEqual(message.parse_error()[0].message, refused)

    def test_no_crash_on_hostile_input(self):
        inputs = [read(p) for p in glob.glob(os.path.join(SOURCE, "fuzz/corpus/*/*"))]
        inputs += [read(p) for p in glob.glob(os.path.join(SOURCE, "fuzz/regressions/*/*"))]
        for path in GOLDEN + ARCHIVES:
            data = read(path)
            cuts = set(range(0, min(len(data), 48))) | set(range(0, len(data), max(1, len(data) // 61)))
            inputs += [data[:n] for n in sorted(cuts)]
        # The type finder, then the element with the collect ended by the stream's end...
        for data in inputs:
            if data:
                GstBase.type_find_helper_for_data(None, data)
        pipeline = Gst.parse_launch("appsrc name=src ! ymmusicdec ! fakesink sync=false")
        src = pipeline.get_by_name("src")
        bus = pipeline.get_bus()
        for data in inputs:
            pipeline.set_state(Gst.State.PLAYING)
            if data:
                src.emit("push-buffer", Gst.Buffer.new_wrapped(data))
            src.emit("end-of-stream")
            message = bus.timed_pop_filtered(10 * Gst.SECOND, Gst.MessageType.ERROR | Gst.MessageType.EOS)
            self.assertIsNotNone(message)
            pipeline.set_state(Gst.State.NULL)
        # ...and by the size that filesrc reports.
        for path in glob.glob(os.path.join(SOURCE, "fuzz/corpus/*/*")):
            self.error_of(f'filesrc location="{path}" ! ymmusicdec ! fakesink sync=false')


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
