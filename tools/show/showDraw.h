// Small drawing helpers of ymtool show over its canvas (showCanvas.h): boxes, text and clips,
// and the lanes.
#ifndef YM_TOOLS_SHOW_DRAW_H
#define YM_TOOLS_SHOW_DRAW_H

#include <string>

#include "showCanvas.h"
#include "showLayout.h"
#include "showPalette.h"

void fillBox(ShowCanvas& canvas, const ShowBox& b, ShowColour c, double alpha = 1.0);
// A line of text whose baseline starts (or centres, or ends) at x, y; returns its width.
double drawText(ShowCanvas& canvas, double x, double y, const std::string& text, double size, ShowColour c,
                Align align = Align::left, bool bold = false);
// Restricts drawing to b until the matching canvas.unclip().
void clipTo(ShowCanvas& canvas, const ShowBox& b);

// The lanes of a register-frame song (lanes.cpp): the piano rolls, the envelope and noise lane
// and the effects lane; of a digi-mix song the waveform; of a tracker song the voices.
void drawPianoRolls(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l);
void drawEnvelopeLane(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l);
void drawEffectsLane(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l);
void drawWaveform(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l);
void drawTrackerVoices(ShowCanvas& canvas, const ShowSong& song, const ShowLayout& l);

#endif
