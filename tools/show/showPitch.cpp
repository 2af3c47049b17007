#include "showPitch.h"

#include <cmath>

double notePitch(uint32_t clockHz, uint32_t period)
{
    double f = double(clockHz) / (16.0 * double(period ? period : 1));
    return 69.0 + 12.0 * std::log2(f / 440.0);
}

std::string noteName(int note)
{
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    int octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    return names[((note % 12) + 12) % 12] + std::to_string(octave);
}

NearestNote nearestNote(double pitch)
{
    int note = int(std::lround(pitch));
    return {note, int(std::lround((pitch - note) * 100.0))};
}
