/*
 * ymMusic.h: the chip-music engine's C interface.
 *
 * The engine plays three kinds of song: register dumps of the YM2149 sound chip ("YM2!",
 * "YM3!", "YM3b", "YM5!", "YM6!"), digital sample mixes ("MIX1") and sample-tracker songs
 * ("YMT1", "YMT2"), raw or packed in a level-0 LHA archive with the -lh5- method.
 *
 * Output format. Signed 16-bit mono PCM, 44,100 samples per second, native byte order;
 * ymMusicComputeStereo (version 1.1) gives the same as interleaved pairs, left first.
 *
 * Reproducible output. The samples depend on the request sizes given to ymMusicCompute:
 * register frames step at request boundaries (the sound server asks 11,025 samples at a time).
 * And a music carries some state from song to song: a load resets the chip (its tones parked,
 * noise and envelope cleared), but the time into the current frame carries over a load (and
 * the digi-mix fraction over a stop), and a seek or restart keeps all of the chip's state. A
 * song loaded into a music that has already played therefore differs from the same song in a
 * new music from its first frame boundary on. Where byte-identical renders matter, create a new music for each
 * song and request the same sizes.
 *
 * Errors. Nothing is thrown, nothing aborts on bad input and nothing is logged. Functions
 * return 1 for success and 0 for failure; only loading fails with a message, which
 * ymMusicGetLastError returns. Every song file is treated as untrusted: a file that cannot be
 * played safely is refused with a message.
 *
 * Texts. Every text returned (the last error, the fields of YmMusicInfo) is 8-bit and
 * zero-terminated, owned by the engine and never to be freed by the caller. Song texts stay
 * valid until the next load attempt or ymMusicDestroy of the same music; the last error is a
 * static text and stays valid for the life of the process.
 *
 * Handles. Every function takes the music as its first argument. A null music is accepted by
 * ymMusicDestroy (ignored) and ymMusicSoundServerStart (refused) only; for all the others a
 * valid handle from ymMusicCreate is required.
 *
 * Threads. Any function may be called from any thread. Calls on one music are serialised by a
 * lock inside it, so playback controls (play, pause, stop, seek, restart, loop mode, filter)
 * are safe while the sound server or another thread computes samples of the same music.
 * ymMusicDestroy must not overlap any other call on the same music: stop the sound server
 * first. There is one sound server per process; ymMusicSoundServerStart and
 * ymMusicSoundServerStop may be called from any threads at once, and each runs whole, one after
 * the other (see them below).
 */
#ifndef YM_MUSIC_H
#define YM_MUSIC_H

#include <stdint.h>

/* The version of this interface; the build takes it from here for the shared library's SONAME
 * (libymmusic.so.MAJOR), the pkg-config file and the CMake package. A new minor version adds
 * to the interface, a new major one changes it. */
#define YMMUSIC_VERSION_MAJOR 1
#define YMMUSIC_VERSION_MINOR 1
#define YMMUSIC_VERSION_PATCH 0
#define YMMUSIC_VERSION_STRING "1.1.0"

/* Samples per second of every output (see Output format below). */
#define YMMUSIC_SAMPLE_RATE 44100

#if defined(_WIN32)
#define YMMUSIC_API
#elif defined(__GNUC__)
#define YMMUSIC_API __attribute__((visibility("default")))
#else
#define YMMUSIC_API
#endif

#ifdef __cplusplus
class YmMusic;
extern "C" {
#else
/* Opaque handle of one music object. */
typedef struct YmMusic YmMusic;
#endif

/* What ymMusicGetInfo reports. The texts point into the music (see Texts above); a text that
 * no load has set since the last unload is null. */
typedef struct YmMusicInfo {
    const char* title;
    const char* author;
    const char* comment;
    /* "YM 2", "YM 3", "YM 3b (loop)", "YM 5", "YM 6", "MIX1", "YM-T1" or "YM-T2" */
    const char* formatName;
    /* "YM-Chip driver", "Digi-Mix driver" or "Universal Tracker" */
    const char* driverName;
    /* durationMs / 1000, truncated, the milliseconds taken as signed */
    int32_t durationSeconds;
    /* the song's duration in milliseconds */
    uint32_t durationMs;
} YmMusicInfo;

/* A new, empty music at 44,100 samples per second: it renders silence, reports a duration and
 * position of 0 and is not seekable. Null when memory is short. Release with ymMusicDestroy. */
YMMUSIC_API YmMusic* ymMusicCreate(void);

/* Loads a song file, raw or archived, replacing any song the music held (which is released
 * first, whatever the outcome). On success returns 1, the last error is "" and the song plays
 * from its start at the next ymMusicCompute, without ymMusicPlay. On failure returns 0 and
 * the music is empty; ymMusicGetLastError says why. A null file name, and a name of anything
 * but a regular file (a directory, a FIFO, a device), fail with "File not Found". The file is
 * read before the music's lock is taken: a slow file system holds up this call, never another
 * call on the same music.
 *
 * After a failed load nothing of the refused file is set (its texts are null), but what
 * describes the song held before stays: ymMusicGetInfo's duration, ymMusicIsSeekable and
 * ymMusicSeek still answer from it (1, and a seek below that duration returns its time),
 * although the empty music plays only silence. */
YMMUSIC_API int32_t ymMusicLoad(YmMusic* music, const char* fileName);

/* As ymMusicLoad, from size bytes at data. The bytes are copied: the caller keeps its block
 * and may free it at once. A null block or a negative size fails. */
YMMUSIC_API int32_t ymMusicLoadMemory(YmMusic* music, const void* data, int32_t size);

/* Stops and unloads the song, then frees the music. Null is ignored. The handle and every
 * text obtained from it are invalid afterwards. */
YMMUSIC_API void ymMusicDestroy(YmMusic* music);

/* Writes nbSample samples (0 or more) at buffer: the song, or silence while no song is loaded,
 * while paused and once finished. Returns 1 while the song goes on and 0 once it has finished
 * (loop mode off); the call in which a song ends still returns 1. */
YMMUSIC_API int32_t ymMusicCompute(YmMusic* music, int16_t* buffer, int32_t nbSample);

/* Non-zero: at its end the song continues from its loop point instead of finishing. Off for a
 * new music. */
YMMUSIC_API void ymMusicSetLoopMode(YmMusic* music, int32_t loop);

/* The message of the failed last load; "" before the first load and after a successful one. */
YMMUSIC_API const char* ymMusicGetLastError(YmMusic* music);

/* The value 0..255 last written to chip register reg (0..13), or -1 for any other number. */
YMMUSIC_API int32_t ymMusicGetRegister(YmMusic* music, int32_t reg);

/* Fills *info (see YmMusicInfo). A null info is ignored. */
YMMUSIC_API void ymMusicGetInfo(YmMusic* music, YmMusicInfo* info);

/* Resumes a paused or stopped song. A finished song stays silent: use ymMusicRestart. */
YMMUSIC_API void ymMusicPlay(YmMusic* music);

/* Pauses: ymMusicCompute gives silence until ymMusicPlay. */
YMMUSIC_API void ymMusicPause(YmMusic* music);

/* Pauses and rewinds to the start of the song. */
YMMUSIC_API void ymMusicStop(YmMusic* music);

/* 1 when position and seek work for the loaded song, else 0. After a failed load the music
 * is empty but this still reports the song held before it (1 when that song was seekable),
 * until the next successful load; 0 for a music that never held a song. */
YMMUSIC_API int32_t ymMusicIsSeekable(YmMusic* music);

/* The position in milliseconds: the frames played since the last rewind, the one sounding
 * included. 0 for a song that is not seekable and for digi-mix songs. */
YMMUSIC_API uint32_t ymMusicGetPos(YmMusic* music);

/* Moves to timeMs milliseconds and returns the time actually set: 0 when the song is not
 * seekable, and a time at or beyond the duration seeks to 0. Digi-mix songs seek but return
 * 0, and for them a time at or beyond the duration changes nothing: the song plays on from
 * where it was. The new position is heard from the next frame. After a failed load (the music
 * empty, nothing heard) it answers for the song held before, as ymMusicIsSeekable does: it
 * returns timeMs when that is below the duration ymMusicGetInfo reports, else 0 (always 0
 * when the song before was a digi-mix). */
YMMUSIC_API uint32_t ymMusicSeek(YmMusic* music, uint32_t timeMs);

/* Seeks to 0 and clears the finished state, so that a finished song plays again. */
YMMUSIC_API void ymMusicRestart(YmMusic* music);

/* Switches the chip's low-pass filter (non-zero = on; on for a new music). The name is
 * spelt "Filer" for compatibility with existing callers. */
YMMUSIC_API void ymMusicSetLowpassFiler(YmMusic* music, int32_t on);

/* Starts the process's single sound server on the default audio device and streams music to
 * it in two buffers of 250 ms; the first 500 ms are silence. Returns 1 when sound output
 * started, 0 when music is null, no device could be opened, or the server already runs (it
 * then keeps playing its own music: stop it first).
 *
 * Start and stop may be called from any threads, at the same time too: each runs whole while
 * the other waits. A start made while another thread stops the server waits for that stop to
 * finish and then starts; of two starts at once one starts the server and the other, waiting
 * for it, returns 0; a stop made while another thread starts the server waits for the start
 * and then stops the server it started. */
YMMUSIC_API int32_t ymMusicSoundServerStart(YmMusic* music);

/* Detaches the music from the server, stops it (ymMusicStop) and closes the device. When it
 * returns, no computation of the music runs on the sound thread any more. Returns 0 when the
 * device closed without error or the server was not running, else the device's error code.
 * The server stops whichever music it plays; the music given is stopped in any case and must
 * be a valid handle. Safe against a start or stop in another thread (see
 * ymMusicSoundServerStart). */
YMMUSIC_API int32_t ymMusicSoundServerStop(YmMusic* music);


/* ---------------------------------------------------------------------------------------------
 * Added in version 1.1: voices and stereo.
 *
 * A music that nobody asks for a voice mask or stereo renders exactly as version 1.0 does. The
 * settings below belong to the music, as loop mode does: they stay over loads, stops and seeks,
 * may change at any moment (while the sound server or another thread computes samples of the
 * same music too, under the same lock) and take effect from the next computed sample.
 *
 * Voices. A register song ("YM2!" to "YM6!") has three: channels A, B and C (0, 1, 2), each
 * with what plays on it (tone, noise, envelope, and a drum or SID voice started on it). A
 * tracker song has one per tracker voice (up to 8), a digi-mix song one. A muted voice is left
 * out of the sum of the voices; everything it plays runs on unheard (the envelope and the
 * sync-buzzer, which the channels share, too), so the other voices, the timing, the registers
 * and the position are exactly those of the full render.
 *
 * Stereo. A layout names the channels from left to right: ABC puts A on the left, B in the
 * middle and C on the right. With a separation s from 0 to 100 %, a channel at the left sounds
 * with weight 1 + s/100 on the left and 1 - s/100 on the right, the middle one with weight 1 on
 * both sides, the right one mirrored. At 0 % both sides are the mono output sample for sample,
 * and the middle channel is as loud on each side as in mono. Tracker voices take the same
 * weights, voice v (0 to 7) on the left when v mod 4 is 0 or 3 and on the right otherwise,
 * whatever the layout but mono; a digi-mix song stays in the middle. The weights are integers
 * (in 256ths), so every build gives the same samples; each side has its own DC adjuster and
 * low-pass filter, and a side that leaves the 16-bit range is clipped at its limits.
 * ------------------------------------------------------------------------------------------- */

/* Stereo layouts for ymMusicSetStereo. */
#define YMMUSIC_STEREO_MONO 0
#define YMMUSIC_STEREO_ABC 1
#define YMMUSIC_STEREO_ACB 2
#define YMMUSIC_STEREO_BAC 3
#define YMMUSIC_STEREO_BCA 4
#define YMMUSIC_STEREO_CAB 5
#define YMMUSIC_STEREO_CBA 6

/* All voices on: the mask of a new music. */
#define YMMUSIC_ALL_VOICES 0xFFu

/* The loaded song's number of voices: 3 for a register song, the tracker song's voice count
 * (1 to 8), 1 for a digi-mix song, 0 while no song is loaded. */
YMMUSIC_API int32_t ymMusicGetVoiceCount(YmMusic* music);

/* Sets which voices sound: bit v (0 to 7) for voice v, set = heard. Bits above 7 are ignored;
 * bits of voices the song does not have are kept for the next song. YMMUSIC_ALL_VOICES for a
 * new music. */
YMMUSIC_API void ymMusicSetVoiceMask(YmMusic* music, uint32_t mask);

/* The mask last set (bits 0 to 7). */
YMMUSIC_API uint32_t ymMusicGetVoiceMask(YmMusic* music);

/* Sets the layout (YMMUSIC_STEREO_MONO to YMMUSIC_STEREO_CBA) and the separation in percent
 * (0 to 100, a value outside taken as the nearer end) of ymMusicComputeStereo. A layout
 * outside that range changes nothing. Mono at 50 % for a new music. ymMusicCompute is not
 * affected: it always gives the mono output. */
YMMUSIC_API void ymMusicSetStereo(YmMusic* music, int32_t layout, int32_t separation);

/* The layout and the separation last set. */
YMMUSIC_API int32_t ymMusicGetStereoLayout(YmMusic* music);
YMMUSIC_API int32_t ymMusicGetStereoSeparation(YmMusic* music);

/* As ymMusicCompute, in stereo: writes nbSample pairs of samples (left, then right; 2 *
 * nbSample values) at buffer, stepping the song exactly as ymMusicCompute does for nbSample
 * samples, and returns what it would return. With the mono layout, and at 0 % separation,
 * both samples of each pair are the mono sample that ymMusicCompute gives in the same request
 * sizes. */
YMMUSIC_API int32_t ymMusicComputeStereo(YmMusic* music, int16_t* buffer, int32_t nbSample);

#ifdef __cplusplus
}
#endif

#endif
