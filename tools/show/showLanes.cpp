// The lanes of ymtool show. Consecutive frames that draw the same thing are drawn as one run,
// so that a held note is one bar (and one element of an SVG picture).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "showDraw.h"
#include "showPitch.h"

namespace {

// Calls draw(start, end, key) for every run of frames of [first, end) with equal keys; key(f)
// gives a value with operator== and a way to say "nothing here" that draw skips itself.
template <typename Key, typename Draw>
void forEachRun(uint32_t first, uint32_t end, Key key, Draw draw)
{
    // Frames are compared with the first key of their run, and the next run starts where this one
    // stopped, so the runs cover the range in order without gap or overlap. Keys 5, 5, 7 at frames
    // 0 to 2 give draw(0, 2, 5) and draw(2, 3, 7). The key at a boundary is computed twice, so key
    // must answer the same each time.
    uint32_t start = first;
    while (start < end) {
        auto k = key(start);
        uint32_t stop = start + 1;
        while (stop < end && key(stop) == k)
            stop++;
        draw(start, stop, k);
        start = stop;
    }
}

// Cuts the view's end to the frames that the per-frame data holds, so that loops up to it can
// index that data unchecked.
uint32_t shownEnd(const ShowSong& song, const ShowLayout& l, size_t available)
{
    return std::min<uint32_t>(l.endFrame(song), uint32_t(available));
}

// A label of a lane, size pixels high; a thumbnail has none, and a small picture leaves out
// what would be smaller than minimumTextPixels.
void laneText(ShowCanvas& canvas, const ShowLayout& l, double x, double y, const std::string& text, double size,
              ShowColour c, Align align = Align::left, bool bold = false)
{
    if (!l.thumbnail && size >= minimumTextPixels)
        drawText(canvas, x, y, text, size, c, align, bold);
}

// The x span of frames [start, end) on whole pixels, so that runs side by side meet without a
// seam, and at least minimum pixels wide.
ShowBox frameSpan(const ShowLayout& l, uint32_t start, uint32_t end, double y, double h, double minimum = 0)
{
    // The two edges are rounded, not the width: the end of one run and the start of the next are
    // the same frame and so land on the same pixel. The minimum widens a span to the right only,
    // where it can reach into the next one.
    double x0 = std::round(l.xOfFrame(start)), x1 = std::round(l.xOfFrame(end));
    return {x0, y, std::max(x1 - x0, minimum), h};
}

bool isSharp(int note)
{
    // The % of C++ keeps the sign, so 12 is added before the second one: note -1 gives 11, a B.
    int n = ((note % 12) + 12) % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

// Rows, grid and note labels of a piano-roll lane.
void drawKeyboard(ShowCanvas& canvas, const ShowLayout& l, size_t lane)
{
    const ShowBox& b = l.lanes[lane];
    const PitchRange& p = l.pitch[lane];
    double row = l.rowHeight(lane), s = l.scale;
    fillBox(canvas, b, palette::laneGround);
    for (int n = p.low; n <= p.high; n++) {
        // Row edges on whole pixels: blended edges would be colours of no row.
        double top = std::round(l.yOfPitch(lane, n) - row / 2), bottom = std::round(l.yOfPitch(lane, n) + row / 2);
        if (isSharp(n))
            fillBox(canvas, {b.x, top, b.w, bottom - top}, palette::sharpRow);
        bool c = ((n % 12) + 12) % 12 == 0;
        if (c)
            fillBox(canvas, {b.x, bottom - 1, b.w, 1}, palette::grid);
    }
    for (const NoteLabel& label : l.noteLabels(lane))
        laneText(canvas, l, b.x - 4 * s, label.y, noteName(label.note), label.size,
                 label.note % 12 == 0 ? palette::text : palette::dimText, Align::right);
    laneText(canvas, l, 4 * s, b.y + 18 * s, std::string(1, char('A' + lane)), 18 * s, palette::channels[lane],
             Align::left, true);
}

// Diagonal lines across b.
void hatch(ShowCanvas& canvas, const ShowBox& b, ShowColour c, double spacing)
{
    clipTo(canvas, b);
    // Lines start up to b.h left of the box, so that the first ones still cross its left edge, and
    // the clip cuts off the rest. Their tops lie on multiples of spacing counted from x = 0, so
    // the pattern runs on evenly through neighbouring boxes: b.x 23, spacing 5 and height 10 start
    // at 10, and that line tops out at 20.
    double start = b.x - std::fmod(b.x, spacing) - b.h;
    for (double x = start; x < b.right(); x += spacing) {
        canvas.moveTo(x, b.bottom());
        canvas.lineTo(x + b.h, b.y);
    }
    canvas.strokePath(c, 0.8, 1);
    canvas.unclip();
}

// What decides the look of a note bar; frames that differ only in other registers stay in one run.
// Silent frames all keep the default key, whatever period their registers hold, and so merge too.
struct NoteKey {
    int period = -1;  // -1: no tone sounds
    int volume = 0;
    bool envelope = false;
    bool operator==(const NoteKey& o) const
    {
        return period == o.period && volume == o.volume && envelope == o.envelope;
    }
};

// Tones and noise are split into runs separately, so that noise switching on or off does not cut a
// held note's bar. The noise goes second and lies over the bars at the foot of the lane.
void drawChannel(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l, size_t lane)
{
    const ShowBox& b = l.lanes[lane];
    const int c = int(lane);
    const double s = l.scale, row = l.rowHeight(lane);
    uint32_t first = l.firstFrame(), end = shownEnd(song, l, song.registers.size());
    clipTo(canvas, b);
    forEachRun(first, end, [&](uint32_t f) {
        ChannelState st = channelState(song.registers[f], c);
        NoteKey k;
        if (st.sounds())
            k = {int(st.period), st.volume, st.envelope};
        return k;
    }, [&](uint32_t start, uint32_t stop, const NoteKey& k) {
        if (k.period < 0)
            return;
        // The pitch is fractional, so a detuned note lies off the centre of its row. The period is
        // above 0 here, because sounds() requires it.
        double pitch = notePitch(song.chipClock, uint32_t(k.period));
        double h = std::max(row * 0.8, 2.0);
        ShowBox bar = frameSpan(l, start, stop, l.yOfPitch(lane, pitch) - h / 2, h, 1.0);
        // With the envelope on, the volume does not affect the bar. Otherwise it is 1 to 15 and
        // sets the opacity: 15 gives 1, 5 gives about 0.53, and 1 still about 0.35, so the
        // quietest note stays visible.
        if (k.envelope)
            fillBox(canvas, bar, palette::envelopeMode);
        else
            fillBox(canvas, bar, palette::channels[c], 0.3 + 0.7 * k.volume / 15.0);
        NearestNote near = nearestNote(pitch);
        if (std::abs(near.cents) >= 5 && bar.w >= 30 * s)
            laneText(canvas, l, bar.x + 2, bar.y - 2, (near.cents > 0 ? "+" : "") + std::to_string(near.cents), 9 * s,
                     palette::dimText);
    });
    const double band = std::max(6 * s, row * 0.5);
    forEachRun(first, end, [&](uint32_t f) {
        ChannelState st = channelState(song.registers[f], c);
        // A channel with noise enabled but volume 0 and no envelope is silent and gets no
        // hatching.
        return st.noise && st.loud();
    }, [&](uint32_t start, uint32_t stop, bool noisy) {
        if (noisy)
            hatch(canvas, frameSpan(l, start, stop, b.bottom() - band, band), palette::noise, 5 * s);
    });
    canvas.unclip();
}

} // namespace

void drawPianoRolls(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    for (size_t lane = 0; lane < 3; lane++) {
        drawKeyboard(canvas, l, lane);
        drawChannel(canvas, song, l, lane);
    }
}

void drawEnvelopeLane(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const ShowBox& b = l.envelope;
    const double s = l.scale;
    fillBox(canvas, b, palette::laneGround);
    ShowBox top{b.x, b.y, b.w, b.h * 0.6}, bottom{b.x, b.y + b.h * 0.6, b.w, b.h * 0.4};
    fillBox(canvas, {b.x, bottom.y, b.w, 1}, palette::grid);
    laneText(canvas, l, b.x - 4 * s, top.y + 14 * s, "env", 11 * s, palette::envelopeMode, Align::right);
    laneText(canvas, l, b.x - 4 * s, top.y + 26 * s, "period", 9 * s, palette::dimText, Align::right);
    laneText(canvas, l, b.x - 4 * s, bottom.y + 12 * s, "noise", 11 * s, palette::noise, Align::right);
    uint32_t first = l.firstFrame(), end = shownEnd(song, l, song.registers.size());
    clipTo(canvas, b);
    // The envelope period on a log scale (1 to 65,535), with its shape number where it
    // changes, while some channel uses the envelope.
    double lastLabel = -1e9;
    int lastShape = -1;
    forEachRun(first, end, [&](uint32_t f) {
        const auto& r = song.registers[f];
        bool used = false;
        // One envelope generator serves the three channels, so a single channel that uses it is
        // enough for the lane to show it.
        for (int c = 0; c < 3; c++)
            used = used || channelState(r, c).envelope;
        // The period takes the low 16 bits and the shape the bits above, so a change of either
        // starts a new run. Registers 0x10, 0x02 and 0x0A pack to 0xA0210: period 528, shape 10. A
        // packed key is never negative, which leaves -1 free for "not used".
        return used ? int(r[11] | (r[12] << 8) | ((r[13] & 15) << 16)) : -1;
    }, [&](uint32_t start, uint32_t stop, int key) {
        if (key < 0)
            return;
        // Period 0 is drawn as 1, since the logarithm of 0 is minus infinity.
        int period = std::max(key & 0xFFFF, 1), shape = key >> 16;
        // Each doubling of the period moves the line up by a sixteenth of the range: period 1 lies
        // 3 pixels above the foot and 256 halfway up. The 14 scaled pixels taken off leave room
        // for the shape number above the line.
        double y = top.bottom() - 3 - std::log2(double(period)) / 16.0 * (top.h - 14 * s);
        fillBox(canvas, frameSpan(l, start, stop, y - 1.5, 3, 1), palette::envelopeMode);
        double x = l.xOfFrame(start);
        // lastShape changes only when a number is drawn, so a shape that had no room gets another
        // chance at its next run. At scale 1, after a label at x 100, a new shape at 110 is
        // skipped but is labelled if a further run of it starts at 125.
        if (shape != lastShape && x - lastLabel >= 22 * s) {
            laneText(canvas, l, std::max(x, b.x) + 1, y - 4, std::to_string(shape), 9 * s, palette::text);
            lastLabel = x;
            lastShape = shape;
        }
    });
    // The noise period 0..31 while some channel has noise on.
    forEachRun(first, end, [&](uint32_t f) {
        const auto& r = song.registers[f];
        bool used = false;
        for (int c = 0; c < 3; c++)
            used = used || (channelState(r, c).noise && channelState(r, c).loud());
        return used ? r[6] & 31 : -1;
    }, [&](uint32_t start, uint32_t stop, int period) {
        if (period < 0)
            return;
        // Period 0 is a real value with a mark of its own at the foot; 31 lies 3 pixels under the
        // top.
        double y = bottom.bottom() - 3 - period / 31.0 * (bottom.h - 6);
        fillBox(canvas, frameSpan(l, start, stop, y - 1, 2.5, 1), palette::noise);
    });
    canvas.unclip();
}

void drawEffectsLane(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const ShowBox& b = l.effects;
    const double s = l.scale, row = b.h / 3;
    fillBox(canvas, b, palette::laneGround);
    for (int c = 0; c < 3; c++) {
        if (c)
            fillBox(canvas, {b.x, b.y + c * row, b.w, 1}, palette::grid);
        laneText(canvas, l, b.x - 4 * s, b.y + (c + 0.8) * row, std::string(1, char('A' + c)), std::min(row, 11 * s),
                 palette::channels[c], Align::right, true);
    }
    laneText(canvas, l, 4 * s, b.y + b.h / 2 + 4 * s, "effects", 10 * s, palette::dimText);
    uint32_t first = l.firstFrame(), end = l.endFrame(song);
    clipTo(canvas, b);
    for (const ShowEffect& e : song.effects) {
        // Effects outside the view are skipped one by one, so the list need not be sorted by
        // frame.
        if (e.frame < first || e.frame >= end)
            continue;
        // Indexed by the numeric value of the effect's kind, so the order here must follow that
        // enum, and a new kind needs a colour of its own.
        static const ShowColour colours[4] = {palette::sid, palette::drum, palette::sidSine, palette::syncBuzzer};
        fillBox(canvas, frameSpan(l, e.frame, e.frame + 1, b.y + e.channel * row + 2, row - 4, 2),
                colours[int(e.kind)]);
    }
    canvas.unclip();
}

void drawWaveform(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const ShowBox& b = l.lanes.front();
    const double s = l.scale, mid = b.y + b.h / 2;
    fillBox(canvas, b, palette::laneGround);
    fillBox(canvas, {b.x, mid, b.w, 1}, palette::grid);
    laneText(canvas, l, b.x - 4 * s, b.y + 16 * s, "wave", 11 * s, palette::text, Align::right);
    uint32_t first = l.firstFrame(), end = shownEnd(song, l, song.low.size());
    clipTo(canvas, b);
    for (uint32_t f = first; f < end; f++) {
        ShowBox span = frameSpan(l, f, f + 1, 0, 0);
        // y grows downwards, so the high value gives the upper edge. In a lane 100 high with its
        // middle at 50, high 0.5 and low -0.2 span y 25 to 60.
        double y0 = mid - song.high[f] * b.h / 2, y1 = mid - song.low[f] * b.h / 2;
        // The extra half pixel overlaps the next frame's column, and the minimum height keeps
        // silence visible as a line. All columns form one path, filled once after the loop.
        canvas.rectangle({span.x, y0, span.w + 0.5, std::max(y1 - y0, 1.0)});
    }
    canvas.fillPath(palette::skyBlue, 1);
    for (size_t k = 0; k < song.blockStartsMs.size(); k++) {
        double x = l.xOfMs(song.blockStartsMs[k]);
        fillBox(canvas, {std::round(x) - 1, b.y, 2, b.h}, palette::blockLine);
        laneText(canvas, l, x + 3, b.y + 12 * s, std::to_string(k), 10 * s, palette::blockLine);
    }
    canvas.unclip();
}

void drawTrackerVoices(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l)
{
    const double s = l.scale;
    // song.voices holds all voices of frame 0, then those of frame 1, and so on. At least one
    // voice is assumed, so that the division below is never by 0.
    const size_t voices = size_t(std::max(song.voiceCount, 1));
    uint32_t first = l.firstFrame(), end = shownEnd(song, l, song.voices.size() / voices);
    for (size_t v = 0; v < l.lanes.size(); v++) {
        const ShowBox& b = l.lanes[v];
        fillBox(canvas, b, palette::laneGround);
        laneText(canvas, l, b.x - 6 * s, b.y + 16 * s, "voice " + std::to_string(v + 1), 10 * s, palette::text, Align::right);
        clipTo(canvas, b);
        double lastLabel = -1e9;
        int lastSample = -1;
        forEachRun(first, end, [&](uint32_t f) {
            const ShowVoice& sv = song.voices[f * voices + v];
            // Sample and volume share one number, which needs volumes of 0 to 63: sample 3 at
            // volume 40 is 232, and 232 / 64 and 232 % 64 give 3 and 40 back.
            return sv.sample < 0 ? -1 : sv.sample * 64 + sv.volume;
        }, [&](uint32_t start, uint32_t stop, int key) {
            if (key < 0)
                return;
            int sample = key / 64, volume = key % 64;
            // Full volume leaves 16 scaled pixels free for the sample number; volume 0 still draws
            // one pixel.
            double h = std::max((b.h - 16 * s) * volume / 63.0, 1.0);
            ShowBox bar = frameSpan(l, start, stop, b.bottom() - h, h, 1);
            fillBox(canvas, bar, palette::samples[sample % 7], 0.85);
            // The sample number where the voice starts or changes sample.
            if ((sample != lastSample || start == first || song.voices[(start - 1) * voices + v].sample < 0) &&
                bar.x - lastLabel >= 20 * s) {
                // A volume change splits a held sample into several runs, and only the first is
                // numbered. The test for start == first comes before the look at the previous
                // frame, which would lie before the data when start is 0.
                laneText(canvas, l, bar.x + 1, bar.y - 3, std::to_string(sample), 9 * s, palette::text);
                lastLabel = bar.x;
            }
            // Set even when the number had no room, so a later volume change of the same note does
            // not bring it up late.
            lastSample = sample;
        });
        canvas.unclip();
    }
}
