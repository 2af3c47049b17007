#include "wavStreamHeader.h"

#include <string>

namespace {

const uint64_t riffLimit = 0xffffffffu;

void put(std::vector<uint8_t>& out, const char* fourcc)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(fourcc[i]));
}

void putLe(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// LIST/INFO with INAM, IART, ICMT, IPRD (the album) and ITRK: each text ends with a zero, each chunk has an even size.
std::vector<uint8_t> infoChunk(const OutputTags& tags)
{
    std::vector<uint8_t> chunk;
    put(chunk, "LIST");
    putLe(chunk, 0, 4); // the size, set below
    put(chunk, "INFO");
    const std::pair<const char*, const std::string*> fields[] = {
        {"INAM", &tags.title}, {"IART", &tags.artist}, {"ICMT", &tags.comment},
        {"IPRD", &tags.album}, {"ITRK", &tags.track}};
    for (const auto& [id, text] : fields) {
        if (text->empty())
            continue;
        put(chunk, id);
        putLe(chunk, text->size() + 1, 4);
        for (char c : *text)
            chunk.push_back(uint8_t(c));
        chunk.push_back(0);
        if ((text->size() + 1) % 2)
            chunk.push_back(0);
    }
    if (chunk.size() == 12)
        return {};
    uint64_t size = chunk.size() - 8;
    for (int i = 0; i < 4; ++i)
        chunk[size_t(4 + i)] = uint8_t(size >> (8 * i));
    return chunk;
}

void putFormat(std::vector<uint8_t>& out, uint32_t rate, uint32_t channels)
{
    put(out, "fmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2);        // PCM
    putLe(out, channels, 2);
    putLe(out, rate, 4);
    putLe(out, rate * 2u * channels, 4); // bytes per second
    putLe(out, 2 * channels, 2);         // bytes per frame
    putLe(out, 16, 2);       // bits per sample
}

// Everything of a RIFF WAV file but the samples: "WAVE", fmt, the texts, the data chunk's head.
uint64_t riffOverhead(const OutputTags& tags)
{
    return 4 + 24 + infoChunk(tags).size() + 8;
}

} // namespace

bool wavNeedsRf64(uint64_t samples, const OutputTags& tags)
{
    // The RIFF size is a 32-bit count of the bytes after it.
    return samples > (riffLimit - riffOverhead(tags)) / 2;
}

std::vector<uint8_t> wavStreamHeader(uint32_t rate, uint32_t channels, uint64_t frames,
                                     const OutputTags& tags)
{
    std::vector<uint8_t> info = infoChunk(tags);
    const uint64_t samples = frames * channels;
    uint64_t dataBytes = samples * 2;
    std::vector<uint8_t> out;
    if (!wavNeedsRf64(samples, tags)) {
        put(out, "RIFF");
        putLe(out, riffOverhead(tags) + dataBytes, 4);
        put(out, "WAVE");
        putFormat(out, rate, channels);
        out.insert(out.end(), info.begin(), info.end());
        put(out, "data");
        putLe(out, dataBytes, 4);
        return out;
    }
    put(out, "RF64");
    putLe(out, riffLimit, 4);
    put(out, "WAVE");
    put(out, "ds64");
    putLe(out, 28, 4);
    putLe(out, riffOverhead(tags) + 36 + dataBytes, 8); // the RIFF size, ds64 chunk included
    putLe(out, dataBytes, 8);
    putLe(out, frames, 8);
    putLe(out, 0, 4);       // no further 64-bit chunk sizes
    putFormat(out, rate, channels);
    out.insert(out.end(), info.begin(), info.end());
    put(out, "data");
    putLe(out, riffLimit, 4);
    return out;
}
