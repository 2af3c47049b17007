// How the 40 built-in drums (data/builtinDrums.h) are made: each synthesised from a few
// parameters, kicks and toms as sine sweeps falling in pitch, snares a tone under noise, hats
// differentiated (bright) noise, claps three short noise bursts and a tail. Integer arithmetic
// only, with a fixed noise generator, so the levels are the same on every machine and compiler.
// Levels are unsigned 8-bit around 128; every drum fades out and ends on a run of 128.
// data/makeBuiltinDrums writes them as data/builtinDrums.cpp; the WebAssembly module, where
// that table would be downloaded, makes them when it starts.
#ifndef YM_DATA_DRUM_SYNTHESIS_H
#define YM_DATA_DRUM_SYNTHESIS_H

#include <stdint.h>

namespace ym {

// The bytes of all 40 drums.
constexpr uint32_t builtinDrumBytes = 24757;

// The size in bytes of drum index (0 to builtinDrumCount - 1).
uint32_t builtinDrumSize(int index);

// Writes the builtinDrumSize(index) levels of drum index to out.
void synthesiseDrum(int index, uint8_t* out);

} // namespace ym

#endif
