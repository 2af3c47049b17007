// A software model of the YM2149 programmable sound generator.
//
// Three square-wave tone channels A, B and C, one noise generator and one envelope generator,
// each a 32-bit phase accumulator that advances by a per-sample step derived from its period
// registers when they are written. Per sample the chip clocks the noise, reads the envelope,
// runs the effect voices (sample-drums and SID squares), mixes the channels through ready-made
// masks, removes the DC level and, while the low-pass filter is on, smooths the result with a three-tap
// low-pass filter. Channels and effect voices are numbered 0, 1, 2 for A, B, C.
//
// The chip knows nothing of songs: the register-frame player writes its registers once per
// frame and starts its effects; the music object asks it for samples between frames. The chip
// takes no lock: its caller makes sure that no two of its operations overlap.
#ifndef YM_CHIP_YMCHIP_H
#define YM_CHIP_YMCHIP_H

#include "ymTypes.h"
#include "chip/ChipSnapshot.h"
#include "chip/DcAdjuster.h"
#include "chip/EffectVoice.h"
#include "chip/renderPasses.h"

namespace ym {

class YmChip {
public:
    // Renders at the engine's output rate (chip/outputRate.h).
    YmChip(ymu32 masterClock, ymu32 prescale);

    // All registers 0, then the mixer 255 (everything disabled); noise, envelope, effect voices,
    // DC adjuster and filter history cleared. The filter switch and the clock stay.
    void reset();

    // Register numbers outside 0..13 are ignored; only the low 8 bits of value count.
    void setRegister(yms32 reg, yms32 value);
    // The stored register byte 0..255, or -1 for a number outside 0..13.
    yms32 getRegister(yms32 reg) const;
    // Takes effect for each generator at the next write of its period registers.
    void setInternalClock(ymu32 hz);

    // Writes count samples (nothing when count <= 0) and advances every generator.
    void render(ymsample* out, yms32 count);
    // As render, in count pairs of samples (left, right), placed as setPanning says. Each side
    // has its own DC adjuster and low-pass history (the left one is render's); a stereo render
    // that follows a mono one starts the right side from the left one's state, so that at
    // weight 0 both sides are render's output sample for sample. A side beyond 16 bits is
    // clipped after its DC removal.
    void renderStereo(ymsample* out, yms32 count);

    // The channels that sound, bit c for channel c: a muted channel is left out of the mix,
    // while its generators and effect voices run on. All three for a new chip; reset keeps it.
    void setChannelMask(ymu32 mask) { channelMask = mask & 7; }
    // The stereo placement of renderStereo: order names the channels from left to right (a
    // permutation of 0, 1, 2); the channel at the left sounds with weight 256 + weight on the
    // left and 256 - weight on the right (in 256ths), the middle one with 256 on both sides,
    // the right one mirrored. weight is 0 to 256. ABC at weight 0 for a new chip; reset keeps
    // it.
    void setPanning(const yms32 order[3], yms32 weight);

    void startDrum(yms32 voice, const ymu8* data, ymu32 size, yms32 frequencyHz);
    void startSid(yms32 voice, yms32 timerFreqHz, yms32 volume);
    void stopSid(yms32 voice);
    void startSidSine(yms32 voice, yms32 timerFreqHz, yms32 volume);
    void startSyncBuzzer(yms32 timerFreqHz, yms32 envShape);
    void stopSyncBuzzer();

    // Period to per-sample step conversions, in 64-bit arithmetic.
    ymu32 computeToneStep(yms32 high, yms32 low) const;
    ymu32 computeNoiseStep(yms32 period) const;
    ymu32 computeEnvStep(yms32 high, yms32 low) const;
    // One shift of the 17-bit noise register; returns the toggle mask 0 or 0xFFFF.
    ymu32 noiseClock();

    // The low-pass filter is applied while on (the default). Set between renders, never while
    // one runs.
    void setLowpass(bool on) { lowpassOn = on; }

    // A copy of the whole state, for inspection: writing the copy changes nothing.
    ChipSnapshot snapshot() const;

    // Renders with the passes of form from now on, if this build and processor have them
    // (false, and nothing changes, if not). Every form gives the same samples; a new chip
    // takes the best one (chip/renderPasses.h).
    bool useRenderForm(RenderForm form);

    YmChip(const YmChip&) = delete;
    YmChip& operator=(const YmChip&) = delete;

private:
    // Samples per pass, and the room of a pass's arrays: runs are filled 8 values at a time,
    // up to 31 past their end. A chunk never crosses the end of the DC ring either, so the ring
    // values it replaces are all from before the chunk.
    static constexpr yms32 chunkSamples = 256;
    static constexpr yms32 chunkSpace = chunkSamples + 32;
    static_assert(DcAdjuster::ringSize % chunkSamples == 0, "chunks tile the DC ring");

    // State, in the order of the model.
    DcAdjuster dcAdjuster;
    ymu32 internalClock;
    ymu8 registers[14];
    ymu32 toneStep[3];
    ymu32 tonePos[3];
    yms32 fixedVolume[3];
    yms32 envVolume;
    ymu32 toneMask[3];
    ymu32 noiseMask[3];
    yms32* volumeSource[3];
    ymu32 noiseStep;
    ymu32 noiseAcc;
    ymu32 noiseShift;
    ymu32 noiseLevel;
    ymu32 envStep;
    ymu32 envPos;
    yms32 envPhase;
    yms32 envShape;
    ymu8 envData[16 * 64];
    EffectVoice voices[3];
    ymu32 syncBuzzerStep;
    ymu32 syncBuzzerPos;
    yms32 lowpassPrevPrev;
    yms32 lowpassPrev;
    bool lowpassOn;
    // The output stage's settings, and the right side's DC adjuster and filter history.
    ymu32 channelMask;
    yms32 panOrder[3];
    yms32 panWeight;
    DcAdjuster rightDcAdjuster;
    yms32 rightPrevPrev;
    yms32 rightPrev;
    bool rightInStep;   // false after a mono render: the right side starts from the left one
    const RenderPasses* passes;

    // A channel's effects over count samples, with the channel's level of each sample in
    // levels: a SID square rewrites the volume register, otherwise a drum drives the level
    // directly. False, with levels untouched, when neither plays: the fixed volume does.
    bool processEffectVoice(yms32 voice, ymu16* levels, yms32 count);
    // The noise output and the envelope level of count samples (at least 1), advancing both
    // generators (the envelope with the sync-buzzer); unless wanted, the per-sample values may
    // be left unwritten.
    void renderNoise(ymu16* noise, yms32 count, bool wanted);
    // renderNoise while the noise clocks (on the carries out of the accumulator's low 16 bits,
    // or at every sample).
    void clockNoiseOnCarries(ymu16* noise, yms32 count, bool wanted);
    void renderEnvelope(ymu16* envelope, yms32 count, bool wanted);
    // Pass 2 of a chunk: the noise output unless every channel masks it off (false then) and,
    // when a channel follows it, the envelope level.
    bool renderGenerators(ymu16* noise, ymu16* envelope, yms32 count, bool envelopeWanted);
    // The arrays of a chunk's passes (chip/YmChipRender.cpp).
    struct ChunkArrays;
    // Passes 1 and 2 of a chunk: the levels of the channels and the noise output into the
    // chunk's arrays, and their mix settings into input, the channels from left to right
    // (setPanning) when inStereo. The tone phases move on past the chunk.
    void prepareMix(MixInput& input, ChunkArrays& arrays, yms32 count, bool inStereo);
    // At most 256 samples (pairs), inside one turn of the DC ring.
    void renderChunk(ymsample* out, yms32 count);
    void renderStereoChunk(ymsample* out, yms32 count);
    // The step and phase rule shared by the three tone period register pairs.
    void updateToneStep(yms32 channel);
    // A write of volume register 8 + channel, shared by setRegister and the SID square.
    void writeVolumeRegister(yms32 channel, ymu32 value);
    // Per-sample phase step of a timer effect (SID square, sync-buzzer) of timerFreqHz.
    ymu32 timerStep(yms32 timerFreqHz) const;
};

} // namespace ym

#endif
