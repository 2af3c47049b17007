/*
 * Builds sample-song files in memory by appending to one growing vector, so the order of the
 * append calls is the file layout. Both writers start with the tag and check string and place the
 * texts after the header. Multi-byte values go out high byte first whatever the host's byte order.
 * The put functions work on finished bytes and leave their length unchanged.
 */
#include "formats/sampleSongWriter.h"

#include "formats/songTags.h"

namespace ym {

namespace {

// Keeps only the low 16 bits: a count of 65,537 is written as 1.
void appendBe16(std::vector<ymu8>& out, ymu32 value)
{
    out.push_back(ymu8(value >> 8));
    out.push_back(ymu8(value));
}

void appendBe32(std::vector<ymu8>& out, ymu32 value)
{
    appendBe16(out, value >> 16);
    appendBe16(out, value);
}

void appendText(std::vector<ymu8>& out, const std::string& text)
{
    // A zero inside the text is copied too, and a zero-ended read stops there.
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void appendTag(std::vector<ymu8>& out, const char* tag)
{
    for (int i = 0; i < 4; i++)
        out.push_back(ymu8(tag[i]));
    // checkString has no closing zero, so this adds exactly 8 bytes and the fields start at offset
    // 12.
    for (char c : checkString)
        out.push_back(ymu8(c));
}

} // namespace

std::vector<ymu8> writeMixSong(const MixSongLayout& song)
{
    std::vector<ymu8> out;
    appendTag(out, "MIX1");
    appendBe32(out, song.attributeWord);
    appendBe32(out, ymu32(song.samples.size()));
    appendBe32(out, ymu32(song.blocks.size()));
    for (const MixBlock& b : song.blocks) {
        appendBe32(out, b.sampleStart);
        appendBe32(out, b.sampleLength);
        appendBe16(out, b.repeatCount);
        appendBe16(out, b.replayFreq);
    }
    appendText(out, song.title);
    appendText(out, song.author);
    appendText(out, song.comment);
    out.insert(out.end(), song.samples.begin(), song.samples.end());
    return out;
}

std::vector<ymu8> writeTrackerSong(const TrackerSongLayout& song)
{
    std::vector<ymu8> out;
    appendTag(out, song.ymt2 ? "YMT2" : "YMT1");
    const size_t bytesPerFrame = size_t(song.voiceCount) * 4;
    // Without voices the count is 0, which avoids dividing by zero. Otherwise it rounds down: 3
    // voices take 12 bytes a frame, so 30 bytes give 2 frames and the last 6 are not written.
    const size_t frameCount = bytesPerFrame ? song.frames.size() / bytesPerFrame : 0;
    appendBe16(out, song.voiceCount);
    appendBe16(out, song.frameRate);
    appendBe32(out, ymu32(frameCount));
    appendBe32(out, song.loopStartFrame);
    appendBe16(out, ymu32(song.samples.size()));
    // A shift of 2 sets bit 29; bits of freqShift above its low four fall off the word.
    appendBe32(out, song.ymt2 ? song.attributeWord | (song.freqShift << 28) : song.attributeWord);
    appendText(out, song.title);
    appendText(out, song.author);
    appendText(out, song.comment);
    for (const TrackerSampleLayout& s : song.samples) {
        appendBe16(out, ymu32(s.data.size()));
        if (song.ymt2) {
            appendBe16(out, s.repeatLength);
            appendBe16(out, 0);  // read and dropped by the parser
        }
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    const size_t frameBytes = frameCount * bytesPerFrame;
    if (song.attributeWord & 1) {
        // Frames A and B go out as A0 B0 A1 B1 and so on, the order deInterleaveTrackerFrames
        // undoes.
        for (size_t c = 0; c < bytesPerFrame; c++)
            for (size_t f = 0; f < frameCount; f++)
                out.push_back(song.frames[f * bytesPerFrame + c]);
    } else {
        out.insert(out.end(), song.frames.begin(), song.frames.begin() + frameBytes);
    }
    return out;
}

void putBe16(std::vector<ymu8>& bytes, size_t offset, ymu16 value)
{
    bytes[offset] = ymu8(value >> 8);
    bytes[offset + 1] = ymu8(value);
}

void putBe32(std::vector<ymu8>& bytes, size_t offset, ymu32 value)
{
    putBe16(bytes, offset, ymu16(value >> 16));
    putBe16(bytes, offset + 2, ymu16(value));
}

} // namespace ym
