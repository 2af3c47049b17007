#!/usr/bin/python3
"""The fronts agree on every file: for each file of the table (tests/fronts/frontsTable.cpp) and
each of its songs, `ymtool render`, the GStreamer element under decodebin (its property `song`
choosing the song) and the web module under node give the same samples, and `ymtool info`,
`ymtool info --json`, the element's tags and table of contents and the module give the same
title (byte for byte), duration and song count. The VLC module and the Audacious plugin, through
their suites' harnesses, play the same samples and show the same titles and lengths (theirs
name an archive's songs "TITLE (MEMBER)").

Run by scripts/test.d/75-fronts.sh with YM_FRONTS_TABLE (the table's writer), YMTOOL,
YM_LIBRARY, YM_SOURCE_DIR, YM_WASM_PLAYER_DIR, YM_GST_PLUGIN_DIR, YM_VLC_PLUGIN and
YM_AUDACIOUS_PLUGIN set; a front whose build is not given is left out with a message.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ymReference import YMTOOL, read, run, wav_data  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = tempfile.mkdtemp(prefix="ymfronts-")
TABLE = os.path.join(WORK, "table")
os.makedirs(TABLE)
subprocess.run([os.environ["YM_FRONTS_TABLE"], TABLE], check=True)
FILES = sorted(os.path.join(TABLE, f) for f in os.listdir(TABLE))
UTF8 = dict(os.environ, LC_ALL="C.UTF-8")


class Song:
    """What one front gives of one song."""

    def __init__(self, title, duration_ms, samples):
        self.title, self.duration_ms, self.samples = title, duration_ms, samples


def ymtool_songs(path):
    """`ymtool info --json` and `ymtool render -o DIR/` (one output per song, a member of an
    archive of several under the archive's folder), with the display title `ymtool info` prints
    (beside the engine's own title)."""
    songs = json.loads(run([YMTOOL, "info", "--json", path], check=True, env=UTF8).stdout)
    text = run([YMTOOL, "info", path], check=True, env=UTF8).stdout
    printed = [line.split(b":", 1)[1].lstrip(b" ") for line in text.splitlines() if line.lstrip().startswith(b"display title:")]
    out = os.path.join(WORK, "render", "")
    shutil.rmtree(out, True)
    run([YMTOOL, "render", path, "-o", out], check=True)
    stem = os.path.join(out, os.path.splitext(os.path.basename(path))[0])
    result = []
    for f, title in zip(songs, printed + [None] * len(songs)):
        member = f.get("member")
        wav = os.path.join(stem, os.path.splitext(member)[0] + ".wav") if member else stem + ".wav"
        result.append(Song(f["title"].encode(), f["durationMs"], wav_data(wav)))
        result[-1].printed, result[-1].member = title, member
    return result


def gst_songs(path, count):
    """Each song through filesrc ! decodebin, the decoder's `song` set as decodebin makes it:
    the samples, and the title, duration and song count of its tags and table of contents."""
    from gi.repository import Gst

    result = []
    for index in range(count):
        pipeline = Gst.parse_launch(
            f'filesrc location="{path}" ! decodebin name=d ! appsink name=sink sync=false max-buffers=0'
        )

        def setup(_bin, _sub, element, index=index):
            if element.get_factory().get_name() == "ymmusicdec":
                element.set_property("song", index)

        pipeline.get_by_name("d").connect("deep-element-added", setup)
        sink, bus = pipeline.get_by_name("sink"), pipeline.get_bus()
        pipeline.set_state(Gst.State.PLAYING)
        samples = bytearray()
        while (sample := sink.try_pull_sample(5 * Gst.SECOND)) is not None:
            samples += sample.get_buffer().extract_dup(0, sample.get_buffer().get_size())
        tags, toc = Gst.TagList.new_empty(), []
        while (message := bus.pop_filtered(Gst.MessageType.TAG | Gst.MessageType.TOC | Gst.MessageType.ERROR)) is not None:
            if message.type == Gst.MessageType.ERROR:
                raise AssertionError(f"{path} song {index}: {message.parse_error()[0].message}")
            if message.type == Gst.MessageType.TAG:
                tags = tags.merge(message.parse_tag(), Gst.TagMergeMode.REPLACE)
            else:
                toc = [e.get_tags() for e in message.parse_toc()[0].get_entries()]
        pipeline.set_state(Gst.State.NULL)
        song = Song(tags.get_string(Gst.TAG_TITLE)[1].encode(), tags.get_uint64(Gst.TAG_DURATION)[1] // Gst.MSECOND, bytes(samples))
        song.count = tags.get_uint(Gst.TAG_TRACK_COUNT)[1]
        song.toc = [(t.get_string(Gst.TAG_TITLE)[1].encode(), t.get_uint64(Gst.TAG_DURATION)[1] // Gst.MSECOND) for t in toc]
        result.append(song)
    return result


def web_songs(paths):
    """Each file as the web module reads it, each song played to its end."""
    out = os.path.join(WORK, "web")
    os.makedirs(out, exist_ok=True)
    lines = run(["node", os.path.join(HERE, "webFront.mjs"), os.environ["YM_WASM_PLAYER_DIR"], out, *paths], check=True).stdout
    files = []
    for line in lines.decode().splitlines():
        entry = json.loads(line)
        assert entry["error"] == "" and all("error" not in s for s in entry["songs"]), entry
        files.append([Song(bytes.fromhex(s["title"]), s["durationMs"], read(s["samples"])) for s in entry["songs"]])
    return files


def first_difference(a, b):
    return next((i // 2 for i in range(0, min(len(a), len(b)), 2) if a[i : i + 2] != b[i : i + 2]), min(len(a), len(b)) // 2)


class FrontsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.want = {path: ymtool_songs(path) for path in FILES}
        cls.fronts = {}
        if os.environ.get("YM_GST_PLUGIN_DIR"):
            os.environ["GST_REGISTRY"] = os.path.join(WORK, "registry.bin")
            os.environ["GST_PLUGIN_PATH"] = os.environ["YM_GST_PLUGIN_DIR"]
            os.environ.pop("GST_PLUGIN_PATH_1_0", None)
            import gi

            gi.require_version("Gst", "1.0")
            gi.require_version("GstApp", "1.0")
            from gi.repository import Gst, GstApp  # noqa: F401 (appsink's methods)

            Gst.init(None)
            cls.fronts["gst"] = {path: gst_songs(path, len(cls.want[path])) for path in FILES}
        else:
            print("fronts: the GStreamer element is not built; it is left out", file=sys.stderr)
        if os.environ.get("YM_WASM_PLAYER_DIR"):
            cls.fronts["web"] = dict(zip(FILES, web_songs(FILES)))
        else:
            print("fronts: the web module is not built; it is left out", file=sys.stderr)

    def test_vlc_plays_and_names_ymtools_songs(self):
        # VLC plays a file's songs one after the other (its transcode drops the last block it
        # is sent); a raw song's title is its meta, an archive's songs are titles named
        # "TITLE (MEMBER)".
        if not os.environ.get("YM_VLC_PLUGIN"):
            self.skipTest("the VLC module is not built")
        sys.path.insert(0, os.path.join(HERE, "..", "vlc"))
        import vlcModuleTest as vlc

        libvlc = vlc.Libvlc()
        try:
            for path, want in self.want.items():
                with self.subTest(file=os.path.basename(path)):
                    staged = vlc.staged(path)
                    got, result = vlc.cvlc(staged)
                    self.assertIsNotNone(got, result.stderr)
                    expected = b"".join(s.samples for s in want)
                    self.assertLessEqual(len(expected) - len(got), 2 * vlc.BLOCK)
                    self.assertTrue(got == expected[: len(got)], "samples differ from ymtool's")
                    if want[0].member is None:
                        texts, length = libvlc.parsed(staged)
                        self.assertEqual((texts[0].encode(), length), (want[0].title, want[0].duration_ms))
                    else:
                        titles = [(name.encode(), ms) for name, ms in libvlc.titles(staged)]
                        self.assertEqual(titles, [(s.title + f" ({s.member})".encode(), s.duration_ms) for s in want])
        finally:
            vlc.cleanup()

    def test_audacious_plays_and_shows_ymtools_songs(self):
        # Audacious plays the table in one run (an archive's songs as its subtunes, each to a
        # file of its own) and shows each song with its title ("TITLE (MEMBER)" for a subtune)
        # and length.
        if not os.environ.get("YM_AUDACIOUS_PLUGIN"):
            self.skipTest("the Audacious plugin is not built")
        sys.path.insert(0, os.path.join(HERE, "..", "audacious"))
        import audaciousPluginTest as aud

        songs = [s for path in FILES for s in self.want[path]]
        written, result = aud.AUDACIOUS.play(*FILES)
        digest = lambda samples: hashlib.sha256(samples).hexdigest()  # noqa: E731 (short messages)
        self.assertEqual(sorted(digest(aud.float_wav_samples(w)) for w in written), sorted(digest(s.samples) for s in songs),
                         result.stderr.decode(errors="replace"))
        shown = [(title.encode(), int(length)) for title, _, _, _, length in aud.AUDACIOUS.shown(*FILES)]
        names = [s.title + (f" ({s.member})".encode() if s.member else b"") for s in songs]
        self.assertEqual(shown, [(name, s.duration_ms) for name, s in zip(names, songs)])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(WORK, True)

    def test_the_table_holds_every_case(self):
        # A song count of several, the text beside them left out, and the two title rules.
        titles = {s.title for songs in self.want.values() for s in songs}
        self.assertIn("í\u00a0\u0080".encode(), titles)  # ED A0 80 read as Latin-1
        self.assertIn(b"untitled.ym", titles)  # no title: the name
        self.assertEqual(len(self.want[os.path.join(TABLE, "several.lzh")]), 3)
        self.assertTrue(all(s.samples for songs in self.want.values() for s in songs))

    def test_ymtool_prints_the_display_title_of_its_json(self):
        for path, songs in self.want.items():
            for index, song in enumerate(songs):
                with self.subTest(os.path.basename(path), song=index):
                    self.assertEqual(song.printed, song.title)

    def test_every_front_gives_ymtools_songs(self):
        for front, files in self.fronts.items():
            for path, want in self.want.items():
                got = files[path]
                with self.subTest(front=front, file=os.path.basename(path)):
                    self.assertEqual(len(got), len(want), "song count")
                    for index, (g, w) in enumerate(zip(got, want)):
                        what = f"{front}, {os.path.basename(path)} song {index}"
                        self.assertEqual(g.title, w.title, what)
                        self.assertEqual(g.duration_ms, w.duration_ms, what)
                        self.assertEqual(len(g.samples), len(w.samples), what + ": sample count")
                        self.assertTrue(g.samples == w.samples, f"{what}: first difference at sample {first_difference(g.samples, w.samples)}")
                        if front == "gst":
                            self.assertEqual(g.count, len(want), what + ": track-count")
                            self.assertEqual(g.toc, [(s.title, s.duration_ms) for s in want], what + ": table of contents")


if __name__ == "__main__":
    unittest.main(verbosity=2)
