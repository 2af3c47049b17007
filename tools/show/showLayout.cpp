/*
 * Turns a song, a picture size and a time span into pixel positions that the drawing code reads
 * back. A full layout is stacked from top to bottom: strips have fixed heights times the scale,
 * and the lanes share what remains. The view's times and frame rate are set first, because the
 * pitch ranges are taken from the frames they select. The time-to-x mapping takes its edges from
 * the first lane and so works only once the lanes exist. Row heights, pitch positions and note
 * labels also need the pitch ranges, which only register songs get.
 */
#include "showLayout.h"

#include <algorithm>
#include <cmath>

#include "showPitch.h"

namespace {

// Heights at 900 pixels; the lanes share what is left.
const double headerHeight = 62, legendHeight = 30, axisHeight = 22, loudnessHeight = 64,
             effectsHeight = 42, envelopeHeight = 72, gap = 6, leftMargin = 58, rightMargin = 14;
// The fewest semitones a piano-roll lane shows, so that a lone note keeps its neighbours.
const int minimumSpan = 12;

// The lowest and highest note each channel sounds in the frames that show.
std::vector<PitchRange> pitchRanges(const ShowSong& song, const ShowLayout& l)
{
    std::vector<PitchRange> ranges;
    uint32_t end = std::min<uint32_t>(l.endFrame(song), uint32_t(song.registers.size()));
    for (int c = 0; c < 3; c++) {
        // The bounds start crossed, so a channel that sounds no note fails the test below and
        // keeps the default range.
        int low = 1000, high = -1000;
        for (uint32_t f = l.firstFrame(); f < end; f++) {
            ChannelState s = channelState(song.registers[f], c);
            if (!s.sounds())
                continue;
            int n = int(std::lround(notePitch(song.chipClock, s.period)));
            low = std::min(low, n);
            high = std::max(high, n);
        }
        PitchRange r;
        if (low <= high) {
            r.low = low - 1;
            r.high = high + 1;
            // One spare row on each side comes first, then the widening, with an odd semitone
            // going to the top. A lone note 60 gives 59 to 61, 10 are missing, and the range
            // becomes 54 to 66.
            int missing = minimumSpan - (r.high - r.low);
            if (missing > 0) {
                r.low -= missing / 2;
                r.high += missing - missing / 2;
            }
        }
        ranges.push_back(r);
    }
    return ranges;
}

} // namespace

ChannelState channelState(const std::array<uint8_t, 14>& r, int c)
{
    ChannelState s;
    // The low 8 bits come from the first register and the high 4 from the second: 0x34 and 0x12
    // give 0x234, or 564.
    s.period = uint32_t(r[size_t(2 * c)]) | (uint32_t(r[size_t(2 * c + 1)] & 15) << 8);
    s.volume = r[size_t(8 + c)] & 15;
    s.envelope = (r[size_t(8 + c)] & 16) != 0;
    // The mixer bits are inverted, a 0 enabling the sound: bits 0 to 2 are the tones, 3 to 5 the
    // noise. With 0x3E only the tone of channel A is on.
    s.tone = !(r[7] & (1 << c));
    s.noise = !(r[7] & (8 << c));
    return s;
}

double ShowLayout::xOfMs(double ms) const
{
    // Not clamped: times outside the view give an x outside the lanes, which the drawing code
    // clips. An empty view would divide by 0.
    return left() + (ms - fromMs) / (toMs - fromMs) * (right() - left());
}

uint32_t ShowLayout::firstFrame() const
{
    // Rounded down here and up in endFrame, so that partly visible frames count. At 50 frames/s a
    // view of 1010 to 1050 ms shows frames 50, 51 and 52.
    return uint32_t(std::floor(fromMs * frameRate / 1000.0));
}

uint32_t ShowLayout::endFrame(const ShowSong& song) const
{
    return std::min<uint32_t>(song.frameCount, uint32_t(std::ceil(toMs * frameRate / 1000.0)));
}

double ShowLayout::rowHeight(size_t lane) const
{
    return lanes[lane].h / double(pitch[lane].high - pitch[lane].low + 1);
}

double ShowLayout::yOfPitch(size_t lane, double p) const
{
    return lanes[lane].bottom() - (p - pitch[lane].low + 0.5) * rowHeight(lane);
}

double ShowLayout::textSize(double size) const
{
    return std::max(size * scale, minimumTextPixels);
}

double ShowLayout::laneLabelSize(double size) const
{
    return size * scale >= minimumTextPixels ? size * scale : 0;
}

std::vector<NoteLabel> ShowLayout::noteLabels(size_t lane) const
{
    // The sets of notes in an octave, densest first, with the fewest semitones between two
    // names of a set (the octave around included).
    struct NameSet {
        std::vector<int> notes;
        int closest;
    };
    static const NameSet sets[] = {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1}, {{0, 4, 7}, 3}, {{0, 7}, 5}, {{0}, 12}};
    std::vector<NoteLabel> labels;
    if (thumbnail)
        return labels;
    const double row = rowHeight(lane), size = std::max(std::min(row * 0.8, 11 * scale), minimumTextPixels);
    // The first set that fits wins. With rows of 4 pixels at scale 1 the text is 9 high and needs
    // 10.35: neighbouring notes are 4 apart, but C, E and G at least 12, so those are named.
    for (const NameSet& set : sets) {
        // A line of text needs its size and a little more.
        if (set.closest * row < size * 1.15)
            continue;
        for (int n = pitch[lane].low; n <= pitch[lane].high; n++)
            if (std::count(set.notes.begin(), set.notes.end(), ((n % 12) + 12) % 12))
                labels.push_back({n, yOfPitch(lane, n) + size * 0.35, size});
        break;
    }
    return labels;
}

namespace {

int laneCountOf(const ShowSong& song)
{
    return song.kind == ShowKind::registers ? 3 : song.kind == ShowKind::mix ? 1 : std::max(song.voiceCount, 1);
}

ShowLayout viewOf(const ShowSong& song, int width, int height, double scale, uint32_t fromMs, uint32_t toMs)
{
    ShowLayout l;
    l.width = width;
    l.height = height;
    l.scale = scale;
    l.fromMs = fromMs;
    l.toMs = toMs;
    l.frameRate = song.frameRate;
    return l;
}

// A box on whole pixels, so that its fill has sharp edges.
ShowBox pixelBox(double bx, double by, double bw, double bh)
{
    double x0 = std::round(bx), y0 = std::round(by);
    return ShowBox{x0, y0, std::round(bx + bw) - x0, std::round(by + bh) - y0};
}

} // namespace

ShowLayout layoutThumbnail(const ShowSong& song, int size, uint32_t fromMs, uint32_t toMs)
{
    ShowLayout l = viewOf(song, size, size, std::clamp(size / 900.0, 0.6, 1.6), fromMs, toMs);
    l.thumbnail = true;
    const int lanes = laneCountOf(song);
    const double gapPixels = std::max(1.0, size / 64.0);
    const double laneHeight = (size - (lanes - 1) * gapPixels) / lanes;
    for (int i = 0; i < lanes; i++)
        l.lanes.push_back(pixelBox(0, i * (laneHeight + gapPixels), size, laneHeight));
    if (song.kind == ShowKind::registers)
        l.pitch = pitchRanges(song, l);
    return l;
}

ShowLayout layoutShow(const ShowSong& song, int width, int height, uint32_t fromMs, uint32_t toMs)
{
    ShowLayout l = viewOf(song, width, height, std::clamp(std::min(height / 900.0, width / 1600.0), 0.6, 1.6),
                          fromMs, toMs);
    const double s = l.scale, x = leftMargin * s, w = width - x - rightMargin * s;
    double y = 0;
    auto box = pixelBox;
    auto take = [&](double h) {
        ShowBox b = box(x, y, w, h * s);
        y += h * s + gap * s;
        return b;
    };
    l.header = take(headerHeight);
    l.header.x = 0;
    l.header.w = width;
    // What follows the lanes, before scaling; it must match the take calls below, or the axis no
    // longer ends where the legend begins. At 1600 by 900 a register song needs 254 here, which
    // leaves each lane about 188.7.
    double bottomParts = axisHeight + loudnessHeight + legendHeight + 2 * gap;
    if (song.kind == ShowKind::registers)
        bottomParts += effectsHeight + envelopeHeight + 2 * gap;
    int laneCount = laneCountOf(song);
    double laneHeight = (height - y - bottomParts * s - (laneCount - 1) * gap * s) / laneCount;
    for (int i = 0; i < laneCount; i++) {
        l.lanes.push_back(box(x, y, w, laneHeight));
        y += laneHeight + gap * s;
    }
    if (song.kind == ShowKind::registers) {
        l.envelope = take(envelopeHeight);
        l.effects = take(effectsHeight);
    }
    l.loudness = take(loudnessHeight);
    l.axis = take(axisHeight);
    // Placed from the bottom edge rather than by the running y.
    l.legend = box(0, height - legendHeight * s, width, legendHeight * s);
    if (song.kind == ShowKind::registers)
        l.pitch = pitchRanges(song, l);
    return l;
}
