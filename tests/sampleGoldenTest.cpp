// The digi-mix and tracker songs of tests/data/golden against their renders made apart from
// this code (tests/data/golden/README.md): a new music, the whole file loaded from memory, loop
// mode on, then four requests of 11,025 samples into zeroed buffers.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "support/testPaths.h"

namespace {

struct Render {
    // One character for each compute call, in call order, so four calls that each return 1 give
    // "1111".
    std::string results;
    std::vector<ymsample> samples;
};

// If creation or loading fails, the samples stay empty, which the caller's size check then
// compares with the expected count.
Render renderSong(const std::vector<ymu8>& song)
{
    Render r;
    YmMusic* music = ymMusicCreate();
    if (!music)
        return r;
    if (!ymMusicLoadMemory(music, song.data(), int32_t(song.size()))) {
        // The error text is fetched through the music, so it must be read before the destroy
        // below.
        ADD_FAILURE() << "load failed: " << ymMusicGetLastError(music);
        ymMusicDestroy(music);
        return r;
    }
    ymMusicSetLoopMode(music, 1);
    r.samples.assign(4 * 11025, 0);
    for (int call = 0; call < 4; call++)
        r.results += char('0' + ymMusicCompute(music, r.samples.data() + call * 11025, 11025));
    ymMusicDestroy(music);
    return r;
}

// Joins bytes low first whatever the host's order: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1.
// An odd last byte is dropped.
std::vector<ymsample> readS16(const std::string& path)
{
    const std::vector<ymu8> bytes = readFileBytes(path);
    std::vector<ymsample> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = ymsample(ymu16(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return samples;
}

} // namespace

TEST(SampleGolden, RendersMatchTheSeparateRenders)
{
    const char* const songs[] = {"mix-signed", "ymt1-3v-interleaved", "ymt2-4v"};
    for (const char* name : songs) {
        const std::string base = testDataPath(std::string("golden/") + name);
        const std::vector<ymu8> song = readFileBytes(base + ".ym");
        ASSERT_FALSE(song.empty()) << base << ".ym";
        const std::vector<ymu8> resultBytes = readFileBytes(base + ".results");
        std::string expectedResults(resultBytes.begin(), resultBytes.end());
        // A line end after the digits in the file must not count as a difference.
        while (!expectedResults.empty() && (expectedResults.back() == '\n' || expectedResults.back() == '\r'))
            expectedResults.pop_back();
        const std::vector<ymsample> expected = readS16(base + ".s16");

        const Render got = renderSong(song);
        EXPECT_EQ(got.results, expectedResults) << name;
        // Must be fatal: the loop below indexes both vectors up to the expected size.
        ASSERT_EQ(got.samples.size(), expected.size()) << name;
        size_t first = 0;
        while (first < expected.size() && got.samples[first] == expected[first])
            first++;
        // The message is evaluated only on a mismatch, when first is below the size, so its
        // indexing stays in range.
        EXPECT_EQ(first, expected.size())
            << name << ": first differing sample " << first << ", got " << got.samples[first]
            << ", expected " << expected[first];
    }
}
