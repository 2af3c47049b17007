/*
 * Builds one small song of each kind through the writers and lists the raw ones by name, so that a
 * suite can loop over them.
 */
#include "support/songKinds.h"

#include <gtest/gtest.h>

#include "formats/sampleSongWriter.h"
#include "lh5/Lh5Packer.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature; that test is nested
// because other preprocessors cannot parse the call.
#define YM_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YM_LEAK_CHECK 1
#endif
#endif
#ifdef YM_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

using namespace ym;

Bytes registerSong(RegisterFormat format, bool withDrums)
{
    RegisterSong song;
    song.format = format;
    song.frames.assign(4 * frameBytes(format), 0x11);
    if (withDrums) {
        song.drums = {{1, 2, 3}, {}, {9}};
        song.additionalData = {7, 7};
    }
    return writeRegisterSong(song);
}

Bytes mixSong()
{
    MixSongLayout song;
    song.attributeWord = 0;
    song.samples.assign(64, 0x90);
    song.blocks = {{0, 32, 2, 8000}, {32, 32, 1, 22050}};
    return writeMixSong(song);
}

Bytes trackerSong(bool ymt2)
{
    TrackerSongLayout song;
    song.ymt2 = ymt2;
    song.voiceCount = 2;
    song.attributeWord = 1;
    song.samples = {{Bytes(20, 200), 5}, {Bytes(8, 60), 0}};
    // Voice 0 starts sample 0 at volume 63 and 0x1000 = 4096 Hz; voice 1 loops sample 1 at volume
    // 20. Frame 1 then retunes voice 0, and its frequency of 0 stops voice 1.
    song.frames = {0, 63, 0x10, 0, 1, 0x40 | 20, 0x08, 0,  // frame 0
                   255, 30, 0x10, 0, 0, 10, 0, 0};         // frame 1
    return writeTrackerSong(song);
}

Bytes archived(const Bytes& song)
{
    return ym::Lh5Packer::packArchive(song.data(), song.size(), "song.ym");
}

std::vector<SongCase> everyRawKind()
{
    return {
        {"YM2!", registerSong(RegisterFormat::ym2, false)},
        {"YM3!", registerSong(RegisterFormat::ym3, false)},
        {"YM3b", registerSong(RegisterFormat::ym3b, false)},
        {"YM5! with drums", registerSong(RegisterFormat::ym5, true)},
        {"YM6! with drums", registerSong(RegisterFormat::ym6, true)},
        {"MIX1", mixSong()},
        {"YMT1", trackerSong(false)},
        {"YMT2", trackerSong(true)},
    };
}

void expectNoLeak()
{
#ifdef YM_LEAK_CHECK
    // The recoverable check returns nonzero on a leak instead of ending the process, so later
    // cases still run.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "LeakSanitizer found a leak (above)";
#endif
}
