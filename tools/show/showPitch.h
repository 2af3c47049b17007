// Note names of chip tones: equal temperament with A4 = 440 Hz, MIDI note numbers (A4 = 69,
// C4 = 60), and a tone's frequency f = clock / (16 x period) for a 12-bit tone period.
#ifndef YM_TOOLS_SHOW_PITCH_H
#define YM_TOOLS_SHOW_PITCH_H

#include <cstdint>
#include <string>

// The pitch of a tone period as a fractional note number; period 0 is given as 1, as the
// chip counts it.
double notePitch(uint32_t clockHz, uint32_t period);

// "A4", "C#5", "B-1": the name of a whole note number.
std::string noteName(int note);

// The nearest note's name and the cents between it and pitch, -50..50: "A4", "A4 +12".
struct NearestNote {
    int note;
    int cents;
};
NearestNote nearestNote(double pitch);

#endif
