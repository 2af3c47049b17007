// The 40 built-in sample-drums that every "YM2!" song may use.
//
// Unsigned 8-bit levels (0..255, 128 the rest level), each drum ending on a run of 128. They are
// static data of the program: the chip's drum voice refers to them while it plays one, and
// nothing copies or frees them. data/builtinDrums.cpp is made by data/makeBuiltinDrums.cpp from
// data/drumSynthesis.h; the WebAssembly module makes them from it when it starts
// (data/builtinDrumsAtStart.cpp).
#ifndef YM_DATA_BUILTIN_DRUMS_H
#define YM_DATA_BUILTIN_DRUMS_H

#include <stdint.h>

namespace ym {

struct BuiltinDrum {
    const uint8_t* data;
    uint32_t size;  // bytes
};

constexpr int builtinDrumCount = 40;
extern const BuiltinDrum builtinDrums[builtinDrumCount];

} // namespace ym

#endif
