/*
 * Converts a tone period to a fractional note number, and note numbers to names and cents.
 */
#include "showPitch.h"

#include <cmath>

#include "data/noteView.h"

double notePitch(uint32_t clockHz, uint32_t period)
{
    using namespace ym::noteView;
    double f = double(clockHz) / (double(toneDivider) * double(period ? period : 1));
    return double(referenceNote) + 12.0 * std::log2(f / double(referenceHz));
}

std::string noteName(int note)
{
    // Division truncates toward zero, so negative notes are shifted first: -1 gives -1, not 0.
    int octave = (note >= 0 ? note / 12 : (note - 11) / 12) + ym::noteView::firstOctave;
    return ym::noteView::noteNames[((note % 12) + 12) % 12] + std::to_string(octave);
}

NearestNote nearestNote(double pitch)
{
    // Halves round away from zero: 68.5 gives note 69 and -50 cents.
    int note = int(std::lround(pitch));
    return {note, int(std::lround((pitch - note) * 100.0))};
}
