// The parse of a load (parseSongBytes), for one family of formats; then, when the parse
// succeeds, a music adopts the song and plays it. The tag (and the check string where the
// format has one) is put in front of the input, so that every mutation reaches the family's
// parser instead of "Unknow YM format !".
//
// Built three times with YM_FUZZ_FAMILY: 0 register frames ("YM2!", "YM3!", "YM3b", "YM5!",
// "YM6!", chosen by the first input byte), 1 digi-mix ("MIX1"), 2 tracker ("YMT1", "YMT2",
// chosen by the first input byte).
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utility>
#include <vector>

#include "fuzz/playSong.h"
#include "fuzz/songRegions.h"
#include "formats/loader.h"
#include "music/YmMusic.h"

using namespace ym;

namespace {

struct Tag {
    const char* text;
    bool checked; // followed by "TuRbInE!"
};

#if YM_FUZZ_FAMILY == 0
const Tag familyTags[] = {{"YM2!", false}, {"YM3!", false}, {"YM3b", false},
                          {"YM5!", true},  {"YM6!", true}};
#elif YM_FUZZ_FAMILY == 1
const Tag familyTags[] = {{"MIX1", true}};
#elif YM_FUZZ_FAMILY == 2
const Tag familyTags[] = {{"YMT1", true}, {"YMT2", true}};
#else
#error "YM_FUZZ_FAMILY must be 0, 1 or 2"
#endif
const size_t tagCount = sizeof(familyTags) / sizeof(familyTags[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const uint8_t* body = data;
    size_t bodySize = size;
    size_t which = 0;
    if (tagCount > 1) {
        if (size == 0)
            return 0;
        which = data[0] % tagCount;
        body++;
        bodySize--;
    }
    const Tag& tag = familyTags[which];
    size_t head = tag.checked ? 12 : 4;
    size_t total = head + bodySize;

    std::vector<ymu8> bytes(total);
    memcpy(bytes.data(), tag.text, 4);
    if (tag.checked)
        memcpy(bytes.data() + 4, "TuRbInE!", 8);
    if (bodySize)
        memcpy(bytes.data() + head, body, bodySize);

    // A tagged song is no archive: this is the parse a load makes, on a buffer of exactly the
    // song's size.
    ym::Song song;
    const char* error = ym::parseSongBytes(bytes.data(), bytes.size(), song);
    YmMusic* music = new YmMusic();
    if (!error) {
        music->adopt(std::move(song));
        checkSongRegions(*music);
        playSong(music, seekHintOf(data, size));
    }
    delete music;
    return 0;
}
