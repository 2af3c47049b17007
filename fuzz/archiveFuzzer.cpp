// A song loaded raw and the same song packed into a level-0 "-lh5-" archive must load alike:
// the same result and message, the same song and the same first samples. The input is the plain
// song; the archive is made with the project's packer, so every mutation of the song also
// checks that packing and unpacking give back its exact bytes. (Damaged archives and raw LH5
// streams are fuzzLoad's and fuzzDepack's.)
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "api/ymMusic.h"
#include "fuzz/playSong.h"
#include "fuzz/songRegions.h"
#include "lh5/Lh5Packer.h"
#include "music/YmMusic.h"

using namespace ym;

namespace {

void mismatch(const char* what)
{
    fprintf(stderr, "archiveFuzzer: the raw and the archived song differ in %s\n", what);
    abort();
}

bool sameText(const char* a, const char* b)
{
    return (!a && !b) || (a && b && strcmp(a, b) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Packing searches for the cheapest parse; keep it quick per run.
    if (size > 16384)
        return 0;
    // An input that is itself an archive would be unwrapped once raw and once archived.
    if (size >= 7 && data[0] != 0 && memcmp(data + 2, "-lh5-", 5) == 0)
        return 0;
    std::vector<ymu8> archive = ym::Lh5Packer::packArchive(data, size, "song.ym");
    if (archive.empty())
        return 0;

    YmMusic* raw = ymMusicCreate();
    YmMusic* packed = ymMusicCreate();
    yms32 rawOk = ymMusicLoadMemory(raw, data, int32_t(size));
    yms32 packedOk = ymMusicLoadMemory(packed, archive.data(), int32_t(archive.size()));
    if (rawOk != packedOk)
        mismatch("the load result");
    if (!sameText(raw->getLastError(), packed->getLastError()))
        mismatch("the load message");
    if (rawOk) {
        checkSongRegions(*packed);
        const Song& r = raw->getSong();
        const Song& p = packed->getSong();
        if (r.songKind != p.songKind || r.frameCount != p.frameCount || r.bufferSize != p.bufferSize
            || r.drumCount != p.drumCount || r.mixBlockCount != p.mixBlockCount)
            mismatch("the song's fields");
        static int16_t a[2048], b[2048];
        ymMusicCompute(raw, a, 2048);
        ymMusicCompute(packed, b, 2048);
        if (memcmp(a, b, sizeof(a)) != 0)
            mismatch("the first samples");
        playSong(packed, seekHintOf(data, size));
    }
    ymMusicDestroy(raw);
    ymMusicDestroy(packed);
    return 0;
}
