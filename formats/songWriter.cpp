/*
 * Lays out a register song as file bytes in one pass, each part appended where the file needs it.
 * The frame width taken from the format chooses the path: 14-byte formats are just the tag and the
 * frame planes, plus a loop word for one of them. 16-byte formats put the check string, header,
 * drums and texts before the frames.
 */
#include "formats/songWriter.h"

#include "formats/songTags.h"

namespace ym {

namespace {

void appendBe32(std::vector<ymu8>& out, ymu32 v)
{
    out.push_back(ymu8(v >> 24));
    out.push_back(ymu8(v >> 16));
    out.push_back(ymu8(v >> 8));
    out.push_back(ymu8(v));
}

void appendBe16(std::vector<ymu8>& out, ymu16 v)
{
    out.push_back(ymu8(v >> 8));
    out.push_back(ymu8(v));
}

// Byte by byte: a range insert of chars here trips a false overflow warning of GCC 12.
void appendChars(std::vector<ymu8>& out, const char* text, size_t count)
{
    for (size_t i = 0; i < count; i++)
        out.push_back(ymu8(text[i]));
}

void appendText(std::vector<ymu8>& out, const std::string& text)
{
    // c_str() holds a zero after the last character, so the extra byte is the terminator.
    appendChars(out, text.c_str(), text.size() + 1);
}

// Whole frames plane by plane (byte j of frame i at j * count + i), then any partial frame's
// bytes as they are.
void appendFrames(std::vector<ymu8>& out, const std::vector<ymu8>& frames, size_t width,
                  bool interleaved)
{
    // Rounds down: 30 bytes at width 14 are 2 frames, and the 2 bytes left over follow the planes.
    size_t count = frames.size() / width;
    if (!interleaved) {
        out.insert(out.end(), frames.begin(), frames.end());
        return;
    }
    for (size_t j = 0; j < width; j++)
        for (size_t i = 0; i < count; i++)
            out.push_back(frames[i * width + j]);
    out.insert(out.end(), frames.begin() + long(count * width), frames.end());
}

} // namespace

size_t frameBytes(RegisterFormat format)
{
    return format == RegisterFormat::ym5 || format == RegisterFormat::ym6 ? 16 : 14;
}

const char* formatTag(RegisterFormat format)
{
    switch (format) {
    case RegisterFormat::ym2:
        return "YM2!";
    case RegisterFormat::ym3:
        return "YM3!";
    case RegisterFormat::ym3b:
        return "YM3b";
    case RegisterFormat::ym5:
        return "YM5!";
    case RegisterFormat::ym6:
        // Leaves the switch for the return below it, so a value outside the enum also gets a tag.
        break;
    }
    return "YM6!";
}

std::vector<ymu8> writeRegisterSong(const RegisterSong& song)
{
    std::vector<ymu8> out;
    const char* tag = formatTag(song.format);
    appendChars(out, tag, 4);
    size_t width = frameBytes(song.format);

    if (width == 14) {
        appendFrames(out, song.frames, width, true);
        if (song.format == RegisterFormat::ym3b) {
            ymu32 loop = song.loopStartFrame;  // little-endian, the one exception
            // Low byte first: a loop start of 2 is written as 2, 0, 0, 0.
            for (int k = 0; k < 4; k++)
                out.push_back(ymu8(loop >> (8 * k)));
        }
        return out;
    }

    appendChars(out, checkString, sizeof checkString);
    appendBe32(out, ymu32(song.frames.size() / width));
    // The flags can only add bits: a 1 or 4 already in otherAttributes stays set when its flag is
    // false, while the frame layout below follows interleaved alone.
    appendBe32(out, song.otherAttributes | (song.interleaved ? 1u : 0u) |
                        (song.fourBitDrums ? 4u : 0u));
    // Cut to 16 bits, as is the additional data size: 65,536 drums would be declared as 0, though
    // the loop below still writes them.
    appendBe16(out, ymu16(song.drums.size()));
    appendBe32(out, song.chipClock);
    appendBe16(out, song.frameRate);
    appendBe32(out, song.loopStartFrame);
    appendBe16(out, ymu16(song.additionalData.size()));
    out.insert(out.end(), song.additionalData.begin(), song.additionalData.end());
    // An empty drum still writes its length of 0, which keeps the numbers of the drums after it.
    for (const std::vector<ymu8>& drum : song.drums) {
        appendBe32(out, ymu32(drum.size()));
        out.insert(out.end(), drum.begin(), drum.end());
    }
    appendText(out, song.title);
    appendText(out, song.author);
    appendText(out, song.comment);
    appendFrames(out, song.frames, width, song.interleaved);
    return out;
}

} // namespace ym
