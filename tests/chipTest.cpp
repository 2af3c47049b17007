// The YM2149 model: register file, period steps, noise, envelope, mixing, effects and filters.
//
// Most cases write a few registers into a freshly built chip (2 MHz, 44.1 kHz), render a few
// samples and look at one value. The DC adjuster's ring keeps the raw mixed value of each of
// the first 512 samples after a reset, which is where the mix is read before DC removal.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include "chip/DcAdjuster.h"
#include "chip/YmChip.h"
#include "chip/outputRate.h"
#include "chip/ymTables.h"

using namespace ym;

namespace {

// The smallest level is 20, not 0, so a channel at volume 0 still adds 20 to the mix. The bare 40
// in later cases is two such channels, and 60 is all three. The values are distinct and rise with
// the index, which envelopeValue needs for its reverse lookup.
const yms32 levels[16] = {20,  53,   88,   125,  193,  258,  385,  525,
                          753, 1029, 1523, 2077, 3110, 4395, 7073, 10922};

// The prescale of 1 hands the clock to the model undivided, so cases can pick a clock that makes
// the steps come out as round powers of two.
std::unique_ptr<YmChip> newChip(ymu32 clock = 2000000)
{
    return std::make_unique<YmChip>(clock, 1);
}

// Rendering carries on from wherever the chip stands, so consecutive calls make one continuous
// stream. Many cases drop the result and call this just to advance the state before taking a
// snapshot.
std::vector<ymsample> renderSamples(YmChip& chip, int count)
{
    std::vector<ymsample> out(count);
    chip.render(out.data(), count);
    return out;
}

// The 4-bit envelope value behind the chip's current envVolume.
int envelopeValue(const YmChip& chip)
{
    for (int v = 0; v < 16; v++)
        if (levels[v] == chip.snapshot().envVolume)
            return v;
    // No entry matches: -1 lies outside 0 to 15, so a comparison with an expected envelope value
    // fails instead of passing by accident.
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

TEST(ChipTables, VolumeTableIsTheMeasuredLevelsDividedByThree)
{
    for (int v = 0; v < 16; v++)
        EXPECT_EQ(ym::volumeTable[v], levels[v]) << "volume " << v;
    // 32,767 / 3 truncates to 10,922, and 3 × 10,922 = 32,766 stays one below the 16-bit limit.
    EXPECT_EQ(3 * ym::volumeTable[15], 32766) << "three full channels fit a signed 16-bit sample";
    EXPECT_EQ(ym::measuredVolumeLevels[15], 32767);
}

// ---------------------------------------------------------------------------------------------
// Period to step conversions

struct StepCase {
    const char* what;
    int lowReg;     // register that takes the low part (or the whole period)
    int highReg;    // register of the high part, -1 for noise
    int period;
    // Fixed-point advance per output sample at 2 MHz and 44.1 kHz, truncated. With clock c and
    // period p, a tone step is c × 2^28 / (44,100 × p), a noise step c × 2^12 / (44,100 × p) and
    // an envelope step c × 2^23 / (44,100 × p). Tone 284 gives 2,000,000 × 2^28 / 12,524,400 =
    // 42,865,998.
    ymu32 step;
};

// Periods too short to be played give step 0: up to 5 for a tone, up to 2 for noise and the
// envelope. The table holds the values on both sides of each limit, and the longest periods.
TEST(ChipSteps, PeriodRegistersGiveTheirSteps)
{
    const StepCase cases[] = {
        {"tone 0", 0, 1, 0, 0},
        {"tone 1", 0, 1, 1, 0},
        {"tone 5", 0, 1, 5, 0},
        {"tone 6", 0, 1, 6, 2028990597u},
        {"tone 284", 0, 1, 284, 42865998u},
        {"tone 4095", 0, 1, 4095, 2972879u},
        {"tone B 284", 2, 3, 284, 42865998u},
        {"tone C 4095", 4, 5, 4095, 2972879u},
        {"noise 0", 6, -1, 0, 0},
        {"noise 2", 6, -1, 2, 0},
        {"noise 3", 6, -1, 3, 61919u},
        {"noise 31", 6, -1, 31, 5992u},
        {"envelope 0", 11, 12, 0, 0},
        {"envelope 2", 11, 12, 2, 0},
        {"envelope 3", 11, 12, 3, 126811912u},
        {"envelope 256", 11, 12, 256, 1486077u},
        {"envelope 48696", 11, 12, 48696, 7812u},
        {"envelope 65535", 11, 12, 65535, 5805u},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto chip = newChip();
        // Run every generator first so that a zero step visibly parks it.
        chip->setRegister(0, 100);
        chip->setRegister(2, 100);
        chip->setRegister(4, 100);
        chip->setRegister(6, 10);
        chip->setRegister(11, 10);
        chip->setRegister(7, 0);
        // 37 samples move the phases off their reset values; otherwise the parked positions
        // checked below could simply be left over from construction.
        renderSamples(*chip, 37);

        // Each write recomputes the step from both stored halves, so between the two writes the
        // chip briefly has another period: 284 passes through 28 (0x1C) before the high part 1
        // arrives. Just the state after the last write is checked.
        chip->setRegister(c.lowReg, c.period & 0xFF);
        if (c.highReg >= 0)
            chip->setRegister(c.highReg, c.period >> 8);
        if (c.lowReg == 6) {
            EXPECT_EQ(chip->snapshot().noiseStep, c.step);
            // A parked noise generator loses its accumulated fraction and has its output forced
            // high, so a channel with noise enabled is not left muted by it.
            if (c.step == 0) {
                EXPECT_EQ(chip->snapshot().noiseAcc, 0u);
                EXPECT_EQ(chip->snapshot().noiseLevel, 0xFFFFu);
            }
        } else if (c.lowReg == 11) {
            // No position check here: a zero step leaves the envelope where it stands, unlike tone
            // and noise, which go to a fixed state.
            EXPECT_EQ(chip->snapshot().envStep, c.step);
        } else {
            // Tone period registers come in pairs, so low registers 0, 2 and 4 belong to channels
            // 0, 1 and 2.
            int ch = c.lowReg / 2;
            EXPECT_EQ(chip->snapshot().toneStep[ch], c.step);
            if (c.step == 0) {
                // 0x80000000 is the start of the high half of the square, so a parked tone is
                // constantly high and its channel plays a steady level.
                EXPECT_EQ(chip->snapshot().tonePos[ch], 0x80000000u);
            }
        }
    }
}

TEST(ChipSteps, HighRegisterWrittenAloneUsesTheStoredLowByte)
{
    auto chip = newChip();
    chip->setRegister(0, 0xFF);
    chip->setRegister(1, 0xFF);   // 4095: only the low nibble counts
    EXPECT_EQ(chip->snapshot().toneStep[0], 2972879u);
    // The envelope pair is written high part first here, to show that either order ends in the
    // same combined period.
    chip->setRegister(12, 0xBE);
    chip->setRegister(11, 0x38);  // 0xBE38 = 48696
    EXPECT_EQ(chip->snapshot().envStep, 7812u);
    chip->setRegister(6, 0xE3);   // 3: only the low 5 bits count
    EXPECT_EQ(chip->snapshot().noiseStep, 61919u);
}

// A period change alters the speed and leaves the phase alone, so a pitch slide has no jump in it.
// Parking is the exception: it moves the phase to the start of the high half.
TEST(ChipSteps, ToneKeepsItsPhaseAcrossPeriodChangesUntilParked)
{
    auto chip = newChip();
    chip->setRegister(0, 284 & 0xFF);
    chip->setRegister(1, 284 >> 8);
    renderSamples(*chip, 50);
    ymu32 phase = chip->snapshot().tonePos[0];
    // The phase starts at 0x80000000, and 50 × 42,865,998 = 2,143,299,900 is just under 2^31, so
    // the sum has not wrapped yet.
    EXPECT_EQ(phase, 0x80000000u + 50u * 42865998u);
    // Just the low byte changes: 44 joins the stored high part 1 to make 300.
    chip->setRegister(0, 300 & 0xFF);
    EXPECT_EQ(chip->snapshot().tonePos[0], phase);
    EXPECT_NE(chip->snapshot().toneStep[0], 42865998u);
    // With the high part still 1 this makes period 259, which sounds. The tone parks at the next
    // write, when the high part becomes 0 and the period 3.
    chip->setRegister(0, 3);
    chip->setRegister(1, 0);
    EXPECT_EQ(chip->snapshot().toneStep[0], 0u);
    EXPECT_EQ(chip->snapshot().tonePos[0], 0x80000000u);
    renderSamples(*chip, 10);
    EXPECT_EQ(chip->snapshot().tonePos[0], 0x80000000u);
}

// Setting the clock leaves the current steps as they are; each generator takes the new clock when
// one of its period registers is next written, even with an unchanged value. Halving the clock
// then halves the steps, truncated: 61,919 becomes 30,959.
TEST(ChipSteps, NewInternalClockWaitsForThePeriodRegisters)
{
    auto chip = newChip();
    chip->setRegister(0, 6);
    chip->setRegister(6, 3);
    chip->setRegister(11, 3);
    chip->setInternalClock(1000000);
    EXPECT_EQ(chip->snapshot().toneStep[0], 2028990597u);
    EXPECT_EQ(chip->snapshot().noiseStep, 61919u);
    EXPECT_EQ(chip->snapshot().envStep, 126811912u);
    chip->setRegister(0, 6);
    chip->setRegister(6, 3);
    chip->setRegister(11, 3);
    EXPECT_EQ(chip->snapshot().toneStep[0], 1014495298u);
    EXPECT_EQ(chip->snapshot().noiseStep, 30959u);
    EXPECT_EQ(chip->snapshot().envStep, 63405956u);
    // A clock of 0 gives a zero step, the same as a period too short to be played.
    chip->setInternalClock(0);
    chip->setRegister(0, 6);
    EXPECT_EQ(chip->snapshot().toneStep[0], 0u);
}

TEST(ChipSteps, LargeClocksDoNotOverflowTheConversion)
{
    // 2^32 - 1 Hz would overflow a 32-bit product many times over; the low 32 bits of the
    // true quotient are kept.
    auto chip = newChip(0xFFFFFFFFu);
    chip->setRegister(0, 255);
    chip->setRegister(1, 15);
    // The quotient is about 6.38 × 10^9, more than 32 bits hold, so the cast is part of the
    // expected value. The noise quotient below, about 12.9 million, fits.
    EXPECT_EQ(chip->snapshot().toneStep[0], static_cast<ymu32>((0xFFFFFFFFull << 28) / (44100ull * 4095)));
    chip->setRegister(6, 31);
    EXPECT_EQ(chip->snapshot().noiseStep, static_cast<ymu32>((0xFFFFFFFFull << 12) / (44100ull * 31)));
}

// ---------------------------------------------------------------------------------------------
// Register file

TEST(ChipRegisters, StoreTheirMaskedBitsAndReadBack)
{
    struct Case {
        int reg;
        int written;
        int stored;
    };
    // Each register keeps its own width: 4 bits for the high tone parts and the shape, 5 for noise
    // and volumes, 8 for the others. So 0x2F in register 9 loses bit 5 and reads 15, and bits
    // above the byte are dropped, as in 0x1AB.
    const Case cases[] = {
        {0, 0xFF, 255}, {1, 0xFF, 15},  {2, 0x1AB, 0xAB}, {3, 0x7C, 12},   {4, 0x80, 0x80},
        {5, 0x31, 1},   {6, 0xFF, 31},  {7, 0xC0, 0xC0},  {8, 0xFF, 31},   {9, 0x2F, 15},
        {10, 0x10, 16}, {11, 0xFF, 255}, {12, 0x1FF, 255}, {13, 0xFF, 15}, {13, -1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "register " << c.reg << " <- " << c.written);
        auto chip = newChip();
        chip->setRegister(c.reg, c.written);
        EXPECT_EQ(chip->getRegister(c.reg), c.stored);
    }
}

TEST(ChipRegisters, NumbersOutsideTheFileAreIgnored)
{
    auto chip = newChip();
    chip->setRegister(8, 9);
    // A second chip given the same single valid write supplies the expected register file, so a
    // stray write into any of the 14 registers shows up in the comparison.
    YmChip before(2000000, 1);
    before.setRegister(8, 9);
    for (int reg : {14, 15, -1, 255, 0x7FFFFFFF})
        chip->setRegister(reg, 0x55);
    const ChipSnapshot now = chip->snapshot(), then = before.snapshot();
    EXPECT_EQ(memcmp(now.registers, then.registers, sizeof then.registers), 0);
    EXPECT_EQ(chip->snapshot().fixedVolume[0], levels[9]);
    // Reading outside the file gives -1, which no masked register value can equal.
    for (int reg : {14, -1, 100})
        EXPECT_EQ(chip->getRegister(reg), -1) << reg;
}

TEST(ChipRegisters, MixerBitsSetTheToneAndNoiseMasks)
{
    auto chip = newChip();
    // A set bit turns its source off by setting the mask to 0xFFFF. Bits 0 to 2 are the tones of
    // the three channels, bits 3 to 5 their noise, and bits 6 and 7 touch no mask. Bit 4, for
    // example, sets noiseMask[1] alone.
    for (int bit = 0; bit < 8; bit++) {
        SCOPED_TRACE(testing::Message() << "bit " << bit);
        chip->setRegister(7, 1 << bit);
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(chip->snapshot().toneMask[c], bit == c ? 0xFFFFu : 0u);
            EXPECT_EQ(chip->snapshot().noiseMask[c], bit == c + 3 ? 0xFFFFu : 0u);
        }
    }
}

TEST(ChipRegisters, VolumeBitFourFollowsTheEnvelopeAndKeepsTheFixedLevel)
{
    auto chip = newChip();
    // Stored as 0x1F: bit 4 picks the envelope, while the low nibble 15 still goes into
    // fixedVolume.
    chip->setRegister(8, 0xFF);
    chip->setRegister(9, 0x07);
    chip->setRegister(10, 0x1A);
    EXPECT_EQ(chip->snapshot().volumeSource[0], ChipSnapshot::envelopeSource);
    EXPECT_EQ(chip->snapshot().fixedVolume[0], levels[15]);
    EXPECT_EQ(chip->snapshot().volumeSource[1], 1);
    EXPECT_EQ(chip->snapshot().fixedVolume[1], levels[7]);
    EXPECT_EQ(chip->snapshot().volumeSource[2], ChipSnapshot::envelopeSource);
    EXPECT_EQ(chip->snapshot().fixedVolume[2], levels[10]);
    chip->setRegister(8, 0x03);
    EXPECT_EQ(chip->snapshot().volumeSource[0], 0);
    EXPECT_EQ(chip->snapshot().fixedVolume[0], levels[3]);
}

TEST(ChipRegisters, EnvelopeShapeWriteRestartsEvenWhenUnchanged)
{
    auto chip = newChip();
    chip->setRegister(11, 3);
    chip->setRegister(13, 12);
    for (int restart = 0; restart < 2; restart++) {
        // At step 126,811,912 the 32-bit position wraps after about 33.9 samples, so 40 samples
        // are enough to enter the second phase and make the restart visible.
        renderSamples(*chip, 40);
        ASSERT_NE(chip->snapshot().envPos, 0u);
        ASSERT_EQ(chip->snapshot().envPhase, 1);
        chip->setRegister(13, 12);
        EXPECT_EQ(chip->snapshot().envPos, 0u) << "write " << restart;
        EXPECT_EQ(chip->snapshot().envPhase, 0);
        EXPECT_EQ(chip->snapshot().envShape, 12);
    }
    // The period registers change the speed only, never the position.
    renderSamples(*chip, 5);
    ymu32 pos = chip->snapshot().envPos;
    chip->setRegister(11, 200);
    chip->setRegister(12, 1);
    EXPECT_EQ(chip->snapshot().envPos, pos);
    EXPECT_EQ(chip->snapshot().envPhase, 0);
}

// ---------------------------------------------------------------------------------------------
// Construction and reset

// The same writes, effect starts and renders into two chips; the samples of both.
void playAlike(YmChip& a, YmChip& b)
{
    static const ymu8 drum[6] = {200, 10, 150, 90, 0, 255};
    // Registers 3 and 5 are left out on purpose of the comparison: they keep what the chip was
    // left with, so a reset that failed to zero them would change the tone periods of B and C.
    const int writes[][2] = {{0, 40},  {1, 1},  {2, 200}, {4, 7},   {6, 9},  {7, 0x30},
                             {8, 15},  {9, 16}, {10, 9},  {11, 60}, {12, 0}, {13, 10}};
    for (YmChip* chip : {&a, &b}) {
        for (const auto& w : writes)
            chip->setRegister(w[0], w[1]);
        chip->startDrum(2, drum, 6, 5000);
        chip->startSid(0, 300, 12);
        chip->startSyncBuzzer(70, 12);
    }
    // 1,500 samples turn the 512-slot DC ring over nearly three times, so leftovers in it, in the
    // filter history or in an effect would show up as different samples.
    const std::vector<ymsample> fromA = renderSamples(a, 1500), fromB = renderSamples(b, 1500);
    ASSERT_EQ(fromA, fromB);
}

TEST(ChipReset, AResetChipPlaysAsANewOneKeepingTheFilterSwitchAndClock)
{
    auto chip = newChip();
    // Dirty every part of the state.
    for (int r = 0; r < 14; r++)
        chip->setRegister(r, 0x5A + r);
    static const ymu8 drum[4] = {1, 2, 3, 4};
    chip->startDrum(1, drum, 4, 1000);
    chip->startSid(2, 300, 9);
    chip->startSyncBuzzer(50, 10);
    chip->setInternalClock(1000000);
    renderSamples(*chip, 300);
    chip->setLowpass(false);
    renderSamples(*chip, 3);

    // The reset clears the registers and running state but keeps the 1 MHz clock and the filter
    // switch, which is why the fresh chip below is built with that clock and has its filter turned
    // off.
    chip->reset();
    for (int r = 0; r < 14; r++)
        EXPECT_EQ(chip->getRegister(r), r == 7 ? 255 : 0) << "register " << r;
    // Silent: every channel parked at volume 0, nothing to remove but the DC of three 20s.
    EXPECT_EQ(renderSamples(*chip, 3), (std::vector<ymsample>{60, 60, 60}));
    // Reset again, because the three samples just rendered have already moved the DC ring, and
    // both chips must start level.
    chip->reset();
    auto fresh = newChip(1000000);
    fresh->setLowpass(false);
    playAlike(*chip, *fresh);
}

TEST(ChipReset, ConstructionDividesTheClockByThePrescale)
{
    YmChip divided(2000000, 4), direct(500000, 1);
    EXPECT_EQ(divided.getRegister(7), 255);
    playAlike(divided, direct);
}

// ---------------------------------------------------------------------------------------------
// Noise

TEST(ChipNoise, ShiftRegisterFirstClocksAndCycleLength)
{
    auto chip = newChip();
    // The return value is the mask to flip the output with. From shift 1, bits 0 and 2 give 1 ^ 0
    // = 1, which enters at bit 16 as 0x10000 and leaves the output alone.
    EXPECT_EQ(chip->noiseClock(), 0u);   // new bit 1: output holds
    EXPECT_EQ(chip->snapshot().noiseShift, 0x10000u);
    EXPECT_EQ(chip->noiseClock(), 0xFFFFu);   // new bit 0: output toggles
    EXPECT_EQ(chip->snapshot().noiseShift, 0x8000u);

    // Feedback from bits 0 and 2 brings the reset value back after 114,681 clocks (other taps
    // give other cycles, 131,071 for bits 0 and 3), never passing through 0.
    chip->reset();
    ymu32 clocks = 0, shift = 0;
    do {
        chip->noiseClock();
        clocks++;
        shift = chip->snapshot().noiseShift;
        // Zero would feed back zero for ever and the noise would stop, so it must not occur on the
        // way round.
        ASSERT_NE(shift, 0u);
        ASSERT_LT(shift, 0x20000u);
    } while (shift != 1 && clocks < 200000);
    EXPECT_EQ(clocks, 114681u);
}

TEST(ChipNoise, ClocksAtMostOncePerSampleAndDropsTheExcess)
{
    // At 8 MHz noise period 3 asks for about 3.8 clocks per sample; the model gives one.
    auto chip = newChip(8000000);
    chip->setRegister(6, 3);
    ymu32 step = chip->snapshot().noiseStep;
    // More than two whole clocks per sample. The exact step is 8,000,000 × 4,096 / 132,300 =
    // 247,679, against 65,536 for one clock.
    ASSERT_GT(step, 0x20000u);
    renderSamples(*chip, 1);
    EXPECT_EQ(chip->snapshot().noiseShift, 1u) << "the accumulator starts at 0: no clock in sample 1";
    EXPECT_EQ(chip->snapshot().noiseAcc, step);
    renderSamples(*chip, 1);
    EXPECT_EQ(chip->snapshot().noiseShift, 0x10000u);
    // The sample tests the accumulator first, clocks once, keeps the low 16 bits and then adds the
    // step: 247,679 leaves 51,071, and the new total is 298,750. The two surplus whole clocks are
    // gone.
    EXPECT_EQ(chip->snapshot().noiseAcc, (step & 0xFFFF) + step);
    renderSamples(*chip, 1);
    EXPECT_EQ(chip->snapshot().noiseShift, 0x8000u);
}

TEST(ChipNoise, GatesAChannelThroughTheMixer)
{
    // Channel A: tone disabled, noise enabled, level 15; B and C silent at level 20 each.
    auto chip = newChip();
    chip->setRegister(8, 15);
    chip->setRegister(6, 3);
    chip->setRegister(7, 0xFF & ~0x08);
    // 200 samples fit in the 512-slot ring, so each mixed value is still there to be compared.
    renderSamples(*chip, 200);
    // Replay the noise register independently and compare every mixed value.
    ymu32 shift = 1, level = 0xFFFF, acc = 0;
    for (int n = 0; n < 200; n++) {
        // The order matters: test, clock, then add, as the model does. With 61,919 per sample the
        // first clock falls in the third sample, when the accumulator has reached 123,838.
        if (acc >= 0x10000) {
            ymu32 bit = (shift ^ (shift >> 2)) & 1;
            shift = (shift >> 1) | (bit << 16);
            if (bit == 0)
                level ^= 0xFFFF;
            acc &= 0xFFFF;
        }
        acc += 61919;
        // A channel gated off by the mixer adds 0, not the 20 of volume 0, so the mix alternates
        // between 10,962 and 40.
        ASSERT_EQ(chip->snapshot().dcRing[n], 40 + (level ? levels[15] : 0)) << "sample " << n;
    }
}

// ---------------------------------------------------------------------------------------------
// Envelope

TEST(ChipEnvelope, SixteenShapesThroughBothHalves)
{
    // Segments: F falls 15..0, R rises 0..15, H holds 15, L holds 0. The first half (segments
    // 0 and 1) plays once after a restart, the second half (2 and 3) repeats.
    const char* shapes[16] = {"FLLL", "FLLL", "FLLL", "FLLL", "RLLL", "RLLL", "RLLL", "RLLL",
                              "FFFF", "FLLL", "FRFR", "FHHH", "RRRR", "RHHH", "RFRF", "RLLL"};
    for (int shape = 0; shape < 16; shape++) {
        SCOPED_TRACE(testing::Message() << "shape " << shape);
        // 16 × 44,100 × 3 Hz with period 3 makes one envelope step (2^27) per sample.
        auto chip = newChip(16 * 44100 * 3);
        chip->setRegister(11, 3);
        // Asserted before the loop, because the sample-by-sample segments below line up just when
        // one sample is one envelope step.
        ASSERT_EQ(chip->snapshot().envStep, 1u << 27);
        chip->setRegister(13, shape);
        for (int n = 0; n < 32 * 5; n++) {
            renderSamples(*chip, 1);   // envVolume is this sample's value, before the advance
            // Sixteen samples make a segment. Samples 0 to 31 give segments 0 and 1; after that
            // the index alternates between 2 and 3, so sample 32 is in segment 2, sample 48 in 3
            // and sample 64 in 2 again. The 160 samples cover four repeats of the second half.
            int segment = n < 32 ? n / 16 : 2 + (n / 16) % 2;
            int i = n % 16;
            int expected = 0;
            // L has no case and keeps the initial 0.
            switch (shapes[shape][segment]) {
            case 'F': expected = 15 - i; break;
            case 'R': expected = i; break;
            case 'H': expected = 15; break;
            }
            ASSERT_EQ(envelopeValue(*chip), expected) << "sample " << n;
        }
        EXPECT_EQ(chip->snapshot().envPhase, 1);
    }
}

TEST(ChipEnvelope, ZeroStepFreezesTheCurrentValue)
{
    auto chip = newChip(16 * 44100 * 3);
    chip->setRegister(11, 3);
    chip->setRegister(13, 10);
    renderSamples(*chip, 5);   // the falling segment stands at 15 - 5 for the next sample
    // Period 2 gives step 0. The position is kept, so the value for the next sample, 10, is held
    // through all 1,000 samples and the phase stays in the first half.
    chip->setRegister(11, 2);
    renderSamples(*chip, 1000);
    EXPECT_EQ(envelopeValue(*chip), 10);
    EXPECT_EQ(chip->snapshot().envPhase, 0);
}

TEST(ChipEnvelope, ChannelFollowingTheEnvelopePlaysItsLevel)
{
    auto chip = newChip(16 * 44100 * 3);
    chip->setRegister(11, 3);
    chip->setRegister(13, 13);   // rise, then hold 15
    // Bit 4 alone: channel B follows the envelope. The mixer still has its reset value 255, with
    // tone and noise off, so the channel plays the bare level without a square on top.
    chip->setRegister(9, 0x10);
    renderSamples(*chip, 40);
    for (int n = 0; n < 40; n++)
        ASSERT_EQ(chip->snapshot().dcRing[n], 40 + levels[n < 16 ? n : 15]) << "sample " << n;
}

// ---------------------------------------------------------------------------------------------
// Tone and the render loop

TEST(ChipRender, ToneStartsOnItsHighHalf)
{
    // 48 × 44,100 Hz with period 48 gives a step of 2^28: a square of 16 samples.
    auto chip = newChip(48 * 44100);
    chip->setRegister(0, 48);
    ASSERT_EQ(chip->snapshot().toneStep[0], 1u << 28);
    chip->setRegister(8, 15);
    // Clearing bit 0 enables the tone of channel A. It starts at 0x80000000 and wraps to 0 after
    // eight steps of 2^28, which gives eight high samples and then eight low ones that add 0.
    chip->setRegister(7, 0xFF & ~0x01);
    renderSamples(*chip, 48);
    for (int n = 0; n < 48; n++)
        ASSERT_EQ(chip->snapshot().dcRing[n], 40 + ((n % 16) < 8 ? levels[15] : 0)) << n;
}

TEST(ChipRender, JustResetChipSettlesToSilence)
{
    struct Case {
        int lowpass;
        std::vector<ymsample> start;
        int lastNonZero;   // index of the last nonzero sample
    };
    // Three channels at 20 mix to 60, and the DC level climbs from 0 to 60 as the ring fills. At
    // sample 9 the sum is 540, so 1 is taken off and 59 remains. Unfiltered, index 510 still gives
    // 60 - 59 = 1. Filtered, the shifts lose small values: index 503 is the last where the
    // previous sample, 2, leaves 2 >> 1 = 1.
    const Case cases[] = {
        {1, {15, 45, 60, 60, 60, 60, 60, 60, 59}, 503},
        {0, {60, 60, 60, 60, 60, 60, 60, 60, 59, 59}, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lowpass " << c.lowpass);
        auto chip = newChip();
        chip->setLowpass(c.lowpass);
        std::vector<ymsample> out = renderSamples(*chip, 2000);
        for (size_t i = 0; i < c.start.size(); i++)
            EXPECT_EQ(out[i], c.start[i]) << "sample " << i + 1;
        EXPECT_GT(out[c.lastNonZero], 0);
        // The check starts at index 3 because the filtered output first climbs 15, 45, 60 while
        // its history fills.
        for (int i = 3; i <= c.lastNonZero; i++)
            ASSERT_LE(out[i], out[i - 1]) << "falls at sample " << i + 1;
        for (int i = c.lastNonZero + 1; i < 2000; i++)
            ASSERT_EQ(out[i], 0) << "sample " << i + 1;
    }
}

TEST(ChipRender, CountOfZeroOrLessWritesNothing)
{
    auto chip = newChip();
    std::vector<ymsample> out(4, 0x1234);
    chip->render(out.data(), 0);
    chip->render(out.data(), -3);
    for (ymsample s : out)
        EXPECT_EQ(s, 0x1234);
    // The ring position shows that no internal sample was taken either, not just that the buffer
    // was left alone.
    EXPECT_EQ(chip->snapshot().dcPos, 0);
}

TEST(ChipRender, FullVolumeOnAllChannelsFitsWithoutClipping)
{
    // A square at full level on all three channels swings the DC-adjusted output to the limits.
    auto chip = newChip(48 * 44100);
    for (int c = 0; c < 3; c++) {
        chip->setRegister(2 * c, 48);
        chip->setRegister(8 + c, 15);
    }
    chip->setRegister(7, 0xF8);
    for (int lowpass : {0, 1}) {
        chip->setLowpass(lowpass);
        // Once the ring is full it spans 32 whole cycles of 16 samples, so the average is half of
        // 32,766 and the output swings between 16,383 and -16,383. The limits of 16,000 lie just
        // inside that. The filter passes the same extremes, since each half lasts eight samples
        // and it looks back just two.
        std::vector<ymsample> out = renderSamples(*chip, 4000);
        int lo = 0, hi = 0;
        for (ymsample s : out) {
            lo = s < lo ? s : lo;
            hi = s > hi ? s : hi;
        }
        EXPECT_GT(hi, 16000) << lowpass;
        EXPECT_LT(lo, -16000) << lowpass;
    }
}

// ---------------------------------------------------------------------------------------------
// DC adjuster and low-pass filter

TEST(ChipDcAdjuster, AveragesTheLast512ValuesTruncated)
{
    DcAdjuster dc;
    dc.reset();
    dc.addSample(511);
    EXPECT_EQ(dc.level(), 0);
    // The sum is now 613, and 613 / 512 truncates to 1. The divisor is 512 from the start, however
    // few values have been added.
    dc.addSample(102);
    EXPECT_EQ(dc.level(), 1);
    // The ring holds values up to 65,535 in 16 bits: the largest side the chip mixes, 49,149,
    // leaves the sum as it came once the ring turns over.
    dc.reset();
    // The three extra values make the ring replace its oldest entries. The sum stays at 512 ×
    // 49,149 just when each old value is subtracted exactly as it was added, which a signed 16-bit
    // slot would break for values above 32,767.
    for (int i = 0; i < 512 + 3; i++)
        dc.addSample(49149);
    EXPECT_EQ(dc.runningSum(), 512 * 49149);
    for (int i = 0; i < 512; i++)
        dc.addSample(0);
    EXPECT_EQ(dc.runningSum(), 0);
    dc.reset();
    for (int i = 0; i < 512; i++)
        dc.addSample(i < 256 ? 1000 : 3);
    EXPECT_EQ(dc.level(), (256 * 1000 + 256 * 3) / 512);
    for (int i = 0; i < 256; i++)
        dc.addSample(3);   // the 1000s leave the ring oldest first
    EXPECT_EQ(dc.runningSum(), 512 * 3);
    EXPECT_EQ(dc.level(), 3);
    // 768 values have been added since the reset, and 768 - 512 puts the next slot at 256.
    EXPECT_EQ(dc.position(), 256);
}

TEST(ChipLowpass, HistoryStandsStillWhileOffAndIsClearedByReset)
{
    auto chip = newChip();
    renderSamples(*chip, 2);   // filter on: history 60, 60
    chip->setLowpass(false);
    chip->setRegister(8, 15);  // the mix jumps to 10,962
    // Off: y = 10,962 - (60 + 60 + 10,962) / 512.
    EXPECT_EQ(renderSamples(*chip, 1)[0], 10941);
    EXPECT_EQ(chip->snapshot().lowpassPrev, 60);
    EXPECT_EQ(chip->snapshot().lowpassPrevPrev, 60);
    chip->setLowpass(true);
    // y = 10,919 and 10,898; the first two filtered samples still see the old 60s.
    std::vector<ymsample> out = renderSamples(*chip, 2);
    // Half of the previous sample 60, a quarter of the new one and a quarter of the 60 before
    // that: 30 + 2,729 + 15 = 2,774. The unfiltered 10,941 rendered in between never entered the
    // history.
    EXPECT_EQ(out[0], 30 + (10919 >> 2) + 15);
    EXPECT_EQ(out[1], (10919 >> 1) + (10898 >> 2) + 15);

    // After a reset the history is zero, whatever happened while the filter was off.
    chip->reset();
    chip->setLowpass(false);
    // These three samples of 60 must not enter the history. If they did, the filtered output would
    // begin at 60 instead of 15.
    renderSamples(*chip, 3);
    chip->setLowpass(true);
    out = renderSamples(*chip, 3);
    EXPECT_EQ(out, (std::vector<ymsample>{15, 45, 60}));
}

TEST(ChipLowpass, NegativeValuesShiftTowardMinusInfinity)
{
    // Full volume fills the DC ring; at volume 0 the output falls well below zero while the
    // ring drains. The filtered chip must give (y[-2] >> 2) + (y[-1] >> 1) + (y >> 2) of what
    // the unfiltered one gives, with arithmetic shifts.
    auto filtered = newChip(), plain = newChip();
    plain->setLowpass(false);
    std::vector<ymsample> out, y;
    // Both chips get the same writes and sample counts, so y holds at each index exactly the value
    // that went into the filter for out.
    for (YmChip* chip : {filtered.get(), plain.get()}) {
        chip->setRegister(8, 15);
        std::vector<ymsample>& to = chip == plain.get() ? y : out;
        to = renderSamples(*chip, 600);
        chip->setRegister(8, 0);
        const std::vector<ymsample> more = renderSamples(*chip, 20);
        to.insert(to.end(), more.begin(), more.end());
    }
    int oddNegatives = 0;
    // Starting at 602, two samples after the volume drop, keeps all three inputs of the filter on
    // the negative side.
    for (size_t n = 602; n < out.size(); n++) {
        ASSERT_LT(y[n], 0) << n;
        oddNegatives += (y[n] & 1) != 0;
        EXPECT_EQ(out[n], (y[n - 2] >> 2) + (y[n - 1] >> 1) + (y[n] >> 2)) << "sample " << n;
    }
    // Odd values are where a shift and a truncating division part: -5 >> 1 is -3, but -5 / 2 is
    // -2. Without any of them the comparison would prove little.
    EXPECT_GT(oddNegatives, 0);
}

// ---------------------------------------------------------------------------------------------
// Sample-drums

TEST(ChipDrum, LevelsAreTheSampleTimes255Over6)
{
    struct Case {
        ymu8 sample;
        yms32 level;
    };
    const Case cases[] = {{255, 10837}, {128, 5440}, {1, 42}, {0, 0}};
    for (const Case& c : cases) {
        auto chip = newChip();
        chip->setRegister(7, 0);   // tone and noise enabled: the drum forces them off
        chip->setRegister(0, 200);
        // Envelope mode with fixed level 15: the drum has to override both for its own level to
        // reach the mix.
        chip->setRegister(8, 0x1F);
        chip->startDrum(0, &c.sample, 1, 8000);
        renderSamples(*chip, 1);
        EXPECT_EQ(chip->snapshot().fixedVolume[0], c.level) << int(c.sample);
        EXPECT_EQ(chip->snapshot().dcRing[0], c.level + 20 + 20) << int(c.sample);
    }
}

TEST(ChipDrum, StepsFromFrequencyWithoutOverflow)
{
    struct Case {
        yms32 hz;
        ymu32 step;
    };
    // The step has 15 fraction bits, so 32,768 is one drum byte per sample: 8,000 × 32,768 /
    // 44,100 = 5,944. The last case needs a 64-bit product, though its quotient fits 32 bits.
    const Case cases[] = {{8000, 5944}, {614400, 456522}, {44100, 32768}, {0, 0},
                          {0x7FFFFFFF, static_cast<ymu32>(0x7FFFFFFFll * 32768 / 44100)}};
    static const ymu8 data[2] = {1, 2};
    for (const Case& c : cases) {
        auto chip = newChip();
        chip->startDrum(2, data, 2, c.hz);
        EXPECT_EQ(chip->snapshot().voices[2].drumStep, c.step) << c.hz;
        EXPECT_EQ(chip->snapshot().voices[2].drumActive, 1);
        EXPECT_EQ(chip->snapshot().voices[2].drumPos, 0u);
    }
}

TEST(ChipDrum, OneByteDrumEndsOnceItsPositionReachesAWholeByte)
{
    // 8,000 Hz: 5,944 per sample, so the sixth advance (35,664) passes 32,768.
    static const ymu8 one = 200;
    auto chip = newChip();
    chip->startDrum(1, &one, 1, 8000);
    renderSamples(*chip, 5);
    EXPECT_EQ(chip->snapshot().voices[1].drumActive, 1);
    renderSamples(*chip, 1);
    EXPECT_EQ(chip->snapshot().voices[1].drumActive, 0);
    // The position stays at 35,664, where the last advance left it: ending the drum clears the
    // active flag and does not rewind.
    EXPECT_EQ(chip->snapshot().voices[1].drumPos, 6u * 5944);
    for (int n = 0; n < 6; n++)
        EXPECT_EQ(chip->snapshot().dcRing[n], 40 + 200 * 255 / 6) << n;
}

TEST(ChipDrum, EndedDrumLeavesItsLevelAndMasksUntilRegistersAreWritten)
{
    static const ymu8 data[3] = {10, 60, 90};
    auto chip = newChip(48 * 44100);
    chip->setRegister(2, 48);
    chip->setRegister(7, 0);
    chip->startDrum(1, data, 3, 44100);   // one byte per sample
    renderSamples(*chip, 10);
    EXPECT_EQ(chip->snapshot().voices[1].drumActive, 0);
    for (int n = 0; n < 10; n++)
        EXPECT_EQ(chip->snapshot().dcRing[n], (n < 3 ? data[n] : 90) * 255 / 6 + 40) << n;
    // Register 9 restores the volume, register 7 the tone: the square comes back.
    chip->setRegister(9, 15);
    EXPECT_EQ(chip->snapshot().fixedVolume[1], levels[15]);
    // Writing the volume brings back the level alone. The masks the drum forced to 0xFFFF stay
    // until the mixer register is written, even if its value is the same as before.
    EXPECT_EQ(chip->snapshot().toneMask[1], 0xFFFFu);
    chip->setRegister(7, 0);
    EXPECT_EQ(chip->snapshot().toneMask[1], 0u);
    EXPECT_EQ(chip->snapshot().noiseMask[1], 0u);
}

TEST(ChipDrum, NullOrEmptyStartLeavesThePlayingDrum)
{
    static const ymu8 data[4] = {1, 2, 3, 4};
    auto chip = newChip();
    chip->startDrum(0, data, 4, 8000);
    renderSamples(*chip, 3);
    // The copy is taken after three samples, so the position is no longer 0 and a restart would
    // show. The calls below also use another frequency, so a start that was refused after changing
    // the step would be caught too.
    EffectVoice before = chip->snapshot().voices[0];
    chip->startDrum(0, nullptr, 4, 16000);
    chip->startDrum(0, data + 1, 0, 16000);
    const ChipSnapshot after = chip->snapshot();
    EXPECT_EQ(memcmp(&after.voices[0], &before, sizeof before), 0);
}

TEST(ChipDrum, SamplesLongerThan17BitsWrapToTheirStart)
{
    // The position has 17 integer bits: a drum of more than 131,072 bytes never ends, and
    // reads stay inside the sample.
    std::vector<ymu8> big(140000, 7);
    // Byte 0 differs from all the others, so its level can be heard when the position is back at
    // the start.
    big[0] = 250;
    auto chip = newChip();
    chip->startDrum(0, big.data(), static_cast<ymu32>(big.size()), 44100 * 32);
    // The step is 32 × 32,768 = 2^20, and 4,096 such steps make 2^32, so the position wraps to
    // exactly 0.
    renderSamples(*chip, 131072 / 32);
    EXPECT_EQ(chip->snapshot().voices[0].drumPos, 0u);
    EXPECT_EQ(chip->snapshot().voices[0].drumActive, 1);
    renderSamples(*chip, 1);
    EXPECT_EQ(chip->snapshot().fixedVolume[0], 250 * 255 / 6);
}

// ---------------------------------------------------------------------------------------------
// SID squares

TEST(ChipSid, StepIsTheTimerFrequencyTimesTheTruncatedNegativeQuotient)
{
    struct Case {
        yms32 hz;
        yms32 rate;
        ymu32 step;
    };
    // The quotient is -2^31 / 44,100 truncated to -48,695, and the step is that times the
    // frequency, kept in 32 bits: 1,000 × -48,695 is stored as 4,246,272,296. Truncating before
    // multiplying matters, since the lost fraction grows with the frequency.
    const Case cases[] = {
        {1000, 44100, 4246272296u},
        {100, 44100, static_cast<ymu32>(-4869500)},
        {0, 44100, 0},
        {2457600, 44100, 586252288u},   // the product wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz at " << c.rate);
        ASSERT_EQ(c.rate, ym::outputRate);
        YmChip chip(2000000, 1);
        chip.startSid(1, c.hz, 0x3C);
        EXPECT_EQ(chip.snapshot().voices[1].sidStep, c.step);
        // Just the low nibble of the volume is kept: 0x3C gives 12. The sync-buzzer treats its
        // shape the same way, 0x1D giving 13.
        EXPECT_EQ(chip.snapshot().voices[1].sidVolume, 12);
        chip.startSyncBuzzer(c.hz, 0x1D);
        EXPECT_EQ(chip.snapshot().syncBuzzerStep, c.step);
        EXPECT_EQ(chip.snapshot().envShape, 13);
    }
}

TEST(ChipSid, SwitchesEvery441SamplesAt100Hz)
{
    auto chip = newChip();
    chip->startSid(0, 100, 15);
    for (int n = 1; n <= 1400; n++) {
        renderSamples(*chip, 1);
        // Low for sample 1, high for 2..442, low for 443..883, high for 884..1324, ...
        bool high = n >= 2 && ((n - 2) / 441) % 2 == 0;
        ASSERT_EQ(chip->snapshot().fixedVolume[0], high ? levels[15] : 20) << "sample " << n;
        // The square is made by writing the volume register itself, so reading register 8 gives
        // the current half, and the low half plays the level 20 of volume 0.
        ASSERT_EQ(chip->getRegister(8), high ? 15 : 0) << "sample " << n;
    }
}

TEST(ChipSid, PhaseRunsOnWhileStoppedAndRestartsWithoutABreak)
{
    auto chip = newChip();
    chip->setRegister(8, 0x10);   // following the envelope until the SID writes the register
    chip->startSid(0, 100, 9);
    EXPECT_EQ(chip->snapshot().voices[0].sidPos, 0u);
    renderSamples(*chip, 100);
    // The write of volume 9 has bit 4 clear, so it also takes the channel off the envelope.
    EXPECT_EQ(chip->snapshot().volumeSource[0], 0);
    chip->stopSid(0);
    renderSamples(*chip, 50);
    // 100 samples while playing and 50 while stopped all count: stopping silences the effect but
    // keeps its step, so the phase goes on.
    EXPECT_EQ(chip->snapshot().voices[0].sidPos, static_cast<ymu32>(150 * -4869500));
    EXPECT_EQ(chip->snapshot().voices[0].sidStep, static_cast<ymu32>(-4869500));
    EXPECT_EQ(chip->snapshot().voices[0].sidVolume, 9);
    chip->startSid(0, 100, 9);
    EXPECT_EQ(chip->snapshot().voices[0].sidPos, static_cast<ymu32>(150 * -4869500));
}

TEST(ChipSid, OverADrumOnOneVoiceOnlyTheSidSoundsAndTheDrumWaits)
{
    static const ymu8 data[8] = {30, 40, 50, 60, 70, 80, 90, 100};
    auto chip = newChip();
    chip->startDrum(2, data, 8, 44100);
    renderSamples(*chip, 2);
    chip->startSid(2, 100, 11);
    renderSamples(*chip, 50);
    // The drum stands at byte 2, where two samples at one byte each had left it. The SID has the
    // voice to itself and the drum neither advances nor ends.
    EXPECT_EQ(chip->snapshot().voices[2].drumPos, 2u * 32768);
    EXPECT_EQ(chip->snapshot().voices[2].drumActive, 1);
    EXPECT_EQ(chip->snapshot().fixedVolume[2], levels[11]);
    chip->stopSid(2);
    renderSamples(*chip, 1);
    // The drum goes on with data[2] = 50, the first byte it had not yet played, and no byte is
    // skipped.
    EXPECT_EQ(chip->snapshot().fixedVolume[2], 50 * 255 / 6);
    EXPECT_EQ(chip->snapshot().voices[2].drumPos, 3u * 32768);
}

TEST(ChipSid, SineSidChangesNothing)
{
    auto chip = newChip();
    chip->setRegister(9, 7);
    YmChip twin(2000000, 1);
    twin.setRegister(9, 7);
    chip->startSidSine(1, 1000, 15);
    std::vector<ymsample> a = renderSamples(*chip, 600);
    std::vector<ymsample> b = renderSamples(twin, 600);
    EXPECT_EQ(a, b);
    // The two fields are joined with OR so that one comparison with 0 requires both to be 0.
    EXPECT_EQ(chip->snapshot().voices[1].sidActive | chip->snapshot().voices[1].sidVolume, 0);
    EXPECT_EQ(chip->snapshot().voices[1].sidStep, 0u);
}

// ---------------------------------------------------------------------------------------------
// Sync-buzzer

TEST(ChipSyncBuzzer, RestartsTheEnvelopeAtTheEndOfSamples1And442And883)
{
    auto chip = newChip();
    chip->setRegister(11, 3);
    chip->setRegister(13, 8);
    renderSamples(*chip, 7);
    ymu32 pos = chip->snapshot().envPos;
    chip->startSyncBuzzer(100, 14);
    EXPECT_EQ(chip->snapshot().envPos, pos) << "starting does not touch the envelope position";
    EXPECT_EQ(chip->snapshot().envShape, 14);
    std::vector<int> restarts;
    for (int n = 1; n <= 1400; n++) {
        renderSamples(*chip, 1);
        // The envelope has a nonzero step, so finding its position at 0 after a sample marks a
        // restart made after that sample's advance.
        if (chip->snapshot().envPos == 0) {
            restarts.push_back(n);
            EXPECT_EQ(chip->snapshot().envPhase, 0);
        }
        // The timer counts down, and the set top bit is the signal to restart the envelope. It is
        // cleared in the same sample; if it stayed set, the envelope would be restarted again on
        // the next one.
        ASSERT_EQ(chip->snapshot().syncBuzzerPos & 0x80000000u, 0u);
    }
    EXPECT_EQ(restarts, (std::vector<int>{1, 442, 883, 1324}));

    chip->stopSyncBuzzer();
    // Stopping zeroes both step and position, unlike stopSid, which lets the phase run on.
    EXPECT_EQ(chip->snapshot().syncBuzzerStep | chip->snapshot().syncBuzzerPos, 0u);
    // Left alone, the envelope passes the end of its first half after about 34 samples, so 1,000
    // samples bring it to phase 1, which restarts would have taken back to 0.
    renderSamples(*chip, 1000);
    EXPECT_NE(chip->snapshot().envPos, 0u);
    EXPECT_EQ(chip->snapshot().envPhase, 1);
}
