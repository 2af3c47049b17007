// A small writer of the register-frame layouts "YM2!", "YM3!", "YM3b", "YM5!" and "YM6!", for
// tests, generators and tools.
//
// The song is given in frame order; the writer lays it out byte by byte as the parser reads it:
// "YM2!", "YM3!" and "YM3b" always store their 14-byte frames plane by plane, "YM5!" and "YM6!"
// store their 16-byte frames plane by plane when `interleaved` is set. Counts (frames, drums,
// additional data) come from the vectors. Nothing is checked, so a caller can write a song the
// parser refuses (a frame rate of 0, a loop start past the end) and patch or cut the bytes
// afterwards to show a fault.
//
//     RegisterSong song;
//     song.format = RegisterFormat::ym6;
//     song.frames.assign(100 * frameBytes(song.format), 0);
//     song.drums.push_back({128, 200, 128});
//     std::vector<ymu8> file = writeRegisterSong(song);
#ifndef YM_FORMATS_SONG_WRITER_H
#define YM_FORMATS_SONG_WRITER_H

#include <stddef.h>

#include <string>
#include <vector>

#include "ymTypes.h"

namespace ym {

enum class RegisterFormat { ym2, ym3, ym3b, ym5, ym6 };

// Bytes per frame: 14 for "YM2!", "YM3!", "YM3b", 16 for "YM5!", "YM6!".
size_t frameBytes(RegisterFormat format);
// The four tag characters.
const char* formatTag(RegisterFormat format);

struct RegisterSong {
    RegisterFormat format = RegisterFormat::ym6;
    // Frame order, frameBytes(format) bytes per frame; a partial last frame is written as it is
    // (it counts as no frame).
    std::vector<ymu8> frames;
    // "YM3b", "YM5!", "YM6!": the frame the song loops to.
    ymu32 loopStartFrame = 0;

    // "YM5!", "YM6!" only.
    bool interleaved = true;  // store the frames plane by plane (attribute bit 1)
    // The drum samples as the file stores them: 8-bit levels, or with fourBitDrums set 4-bit
    // values in the low half of each byte (attribute bit 4).
    std::vector<std::vector<ymu8>> drums;
    bool fourBitDrums = false;
    ymu32 otherAttributes = 0;  // further bits of the attribute word, written as given
    ymu32 chipClock = 2000000;  // Hz
    ymu16 frameRate = 50;       // frames per second
    std::vector<ymu8> additionalData;
    std::string title = "title";
    std::string author = "author";
    std::string comment = "comment";
};

// The song file's bytes.
std::vector<ymu8> writeRegisterSong(const RegisterSong& song);

} // namespace ym

#endif
