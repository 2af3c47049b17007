// Wave output: the few operations, records and constants of the Windows wave-output interface
// that the sound server uses.
//
// On Windows these are the system's own. Elsewhere platform/sdlWaveOut.cpp provides them over
// SDL2, with the behaviour the server relies on:
// - buffers play in the order they were written, each exactly once; nothing is played before
//   the first buffer, and silence is played while the queue is empty;
// - the callback registered with CALLBACK_FUNCTION receives WOM_DONE for each buffer played,
//   on the audio thread, and for each buffer that waveOutReset hands back, on the caller's;
// - waveOutOpen fails when no audio device can be opened.
// Only what the server needs is declared; the names, fields and values are those of Windows so
// that the server reads the same on both; elsewhere they live in namespace ym, beside the server.
#ifndef YM_PLATFORM_WAVE_OUT_H
#define YM_PLATFORM_WAVE_OUT_H

#if defined(_WIN32)

#include <windows.h>
#include <mmsystem.h>

#else

#include <stdint.h>

#define CALLBACK

// The default device, for waveOutOpen's device number.
#define WAVE_MAPPER ((unsigned int)-1)

// waveOutOpen's flag: the callback argument is a function of the WaveOutProc type below.
#define CALLBACK_FUNCTION 0x00030000u

// The message that hands a played buffer back; its first parameter is the buffer's WAVEHDR.
#define WOM_OPEN 0x3BB
#define WOM_CLOSE 0x3BC
#define WOM_DONE 0x3BD

#define WAVE_FORMAT_PCM 1

// dwFlags bits of a WAVEHDR.
#define WHDR_DONE 0x00000001u      // handed back by the device
#define WHDR_PREPARED 0x00000002u  // waveOutPrepareHeader has run
#define WHDR_INQUEUE 0x00000010u   // written and not yet handed back

namespace ym {

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef uintptr_t DWORD_PTR;
typedef char* LPSTR;

// Result of every operation: MMSYSERR_NOERROR (0) on success, else one of the codes below.
typedef UINT MMRESULT;

enum : MMRESULT {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NODRIVER = 6,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_INVALFLAG = 10,
    MMSYSERR_INVALPARAM = 11,
    WAVERR_BADFORMAT = 32,
    WAVERR_STILLPLAYING = 33,
    WAVERR_UNPREPARED = 34,
};

// An open output device.
typedef struct WaveOutDevice* HWAVEOUT;

typedef struct tWAVEFORMATEX {
    WORD wFormatTag;       // WAVE_FORMAT_PCM
    WORD nChannels;
    DWORD nSamplesPerSec;  // Hz
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;      // bytes per sample frame
    WORD wBitsPerSample;
    WORD cbSize;           // extra format bytes: 0
} WAVEFORMATEX;

// One buffer as the device sees it. lpNext and reserved belong to the device while the buffer
// is queued.
typedef struct wavehdr_tag {
    LPSTR lpData;
    DWORD dwBufferLength;  // bytes
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    struct wavehdr_tag* lpNext;
    DWORD_PTR reserved;
} WAVEHDR, *LPWAVEHDR;

// The callback: (device, message, instance value given to waveOutOpen, parameter 1, 2).
typedef void(CALLBACK* WaveOutProc)(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

// Opens an output device for the format; only WAVE_MAPPER with CALLBACK_FUNCTION, and PCM of
// 16 bits with one or two channels, are supported.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
// Queues a prepared buffer behind those already queued.
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
// Fails with WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
// Ends playback and hands every queued buffer back; when it returns, the device touches none.
MMRESULT waveOutReset(HWAVEOUT device);
// Fails with WAVERR_STILLPLAYING while buffers are queued. When it succeeds the callback is
// never called again.
MMRESULT waveOutClose(HWAVEOUT device);

} // namespace ym

#endif

#endif
