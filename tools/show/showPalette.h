// The colours of ymtool show: the Okabe-Ito palette, whose eight colours stay apart for readers
// with the common colour-vision deficiencies, on a dark ground with neutral greys for lines and
// text. Channel colours hold for the piano rolls, effect colours for the effects lane. The
// channels', the envelope's and noise's colours, the ground, grid and texts are the note view's
// (data/noteView.json), which the web page's notes roll reads too.
#ifndef YM_TOOLS_SHOW_PALETTE_H
#define YM_TOOLS_SHOW_PALETTE_H

#include <cstdint>

#include "data/noteView.h"

struct ShowColour {
    uint8_t r, g, b;
};

constexpr bool operator==(ShowColour a, ShowColour b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

namespace palette {
constexpr ShowColour fromNoteView(ym::noteView::NoteViewColour c)
{
    return {c.r, c.g, c.b};
}

constexpr ShowColour orange{0xE6, 0x9F, 0x00};
constexpr ShowColour skyBlue{0x56, 0xB4, 0xE9};
constexpr ShowColour bluishGreen{0x00, 0x9E, 0x73};
constexpr ShowColour yellow{0xF0, 0xE4, 0x42};
constexpr ShowColour blue{0x00, 0x72, 0xB2};
constexpr ShowColour vermillion{0xD5, 0x5E, 0x00};
constexpr ShowColour reddishPurple{0xCC, 0x79, 0xA7};
constexpr ShowColour white{0xFF, 0xFF, 0xFF};

constexpr ShowColour ground = fromNoteView(ym::noteView::ground);
constexpr ShowColour laneGround{0x26, 0x26, 0x26};
constexpr ShowColour sharpRow{0x21, 0x21, 0x21};   // rows of the black keys
constexpr ShowColour grid = fromNoteView(ym::noteView::grid);
constexpr ShowColour text = fromNoteView(ym::noteView::text);
constexpr ShowColour dimText = fromNoteView(ym::noteView::dimText);

constexpr ShowColour channels[3] = {fromNoteView(ym::noteView::channels[0]),
                                    fromNoteView(ym::noteView::channels[1]),
                                    fromNoteView(ym::noteView::channels[2])};
constexpr ShowColour envelopeMode = fromNoteView(ym::noteView::envelope);
constexpr ShowColour noise = fromNoteView(ym::noteView::noise);
constexpr ShowColour drum = vermillion;
constexpr ShowColour sid = yellow;
constexpr ShowColour sidSine = blue;
// The seven colours on the dark ground are all taken (the envelope mode has orange): the
// sync-buzzer's markers are white, the one other colour that stands apart from all seven. The
// loop line is white too, a line across every lane that the legend shows as a line.
constexpr ShowColour syncBuzzer = white;
constexpr ShowColour peak{0x80, 0x80, 0x80};
constexpr ShowColour rms{0xDA, 0xDA, 0xDA};
constexpr ShowColour loopLine = white;
constexpr ShowColour endLine{0x9A, 0x9A, 0x9A};
constexpr ShowColour blockLine = orange;
// Tracker samples cycle through these.
constexpr ShowColour samples[7] = {skyBlue, orange, bluishGreen, yellow, reddishPurple, vermillion, blue};
} // namespace palette

#endif
