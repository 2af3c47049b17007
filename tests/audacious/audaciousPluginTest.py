#!/usr/bin/python3
"""The Audacious plugin as a user meets it: Audacious run headless (`audacious -H`), its file
writer the only output, and `audtool` asking it what its playlist shows. CTest runs this script
under `dbus-run-session`, so Audacious and audtool share a D-Bus session of their own.

Audacious finds its plugins beside its program, so each run of the suite lays out a tree of its
own: a copy of the program, our plugin as the only input plugin, the file writer and the cue
sheet reader from the system. References come from outside the plugin
(tests/support/ymReference.py): `ymtool render` for whole songs, and for a seek a new music
seeked to the frame at or before the target with the samples before it dropped.

Run by CTest (tests/cmake/audacious.cmake) with YM_SOURCE_DIR, YM_AUDACIOUS_PLUGIN, YMTOOL and
YM_LIBRARY set; one argument names the test class to run.
"""
import atexit
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ymReference import ENGINE, RATE, YMTOOL, facts, read, samples_of_ms, wav_data  # noqa: E402

SOURCE = os.environ["YM_SOURCE_DIR"]
WORK = tempfile.mkdtemp(prefix="ymaud-")
atexit.register(shutil.rmtree, WORK, True)
SYSTEM_PLUGINS = subprocess.run(
    ["pkg-config", "--variable=plugin_dir", "audacious"], capture_output=True, text=True, check=True
).stdout.strip()
LHA = os.path.join(SOURCE, "tests/data/lha")


def song(name):
    return os.path.join(SOURCE, "tests/data/golden", name)


def float_wav_samples(path):
    """The 16-bit samples of the file writer's 32-bit float WAV (each float times 32768)."""
    data = wav_data(path)
    return struct.pack(f"<{len(data) // 4}h", *(round(x * 32768) for x in struct.unpack(f"<{len(data) // 4}f", data)))


class Audacious:
    """Audacious with our plugin and a configuration of its own."""

    @staticmethod
    def lay_out(installed, plugin):
        """A tree holding a copy of the program, plugin as its only input plugin, the cue sheet
        reader, the file writer and one sound output; the program's path in it."""
        root = os.path.join(WORK, "prefix")
        # The program looks for its plugins and data at the places relative to its own file.
        prefix = os.path.dirname(os.path.dirname(installed))
        plugins = root + SYSTEM_PLUGINS[len(prefix) :]
        for kind in ("Input", "Output", "Container"):
            os.makedirs(os.path.join(plugins, kind))
        os.makedirs(os.path.join(root, "bin"))
        os.makedirs(os.path.join(root, "share"))
        program = os.path.join(root, "bin", "audacious")
        shutil.copy(installed, program)  # a link would lead it back to the installed tree
        os.symlink(os.path.join(prefix, "share", "audacious"), os.path.join(root, "share", "audacious"))
        os.symlink(plugin, os.path.join(plugins, "Input", "ymmusic.so"))
        os.symlink(os.path.join(SYSTEM_PLUGINS, "Container", "cue.so"), os.path.join(plugins, "Container", "cue.so"))
        for output in ("alsa.so", "filewriter.so"):
            os.symlink(os.path.join(SYSTEM_PLUGINS, "Output", output), os.path.join(plugins, "Output", output))
        return program

    def __init__(self, plugin):
        """With plugin (a path), a private tree holding it; without, the installed program with
        the installed plugins."""
        installed = subprocess.run(["sh", "-c", "command -v audacious"], capture_output=True, text=True).stdout.strip()
        self.program = installed
        if plugin:
            self.program = self.lay_out(installed, plugin)
        self.out = os.path.join(WORK, "out")
        os.makedirs(self.out)
        self.config = os.path.join(WORK, "config", "audacious")
        os.makedirs(self.config)
        self.env = dict(os.environ, HOME=os.path.join(WORK, "home"), XDG_CONFIG_HOME=os.path.join(WORK, "config"))
        self.set_config()
        # The file writer is never chosen on a first run: a first run with a sound output writes
        # the registry of plugins, and then the file writer becomes the one enabled output.
        self.start()
        self.audtool("shutdown")
        self.server.wait(30)
        registry = os.path.join(self.config, "plugin-registry")
        text = read(registry).decode()
        entries = re.split(r"(?m)^(?=\S+ /)", text)
        for i, entry in enumerate(entries):
            if entry.startswith("output "):
                enabled = "filewriter" in entry.split("\n", 1)[0]
                entries[i] = re.sub(r"(?m)^enabled \d", f"enabled {int(enabled)}", entry)
        with open(registry, "w") as f:
            f.write("".join(entries))

    def set_config(self, **settings):
        """The file writer's settings, and the plugin's (the defaults but those given)."""
        with open(os.path.join(self.config, "config"), "w") as f:
            f.write(f"[filewriter]\nfile_path=file://{self.out}\nfileext=0\nfilenamefromtags=FALSE\n")
            f.write("[ymmusic]\n" + "".join(f"{k}={v}\n" for k, v in settings.items()))

    def start(self, *args):
        self.server = subprocess.Popen(
            [self.program, "-H", *args],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        )
        # audtool answers once the program owns its name on the bus.
        for _ in range(200):
            if self.audtool("version", check=False).returncode == 0:
                return
            time.sleep(0.05)
        raise AssertionError("Audacious did not come up")

    def audtool(self, *args, check=True):
        result = subprocess.run(["audtool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"audtool {args}: {result.stderr}")
        return result

    def play(self, *files):
        """Plays the files to their ends and quits (-q): the written files and the program's
        messages."""
        for old in glob.glob(os.path.join(self.out, "*")):
            os.remove(old)
        result = subprocess.run([self.program, "-H", "-q", *files], env=self.env, capture_output=True, timeout=120)
        return sorted(glob.glob(os.path.join(self.out, "*.wav"))), result


    def shown(self, *files):
        """What the playlist shows for files added one after the other: for each entry, its
        title, artist, comment, codec and length in milliseconds."""
        self.start()
        try:
            for path in files:
                self.audtool("playlist-addurl", path)
            fields = ("title", "artist", "comment", "codec", "length")
            entries = []
            # Audacious reads the tags in the background; the length is set once it has.
            for _ in range(400):
                count = int(self.audtool("playlist-length").stdout)
                if count and all(self.audtool("playlist-tuple-data", "length", str(n)).stdout.strip() for n in range(1, count + 1)):
                    break
                time.sleep(0.05)
            for n in range(1, count + 1):
                entries.append(tuple(self.audtool("playlist-tuple-data", f, str(n)).stdout.rstrip("\n") for f in fields))
            return entries
        finally:
            self.audtool("shutdown")
            self.server.wait(30)


AUDACIOUS = Audacious(os.environ.get("YM_AUDACIOUS_PLUGIN"))


class PlayTest(unittest.TestCase):
    def test_written_samples_equal_ymtool_render(self):
        # Every song kind, and every archive the song layer reads (header levels 0 to 2, methods
        # -lh0- to -lh7-, one song or several: each song of an archive of several as a subtune).
        archives = [a for a in sorted(glob.glob(os.path.join(LHA, "*.lzh"))) if "planes" not in a and "far" not in a]
        # A song of another name is known by its first bytes.
        renamed = os.path.join(WORK, "renamed.bin")
        shutil.copy(song("ym6-effects.ym"), renamed)
        for path in sorted(glob.glob(song("*.ym"))) + archives + [renamed]:
            with self.subTest(os.path.basename(path)):
                written, result = AUDACIOUS.play(path)
                out = os.path.join(WORK, "reference", "")
                shutil.rmtree(out, True)
                subprocess.run([YMTOOL, "render", path, "-o", out], check=True, capture_output=True)
                want = [wav_data(w) for w in glob.glob(os.path.join(out, "**", "*.wav"), recursive=True)]
                self.assertEqual(sorted(float_wav_samples(w) for w in written), sorted(want), result.stderr)

    def test_a_cue_sheet_seeks_exactly(self):
        # Audacious starts a cue sheet's track by a seek to its index: 2 s and 1/75 into the
        # song (2,013 ms), between two frames.
        path = song("ym6-effects.ym")
        cue = os.path.join(WORK, "seek.cue")
        with open(cue, "w") as f:
            f.write(f'FILE "{path}" WAVE\nTRACK 01 AUDIO\nTITLE "from 2 s"\nINDEX 01 00:02:01\n')
        written, result = AUDACIOUS.play(cue)
        self.assertEqual(len(written), 1, result.stderr)
        start = samples_of_ms(2013)
        end = samples_of_ms(facts(path)["durationMs"])
        self.assertEqual(float_wav_samples(written[0]), ENGINE.seek_reference(path, start, end - start))

    def test_a_file_that_cannot_play_is_reported_without_a_crash(self):
        cut = read(song("ym6-effects.ym"))[:40]
        cases = {
            "cut.ym": (cut, ENGINE.load_error(cut)),
            "text.lzh": (read(os.path.join(LHA, "jlha-l0-planes.lzh")), "the archive holds no song"),
            # Past the song layer's limit: refused by its size, before it is read.
            "huge.ym": (None, "larger than the limit of 256 MiB"),
        }
        for name, (data, message) in cases.items():
            path = os.path.join(WORK, name)
            with open(path, "wb") as f:
                if data is None:
                    f.truncate((256 << 20) + 1)
                else:
                    f.write(data)
            with self.subTest(name):
                written, result = AUDACIOUS.play(path, song("ym3-song.ym"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(message, result.stderr.decode())
                # The next file still plays.
                self.assertEqual(len(written), 1)


    def test_hostile_input_in_one_run(self):
        # The fuzzers' corpora and cuts of an archive at many lengths, in one playlist with a
        # short song after every few of them (Audacious stops a playlist after ten failures in
        # a row): every one of those songs plays, so nothing stopped or crashed the player.
        inputs = [read(p) for p in sorted(glob.glob(os.path.join(SOURCE, "fuzz/corpus/*/*")))]
        data = read(os.path.join(LHA, "jlha-l2-lh7-members.lzh"))
        inputs += [data[:n] for n in sorted(set(range(0, 48)) | set(range(0, len(data), len(data) // 31)))]
        folder = os.path.join(WORK, "hostile")
        os.makedirs(folder, exist_ok=True)
        short = read(song("ym3-song.ym"))[: 4 + 14 * 10]  # ten frames
        paths, shorts = [], 0
        for i, data in enumerate(inputs):
            if i % 5 == 0:
                shorts += 1
                data_path = os.path.join(folder, f"{i:04d}-short.ym")
                with open(data_path, "wb") as f:
                    f.write(short)
                paths.append(data_path)
            paths.append(os.path.join(folder, f"{i:04d}.{'lzh' if data[2:3] == b'-' else 'ym'}"))
            with open(paths[-1], "wb") as f:
                f.write(data)
        written, result = AUDACIOUS.play(*paths)
        self.assertEqual(result.returncode, 0, result.stderr[-2000:])
        self.assertEqual(len([w for w in written if w.endswith("-short.wav")]), shorts)


class InstalledTest(unittest.TestCase):
    """The installed plugin, where Debian's Audacious looks for input plugins (the package test
    runs this class without YM_AUDACIOUS_PLUGIN)."""

    def test_plays_a_song(self):
        path = os.path.join(LHA, "jlha-l0-ym6-effects.lzh")
        written, result = AUDACIOUS.play(path)
        self.assertEqual(len(written), 1, result.stderr)
        out = os.path.join(WORK, "reference.wav")
        subprocess.run([YMTOOL, "render", path, "-o", out, "--force"], check=True)
        self.assertEqual(float_wav_samples(written[0]), wav_data(out))


class TagsTest(unittest.TestCase):
    def test_title_artist_comment_codec_and_length(self):
        paths = [song("ym6-effects.ym"), song("mix-signed.ym"), song("ymt1-3v-interleaved.ym")]
        want = []
        for path in paths:
            f = facts(path)
            want.append((f["title"], f["author"], f["comment"], f["format"], str(f["durationMs"])))
        self.assertEqual(AUDACIOUS.shown(*paths), want)

    def test_an_archive_of_several_songs_shows_them_as_subtunes(self):
        # The YM3 song has no texts of its own: its member names it.
        shown = AUDACIOUS.shown(os.path.join(LHA, "jlha-l1-lh6-members.lzh"))
        self.assertEqual(
            shown,
            [
                ("YM6 effects (songs/effects.ym)", "gen.py", "two slots, four types", "YM 6", "6400"),
                ("tune.ym (songs/tune.ym)", "Unknown", "", "YM 3", "6000"),
            ],
        )


class LoopTest(unittest.TestCase):
    def test_loop_setting_plays_past_the_end(self):
        path = song("ym3b-loop16.ym")  # 0.8 s, looping from frame 16
        count = 3 * RATE
        AUDACIOUS.set_config(loop="TRUE")
        try:
            for old in glob.glob(os.path.join(AUDACIOUS.out, "*")):
                os.remove(old)
            AUDACIOUS.start(path)
            # Written as fast as it is computed: stop once three seconds are there.
            for _ in range(600):
                written = glob.glob(os.path.join(AUDACIOUS.out, "*.wav"))
                if written and os.path.getsize(written[0]) > 100 + 4 * count:
                    break
                time.sleep(0.05)
            AUDACIOUS.audtool("playback-stop")
            AUDACIOUS.audtool("shutdown")
            AUDACIOUS.server.wait(30)
        finally:
            AUDACIOUS.set_config()
        self.assertEqual(float_wav_samples(written[0])[: 2 * count], ENGINE.render(read(path), count, loop=True))


class SettingsTest(unittest.TestCase):
    def test_stereo_and_voices(self):
        path = song("ym6-effects.ym")
        count = samples_of_ms(facts(path)["durationMs"])
        cases = {
            "A B C at 100 %": ({"stereo": 1, "separation": 100}, dict(stereo=(1, 100))),
            "C B A at the default separation": ({"stereo": 6}, dict(stereo=(6, 50))),
            "B off": ({"voice2": "FALSE"}, dict(mask=0xFD)),
            "B A C, C off": ({"stereo": 3, "separation": 30, "voice3": "FALSE"}, dict(stereo=(3, 30), mask=0xFB)),
        }
        try:
            for name, (settings, reference) in cases.items():
                with self.subTest(name):
                    AUDACIOUS.set_config(**settings)
                    written, result = AUDACIOUS.play(path)
                    self.assertEqual(len(written), 1, result.stderr)
                    self.assertEqual(float_wav_samples(written[0]), ENGINE.render(read(path), count, **reference))
        finally:
            AUDACIOUS.set_config()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
