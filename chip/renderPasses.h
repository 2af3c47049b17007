// The chip's vector passes over a chunk of samples, in the forms the processor may run.
//
// Every form gives the same samples: the baseline form is built for the target's base
// instruction set (and on targets without vectors, one sample at a time), the AVX2 form where
// the compiler can build it (x86-64 outside Windows) and the processor runs it. A chip takes
// the best form at construction; tests and benchmarks may choose another.
#ifndef YM_CHIP_RENDER_PASSES_H
#define YM_CHIP_RENDER_PASSES_H

#include "ymTypes.h"

namespace ym {

// One chunk of the mix, in arrays of 16-bit values: the noise output of each sample (0 or
// 0xFFFF; null for 0xFFFF throughout), each channel's level of each sample (null for level[c]
// throughout; 0 for a muted channel), and the channels' masks (0 or 0xFFFF) and tone phases,
// in the order they are mixed (the stereo pass takes them from left to right). The arrays
// can be read 31 values past the chunk's end (the values there do not matter).
struct MixInput {
    const ymu16* noise;
    const ymu16* levels[3];
    yms32 level[3];
    ymu32 toneMask[3];
    ymu32 noiseMask[3];
    ymu32 toneStep[3];
    ymu32 tonePos[3];
};

// One side's output stage: its DC ring (values 0..65,535) from the slot written next (a chunk
// never passes the ring's end; the 31 slots after the chunk's last, past the ring's end too,
// may be rewritten with what they hold), the ring's running sum, and the low-pass history.
struct OutputSide {
    ymu16* ring;
    yms32 sum;
    yms32 prevPrev;
    yms32 prev;
};

struct RenderPasses {
    // Mix, DC removal and, when filtered, the low-pass filter of count samples into out; the
    // side's sum and (when filtered) history move on. The tone phases in input do not.
    void (*mono)(const MixInput& input, OutputSide& side, bool filtered, ymsample* out,
                 yms32 count);
    // The same for count pairs: each side is the mix plus or minus weight / 256 of the first
    // channel's term less the third one's, clipped to 16 bits after its DC removal.
    void (*stereo)(const MixInput& input, yms32 weight, OutputSide& left, OutputSide& right,
                   bool filtered, ymsample* out, yms32 count);
    // A SID square's level of count samples: high while bit 31 of the phase is set, else low.
    void (*sidLevels)(ymu16* levels, ymu32 phase, ymu32 step, yms32 high, yms32 low,
                      yms32 count);
    // The noise output of count samples (before, 0 or 0xFFFF, toggled where bit k of toggles
    // is set), sample i taking bit k = (phase + i * step) >> 16, which is below 256: bit k in
    // word k / 32, 9 words readable; lane j of the samples is at most j clocks past lane 0.
    void (*noiseFromToggles)(ymu16* noise, const ymu32* toggles, ymu32 before, ymu32 phase,
                             ymu32 step, yms32 count);
};

enum class RenderForm { baseline, avx2 };

// The passes of a form, or null where this build or this processor lacks it.
const RenderPasses* renderPasses(RenderForm form);
// AVX2 where available, else the baseline.
RenderForm bestRenderForm();

// The form builders, one per translation unit (each built with its own instructions).
const RenderPasses& baselineRenderPasses();
const RenderPasses& avx2RenderPasses();

} // namespace ym

#endif
