#include "data/drumSynthesis.h"

#include <string.h>

#include "data/builtinDrums.h"

namespace ym {

namespace {

enum DrumType { kick, snare, tom, hat, clap };

struct DrumRecipe {
    uint32_t size;   // bytes, as the format requires
    DrumType type;
    int32_t pitch;   // phase step of the tone at its lowest, 1/65536 cycle per sample
    int32_t decay;   // amplitude loss per sample, 1/65536 of the amplitude
};

// Sizes in table order; the sounds are ours.
constexpr DrumRecipe recipes[builtinDrumCount] = {
    {631, kick, 900, 420},    {631, kick, 1100, 380},   {490, snare, 2600, 520},
    {490, snare, 3000, 560},  {699, kick, 800, 330},    {505, snare, 2300, 500},
    {727, tom, 1500, 300},    {480, tom, 2000, 420},    {2108, hat, 0, 90},
    {4231, hat, 0, 48},       {378, clap, 0, 700},      {1527, tom, 1000, 140},
    {258, hat, 0, 1000},      {258, hat, 0, 900},       {451, snare, 2800, 560},
    {1795, kick, 650, 120},   {271, hat, 0, 950},       {633, snare, 2100, 380},
    {1379, tom, 1200, 160},   {147, hat, 0, 1700},      {139, hat, 0, 1800},
    {85, hat, 0, 2800},       {150, hat, 0, 1600},      {507, clap, 0, 520},
    {230, snare, 3400, 1000}, {120, hat, 0, 2000},      {271, kick, 1300, 900},
    {293, clap, 0, 850},      {391, tom, 2400, 600},    {391, tom, 2800, 600},
    {391, tom, 3200, 600},    {407, kick, 1000, 620},   {407, snare, 2500, 640},
    {407, clap, 0, 640},      {317, hat, 0, 780},       {407, snare, 3200, 640},
    {311, kick, 1200, 800},   {459, clap, 0, 560},      {329, hat, 0, 760},
    {656, tom, 1700, 380},
};

constexpr uint32_t recipeBytes(int from)
{
    return from == builtinDrumCount ? 0 : recipes[from].size + recipeBytes(from + 1);
}
static_assert(recipeBytes(0) == builtinDrumBytes, "the drums' sizes add up to builtinDrumBytes");

// A fixed linear congruential generator: the same noise everywhere.
struct Noise {
    uint32_t state;
    int32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return int32_t((state >> 16) & 0xFFFF) - 32768;  // -32768..32767
    }
};

// A sine-like wave from a parabola per half cycle: phase 0..65535 is one cycle, result
// -32768..32768.
int32_t parabolicSine(uint32_t phase)
{
    int32_t x = int32_t(phase & 0x7FFF);
    int32_t y = (x * (32768 - x)) >> 13;
    return (phase & 0x8000) ? -y : y;
}

void synthesise(const DrumRecipe& recipe, uint32_t index, uint8_t* out)
{
    memset(out, 128, recipe.size);
    uint32_t tail = recipe.size / 8 > 16 ? recipe.size / 8 : 16;
    uint32_t body = recipe.size - tail;
    Noise noise{0x9E3779B9u ^ (index * 2654435761u)};
    int64_t amp = 65536;      // amplitude envelope, 16 fraction bits
    int64_t sweep = 65536;    // pitch envelope of kicks and toms, falls faster than amp
    uint32_t phase = 0;
    int32_t previousNoise = 0;
    for (uint32_t i = 0; i < body; i++) {
        int32_t v = 0;  // -32768..32767 before the envelope
        switch (recipe.type) {
        case kick:
        case tom: {
            int32_t rise = recipe.type == kick ? recipe.pitch * 4 : recipe.pitch;
            phase += uint32_t(recipe.pitch + ((rise * sweep) >> 16));
            sweep -= (sweep * (recipe.type == kick ? 1400 : 500)) >> 16;
            v = parabolicSine(phase);
            break;
        }
        case snare:
            phase += uint32_t(recipe.pitch);
            v = (parabolicSine(phase) * 2 + noise.next() * 3) / 5;
            break;
        case hat: {
            int32_t n = noise.next();
            v = (n - previousNoise) / 2;
            previousNoise = n;
            break;
        }
        case clap: {
            // Three bursts, each restarting the envelope, then the decaying tail.
            uint32_t burst = body / 10;
            if (i == burst || i == 2 * burst)
                amp = 65536;
            int32_t n = noise.next();
            v = (n - previousNoise / 2) * 2 / 3;
            previousNoise = n;
            break;
        }
        }
        amp -= (amp * recipe.decay) >> 16;
        // A linear fade over the last quarter of the body, so the run of 128 follows smoothly.
        int64_t fade = 65536;
        uint32_t fadeStart = body - body / 4;
        if (i >= fadeStart)
            fade = int64_t(body - i) * 65536 / int64_t(body / 4 ? body / 4 : 1);
        int64_t level = ((int64_t(v) * amp >> 16) * fade >> 16) / 256;  // -128..128
        int64_t byte = 128 + level;
        out[i] = uint8_t(byte < 0 ? 0 : byte > 255 ? 255 : byte);
    }
}

} // namespace

uint32_t builtinDrumSize(int index)
{
    return recipes[index].size;
}

void synthesiseDrum(int index, uint8_t* out)
{
    synthesise(recipes[index], uint32_t(index), out);
}

} // namespace ym
