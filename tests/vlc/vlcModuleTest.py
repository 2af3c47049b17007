#!/usr/bin/python3
"""The VLC module as a user meets it: `cvlc` transcoding a file to WAV, run as an unprivileged
user (VLC refuses to run as root) with the module's build folder on its plugin path; and what
VLC's own library (libvlc, through ctypes) shows of a file: its meta, its length and the titles
of an archive. VLC's transcode gives the demuxer's samples unchanged but drops the last block
it is sent (the module sends 2,048 samples at a time).

References come from outside the module (tests/support/ymReference.py): `ymtool render` for
whole songs, and for a seek a new music seeked to the frame at or before the target with the
samples before it dropped.

Run by CTest (tests/cmake/vlc.cmake) with YM_SOURCE_DIR, YM_VLC_PLUGIN, YMTOOL and YM_LIBRARY
set; one argument names the test class to run. Without YM_VLC_PLUGIN, VLC uses the module it
has installed (the package test runs InstalledTest so).
"""
import ctypes
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ymReference import ENGINE, RATE, YMTOOL, facts, read, run, samples_of_ms, wav_data  # noqa: E402

SOURCE = os.environ["YM_SOURCE_DIR"]
# A tree the unprivileged user can read (and write below out/): the module and the inputs are
# copied into it, so that neither the build's nor the checkout's permissions matter.
WORK = tempfile.mkdtemp(prefix="ymvlc-")
os.chmod(WORK, 0o755)
PLUGINS = None
if os.environ.get("YM_VLC_PLUGIN"):
    PLUGINS = os.path.join(WORK, "plugins")
    os.makedirs(PLUGINS)
    shutil.copy(os.environ["YM_VLC_PLUGIN"], PLUGINS)
BLOCK = 2048  # samples the module sends at a time: what the transcode may drop at the end


def cleanup():
    shutil.rmtree(WORK, True)


def staged(path, name=None):
    """A copy of path in the work tree, readable by everyone."""
    copy = os.path.join(WORK, "in", name or os.path.basename(path))
    os.makedirs(os.path.dirname(copy), exist_ok=True)
    shutil.copy(path, copy)
    os.chmod(copy, 0o644)
    return copy


def golden(name):
    return staged(os.path.join(SOURCE, "tests/data/golden", name))


def archive(name):
    return staged(os.path.join(SOURCE, "tests/data/lha", name))


def cvlc(target, *options, stdin=None):
    """cvlc transcoding target (a path or an MRL; "-" reads the file stdin) to WAV: the samples
    written (None when no file was) and the finished process."""
    out = os.path.join(WORK, "out")
    shutil.rmtree(out, True)
    os.makedirs(out)
    os.chmod(out, 0o777)
    wav = os.path.join(out, "out.wav")
    sout = "#transcode{acodec=s16l,channels=1,samplerate=44100}:std{access=file,mux=wav,dst=" + wav + "}"
    command = ["cvlc", "-I", "dummy", "--play-and-exit", "--no-video", *options, "--sout", sout, target]
    if os.geteuid() == 0:
        command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *command]
    env = dict(os.environ, HOME=out)
    env.pop("VLC_PLUGIN_PATH", None)
    if PLUGINS:
        env["VLC_PLUGIN_PATH"] = PLUGINS
    with open(stdin or os.devnull, "rb") as given:
        result = subprocess.run(command, env=env, stdin=given, capture_output=True, timeout=120)
    # A transcode that got no samples leaves a WAV header without a data chunk, or nothing.
    try:
        return wav_data(wav), result
    except (AssertionError, FileNotFoundError):
        return None, result


def rendered(path):
    """ymtool's render of each song of path, in the file's order."""
    out = os.path.join(WORK, "render")
    shutil.rmtree(out, True)
    songs = [f.get("member") for f in facts_of_all(path)]
    if songs == [None] or len(songs) == 1:
        return [run([YMTOOL, "render", path, "-o", "-"], check=True).stdout]
    run([YMTOOL, "render", path, "-o", out + "/"], check=True)
    stem = os.path.splitext(os.path.basename(path))[0]
    return [wav_data(os.path.join(out, stem, os.path.splitext(m)[0] + ".wav")) for m in songs]


def facts_of_all(path):
    import json

    return json.loads(run([YMTOOL, "info", "--json", path], check=True).stdout)


class VlcCase(unittest.TestCase):
    def assertTranscoded(self, got, expected, what):
        """The transcode is the reference, but for at most the one block VLC drops at the end."""
        self.assertIsNotNone(got, what + ": no WAV written")
        self.assertLessEqual(len(got), len(expected), what)
        self.assertLessEqual(len(expected) - len(got), 2 * BLOCK, what + ": more than the last block dropped")
        self.assertTrue(got == expected[: len(got)], what + ": samples differ from the reference")


class RenderTest(VlcCase):
    """Every kind of song, and archives of every level and method, play as ymtool renders them;
    the songs of an archive follow each other without a sample lost between them."""

    def test_every_song_kind(self):
        for path in sorted(glob.glob(os.path.join(SOURCE, "tests/data/golden/*.ym"))):
            with self.subTest(path=os.path.basename(path)):
                got, _ = cvlc(golden(os.path.basename(path)))
                self.assertTranscoded(got, rendered(path)[0], path)

    def test_archives(self):
        for name in ("jlha-l0-ym3-song.lzh", "jlha-l0-ymt1-8v.lzh", "jlha-l1-lh5.lzh", "jlha-l1-lh6-members.lzh",
                     "jlha-l2-lh7-members.lzh"):
            with self.subTest(archive=name):
                path = archive(name)
                got, _ = cvlc(path)
                self.assertTranscoded(got, b"".join(rendered(path)), name)

    def test_a_song_through_a_stream(self):
        # From standard input, through VLC's byte stream rather than the file's name. (An
        # archive that comes as a stream is opened by VLC's own archive reader, which lists
        # its members; each member is then a raw song.)
        path = golden("ymt1-3v-interleaved.ym")
        got, _ = cvlc("-", stdin=path)
        self.assertTranscoded(got, rendered(path)[0], path)


class SeekTest(VlcCase):
    """A start time lands on its sample in every kind of song; a title of an archive chosen in
    the MRL plays that song."""

    def test_start_time(self):
        # VLC holds the start time as a 32-bit float: times of a few binary digits stay exact.
        for name, seconds in (("ym6-effects.ym", 2.5), ("ymt2-4v.ym", 0.5), ("mix-signed.ym", 0.25),
                              ("ym3b-loop16.ym", 0.375)):
            with self.subTest(song=name):
                path = golden(name)
                duration = samples_of_ms(facts(path)["durationMs"])
                sample = int(seconds * RATE)
                got, _ = cvlc(path, f"--start-time={seconds}")
                self.assertTranscoded(got, ENGINE.seek_reference(path, sample, duration), name)

    def test_title_in_the_mrl(self):
        path = archive("jlha-l2-lh5-members.lzh")
        got, _ = cvlc("file://" + path + "#1")
        self.assertTranscoded(got, rendered(path)[1], "title 1")


class InstalledTest(VlcCase):
    """The installed module, where Debian's VLC looks for demux modules: a song and an archive
    of several play as ymtool renders them."""

    def test_plays_songs(self):
        for path in (golden("ym6-effects.ym"), archive("jlha-l2-lh6-members.lzh")):
            with self.subTest(path=os.path.basename(path)):
                got, result = cvlc(path)
                self.assertTranscoded(got, b"".join(rendered(path)), result.stderr.decode("utf-8", "replace"))


class ErrorTest(unittest.TestCase):
    """A broken song is reported with the engine's message and plays nothing; a file that is
    no song is left to VLC."""

    def test_broken_song(self):
        data = read(os.path.join(SOURCE, "tests/data/golden/ym6-effects.ym"))[:40]
        path = os.path.join(WORK, "in", "broken.ym")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o644)
        message = ENGINE.load_error(data)
        self.assertTrue(message)
        got, result = cvlc(path)
        self.assertFalse(got, "a broken song wrote samples")
        self.assertIn(message, result.stderr.decode("utf-8", "replace"))

    def test_archive_without_a_song(self):
        # VLC opens it as a folder of its own; the module leaves it alone and nothing crashes.
        got, result = cvlc(archive("jlha-l0-planes.lzh"))
        self.assertNotIn(b"ymmusic", result.stderr)
        self.assertIn(result.returncode, (0, 1))


class Libvlc:
    """VLC's library with the module on its plugin path: what VLC's interfaces read."""

    class Title(ctypes.Structure):
        _fields_ = [("duration", ctypes.c_int64), ("name", ctypes.c_char_p), ("flags", ctypes.c_uint)]

    def __init__(self):
        if PLUGINS:
            os.environ["VLC_PLUGIN_PATH"] = PLUGINS
        lib = ctypes.CDLL("libvlc.so.5")
        lib.libvlc_new.restype = ctypes.c_void_p
        lib.libvlc_new.argtypes = [ctypes.c_int, ctypes.POINTER(ctypes.c_char_p)]
        lib.libvlc_media_new_path.restype = ctypes.c_void_p
        lib.libvlc_media_new_path.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.libvlc_media_parse_with_options.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.libvlc_media_get_parsed_status.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_get_meta.restype = ctypes.c_void_p
        lib.libvlc_media_get_meta.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.libvlc_media_get_duration.restype = ctypes.c_int64
        lib.libvlc_media_get_duration.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_release.argtypes = [ctypes.c_void_p]
        lib.libvlc_free.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_player_new_from_media.restype = ctypes.c_void_p
        lib.libvlc_media_player_new_from_media.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_player_play.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_player_stop.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_player_release.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_player_get_state.argtypes = [ctypes.c_void_p]
        lib.libvlc_media_player_get_full_title_descriptions.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(ctypes.POINTER(ctypes.POINTER(self.Title)))]
        lib.libvlc_title_descriptions_release.argtypes = [ctypes.POINTER(ctypes.POINTER(self.Title)), ctypes.c_uint]
        args = [b"--quiet", b"--aout=adummy", b"--no-video"]
        self.instance = lib.libvlc_new(len(args), (ctypes.c_char_p * len(args))(*args))
        assert self.instance, "libvlc did not start"
        self.lib = lib

    def parsed(self, path):
        """Meta (title, artist, description) and length in milliseconds of path, as parsed."""
        lib = self.lib
        media = lib.libvlc_media_new_path(self.instance, path.encode())
        lib.libvlc_media_parse_with_options(media, 0, 20000)
        for _ in range(400):
            if lib.libvlc_media_get_parsed_status(media) in (2, 3, 4):  # failed, timeout, done
                break
            time.sleep(0.05)
        texts = []
        for kind in (0, 1, 6):  # title, artist, description
            p = lib.libvlc_media_get_meta(media, kind)
            texts.append(ctypes.string_at(p).decode() if p else None)
            lib.libvlc_free(p)
        length = lib.libvlc_media_get_duration(media)
        lib.libvlc_media_release(media)
        return texts, length

    def titles(self, path):
        """The titles a player shows for path: (name, length in milliseconds) each."""
        lib = self.lib
        media = lib.libvlc_media_new_path(self.instance, path.encode())
        player = lib.libvlc_media_player_new_from_media(media)
        lib.libvlc_media_release(media)
        lib.libvlc_media_player_play(player)
        found = []
        for _ in range(400):
            listed = ctypes.POINTER(ctypes.POINTER(self.Title))()
            n = lib.libvlc_media_player_get_full_title_descriptions(player, ctypes.byref(listed))
            if n > 0:
                found = [(listed[i].contents.name.decode(), listed[i].contents.duration) for i in range(n)]
                lib.libvlc_title_descriptions_release(listed, n)
                break
            if lib.libvlc_media_player_get_state(player) >= 5:  # stopped, ended, error
                break
            time.sleep(0.05)
        lib.libvlc_media_player_stop(player)
        lib.libvlc_media_player_release(player)
        return found


class MetaTest(unittest.TestCase):
    """Title, artist, comment and length as VLC reads them; an archive's songs as titles, each
    named by its member and its title, with its length."""

    @classmethod
    def setUpClass(cls):
        cls.vlc = Libvlc()

    def test_texts_and_length(self):
        for name, texts in (
            ("ym6-effects.ym", ["YM6 effects", "gen.py", "two slots, four types"]),
            # A format without texts: the file's name is the title, the engine's placeholder
            # the author.
            ("ym3-song.ym", ["ym3-song.ym", "Unknown", None]),
        ):
            with self.subTest(song=name):
                path = golden(name)
                self.assertEqual(self.vlc.parsed(path), (texts, facts(path)["durationMs"]))

    def test_archive_songs_are_titles(self):
        path = archive("jlha-l1-lh7-members.lzh")
        expected = [(("YM6 effects" if "effects" in f["member"] else "tune.ym") + f" ({f['member']})", f["durationMs"])
                    for f in facts_of_all(path)]
        self.assertEqual(self.vlc.titles(path), expected)
        # A raw song has no titles to choose from.
        self.assertEqual(self.vlc.titles(golden("ym6-effects.ym")), [])


if __name__ == "__main__":
    try:
        suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1], sys.modules[__name__])
        ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    finally:
        cleanup()
    sys.exit(0 if ok else 1)
