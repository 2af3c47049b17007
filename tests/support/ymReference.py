"""What the players' tests compare with, from outside the plugins: the song facts and renders of
`ymtool` (YMTOOL), and a new music driven through the engine's C interface (ctypes over
libymmusic.so, YM_LIBRARY) exactly as a plugin promises to drive one."""
import ctypes
import json
import os
import struct
import subprocess

YMTOOL = os.environ["YMTOOL"]
RATE = 44100
REQUEST = 11025
TRACKER_FRAME = 882  # output samples per tracker frame, whatever the frame rate says


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(args, **kw):
    return subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=120, **kw)


def wav_data(path):
    """The samples of a WAV file's data chunk (wavenc appends a LIST chunk after it)."""
    data = read(path)
    pos = 12
    while pos + 8 <= len(data):
        tag, size = data[pos : pos + 4], struct.unpack("<I", data[pos + 4 : pos + 8])[0]
        if tag == b"data":
            return data[pos + 8 : pos + 8 + size]
        pos += 8 + size + (size & 1)
    raise AssertionError(path + ": no data chunk")


def facts(path):
    out = run([YMTOOL, "info", "--json", path], check=True).stdout
    return json.loads(out)[0]


def samples_of_ms(ms):
    return ms // 1000 * RATE + ms % 1000 * RATE // 1000


class YmMusicInfo(ctypes.Structure):
    _fields_ = [(n, ctypes.c_char_p) for n in ("title", "author", "comment", "formatName", "driverName")] + [
        ("durationSeconds", ctypes.c_int32),
        ("durationMs", ctypes.c_uint32),
    ]


class Engine:
    """The engine's C interface, as an outside program calls it."""

    def __init__(self):
        lib = ctypes.CDLL(os.environ["YM_LIBRARY"])
        lib.ymMusicCreate.restype = ctypes.c_void_p
        lib.ymMusicDestroy.argtypes = [ctypes.c_void_p]
        lib.ymMusicLoadMemory.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32]
        lib.ymMusicGetLastError.argtypes = [ctypes.c_void_p]
        lib.ymMusicGetLastError.restype = ctypes.c_char_p
        lib.ymMusicGetInfo.argtypes = [ctypes.c_void_p, ctypes.POINTER(YmMusicInfo)]
        lib.ymMusicSetLoopMode.argtypes = [ctypes.c_void_p, ctypes.c_int32]
        lib.ymMusicSetLowpassFiler.argtypes = [ctypes.c_void_p, ctypes.c_int32]
        lib.ymMusicSeek.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        lib.ymMusicCompute.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int16), ctypes.c_int32]
        lib.ymMusicComputeStereo.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int16), ctypes.c_int32]
        lib.ymMusicSetStereo.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32]
        lib.ymMusicSetVoiceMask.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
        self.lib = lib

    def load_error(self, data):
        m = self.lib.ymMusicCreate()
        ok = self.lib.ymMusicLoadMemory(m, data, len(data))
        error = self.lib.ymMusicGetLastError(m).decode("latin-1")
        self.lib.ymMusicDestroy(m)
        return None if ok else error

    def duration_ms(self, data):
        m = self.lib.ymMusicCreate()
        self.lib.ymMusicLoadMemory(m, data, len(data))
        info = YmMusicInfo()
        self.lib.ymMusicGetInfo(m, ctypes.byref(info))
        self.lib.ymMusicDestroy(m)
        return info.durationMs

    def render(self, data, count, seek_ms=None, drop=0, loop=False, stereo=None, mask=None):
        """count samples of a new music after its first drop, computed REQUEST at a time;
        with stereo (a layout and a separation), count pairs, left first; with mask, only the
        voices it names."""
        m = self.lib.ymMusicCreate()
        assert self.lib.ymMusicLoadMemory(m, data, len(data))
        self.lib.ymMusicSetLoopMode(m, int(loop))
        if mask is not None:
            self.lib.ymMusicSetVoiceMask(m, mask)
        compute, width = self.lib.ymMusicCompute, 2
        if stereo is not None:
            self.lib.ymMusicSetStereo(m, *stereo)
            compute, width = self.lib.ymMusicComputeStereo, 4
        if seek_ms is not None:
            self.lib.ymMusicSeek(m, seek_ms)
        block = (ctypes.c_int16 * (width // 2 * REQUEST))()
        out = bytearray()
        while len(out) < width * (drop + count) and compute(m, block, REQUEST):
            out += bytes(block)
        self.lib.ymMusicDestroy(m)
        return bytes(out[width * drop : width * (drop + count)])

    def seek_reference(self, path, sample, count, loop=False):
        """What the decoder must give from sample on: a new music seeked to the frame at or
        before it, with the samples before sample dropped; without loop, nothing past the
        song's duration."""
        data, f = read(path), facts(path)
        if f["frameRate"]:
            rate = f["frameRate"]
            period = TRACKER_FRAME if f["driver"] == "Universal Tracker" else RATE // rate
            frame = sample // period
            ms = -(-frame * 1000 // rate)
            landing = frame * period
        else:
            ms = sample * 1000 // RATE
            landing = ms * RATE // 1000
        if not loop:
            count = min(count, samples_of_ms(f["durationMs"]) - sample)
        return self.render(data, count, seek_ms=ms, drop=sample - landing, loop=loop)


ENGINE = Engine()
