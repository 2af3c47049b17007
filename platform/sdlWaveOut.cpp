// Wave output over SDL2's callback audio.
//
// SDL asks for sound in chunks on its own audio thread; the device copies them out of the queue
// of written buffers, oldest first, and hands back each buffer whose last byte it has taken with
// WOM_DONE. An empty queue plays as silence.
//
// The stream must begin with the first buffer written. SDL opens its devices paused, and a
// paused device plays (or writes to its disk file) silence of its own, so the device is
// unpaused at once after opening, and until the first buffer is written the audio callback
// waits instead of returning silence. SDL offers no way to open a device running: should its
// audio thread reach its first chunk in the instant between the open and the unpause (seen only
// on a machine crowded with sanitizer-instrumented processes), one chunk of SDL's silence, 1024
// samples, comes before the first buffer.
//
// The queue is a list through the headers' lpNext, so writing and playing allocate nothing. It
// is guarded by the device's mutex, which is never held while the registered callback runs: the
// callback may write buffers again.
//
// SDL keeps a record of its own for every thread that calls it (its thread-local storage and
// error text, 128 bytes) and frees it only for the threads it created. Opening and closing the
// device therefore run on a short thread of ours that frees that record before it ends, so that
// a caller's threads that start and stop the server leave nothing behind. The caller's own use
// of SDL on its threads is left alone.
#include "platform/waveOut.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace ym {

struct WaveOutDevice {
    SDL_AudioDeviceID sdlDevice = 0;
    WaveOutProc callback = nullptr;
    DWORD_PTR instance = 0;

    std::mutex lock;                  // guards everything below
    std::condition_variable written;  // signalled by the first write and by closing
    bool started = false;             // a buffer has been written: the stream runs
    bool closing = false;             // the audio callback must no longer wait or play
    WAVEHDR* head = nullptr;          // oldest queued buffer, being played
    WAVEHDR* tail = nullptr;
    DWORD headOffset = 0;             // bytes of head already played
};

namespace {

void reportDone(WaveOutDevice* device, WAVEHDR* header)
{
    device->callback(device, WOM_DONE, device->instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

// Takes the finished head off the queue. Called with the lock held.
WAVEHDR* popHead(WaveOutDevice* device)
{
    WAVEHDR* header = device->head;
    device->head = header->lpNext;
    if (!device->head)
        device->tail = nullptr;
    device->headOffset = 0;
    header->lpNext = nullptr;
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    return header;
}

// SDL's audio callback, on the audio thread: len bytes of the queue, silence where it is empty.
void SDLCALL playQueue(void* userdata, Uint8* stream, int len)
{
    WaveOutDevice* device = static_cast<WaveOutDevice*>(userdata);
    std::unique_lock<std::mutex> hold(device->lock);
    device->written.wait(hold, [device] { return device->started || device->closing; });
    DWORD wanted = DWORD(len);
    while (wanted > 0) {
        WAVEHDR* header = device->head;
        if (!header || device->closing) {
            std::memset(stream, 0, wanted);
            return;
        }
        DWORD n = std::min(header->dwBufferLength - device->headOffset, wanted);
        std::memcpy(stream, header->lpData + device->headOffset, n);
        stream += n;
        wanted -= n;
        device->headOffset += n;
        if (device->headOffset >= header->dwBufferLength) {
            WAVEHDR* done = popHead(device);
            hold.unlock();
            reportDone(device, done);
            hold.lock();
        }
    }
}

// Runs the SDL calls of an open or a close on a thread of ours whose SDL record is freed at its
// end; on the caller's thread when no thread can be had (the record then stays).
template <typename Calls>
void callSdlOffThisThread(Calls calls)
{
    try {
        std::thread([&calls] {
            calls();
            SDL_TLSCleanup();
        }).join();
    } catch (const std::system_error&) {
        calls();
    }
}

bool validHeader(const WAVEHDR* header, UINT headerSize)
{
    return header && headerSize >= sizeof(WAVEHDR);
}

// What every header operation refuses before it looks at the queue.
MMRESULT checkHeaderCall(HWAVEOUT device, const WAVEHDR* header, UINT headerSize)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    if (!validHeader(header, headerSize))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

} // namespace

MMRESULT waveOutOpen(HWAVEOUT* result, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags)
{
    if (!result || !format || deviceId != WAVE_MAPPER || flags != CALLBACK_FUNCTION || !callback)
        return MMSYSERR_INVALPARAM;
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 || format->nChannels < 1
        || format->nChannels > 2 || format->nSamplesPerSec == 0
        || format->nBlockAlign != format->nChannels * 2)
        return WAVERR_BADFORMAT;

    WaveOutDevice* device = new (std::nothrow) WaveOutDevice;
    if (!device)
        return MMSYSERR_NOMEM;
    device->callback = reinterpret_cast<WaveOutProc>(callback);
    device->instance = instance;

    callSdlOffThisThread([device, format] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = int(format->nSamplesPerSec);
        want.format = AUDIO_S16SYS;
        want.channels = Uint8(format->nChannels);
        want.samples = 1024; // about 23 ms at 44,100 Hz: well inside the server's 250 ms buffers
        want.callback = playQueue;
        want.userdata = device;
        // No format changes allowed: SDL converts to whatever the hardware takes.
        device->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device->sdlDevice == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        SDL_PauseAudioDevice(device->sdlDevice, 0);
    });
    if (device->sdlDevice == 0) {
        delete device;
        return MMSYSERR_NODRIVER;
    }
    *result = device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize)
{
    if (MMRESULT refused = checkHeaderCall(device, header, headerSize))
        return refused;
    std::lock_guard<std::mutex> hold(device->lock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize)
{
    if (MMRESULT refused = checkHeaderCall(device, header, headerSize))
        return refused;
    {
        std::lock_guard<std::mutex> hold(device->lock);
        if (!(header->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (header->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        header->lpNext = nullptr;
        if (device->tail)
            device->tail->lpNext = header;
        else
            device->head = header;
        device->tail = header;
        device->started = true;
    }
    device->written.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize)
{
    if (MMRESULT refused = checkHeaderCall(device, header, headerSize))
        return refused;
    std::lock_guard<std::mutex> hold(device->lock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // Hand every queued buffer back, oldest first. Taking the lock waits for the audio callback
    // to finish its copy, so once the queue is empty the device reads no buffer any more.
    for (;;) {
        WAVEHDR* done;
        {
            std::lock_guard<std::mutex> hold(device->lock);
            if (!device->head)
                return MMSYSERR_NOERROR;
            done = popHead(device);
        }
        reportDone(device, done);
    }
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> hold(device->lock);
        if (device->head)
            return WAVERR_STILLPLAYING;
        device->closing = true;
    }
    // Release an audio callback still waiting for the first buffer: SDL's close waits for the
    // callback to return. After the close the audio thread is gone and calls nothing more.
    device->written.notify_all();
    callSdlOffThisThread([device] {
        SDL_CloseAudioDevice(device->sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    });
    delete device;
    return MMSYSERR_NOERROR;
}

} // namespace ym
