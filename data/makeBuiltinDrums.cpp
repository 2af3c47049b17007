// Makes data/builtinDrums.cpp, the 40 built-in sample-drums of "YM2!" songs.
//
//   makeBuiltinDrums OUTPUT.cpp     writes the source
//   makeBuiltinDrums --check FILE   exits 1 unless FILE is exactly what it would write
//
// Every drum is synthesised here from a few parameters: kicks and toms are sine sweeps falling
// in pitch, snares a tone under noise, hats differentiated (bright) noise, claps three short
// noise bursts and a tail. Integer arithmetic only, with a fixed noise generator, so the output
// is the same on every machine and compiler. Levels are unsigned 8-bit around 128; every drum
// fades out and ends on a run of 128.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

enum DrumType { kick, snare, tom, hat, clap };

struct DrumRecipe {
    uint32_t size;   // bytes, as the format requires
    DrumType type;
    int32_t pitch;   // phase step of the tone at its lowest, 1/65536 cycle per sample
    int32_t decay;   // amplitude loss per sample, 1/65536 of the amplitude
};

// Sizes in table order (24,757 bytes in all); the sounds are ours.
const DrumRecipe recipes[40] = {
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

std::vector<uint8_t> synthesise(const DrumRecipe& recipe, uint32_t index)
{
    std::vector<uint8_t> out(recipe.size, 128);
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
    return out;
}

std::string makeSource()
{
    std::string s;
    s += "// The 40 built-in sample-drums of \"YM2!\" songs: unsigned 8-bit levels, each ending on "
         "a\n// run of 128. Made by data/makeBuiltinDrums.cpp; do not edit by hand.\n";
    s += "#include \"data/builtinDrums.h\"\n\nnamespace ym {\n\nnamespace {\n";
    char line[64];
    for (uint32_t d = 0; d < 40; d++) {
        std::vector<uint8_t> bytes = synthesise(recipes[d], d);
        snprintf(line, sizeof line, "\nconst uint8_t drum%u[%u] = {", d, unsigned(bytes.size()));
        s += line;
        for (size_t i = 0; i < bytes.size(); i++) {
            s += i % 16 == 0 ? "\n   " : "";
            snprintf(line, sizeof line, " %u,", bytes[i]);
            s += line;
        }
        s += "\n};\n";
    }
    s += "\n} // namespace\n\nconst BuiltinDrum builtinDrums[builtinDrumCount] = {\n";
    for (uint32_t d = 0; d < 40; d++) {
        snprintf(line, sizeof line, "    {drum%u, %u},\n", d, unsigned(recipes[d].size));
        s += line;
    }
    s += "};\n\n} // namespace ym\n";
    return s;
}

bool readWhole(const char* path, std::string& text)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string source = makeSource();
    if (argc == 3 && strcmp(argv[1], "--check") == 0) {
        std::string committed;
        if (!readWhole(argv[2], committed)) {
            fprintf(stderr, "makeBuiltinDrums: cannot read %s\n", argv[2]);
            return 1;
        }
        if (committed != source) {
            fprintf(stderr, "makeBuiltinDrums: %s differs from what the generator makes\n",
                    argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: makeBuiltinDrums OUTPUT.cpp | --check FILE\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(source.data(), 1, source.size(), f) != source.size() || fclose(f) != 0) {
        fprintf(stderr, "makeBuiltinDrums: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
