// The sound server: streams samples to the default wave-output device in two buffers.
//
// Both buffers stay in flight: whenever the device hands one back (WOM_DONE), that buffer is
// refilled through the fill function and queued again behind the other. Buffers come back in
// the order they were queued, so the one to refill is always currentBuffer: 0, 1, 0, 1, ...
//
// Threads. The device callback runs on the platform's audio thread, where the wave-output
// functions must not be called; it only counts the buffer as done and wakes the server's own
// refill thread, which refills and queues the buffers in turn. start() and stop() run on the
// caller's thread. stop() joins the refill thread before it touches the device, so once it
// returns no fill runs any more. fillFunction is atomic because the callback reads it on the
// audio thread; the refill thread is the only one that queues buffers after start.
//
// The server knows nothing of music: the interface (sound/soundServerApi.cpp) installs a fill
// function that computes the attached music.
#ifndef YM_SOUND_SOUND_SERVER_H
#define YM_SOUND_SOUND_SERVER_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/waveOut.h"
#include "ymTypes.h"

namespace ym {

// Fills one buffer of the given number of bytes with signed 16-bit samples.
typedef void (*SoundFillFunction)(ymsample* buffer, yms32 bytes);

class SoundServer {
public:
    SoundServer() = default;
    // A server still running when it is destroyed (a caller that never stopped it before the
    // end of the process) is stopped, rather than leaving its thread to end the process.
    ~SoundServer() { stop(); }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Opens the device and queues both buffers, each holding half of totalMs, filled with
    // silence. Returns 1 when running, 0 when the device cannot be opened, a buffer or the
    // refill thread cannot be had (all taken is released and the device closed), totalMs
    // gives less than one sample per buffer, or the server already runs (a running server is
    // left as it is: callers stop it first).
    yms32 start(SoundFillFunction fill, yms32 totalMs);

    // Returns 0 when the server was not running, else the result of closing the device.
    MMRESULT stop();

    bool running() const { return fillFunction.load() != nullptr; }

    // Registered with the device: wakes the refill thread on WOM_DONE.
    static void CALLBACK deviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                        DWORD_PTR param2);

private:
    // Refills buffer currentBuffer (when a fill function is installed) and queues it.
    void queueNextBuffer();
    void bufferDone();
    void refillLoop();
    void freeBuffers();
    MMRESULT releaseDevice();

    yms32 bufferBytes = 0;  // of each buffer
    yms32 currentBuffer = 0;
    HWAVEOUT device = nullptr;
    WAVEHDR headers[2] = {};
    ymsample* buffers[2] = {nullptr, nullptr};
    std::atomic<SoundFillFunction> fillFunction{nullptr}; // null while stopped
    std::thread refillThread;
    std::mutex wakeLock;              // guards doneCount and quitRefill
    std::condition_variable wake;
    yms32 doneCount = 0;              // buffers handed back and not yet refilled
    bool quitRefill = false;
};

// The process's one server.
extern SoundServer soundServer;

} // namespace ym

#endif
