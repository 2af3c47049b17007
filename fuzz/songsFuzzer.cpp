// The song layer on any file, as every front reads one: the list of songs, each song's
// description, and a playback that seeks into the song and renders on. What must hold: the
// texts are valid UTF-8, a seek lands where it was asked, the position follows the samples
// given, and a render without loop passes never goes past the song's end.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "songs/songFacts.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"
#include "songs/songText.h"

using namespace ym;

namespace {

void fail(const char* what)
{
    fprintf(stderr, "songsFuzzer: %s\n", what);
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A member may declare up to this much: enough for every song a small input makes.
    FileSongs file = readFileSongs(data, size, uint64_t(4) << 20);
    size_t played = 0;
    for (const FileSong& song : file.songs) {
        SongFacts facts;
        std::string error;
        if (!describeSong(song, "fuzz.ym", file.fileSize, facts, error))
            continue;
        if (!isValidUtf8(facts.title) || !isValidUtf8(facts.author) || !isValidUtf8(facts.comment) ||
            !isValidUtf8(facts.displayTitle))
            fail("a text is not UTF-8");
        if (facts.durationSamples != samplesOfMs(facts.durationMs))
            fail("the duration in samples is not the duration's");
        if (played++ >= 2)
            continue;  // playing costs most: two songs of a file are enough
        SongPlayback playback;
        if (!playback.load(song, "fuzz.ym", file.fileSize, error))
            fail("a song described does not load");
        std::vector<int16_t> block(2048);
        const uint64_t end = facts.durationSamples;
        uint64_t at = 0;
        if (facts.seekable && end > 1) {
            at = (uint64_t(size) * 7919) % end;
            if (!playback.seekTo(at) || playback.position() != at)
                fail("a seek did not land where it was asked");
        }
        for (int i = 0; i < 3; i++) {
            const uint32_t n = playback.render(block.data(), uint32_t(block.size()));
            at += n;
            if (playback.position() != at || at > end)
                fail("the position does not follow the samples");
            if (n < block.size() && !playback.ended())
                fail("a short render that has not ended");
        }
    }
    return 0;
}
