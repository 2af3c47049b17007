// ymtool show run as a process on small songs made here, whose notes, loop and effects are
// known: each is looked for in the picture at the place the tool's layout gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <cairo.h>

#include "showLayout.h"
#include "showPalette.h"
#include "showPitch.h"
#include "support/registerSongs.h"
#include "support/ymtoolFixture.h"

using namespace ym;

// Colours print as #RRGGBB in failure messages.
std::ostream& operator<<(std::ostream& o, ShowColour c)
{
    char b[8];
    std::snprintf(b, sizeof b, "#%02X%02X%02X", c.r, c.g, c.b);
    return o << b;
}

namespace {

const int width = 1600, height = 900;

// Tone periods of A4 at a 2 MHz and a 1 MHz clock (f = clock / (16 x period)), and of C5.
const int a4At2MHz = 284, c5At2MHz = 239;

struct Picture {
    cairo_surface_t* surface = nullptr;
    explicit Picture(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Magenta, which nothing draws, outside the picture.
    ShowColour at(double x, double y) const
    {
        if (x < 0 || y < 0 || x >= width() || y >= height())
            return {0xFF, 0x00, 0xFF};
        const unsigned char* row = cairo_image_surface_get_data(surface) +
                                   int(std::floor(y)) * cairo_image_surface_get_stride(surface);
        uint32_t p = reinterpret_cast<const uint32_t*>(row)[int(std::floor(x))];
        return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }
};

// ymtool show in the fixture's folder.
class YmtoolShow : public Ymtool {
protected:
    static ToolRun show(const std::string& args) { return run("show " + args); }

    // Draws NAME.ym into NAME.png, over what is there, and reads the picture back.
    static Picture drawn(const std::string& name)
    {
        ToolRun r = show(name + ".ym -o " + name + ".png --force");
        EXPECT_EQ(r.code, 0) << r.err;
        return Picture(path(name + ".png"));
    }

    static std::string write(const std::string& name, const std::vector<ymu8>& bytes)
    {
        writeFile(path(name), bytes);
        return path(name);
    }
};

// What the layout needs to know of a register-frame song: its frames as the chip holds them.
ShowSong shownSong(const RegisterSong& song)
{
    ShowSong s;
    size_t bytes = frameBytes(song.format);
    s.frameCount = uint32_t(song.frames.size() / bytes);
    s.frameRate = song.frameRate;
    s.chipClock = song.chipClock;
    s.loopFrame = song.loopStartFrame;
    for (uint32_t f = 0; f < s.frameCount; f++) {
        std::array<uint8_t, 14> r{};
        std::copy_n(song.frames.begin() + long(f * bytes), 14, r.begin());
        s.registers.push_back(r);
    }
    return s;
}

// frames frames; channel A plays a tone of period `period` at `volume` (tone only, the other
// channels silent).
RegisterSong noteSong(size_t frames, int period, int volume, ymu32 clock = 2000000)
{
    RegisterSong song = blankSong(RegisterFormat::ym6, frames);
    song.chipClock = clock;
    for (size_t f = 0; f < frames; f++)
        setFrameBytes(song, f, {{0, ymu8(period & 0xFF)}, {1, ymu8(period >> 8)}, {7, 0x3E}, {8, ymu8(volume)}});
    return song;
}

double frameCentre(const ShowLayout& l, uint32_t frame)
{
    return (l.xOfFrame(frame) + l.xOfFrame(frame + 1)) / 2;
}

// True when every pixel of lane A's inside, away from its edges, is one of the keyboard's.
bool laneAIsEmpty(const Picture& p, const ShowLayout& l, uint32_t from, uint32_t to)
{
    const ShowBox& b = l.lanes[0];
    for (double x = std::max(l.xOfFrame(from), b.x + 3); x < std::min(l.xOfFrame(to), b.right() - 3); x += 1)
        for (double y = b.y + 1; y < b.bottom() - 1; y += 1) {
            ShowColour c = p.at(x, y);
            if (!(c == palette::laneGround || c == palette::sharpRow || c == palette::grid))
                return false;
        }
    return true;
}

} // namespace

// A tone's row is the note of clock / (16 x period) with A4 at 440 Hz: 284 at 2 MHz and 142 at
// 1 MHz are A4, 568 at 2 MHz is A3. The rows above and below stay empty.
TEST_F(YmtoolShow, AToneIsDrawnOnTheRowOfItsNote)
{
    struct Case {
        int period;
        ymu32 clock;
        int note;
    } cases[] = {{a4At2MHz, 2000000, 69}, {142, 1000000, 69}, {568, 2000000, 57}, {c5At2MHz, 2000000, 72}};
    for (const Case& c : cases) {
        RegisterSong song = noteSong(100, c.period, 15, c.clock);
        std::string in = write("tone.ym", writeRegisterSong(song));
        Picture p = drawn("tone");
        ASSERT_TRUE(p.ok());
        ASSERT_EQ(p.width(), width);
        ASSERT_EQ(p.height(), height);
        ShowLayout l = layoutShow(shownSong(song), width, height, 0, 2000);
        for (uint32_t f : {5u, 50u, 94u}) {
            double x = frameCentre(l, f);
            EXPECT_EQ(p.at(x, l.yOfPitch(0, c.note)), palette::channels[0]) << c.period << " frame " << f;
            EXPECT_FALSE(p.at(x, l.yOfPitch(0, c.note + 1)) == palette::channels[0]) << c.period;
            EXPECT_FALSE(p.at(x, l.yOfPitch(0, c.note - 1)) == palette::channels[0]) << c.period;
        }
    }
}

// A channel at volume 0 draws nothing; the same tone at volume 8 draws its note, fainter than at
// full volume.
TEST_F(YmtoolShow, VolumeZeroDrawsNothing)
{
    RegisterSong song = noteSong(100, a4At2MHz, 0);
    for (size_t f = 50; f < 100; f++)
        setFrameBytes(song, f, {{8, 8}});
    write("quiet.ym", writeRegisterSong(song));
    Picture p = drawn("quiet");
    ASSERT_TRUE(p.ok());
    ShowLayout l = layoutShow(shownSong(song), width, height, 0, 2000);
    EXPECT_TRUE(laneAIsEmpty(p, l, 0, 50));
    EXPECT_FALSE(laneAIsEmpty(p, l, 50, 100));
    ShowColour half = p.at(frameCentre(l, 75), l.yOfPitch(0, 69));
    EXPECT_FALSE(half == palette::channels[0]);
    EXPECT_FALSE(half == palette::laneGround);
}

// The loop line stands at the loop frame's x across the lanes, the end line at the last
// frame's end; a few pixels away lies the lane's ground.
TEST_F(YmtoolShow, LoopAndEndLinesStandAtTheirFrames)
{
    for (ymu32 loop : {30u, 77u}) {
        RegisterSong song = noteSong(100, a4At2MHz, 0);
        song.loopStartFrame = loop;
        write("loop.ym", writeRegisterSong(song));
        Picture p = drawn("loop");
        ASSERT_TRUE(p.ok());
        ShowLayout l = layoutShow(shownSong(song), width, height, 0, 2000);
        double x = l.xOfFrame(loop);
        for (size_t lane : {1u, 2u}) {
            double y = l.lanes[lane].y + l.lanes[lane].h * 0.37;
            EXPECT_EQ(p.at(x, y), palette::loopLine) << loop;
            EXPECT_FALSE(p.at(x - 4, y) == palette::loopLine) << loop;
            EXPECT_FALSE(p.at(x + 4, y) == palette::loopLine) << loop;
        }
        EXPECT_EQ(p.at(l.xOfFrame(loop), l.loudness.y + 3), palette::loopLine);
        EXPECT_EQ(p.at(l.xOfFrame(100) - 1, l.lanes[1].y + l.lanes[1].h * 0.37), palette::endLine);
    }
}

// Drum, SID and sync-buzzer markers appear in exactly the frames and channel rows that start
// them, in "YM2!", "YM5!" and "YM6!" layouts; the other frames' rows are empty.
TEST_F(YmtoolShow, EffectMarkersStandInTheFramesThatCarryThem)
{
    struct Marker {
        uint32_t frame;
        int channel;
        ShowColour colour;
    };
    struct Case {
        RegisterFormat format;
        std::vector<std::pair<uint32_t, std::vector<std::pair<int, ymu8>>>> frames;
        std::vector<Marker> markers;
    } cases[] = {
        {RegisterFormat::ym6,
         {{10, {{1, 0x60}, {6, 0x20}, {14, 100}}},          // drum 0 on B, slot 1
          {11, {{1, 0x60}, {6, 0x20}, {14, 100}}},
          {40, {{1, 0x10}, {6, 0x20}, {14, 50}, {8, 15}}},  // SID on A
          {41, {{3, 0xF0}, {8, 0x20}, {15, 50}, {10, 14}}}, // sync-buzzer on C, slot 2
          {60, {{1, 0x30}, {6, 0x00}, {14, 50}}}},          // timer stopped: nothing starts
         {{10, 1, palette::drum}, {11, 1, palette::drum}, {40, 0, palette::sid}, {41, 2, palette::syncBuzzer}}},
        {RegisterFormat::ym5,
         {{20, {{3, 0x30}, {8, 0x20}, {15, 90}}},           // drum 0 on C
          {70, {{1, 0x20}, {6, 0x40}, {14, 30}, {9, 12}}}}, // SID on B
         {{20, 2, palette::drum}, {70, 1, palette::sid}}},
        {RegisterFormat::ym2,
         {{33, {{10, 0x83}, {12, 50}}},                     // built-in drum 3, always on C
          {34, {{10, 0x83}, {12, 0}}}},                     // no timer: nothing starts
         {{33, 2, palette::drum}}},
    };
    for (const Case& c : cases) {
        RegisterSong song = blankSong(c.format, 100);
        song.drums.push_back(std::vector<ymu8>(64, 0x80));
        for (const auto& [frame, bytes] : c.frames)
            for (const auto& [byte, value] : bytes)
                song.frames.at(frame * frameBytes(c.format) + size_t(byte)) = value;
        write("effects.ym", writeRegisterSong(song));
        Picture p = drawn("effects");
        ASSERT_TRUE(p.ok());
        ShowLayout l = layoutShow(shownSong(song), width, height, 0, 2000);
        for (uint32_t f = 0; f < 100; f++)
            for (int ch = 0; ch < 3; ch++) {
                ShowColour expected = palette::laneGround;
                for (const Marker& m : c.markers)
                    if (m.frame == f && m.channel == ch)
                        expected = m.colour;
                double y = l.effects.y + (ch + 0.5) * l.effects.h / 3;
                EXPECT_EQ(p.at(frameCentre(l, f), y), expected) << formatTag(c.format) << " frame " << f << " channel " << ch;
            }
    }
}

// --from and --to show the same notes and markers at the places the view gives them: the
// second second holds C5 and the SID of frame 60, the first second's A4 and its loop line are
// gone.
TEST_F(YmtoolShow, FromAndToCropTheSameContent)
{
    RegisterSong song = noteSong(150, a4At2MHz, 15);
    for (size_t f = 50; f < 150; f++)
        setFrameBytes(song, f, {{0, ymu8(c5At2MHz)}, {1, 0}});
    setFrameBytes(song, 60, {{3, 0x10}, {8, 0x2F}, {15, 50}});  // SID on A, slot 2
    song.loopStartFrame = 20;
    write("crop.ym", writeRegisterSong(song));
    for (const char* format : {"png", "svg"})
        ASSERT_EQ(show(std::string("crop.ym -o crop.") + format + " --from 1 --to 0:02 --force").code, 0);
    Picture p(path("crop.png"));
    ASSERT_TRUE(p.ok());
    ShowLayout l = layoutShow(shownSong(song), width, height, 1000, 2000);
    EXPECT_DOUBLE_EQ(l.xOfFrame(50), l.left());
    EXPECT_LT(l.pitch[0].high, 81);
    for (uint32_t f = 50; f < 100; f += 7)
        EXPECT_EQ(p.at(frameCentre(l, f), l.yOfPitch(0, 72)), palette::channels[0]) << f;
    for (int note = l.pitch[0].low; note <= l.pitch[0].high; note++)
        if (note != 72) {
            EXPECT_FALSE(p.at(frameCentre(l, 80), l.yOfPitch(0, note)) == palette::channels[0]) << note;
        }
    for (uint32_t f = 50; f < 100; f++)
        EXPECT_EQ(p.at(frameCentre(l, f), l.effects.y + l.effects.h / 6), f == 60 ? palette::sid : palette::laneGround) << f;
    for (double x = l.left() + 3; x < l.right() - 3; x += 1)
        ASSERT_FALSE(p.at(x, l.lanes[1].y + l.lanes[1].h / 2) == palette::loopLine) << x;
    std::vector<ymu8> svg = readFileBytes(path("crop.svg"));
    std::string text(svg.begin(), svg.end());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("viewBox=\"0 0 1600 900\""), std::string::npos);
}

// The SVG picture is written from the same drawing as the PNG: text as text in a list of
// fonts that ends with a generic family, a held note as one box at the place the layout gives
// it (the same box the PNG fills with the channel's colour), and the built-in song in well
// under the half megabyte that glyph outlines and a box per frame took.
TEST_F(YmtoolShow, SvgHoldsTheElementsOfThePngAsText)
{
    RegisterSong song = noteSong(100, a4At2MHz, 15);
    write("held.ym", writeRegisterSong(song));
    for (const char* format : {"png", "svg"})
        ASSERT_EQ(show(std::string("held.ym -o held.") + format).code, 0);
    std::vector<ymu8> bytes = readFileBytes(path("held.svg"));
    const std::string svg(bytes.begin(), bytes.end());
    EXPECT_NE(svg.find("font-family=\"'DejaVu Sans',"), std::string::npos);
    EXPECT_NE(svg.find(", sans-serif\""), std::string::npos);
    EXPECT_NE(svg.find(">channel A</text>"), std::string::npos);
    EXPECT_NE(svg.find(">A4</text>"), std::string::npos);
    EXPECT_EQ(svg.find("<glyph"), std::string::npos);
    EXPECT_EQ(svg.find("<symbol"), std::string::npos);

    // The bar of the 100 frames: one box from the first frame's pixel to the last one's.
    ShowLayout l = layoutShow(shownSong(song), width, height, 0, 2000);
    const double h = std::max(l.rowHeight(0) * 0.8, 2.0), top = l.yOfPitch(0, notePitch(2000000, a4At2MHz)) - h / 2;
    const double x0 = std::round(l.xOfFrame(0)), x1 = std::round(l.xOfFrame(100));
    auto number = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.1f", v);
        std::string t = b;
        return t.back() == '0' ? t.substr(0, t.size() - 2) : t;
    };
    const std::string bar = "M" + number(x0) + " " + number(top) + "h" + number(x1 - x0) + "v" + number(h) + "h";
    size_t at = svg.find(bar);
    ASSERT_NE(at, std::string::npos) << bar;
    // Its paint is channel A's, at full volume.
    size_t classAt = svg.rfind("class=\"", at);
    ASSERT_NE(classAt, std::string::npos);
    std::string paint = svg.substr(classAt + 7, svg.find('"', classAt + 7) - classAt - 7);
    EXPECT_NE(svg.find("." + paint + "{fill:#56b4e9}"), std::string::npos) << paint;
    Picture p(path("held.png"));
    ASSERT_TRUE(p.ok());
    for (double x : {x0 + 4, (x0 + x1) / 2, x1 - 4}) // beside the loop and end lines
        EXPECT_EQ(p.at(x, top + h / 2), palette::channels[0]) << x;

    ASSERT_EQ(show("'" + std::string(YM_SOURCE_DIR) + "/data/embeddedSong.lzh' -o builtin.svg").code, 0);
    bytes = readFileBytes(path("builtin.svg"));
    EXPECT_LT(bytes.size(), 500u * 1000u);
    const std::string builtin(bytes.begin(), bytes.end());
    EXPECT_NE(builtin.find(">Orchard of Glass</text>"), std::string::npos);
}

// At every size the note names of a lane stand apart, none under 9 pixels: all rows where they
// are tall, fewer (C, E and G; C and G; the Cs) where they are not. A lane label that would be
// smaller is left out, and no text of the picture is smaller.
TEST_F(YmtoolShow, SmallPicturesLabelFewerRowsAndNoTextUnderNinePixels)
{
    // Channel A climbs three octaves and a half, B stays within one: rows of every height.
    RegisterSong song = noteSong(100, a4At2MHz, 15);
    for (size_t f = 0; f < 100; f++) {
        int period = int(std::lround(a4At2MHz * 4 / std::pow(2.0, f / 24.0)));
        setFrameBytes(song, f, {{0, ymu8(period & 0xFF)}, {1, ymu8(period >> 8)}, {2, ymu8(c5At2MHz)}, {7, 0x3C},
                                {9, 15}});
    }
    write("range.ym", writeRegisterSong(song));
    const struct {
        int width, height;
        bool everyRowOfB; // B's dozen rows are tall enough for all their names
    } sizes[] = {{1600, 900, true}, {800, 450, false}, {640, 360, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ShowLayout l = layoutShow(shownSong(song), size.width, size.height, 0, 2000);
        for (size_t lane = 0; lane < 2; lane++) {
            std::vector<NoteLabel> labels = l.noteLabels(lane);
            ASSERT_FALSE(labels.empty()) << lane;
            for (size_t i = 0; i < labels.size(); i++) {
                EXPECT_GE(labels[i].size, minimumTextPixels);
                EXPECT_GT(labels[i].y, l.lanes[lane].y);
                EXPECT_LE(labels[i].y - labels[i].size, l.lanes[lane].bottom());
                if (i > 0) {
                    EXPECT_GE(labels[i - 1].y - labels[i].y, labels[i].size) << noteName(labels[i].note);
                }
            }
            if (lane == 1) {
                EXPECT_EQ(labels.size() == size_t(l.pitch[1].high - l.pitch[1].low + 1), size.everyRowOfB);
            }
        }
        EXPECT_EQ(l.laneLabelSize(11) > 0, size.width == 1600);
        EXPECT_GE(l.textSize(11), minimumTextPixels);

        const std::string name = "range" + std::to_string(size.width) + ".svg";
        ASSERT_EQ(show("range.ym -o " + name + " --width " + std::to_string(size.width) + " --height " +
                       std::to_string(size.height)).code, 0);
        std::vector<ymu8> bytes = readFileBytes(path(name));
        const std::string svg(bytes.begin(), bytes.end());
        size_t texts = 0;
        for (size_t at = svg.find("font-size=\""); at != std::string::npos; at = svg.find("font-size=\"", at + 1)) {
            texts++;
            EXPECT_GE(std::stod(svg.substr(at + 11)), minimumTextPixels) << svg.substr(at - 40, 120);
        }
        EXPECT_GT(texts, 20u);
        EXPECT_EQ(svg.find(">env</text>") != std::string::npos, size.width == 1600);
    }
}

// A file that does not load gives its name and the loader's message, exit code 1 and no
// picture, as does a view that starts after the song's end; the good files beside them are
// still drawn.
TEST_F(YmtoolShow, BadFilesGiveTheirLoadMessage)
{
    std::vector<ymu8> ym4 = {'Y', 'M', '4', '!', 0, 0, 0, 0};
    std::vector<ymu8> junk(40, 'x');
    write("old.ym", ym4);
    write("junk.ym", junk);
    write("good.ym", writeRegisterSong(noteSong(20, a4At2MHz, 15)));
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"old.ym", "No more YM4! support. Use YM5! format."},
                 {"junk.ym", "Unknow YM format !"},
                 {"missing.ym", "File not Found"}};
    for (const Case& c : cases) {
        ToolRun r = show(std::string(c.file) + " -o bad.png");
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_NE(r.err.find(std::string(c.file) + ": " + c.message), std::string::npos) << r.err;
        EXPECT_NE(access(path("bad.png").c_str(), F_OK), 0) << c.file;
    }
    ToolRun late = show("good.ym -o late.png --from 5");  // the song lasts 0.4 s
    EXPECT_EQ(late.code, 1);
    EXPECT_NE(late.err.find("good.ym: --from 0:05.0 is not before the end of the view"), std::string::npos) << late.err;
    ToolRun r = show("old.ym good.ym missing.ym -o many/");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Picture(path("many/good.png")).ok());
    EXPECT_NE(access(path("many/old.png").c_str(), F_OK), 0);
}

// A picture that exists is kept unless --force is given; a folder of songs mirrors into the
// output folder; a usage error exits 2.
TEST_F(YmtoolShow, OutputsAreNotOverwrittenWithoutForce)
{
    write("keep.ym", writeRegisterSong(noteSong(20, a4At2MHz, 15)));
    write("keep.png", {'k', 'e', 'e', 'p'});
    ToolRun r = show("keep.ym -o keep.png");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("keep.png: exists"), std::string::npos) << r.err;
    EXPECT_EQ(readFileBytes(path("keep.png")).size(), 4u);
    EXPECT_EQ(show("keep.ym -o keep.png --force").code, 0);
    EXPECT_TRUE(Picture(path("keep.png")).ok());
    // A folder's songs draw into the output folder where they lie under it.
    ASSERT_EQ(std::system(("mkdir -p '" + path("set/sub") + "'").c_str()), 0);
    write("set/sub/deep.ym", writeRegisterSong(noteSong(20, a4At2MHz, 15)));
    EXPECT_EQ(show("set -o tree/").code, 0);
    EXPECT_TRUE(Picture(path("tree/sub/deep.png")).ok());
    EXPECT_EQ(show("keep.ym keep.ym -o one.png").code, 2);
    EXPECT_EQ(show("keep.ym -o keep.bmp").code, 2);
    EXPECT_EQ(show("keep.ym -o keep.png --from 2 --to 1").code, 2);
}

// The songs of an archive of several members, whatever its header level and method, draw as
// they do unpacked, each where it lies under a folder named after the archive.
TEST_F(YmtoolShow, ArchiveMembersDrawAsTheirSongs)
{
    ToolRun r = show("'" + testDataPath("lha/jlha-l2-lh7-members.lzh") + "' -o set/");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::pair<std::string, std::string> songs[] = {{"effects", "jlha-l0-ym6-effects.unpacked"},
                                                         {"tune", "jlha-l0-ym3-song.unpacked"}};
    for (const auto& [song, unpacked] : songs) {
        SCOPED_TRACE(song);
        write(song + ".ym", readFileBytes(testDataPath("lha/" + unpacked)));
        ASSERT_TRUE(drawn(song).ok());
        std::vector<ymu8> member = readFileBytes(path("set/jlha-l2-lh7-members/songs/" + song + ".png"));
        EXPECT_FALSE(member.empty());
        EXPECT_TRUE(member == readFileBytes(path(song + ".png")));
    }
}

// A digi-mix song draws its waveform with a line where each block begins; a tracker song a lane
// per voice whose bar is the sample's colour while the voice plays.
// A digi-mix song of 35 days is drawn from samples of its windows (rendered whole it took ten
// minutes): its waveform fills the lane from its start to its end, and so does a view of one
// day in its middle. So does a song of 70 days up to 49.7 days, where a view ends at the latest,
// past the interface's wrapped duration, and an hour's view at 41 days.
TEST_F(YmtoolShow, ASongOfDaysIsDrawnWholeFromSamplesOfItsWindows)
{
    write("days.ym", mixSongOfDays(1));
    write("days70.ym", mixSongOfDays(2));  // the interface's duration wraps to 20.3 days
    const uint32_t days35 = 3024000000;
    struct Case {
        const char* song;
        const char* view;
        uint32_t fromMs, toMs;
    };
    const Case cases[] = {{"days.ym", "", 0, days35},
                          {"days.ym", " --from 240:00:00 --to 264:00:00", 864000000, 950400000},
                          {"days70.ym", "", 0, UINT32_MAX},
                          {"days70.ym", " --from 1000:00:00 --to 1001:00:00", 3600000000, 3603600000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.song) + c.view);
        ToolRun r = show(std::string(c.song) + " -o days.png --force" + c.view);
        ASSERT_EQ(r.code, 0) << r.err;
        Picture p(path("days.png"));
        ASSERT_TRUE(p.ok());
        ShowSong m;
        m.kind = ShowKind::mix;
        const ShowBox wave = layoutShow(m, width, height, c.fromMs, c.toMs).lanes[0];
        for (double x = wave.x + 2; x < wave.right() - 2; x += 20) {
            bool drawn = false;
            for (double y = wave.y + 1; y < wave.bottom() - 1 && !drawn; y += 1)
                drawn = p.at(x, y) == palette::skyBlue;
            EXPECT_TRUE(drawn) << "no waveform at x " << x;
        }
    }
}

// A register song of a day (more frames than are rendered whole, and than the interface's
// times reach) is drawn from windows of its frames: A4 where the first half plays it, C5 in the
// second half, and a view of ten seconds late in the song shows its frames where they lie. A tracker song of 2.2 hours whose
// voice plays in its second half only draws its bar there.
TEST_F(YmtoolShow, LongSongsAreDrawnFromWindowsOfTheirFrames)
{
    TrackerSongLayout t;
    t.samples = {{std::vector<ymu8>(256, 200), 0}};
    const int trackerFrames = 400000;
    for (int f = 0; f < trackerFrames; ++f)
        t.frames.insert(t.frames.end(), {0, 63, ymu8(f < trackerFrames / 2 ? 0 : 0x10), 0x00});
    write("voices.ym", writeTrackerSong(t));
    Picture pt = drawn("voices");
    ASSERT_TRUE(pt.ok());
    ShowSong ts;
    ts.kind = ShowKind::tracker;
    ts.voiceCount = 1;
    const ShowLayout lt = layoutShow(ts, width, height, 0, trackerFrames * 20);
    for (double at : {0.1, 0.4, 0.6, 0.9})
        EXPECT_EQ(pt.at(lt.xOfMs(at * trackerFrames * 20), lt.lanes[0].bottom() - 4) == palette::laneGround, at < 0.5)
            << at;

    // 24.4 hours: more frames than the interface's 32-bit times reach (its duration wraps to 35
    // minutes).
    const size_t frames = 4400000;
    const uint32_t songMs = 88000000, halfMs = songMs / 2;
    RegisterSong song = blankSong(RegisterFormat::ym3, frames);
    for (size_t f = 0; f < frames; f++) {
        const int period = f < frames / 2 ? a4At2MHz : c5At2MHz;
        setFrameBytes(song, f, {{0, ymu8(period & 0xFF)}, {1, ymu8(period >> 8)}, {7, 0x3E}, {8, 15}});
    }
    write("long.ym", writeRegisterSong(song));
    struct Case {
        const char* view;
        uint32_t fromMs, toMs;
    } cases[] = {{"", 0, songMs}, {" --from 24:00:00 --to 24:00:10", 86400000, 86410000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        ToolRun r = show(std::string("long.ym -o long.png --force") + c.view);
        ASSERT_EQ(r.code, 0) << r.err;
        Picture p(path("long.png"));
        ASSERT_TRUE(p.ok());
        ShowSong shown = shownSong(c.fromMs ? blankSong(RegisterFormat::ym3, 0) : song);
        if (c.fromMs) {  // the view's frames play C5
            shown.frameCount = 4320500;
            shown.registers.assign(shown.frameCount, shownSong(noteSong(1, c5At2MHz, 15)).registers[0]);
        }
        ShowLayout l = layoutShow(shown, width, height, c.fromMs, c.toMs);
        for (double at : {0.1, 0.4, 0.6, 0.9}) {
            const double ms = c.fromMs + at * (c.toMs - c.fromMs);
            const int note = ms < halfMs ? 69 : 72;
            const double x = l.xOfMs(ms);
            EXPECT_EQ(p.at(x, l.yOfPitch(0, note)), palette::channels[0]) << at;
            EXPECT_FALSE(p.at(x, l.yOfPitch(0, note == 69 ? 72 : 69)) == palette::channels[0]) << at;
        }
    }
}

TEST_F(YmtoolShow, SampleSongsDrawTheirBlocksAndVoices)
{
    // The fixture's mix.ym: blocks {0, 2000, 2, 11025} and {2000, 2000, 1, 8000}.
    Picture pm = drawn("mix");
    ASSERT_TRUE(pm.ok());
    ShowSong m;
    m.kind = ShowKind::mix;
    m.frameRate = 100;
    ShowLayout lm = layoutShow(m, width, height, 0, 2 * 2000 * 1000 / 11025 + 2000 * 1000 / 8000);
    // The second block begins after two passes of 181 ms.
    EXPECT_EQ(pm.at(lm.xOfMs(362), lm.lanes[0].y + lm.lanes[0].h * 0.9), palette::blockLine);

    TrackerSongLayout t;
    t.voiceCount = 2;
    t.frameRate = 25;  // tracker frames play at 50 a second whatever the header says
    t.samples = {{std::vector<ymu8>(256, 200), 0}};
    for (int f = 0; f < 40; ++f)  // voice 1 plays sample 0 at volume 63, voice 2 is silent after frame 20
        t.frames.insert(t.frames.end(), {0, 63, 0x10, 0x00, 0, 40, ymu8(f < 20 ? 0x10 : 0), 0});
    write("voices.ym", writeTrackerSong(t));
    Picture pt = drawn("voices");
    ASSERT_TRUE(pt.ok());
    ShowSong ts;
    ts.kind = ShowKind::tracker;
    ts.voiceCount = 2;
    ts.frameCount = 40;
    ShowLayout lt = layoutShow(ts, width, height, 0, 800);
    ASSERT_EQ(lt.lanes.size(), 2u);
    EXPECT_FALSE(pt.at(frameCentre(lt, 10), lt.lanes[0].bottom() - 4) == palette::laneGround);
    EXPECT_FALSE(pt.at(frameCentre(lt, 10), lt.lanes[1].bottom() - 4) == palette::laneGround);
    EXPECT_EQ(pt.at(frameCentre(lt, 30), lt.lanes[1].bottom() - 4), palette::laneGround);
}
