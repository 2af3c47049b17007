// The chip's render against the one-sample-at-a-time reference: both are driven through the
// same random register writes, effect starts and stops, filter switches and request sizes, and
// must give the same samples and end in the same state after every request.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chip/YmChip.h"
#include "support/referenceChip.h"

using namespace ym;

namespace {

// What a scenario lets the random driver do besides writing registers.
enum Feature : unsigned {
    drums = 1,
    sids = 2,
    syncBuzzer = 4,
    filterSwitch = 8,
    resets = 16,
    stereo = 32,        // stereo requests among the mono ones, placements at random
    masks = 64,         // channels muted at random
};

struct Scenario {
    const char* what;
    ymu32 clock;
    yms32 outputRate;
    unsigned features;
    int frames;
};

// The fast chip and the reference side by side.
struct ChipPair {
    ChipPair(ymu32 clock, yms32 rate)
        : fast(std::make_unique<YmChip>(clock, 1)),
          reference(std::make_unique<ReferenceChip>(clock, 1, rate))
    {
    }
    void setRegister(int r, int v)
    {
        fast->setRegister(r, v);
        reference->setRegister(r, v);
    }
    void setChannelMask(ymu32 mask)
    {
        fast->setChannelMask(mask);
        reference->setChannelMask(mask);
    }
    void setPanning(const yms32 order[3], yms32 weight)
    {
        fast->setPanning(order, weight);
        reference->setPanning(order, weight);
    }
    std::unique_ptr<YmChip> fast;
    std::unique_ptr<ReferenceChip> reference;
};

// The channel whose fixed volume a channel plays, 3 for the envelope, -1 for a reference that
// points anywhere else.
int sourceOf(const ChipSnapshot& chip, int c)
{
    return chip.volumeSource[c];
}
int sourceOf(const ReferenceChip& chip, int c)
{
    for (int k = 0; k < 3; k++)
        if (chip.volumeSource[c] == &chip.fixedVolume[k])
            return k;
    return chip.volumeSource[c] == &chip.envVolume ? ChipSnapshot::envelopeSource : -1;
}

// The DC adjuster's ring slot k, its position and its sum.
yms32 dcValue(const ChipSnapshot& chip, int k) { return chip.dcRing[k]; }
yms32 dcValue(const ReferenceChip& chip, int k) { return chip.dcAdjuster.ring[k]; }
yms32 dcPosition(const ChipSnapshot& chip) { return chip.dcPos; }
yms32 dcPosition(const ReferenceChip& chip) { return chip.dcAdjuster.pos; }
yms32 dcSum(const ChipSnapshot& chip) { return chip.dcSum; }
yms32 dcSum(const ReferenceChip& chip) { return chip.dcAdjuster.sum; }

// Every field of the model, as a list of named values, so that a difference names its field.
template <class Chip>
std::vector<std::pair<std::string, long long>> stateOf(const Chip& chip)
{
    std::vector<std::pair<std::string, long long>> s;
    auto add = [&s](const std::string& name, long long v) { s.emplace_back(name, v); };
    for (int r = 0; r < 14; r++)
        add("registers[" + std::to_string(r) + "]", chip.registers[r]);
    for (int c = 0; c < 3; c++) {
        std::string i = "[" + std::to_string(c) + "]";
        add("toneStep" + i, chip.toneStep[c]);
        add("tonePos" + i, chip.tonePos[c]);
        add("fixedVolume" + i, chip.fixedVolume[c]);
        add("toneMask" + i, chip.toneMask[c]);
        add("noiseMask" + i, chip.noiseMask[c]);
        add("volumeSource" + i, sourceOf(chip, c));
        const auto& v = chip.voices[c];
        add("drumActive" + i, v.drumActive);
        add("drumSize" + i, v.drumSize);
        add("drumData" + i, reinterpret_cast<long long>(v.drumData));
        add("drumPos" + i, v.drumPos);
        add("drumStep" + i, v.drumStep);
        add("sidActive" + i, v.sidActive);
        add("sidPos" + i, v.sidPos);
        add("sidStep" + i, v.sidStep);
        add("sidVolume" + i, v.sidVolume);
    }
    add("envVolume", chip.envVolume);
    add("noiseStep", chip.noiseStep);
    add("noiseAcc", chip.noiseAcc);
    add("noiseShift", chip.noiseShift);
    add("noiseLevel", chip.noiseLevel);
    add("envStep", chip.envStep);
    add("envPos", chip.envPos);
    add("envPhase", chip.envPhase);
    add("envShape", chip.envShape);
    add("syncBuzzerStep", chip.syncBuzzerStep);
    add("syncBuzzerPos", chip.syncBuzzerPos);
    add("lowpassPrevPrev", chip.lowpassPrevPrev);
    add("lowpassPrev", chip.lowpassPrev);
    add("lowpassOn", chip.lowpassOn != 0);
    add("dc.pos", dcPosition(chip));
    add("dc.sum", dcSum(chip));
    for (int k = 0; k < 512; k++)
        add("dc.ring[" + std::to_string(k) + "]", dcValue(chip, k));
    return s;
}

// Request sizes around the edges of the chip's work (1, 2, 3, around 256 and 512, a frame of
// 882 and a long request), and anything in between.
yms32 requestSize(std::mt19937& rng)
{
    static const yms32 edges[] = {0, 1, 2, 3, 4, 5, 255, 256, 257, 511, 512, 513, 882, 4000};
    if (rng() % 3 == 0)
        return edges[rng() % (sizeof(edges) / sizeof(edges[0]))];
    return static_cast<yms32>(rng() % 1500);
}

// One frame of register writes: mostly periods that sound, sometimes the parking and freezing
// values 0 to 5, the mixer and volumes at random, the envelope restarted now and then.
void writeRandomFrame(ChipPair& chips, std::mt19937& rng)
{
    for (int r = 0; r < 13; r++) {
        int v = static_cast<int>(rng() & 0xFF);
        if ((r == 0 || r == 2 || r == 4 || r == 11) && rng() % 8 == 0)
            v = static_cast<int>(rng() % 6);      // parked tone, frozen envelope
        if ((r == 1 || r == 3 || r == 5 || r == 12) && rng() % 3 == 0)
            v = 0;
        if (r == 6 && rng() % 6 == 0)
            v = static_cast<int>(rng() % 3);      // noise standing still
        if (r >= 8 && r <= 10 && rng() % 3 == 0)
            v = 0x10 | static_cast<int>(rng() & 15);   // follow the envelope
        if (rng() % 4 != 0)
            chips.setRegister(r, v);
    }
    if (rng() % 5 == 0)
        chips.setRegister(13, static_cast<int>(rng() & 0xFF));
}

void startRandomEffects(ChipPair& chips, std::mt19937& rng, unsigned features,
                        const std::vector<std::vector<ymu8>>& samples)
{
    for (int v = 0; v < 3; v++) {
        if ((features & sids) && rng() % 2 == 0) {
            chips.fast->stopSid(v);
            chips.reference->stopSid(v);
            if (rng() % 3 != 0) {
                yms32 f = static_cast<yms32>(rng() % 4000);
                yms32 volume = static_cast<yms32>(rng() & 0xFF);
                chips.fast->startSid(v, f, volume);
                chips.reference->startSid(v, f, volume);
            }
        }
        if ((features & drums) && rng() % 6 == 0) {
            const std::vector<ymu8>& s = samples[rng() % samples.size()];
            yms32 f = rng() % 8 == 0 ? static_cast<yms32>(rng() % 700000)
                                     : static_cast<yms32>(rng() % 30000);
            chips.fast->startDrum(v, s.data(), static_cast<ymu32>(s.size()), f);
            chips.reference->startDrum(v, s.data(), static_cast<ymu32>(s.size()), f);
        }
    }
    if (features & syncBuzzer) {
        if (rng() % 3 == 0) {
            chips.fast->stopSyncBuzzer();
            chips.reference->stopSyncBuzzer();
        } else if (rng() % 2 == 0) {
            yms32 f = static_cast<yms32>(rng() % 5000);
            yms32 shape = static_cast<yms32>(rng() & 0xFF);
            chips.fast->startSyncBuzzer(f, shape);
            chips.reference->startSyncBuzzer(f, shape);
        }
    }
}

// Drum samples: one byte, a few bytes, a full-range ramp, and one longer than 2^17 bytes that
// wraps to its start.
std::vector<std::vector<ymu8>> drumSamples(std::mt19937& rng)
{
    std::vector<std::vector<ymu8>> samples = {{255}, {0, 128, 255}, std::vector<ymu8>(256)};
    for (int i = 0; i < 256; i++)
        samples[2][i] = static_cast<ymu8>(i);
    samples.emplace_back(131072 + 777);
    for (ymu8& b : samples.back())
        b = static_cast<ymu8>(rng());
    return samples;
}

} // namespace

TEST(ChipAgainstReference, RandomSongsGiveTheSameSamplesAndState)
{
    const Scenario scenarios[] = {
        {"tones, noise and envelope", 2000000, 44100, 0, 400},
        {"drums, including ones that end inside a request", 2000000, 44100, drums, 400},
        {"SID squares over drums", 2000000, 44100, sids | drums, 400},
        {"sync-buzzer", 2000000, 44100, syncBuzzer, 400},
        {"filter switched on and off", 2000000, 44100, filterSwitch, 400},
        {"every effect, filter switches and resets", 1773400, 44100,
         drums | sids | syncBuzzer | filterSwitch | resets, 600},
        {"noise faster than the output rate", 8000000, 44100, drums | filterSwitch, 300},
        {"a very fast clock: steps that wrap", 0xFFFFFFFFu, 44100, drums | sids | syncBuzzer, 300},
        {"muted channels over every effect", 2000000, 44100,
         drums | sids | syncBuzzer | filterSwitch | masks, 300},
        {"stereo and mono requests, placements and muted channels", 2000000, 44100,
         drums | sids | syncBuzzer | filterSwitch | resets | stereo | masks, 500},
        {"stereo with noise faster than the output rate", 8000000, 44100,
         drums | filterSwitch | stereo, 200},
    };
    // Every form of the render passes this build and processor have (the best one is what a
    // new chip takes).
    const RenderForm forms[] = {RenderForm::baseline, RenderForm::avx2};
    for (RenderForm form : forms) {
        if (renderPasses(form) == nullptr)
            continue;
        for (const Scenario& sc : scenarios) {
            SCOPED_TRACE(sc.what);
            SCOPED_TRACE(form == RenderForm::avx2 ? "AVX2 form" : "baseline form");
            std::mt19937 rng(12345);
            const std::vector<std::vector<ymu8>> samples = drumSamples(rng);
            ChipPair chips(sc.clock, sc.outputRate);
            ASSERT_TRUE(chips.fast->useRenderForm(form));
            std::vector<ymsample> fastOut, referenceOut;
            for (int frame = 0; frame < sc.frames; frame++) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                writeRandomFrame(chips, rng);
                startRandomEffects(chips, rng, sc.features, samples);
                if ((sc.features & filterSwitch) && rng() % 4 == 0) {
                    yms32 on = rng() % 2 ? static_cast<yms32>(rng()) : 0;
                    chips.fast->setLowpass(on != 0);
                    chips.reference->lowpassOn = on;
                }
                if ((sc.features & resets) && rng() % 50 == 0) {
                    chips.fast->reset();
                    chips.reference->reset();
                }
                if ((sc.features & masks) && rng() % 4 == 0)
                    chips.setChannelMask(rng() % 8);
                if ((sc.features & stereo) && rng() % 8 == 0) {
                    yms32 order[3] = {0, 1, 2};
                    std::shuffle(order, order + 3, rng);
                    const yms32 weights[] = {0, 256, 128, static_cast<yms32>(rng() % 257)};
                    chips.setPanning(order, weights[rng() % 4]);
                }
                const bool inStereo = (sc.features & stereo) && rng() % 2 == 0;
                yms32 n = requestSize(rng);
                // Guard samples past the request show that nothing is written beyond it.
                const size_t values = static_cast<size_t>(n) * (inStereo ? 2 : 1);
                fastOut.assign(values + 4, 0x5A5A);
                referenceOut.assign(values + 4, 0x5A5A);
                if (inStereo) {
                    chips.fast->renderStereo(fastOut.data(), n);
                    chips.reference->renderStereo(referenceOut.data(), n);
                } else {
                    chips.fast->render(fastOut.data(), n);
                    chips.reference->render(referenceOut.data(), n);
                }
                for (size_t i = 0; i < fastOut.size(); i++)
                    ASSERT_EQ(fastOut[i], referenceOut[i]) << "sample " << i << " of " << n;
                auto fastState = stateOf(chips.fast->snapshot());
                auto referenceState = stateOf(*chips.reference);
                for (size_t k = 0; k < fastState.size(); k++)
                    ASSERT_EQ(fastState[k].second, referenceState[k].second) << fastState[k].first;
            }
        }
    }
}
