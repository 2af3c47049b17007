// Where ymtool show puts everything: the boxes of the header, the lanes, the strips and the
// legend, the time-to-x mapping of the view and the pitch rows of each piano-roll lane. The
// drawing and the tests both read positions from here.
#ifndef YM_TOOLS_SHOW_LAYOUT_H
#define YM_TOOLS_SHOW_LAYOUT_H

#include <cstdint>
#include <vector>

#include "showSong.h"

struct ShowBox {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

// Whole note numbers, both ends included.
struct PitchRange {
    int low = 57, high = 81;
};

// What one channel of a register frame plays.
struct ChannelState {
    uint32_t period;  // 12-bit tone period
    int volume;       // 0..15
    bool envelope;    // the envelope sets the volume
    bool tone, noise; // enabled in the mixer
    // Heard at all: a volume above 0 or the envelope.
    bool loud() const { return envelope || volume > 0; }
    // A tone that draws a note: enabled, heard, and of a period above 0 (a period of 0 is
    // above hearing).
    bool sounds() const { return tone && loud() && period > 0; }
};
ChannelState channelState(const std::array<uint8_t, 14>& registers, int channel);

// The smallest text of a picture, in pixels.
const double minimumTextPixels = 9;

// A note name at the left of a piano-roll lane: its baseline and size in pixels.
struct NoteLabel {
    int note;
    double y, size;
};

struct ShowLayout {
    double width = 0, height = 0, scale = 1;  // scale: of the text and strips, 1 at 900 high
    ShowBox header, legend, axis, loudness, effects, envelope;
    std::vector<ShowBox> lanes;       // piano rolls A, B, C; the waveform; or tracker voices
    std::vector<PitchRange> pitch;    // register-frame songs: one per lane
    double fromMs = 0, toMs = 1;      // the view
    double frameRate = 50;
    // A thumbnail: the lanes alone, edge to edge, without text.
    bool thumbnail = false;

    double left() const { return lanes.front().x; }
    double right() const { return lanes.front().right(); }
    double xOfMs(double ms) const;
    double xOfFrame(double frame) const { return xOfMs(frame * 1000.0 / frameRate); }
    // The frames that show, at least partly: [first, end).
    uint32_t firstFrame() const;
    uint32_t endFrame(const ShowSong& song) const;
    double rowHeight(size_t lane) const;
    // The y of a pitch (a fractional note number) in a piano-roll lane: the centre of its row
    // for a whole note.
    double yOfPitch(size_t lane, double pitch) const;
    // The size in pixels of text of size pixels at 900 high that every picture has (the header,
    // the legend, the time axis, the loop and end marks): never under minimumTextPixels.
    double textSize(double size) const;
    // The size in pixels of a lane's label of size pixels at 900 high, or 0 where it would be
    // under minimumTextPixels: a small picture leaves such a label out.
    double laneLabelSize(double size) const;
    // The note names of a piano-roll lane, from the lowest: every row where the rows are tall
    // enough for its name, else C, E and G, else C and G, else the Cs, else none; no two
    // overlap, none is under minimumTextPixels.
    std::vector<NoteLabel> noteLabels(size_t lane) const;
};

// The view runs from fromMs to toMs (toMs after fromMs).
ShowLayout layoutShow(const ShowSong& song, int width, int height, uint32_t fromMs, uint32_t toMs);
// A square thumbnail of size pixels: the lanes alone over the whole picture.
ShowLayout layoutThumbnail(const ShowSong& song, int size, uint32_t fromMs, uint32_t toMs);

#endif
