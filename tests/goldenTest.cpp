// The songs of tests/data/golden, one or two of every kind, against their renders made apart
// from this code (tests/data/golden/README.md): a new music, the whole file loaded from memory,
// loop mode on, low-pass filter on, then four requests of 11,025 samples into zeroed buffers.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "api/ymMusic.h"
#include "support/testPaths.h"

namespace {

// One decimal digit per request in results, and the samples of all requests end to end. Both stay
// empty when the music could not be created or loaded, so the size check in the test stops before
// any sample is compared.
struct Render {
    std::string results;
    std::vector<ymsample> samples;
};

Render renderSong(const std::vector<ymu8>& song)
{
    Render r;
    YmMusic* music = ymMusicCreate();
    if (!music)
        return r;
    if (!ymMusicLoadMemory(music, song.data(), int32_t(song.size()))) {
        // The error text is asked of the music, so this has to come before the destroy.
        ADD_FAILURE() << "load failed: " << ymMusicGetLastError(music);
        ymMusicDestroy(music);
        return r;
    }
    ymMusicSetLoopMode(music, 1);
    // Sized once before the loop, so the pointers handed to the requests stay valid; a sample that
    // a request leaves unwritten compares as 0.
    r.samples.assign(4 * 11025, 0);
    for (int call = 0; call < 4; call++)
        r.results += char('0' + ymMusicCompute(music, r.samples.data() + call * 11025, 11025));
    ymMusicDestroy(music);
    return r;
}

std::vector<ymsample> readS16(const std::string& path)
{
    const std::vector<ymu8> bytes = readFileBytes(path);
    std::vector<ymsample> samples(bytes.size() / 2);
    // Low byte first: bytes 0x34 0x12 give 0x1234. Going through 16 unsigned bits lets the cast
    // restore the sign, so 0xFF 0xFF gives -1.
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = ymsample(ymu16(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return samples;
}

std::string trimmed(const std::vector<ymu8>& bytes)
{
    std::string s(bytes.begin(), bytes.end());
    // The digits in results carry no line end, so one at the end of the file would break the
    // comparison.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

class Golden : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(Golden, RenderMatchesTheSeparateRender)
{
    const std::string base = testDataPath(std::string("golden/") + GetParam());
    const std::vector<ymu8> song = readFileBytes(base + ".ym");
    ASSERT_FALSE(song.empty()) << base << ".ym";
    const std::string expectedResults = trimmed(readFileBytes(base + ".results"));
    const std::vector<ymsample> expected = readS16(base + ".s16");
    ASSERT_EQ(expected.size(), 44100u);

    const Render got = renderSong(song);
    EXPECT_EQ(got.results, expectedResults);
    // Fatal, because the loops below index both vectors up to the expected size.
    ASSERT_EQ(got.samples.size(), expected.size());
    size_t first = 0;
    while (first < expected.size() && got.samples[first] == expected[first])
        first++;
    if (first < expected.size()) {
        size_t differing = 0;
        for (size_t i = first; i < expected.size(); i++)
            differing += got.samples[i] != expected[i];
        // A first difference at sample 25000 is reported as request 2, offset 2950 (25000 - 2 *
        // 11025).
        ADD_FAILURE() << "first differing sample " << first << " (request " << first / 11025
                      << ", offset " << first % 11025 << "): got " << got.samples[first]
                      << ", expected " << expected[first] << "; " << differing
                      << " samples differ in all";
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, Golden,
                         ::testing::Values("ym2-sweep", "ym3-song", "ym3b-loop16",
                                           "ym5-rate60-clock2000000", "ym6-effects",
                                           "mix-signed", "ymt1-3v-interleaved", "ymt2-4v"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             // GoogleTest allows no hyphens in test names, so "ym2-sweep" becomes
                             // "ym2_sweep". Names must stay distinct after this replacement.
                             for (const char* p = info.param; *p; p++)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
