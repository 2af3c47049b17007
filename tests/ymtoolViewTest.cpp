// The live view of ymtool play, line by line, at the widths of real terminals: what must stay
// readable at 80 columns (the keys, every tracker voice, the file's own name, the looped total).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playerView.h"
#include "textCodec.h"

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

ViewState trackerView(int voices)
{
    ViewState s;
    s.name = "song.ym";
    s.chipChannels = false;
    s.voiceVolumes.assign(size_t(voices), 63);
    s.outputLevel = 500;
    return s;
}

} // namespace

TEST(YmtoolPlayView, EveryKeyAndVoiceFitsAt80Columns)
{
    for (int width : {80, 100}) {
        SCOPED_TRACE(width);
        ViewState s = trackerView(8);
        s.gainDb = -3;
        std::vector<std::string> lines = viewLines(s, width, 24);
        const std::string all = joined(lines);
        for (const std::string& line : lines)
            EXPECT_LT(columnsOf(line), width) << line;
        for (size_t k = 0; viewKeys[k]; ++k)
            EXPECT_NE(all.find(viewKeys[k]), std::string::npos) << viewKeys[k] << "\n" << all;
        EXPECT_NE(all.find(width == 80 ? "8 [##] out [" : "8 [#####] out ["), std::string::npos) << all;
        EXPECT_NE(all.find("gain -3 dB"), std::string::npos) << all;
    }
}

TEST(YmtoolPlayView, FewRowsLeaveOutTheKeysWhole)
{
    // Nine lines at 80 columns, drawn on 10 rows; on fewer the keys' two lines go together.
    EXPECT_EQ(viewLines(trackerView(4), 80, 10).size(), 9u);
    EXPECT_EQ(viewLines(trackerView(4), 80, 9).size(), 7u);
    EXPECT_EQ(viewLines(trackerView(4), 80, 3).size(), 2u);
}

TEST(YmtoolPlayView, LongNamesKeepTheFileName)
{
    struct Case {
        const char* name;
        int columns;
        const char* shown;
    };
    const Case cases[] = {
        {"music/song.ym", 20, "music/song.ym"},
        {"collection/composers/someone/song.ym", 24, ".../someone/song.ym"},
        {"collection/composers/someone/song.ym", 12, ".../song.ym"},
        {"a/very-long-file-name.ym", 12, ".../very-lon"},
        {"no-folder-but-long.ym", 8, "no-folde"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shortenedName(c.name, c.columns), c.shown) << c.name << " in " << c.columns;
        EXPECT_LE(columnsOf(shortenedName(c.name, c.columns)), c.columns);
    }
    ViewState s = trackerView(3);
    s.index = 11, s.count = 12;
    s.name = std::string(100, 'd') + "/last song.ym";
    EXPECT_EQ(viewLines(s, 80, 24)[0], "[12/12] .../last song.ym");
}
