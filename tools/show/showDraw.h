// Small drawing helpers of ymtool show over a cairo context: colours, boxes and text.
#ifndef YM_TOOLS_SHOW_DRAW_H
#define YM_TOOLS_SHOW_DRAW_H

#include <string>

#include <cairo.h>

#include "showLayout.h"
#include "showPalette.h"

enum class Align { left, centre, right };

void setColour(cairo_t* cr, ShowColour c, double alpha = 1.0);
void fillBox(cairo_t* cr, const ShowBox& b, ShowColour c, double alpha = 1.0);
// A line of text whose baseline starts (or centres, or ends) at x, y; returns its width.
double drawText(cairo_t* cr, double x, double y, const std::string& text, double size, ShowColour c,
                Align align = Align::left, bool bold = false);
// Restricts drawing to b until the matching cairo_restore.
void clipTo(cairo_t* cr, const ShowBox& b);

// The lanes of a register-frame song (lanes.cpp): the piano rolls, the envelope and noise lane
// and the effects lane; of a digi-mix song the waveform; of a tracker song the voices.
void drawPianoRolls(cairo_t* cr, const ShowSong& song, const ShowLayout& l);
void drawEnvelopeLane(cairo_t* cr, const ShowSong& song, const ShowLayout& l);
void drawEffectsLane(cairo_t* cr, const ShowSong& song, const ShowLayout& l);
void drawWaveform(cairo_t* cr, const ShowSong& song, const ShowLayout& l);
void drawTrackerVoices(cairo_t* cr, const ShowSong& song, const ShowLayout& l);

#endif
