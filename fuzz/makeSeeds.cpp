// Writes the seed corpus of every fuzz target: a small song of each kind and its archived
// form, made with the project's own writers and packer, so that the seeds follow the formats as
// the loaders read them (the -lh6- and -lh7- depack seeds come from the suites' archives of
// another archiver, tests/data/lha/). Deterministic: the same tree gives the same bytes.
//
//     makeFuzzSeeds OUTPUT_DIR    (writes OUTPUT_DIR/TARGET/NAME for every target)
//
// The seeds are small on purpose (a few hundred bytes each): libFuzzer mutates small inputs
// fastest, and a few frames reach every effect and every player path.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "lh5/Lh5Packer.h"
#include "lh5/lhaHeader.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

struct Seed {
    std::string name;
    Bytes bytes;
};

// A fixed pseudo-random sequence for frame and sample bytes.
struct Lcg {
    ymu32 state;
    ymu8 next()
    {
        state = state * 1103515245u + 12345u;
        return ymu8(state >> 16);
    }
};

// Frame rows of 14 or 16 bytes: tones, noise, mixer, volumes and envelope that vary per frame,
// with the effect controls of each row left to the caller.
Bytes registerFrames(size_t frames, size_t rowBytes, ymu32 seed)
{
    Lcg lcg{seed};
    Bytes rows(frames * rowBytes, 0);
    for (size_t f = 0; f < frames; f++) {
        ymu8* row = &rows[f * rowBytes];
        for (int r = 0; r < 6; r++)
            row[r] = lcg.next() & (r % 2 ? 0x0F : 0xFF);
        row[6] = lcg.next() & 0x1F;
        row[7] = lcg.next() & 0x3F;
        row[8] = 0x0F;
        row[9] = lcg.next() & 0x0F;
        row[10] = f % 3 ? 0x10 : 0x08;  // envelope on some frames
        row[11] = lcg.next();
        row[12] = 0;
        row[13] = f % 2 ? 255 : ymu8(lcg.next() & 0x0F);
    }
    return rows;
}

Seed ym2Song()
{
    RegisterSong song;
    song.format = RegisterFormat::ym2;
    song.frames = registerFrames(6, 14, 2);
    // Drum frames: bit 7 of byte 10 with a built-in drum number, byte 12 the rate divider; one
    // names a drum past the 40 built-in ones.
    const ymu8 drumFrames[][2] = {{0, 0x80 | 3}, {2, 0x80 | 39}, {4, 0x80 | 45}};
    for (const auto& d : drumFrames) {
        song.frames[d[0] * 14 + 10] = d[1];
        song.frames[d[0] * 14 + 12] = 40;
    }
    return {"ym2-drums", writeRegisterSong(song)};
}

Seed ym3Song(RegisterFormat format, const char* name)
{
    RegisterSong song;
    song.format = format;
    song.frames = registerFrames(5, 14, 3);
    song.loopStartFrame = 2;
    return {name, writeRegisterSong(song)};
}

Seed ym5Song()
{
    RegisterSong song;
    song.format = RegisterFormat::ym5;
    song.frames = registerFrames(6, 16, 5);
    song.fourBitDrums = true;
    song.drums = {{0x0, 0xF, 0x3, 0x8, 0xC, 0x1}, {0x7, 0x7, 0x2}};
    song.loopStartFrame = 1;
    // SID square on channel A (byte 1 bits 5-4, predivisor in byte 6, count in byte 14) and a
    // sample-drum on channel B (byte 3, predivisor in byte 8, count in byte 15); the drum number
    // is in byte 8 + channel.
    for (size_t f = 0; f < 6; f++) {
        ymu8* row = &song.frames[f * 16];
        row[1] |= 0x10;
        row[6] |= 0x40;
        row[14] = ymu8(20 + f);
        if (f % 2 == 0) {
            row[3] |= 0x20;
            row[8] = 0x60;
            row[9] = ymu8(f / 2 % 3);  // drum 0, 1 and 2 (past the table)
            row[15] = 30;
        }
    }
    return {"ym5-sid-drum", writeRegisterSong(song)};
}

Seed ym6Song(bool interleaved, const char* name)
{
    RegisterSong song;
    song.format = RegisterFormat::ym6;
    song.interleaved = interleaved;
    song.frames = registerFrames(8, 16, interleaved ? 6 : 7);
    if (interleaved) {
        song.drums = {{128, 200, 30, 128}, {}, {90, 160}};
        song.additionalData = {1, 2, 3};
        // The four effect types in both slots: code bytes 1 and 3 (type in bits 7-6, channel + 1
        // in bits 5-4), timer bytes 6 and 8, count bytes 14 and 15.
        for (size_t f = 0; f < 8; f++) {
            ymu8* row = &song.frames[f * 16];
            ymu8 type = ymu8(f % 4);
            row[1] = ymu8((row[1] & 0x0F) | type << 6 | (f % 3 + 1) << 4);
            row[6] = ymu8((row[6] & 0x1F) | 0x20 * (1 + f % 7));
            row[14] = ymu8(1 + 37 * f);
            row[3] = ymu8((row[3] & 0x0F) | ((type + 1) % 4) << 6 | 0x30);
            row[8] = ymu8(0x80 | (f % 4));
            row[10] = ymu8(f % 4);
            row[15] = ymu8(200 - f);
        }
    } else {
        song.frameRate = 60;
        song.chipClock = 1000000;
        song.loopStartFrame = 7;
    }
    return {name, writeRegisterSong(song)};
}

Seed mixSong(bool signedSamples, const char* name)
{
    MixSongLayout song;
    song.attributeWord = signedSamples ? 1 : 0;
    Lcg lcg{11};
    song.samples.resize(300);
    for (ymu8& s : song.samples)
        s = lcg.next();
    if (signedSamples) {
        song.blocks = {{0, 300, 1, 22050}};
    } else {
        // A repeat count above 32, a block inside another, a slow and a fast rate.
        song.blocks = {{0, 100, 2, 8000}, {100, 150, 40, 44100}, {20, 10, 3, 11025}};
    }
    return {name, writeMixSong(song)};
}

Seed trackerSong(bool ymt2, const char* name)
{
    TrackerSongLayout song;
    song.ymt2 = ymt2;
    song.voiceCount = ymt2 ? 3 : 2;
    song.attributeWord = ymt2 ? 1 : 0;
    song.freqShift = ymt2 ? 2 : 0;
    song.loopStartFrame = 1;
    Lcg lcg{13};
    for (int s = 0; s < 3; s++) {
        TrackerSampleLayout sample;
        sample.data.resize(size_t(40 + 30 * s));
        for (ymu8& b : sample.data)
            b = lcg.next();
        sample.repeatLength = ymu16(s == 2 ? 500 : 10 * s);  // one longer than its sample
        song.samples.push_back(sample);
    }
    const size_t frames = 4;
    for (size_t f = 0; f < frames; f++) {
        for (size_t v = 0; v < song.voiceCount; v++) {
            ymu8 sample = (f + v) % 4 == 3 ? 255 : ymu8((f + v) % 4);  // 3: beyond the table
            ymu8 volume = ymu8((20 * v + 13 * f) % 64 | ((f + v) % 2 ? 0x40 : 0));
            ymu16 freq = f == 3 && v == 0 ? 0 : ymu16(4000 + 3000 * v + 1000 * f);
            song.frames.insert(song.frames.end(),
                               {sample, volume, ymu8(freq >> 8), ymu8(freq & 0xFF)});
        }
    }
    return {name, writeTrackerSong(song)};
}

// Songs the loader must refuse: the retired tag and a damaged check string.
std::vector<Seed> refusedSongs()
{
    Bytes ym4 = {'Y', 'M', '4', '!', 'T', 'u', 'R', 'b', 'I', 'n', 'E', '!', 0, 0, 0, 1};
    Bytes badCheck = ym6Song(false, "").bytes;
    badCheck[9] ^= 0x20;
    return {{"ym4-refused", ym4}, {"ym6-bad-check", badCheck}};
}

std::vector<Seed> rawSongs()
{
    std::vector<Seed> songs = {ym2Song(),
                               ym3Song(RegisterFormat::ym3, "ym3"),
                               ym3Song(RegisterFormat::ym3b, "ym3b-loop"),
                               ym5Song(),
                               ym6Song(true, "ym6-effects"),
                               ym6Song(false, "ym6-plain"),
                               mixSong(false, "mix-unsigned"),
                               mixSong(true, "mix-signed"),
                               trackerSong(false, "ymt1"),
                               trackerSong(true, "ymt2")};
    for (Seed& s : refusedSongs())
        songs.push_back(s);
    return songs;
}

Bytes archiveOf(const Seed& song)
{
    return ym::Lh5Packer::packArchive(song.bytes.data(), song.bytes.size(), song.name + ".ym");
}

// Archives for fuzzLoad: a few songs packed whole, and the header cases the unwrapping tells
// apart (another method, a header level other than 0, packed data shorter than declared, a
// block cut inside its header).
std::vector<Seed> archivedSongs(const std::vector<Seed>& songs)
{
    std::vector<Seed> archives;
    for (const Seed& s : songs)
        if (s.name == "ym6-effects" || s.name == "mix-unsigned" || s.name == "ymt2" ||
            s.name == "ym2-drums")
            archives.push_back({s.name + ".lzh", archiveOf(s)});
    Bytes base = archives.front().bytes;
    Bytes method = base;
    method[5] = '1';
    Bytes level = base;
    level[20] = 1;
    Bytes shortData = base;
    shortData.resize(base.size() / 2);
    Bytes cutHeader(base.begin(), base.begin() + 16);
    archives.push_back({"archive-lh1", method});
    archives.push_back({"archive-level1", level});
    archives.push_back({"archive-short-data", shortData});
    archives.push_back({"archive-cut-header", cutHeader});
    return archives;
}

// fuzzDepack reads the unpacked size from its first two bytes, big-endian.
Seed depackSeed(const std::string& name, const Bytes& plain)
{
    Bytes seed = {ymu8(plain.size() >> 8), ymu8(plain.size() & 0xFF)};
    Bytes stream = ym::Lh5Packer::packStream(plain.data(), plain.size());
    seed.insert(seed.end(), stream.begin(), stream.end());
    return {name, seed};
}

// Bits of an LH5 stream, most significant first.
struct BitWriter {
    Bytes bytes;
    int used = 8;
    void put(ymu32 value, int bits)
    {
        for (int i = bits - 1; i >= 0; i--) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() = ymu8(bytes.back() | ((value >> i) & 1) << (7 - used));
            used++;
        }
    }
};

// Canonical codes of the method from their lengths: by length, then by symbol.
std::vector<ymu32> canonicalCodes(const std::vector<int>& lengths)
{
    std::vector<ymu32> codes(lengths.size(), 0);
    ymu32 code = 0;
    for (int len = 1; len <= 16; len++) {
        for (size_t s = 0; s < lengths.size(); s++)
            if (lengths[s] == len)
                codes[s] = code++;
        code <<= 1;
    }
    return codes;
}

// A length of the two small codes: three bits up to 6, else 7 as three 1 bits and one more 1
// bit for each step above 7, ended by a 0 bit.
void putAuxLength(BitWriter& out, int length)
{
    if (length < 7) {
        out.put(ymu32(length), 3);
        return;
    }
    out.put(7, 3);
    for (int i = 7; i < length; i++)
        out.put(1, 1);
    out.put(0, 1);
}

// One block whose literal-and-length and distance codes both have codes of 13 bits, longer than
// their lookup tables (12 and 8 bits): decoding them walks the trees. The packer never writes
// such skewed codes for data small enough to be a seed.
Seed longCodeStream()
{
    // Lengths 1, 2, ... 12, 13, 13: a complete code of 14 symbols.
    const int skewed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13};
    std::vector<int> literal(510, 0);
    std::vector<int> literalSymbols;
    for (int i = 0; i < 13; i++)
        literalSymbols.push_back(0x41 + i);  // the bytes 'A' to 'M'
    literalSymbols.push_back(256);           // a match of 3 bytes
    for (size_t i = 0; i < 14; i++)
        literal[size_t(literalSymbols[i])] = skewed[i];
    std::vector<int> distance(skewed, skewed + 14);
    // The code-length code: all 19 symbols, 13 of 4 bits and 6 of 5 bits.
    std::vector<int> codeLength(19, 4);
    for (size_t i = 13; i < 19; i++)
        codeLength[i] = 5;
    const std::vector<ymu32> literalCodes = canonicalCodes(literal);
    const std::vector<ymu32> distanceCodes = canonicalCodes(distance);
    const std::vector<ymu32> codeLengthCodes = canonicalCodes(codeLength);

    // Every byte, then a match at each distance class (extra bits 0).
    std::vector<std::pair<int, int>> symbols;  // literal-and-length symbol, distance class
    size_t outputSize = 0;
    for (int i = 0; i < 13; i++, outputSize++)
        symbols.push_back({literalSymbols[size_t(i)], -1});
    for (int j = 0; j < 14; j++, outputSize += 3)
        symbols.push_back({256, j});

    BitWriter out;
    out.put(ymu32(symbols.size()), 16);
    out.put(19, 5);
    for (size_t i = 0; i < 19; i++) {
        putAuxLength(out, codeLength[i]);
        if (i == 2)
            out.put(0, 2);  // no zero run after the third length
    }
    out.put(257, 9);  // literal lengths up to symbol 256
    auto putCodeLength = [&](int symbol) {
        out.put(codeLengthCodes[size_t(symbol)], codeLength[size_t(symbol)]);
    };
    for (size_t i = 0; i < 257;) {
        if (literal[i] != 0) {
            putCodeLength(literal[i] + 2);
            i++;
            continue;
        }
        size_t run = 0;
        while (i + run < 257 && literal[i + run] == 0)
            run++;
        if (run >= 20) {
            putCodeLength(2);
            out.put(ymu32(run - 20), 9);
        } else if (run >= 3) {
            putCodeLength(1);
            out.put(ymu32(run - 3), 4);
        } else {
            putCodeLength(0);
            run = 1;
        }
        i += run;
    }
    out.put(14, 4);
    for (int length : distance)
        putAuxLength(out, length);
    for (const auto& [symbol, distanceClass] : symbols) {
        out.put(literalCodes[size_t(symbol)], literal[size_t(symbol)]);
        if (distanceClass >= 0) {
            out.put(distanceCodes[size_t(distanceClass)], distance[size_t(distanceClass)]);
            if (distanceClass > 1)
                out.put(0, distanceClass - 1);
        }
    }
    Bytes seed = {ymu8(outputSize >> 8), ymu8(outputSize & 0xFF)};
    seed.insert(seed.end(), out.bytes.begin(), out.bytes.end());
    return {"long-codes", seed};
}

// Raw streams: songs, a long run (matches of 256 at distance 1), and data just over one 8 KiB
// chunk with repeats reaching a full window back.
std::vector<Seed> depackSeeds(const std::vector<Seed>& songs)
{
    std::vector<Seed> seeds;
    for (const Seed& s : songs)
        if (s.name == "ym6-effects" || s.name == "mix-unsigned" || s.name == "ymt1")
            seeds.push_back(depackSeed(s.name, s.bytes));
    seeds.push_back(depackSeed("run", Bytes(3000, 0x55)));
    Lcg lcg{17};
    Bytes window(8193);
    for (size_t i = 0; i < window.size(); i++)
        window[i] = i < 64 ? lcg.next() : window[i % 64];
    seeds.push_back(depackSeed("past-one-chunk", window));
    seeds.push_back(depackSeed("empty", Bytes()));
    seeds.push_back(longCodeStream());
    return seeds;
}

// A file of tests/data/lha/, empty when it cannot be read.
Bytes lhaFixture(const char* name)
{
    Bytes bytes;
    FILE* in = fopen((std::string(YM_LHA_FIXTURES "/") + name).c_str(), "rb");
    if (!in)
        return bytes;
    ymu8 buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(in);
    return bytes;
}

// The wider windows' seeds: every member of the method in the archives that another archiver
// wrote from the test suites' songs (tests/data/lha/, read with the engine's header reader),
// as a seed of fuzzDepack's layout. Our packer writes -lh5- only.
std::vector<Seed> otherArchiverSeeds(const char* method, std::initializer_list<const char*> archives)
{
    std::vector<Seed> seeds;
    for (const char* name : archives) {
        const Bytes archive = lhaFixture(name);
        size_t at = 0;
        LhaHeader h;
        for (int member = 0; readLhaHeader(archive.data() + at, archive.size() - at, 2, h) == LhaRead::ok; member++) {
            const size_t end = at + h.dataOffset + h.packedSize;
            if (end > archive.size())
                break;
            if (memcmp(h.method, method, 5) == 0 && h.unpackedSize <= 0xFFFF) {
                Bytes seed = {ymu8(h.unpackedSize >> 8), ymu8(h.unpackedSize & 0xFF)};
                seed.insert(seed.end(), archive.begin() + long(at + h.dataOffset), archive.begin() + long(end));
                seeds.push_back({std::string(name, strlen(name) - 4) + "-" + std::to_string(member), seed});
            }
            at = end;
        }
    }
    return seeds;
}

bool hasTag(const Bytes& song, const char* tag)
{
    return song.size() >= 4 && memcmp(song.data(), tag, 4) == 0;
}

// The parse targets put the tag (and check string) in front themselves; their seeds are the
// rest of the file, behind a selector byte where the family has several tags.
void addParseSeed(std::vector<Seed>& seeds, const Seed& song, const char* const* tags,
                  size_t tagCount, size_t head)
{
    for (size_t i = 0; i < tagCount; i++) {
        if (!hasTag(song.bytes, tags[i]) || song.bytes.size() < head)
            continue;
        Bytes seed;
        if (tagCount > 1)
            seed.push_back(ymu8(i));
        seed.insert(seed.end(), song.bytes.begin() + long(head), song.bytes.end());
        seeds.push_back({song.name, seed});
    }
}

bool writeSeeds(const std::string& dir, const std::string& target, const std::vector<Seed>& seeds)
{
    std::string path = dir + "/" + target;
    mkdir(path.c_str(), 0755);
    for (const Seed& s : seeds) {
        std::string file = path + "/" + s.name;
        FILE* out = fopen(file.c_str(), "wb");
        if (!out || fwrite(s.bytes.data(), 1, s.bytes.size(), out) != s.bytes.size()) {
            fprintf(stderr, "makeFuzzSeeds: cannot write %s\n", file.c_str());
            if (out)
                fclose(out);
            return false;
        }
        fclose(out);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: makeFuzzSeeds OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    mkdir(dir.c_str(), 0755);

    std::vector<Seed> songs = rawSongs();
    std::vector<Seed> loads = songs;
    for (Seed& s : archivedSongs(songs))
        loads.push_back(s);

    std::vector<Seed> frames, mix, tracker;
    const char* const oldTags[] = {"YM2!", "YM3!", "YM3b"};
    const char* const newTags[] = {"YM5!", "YM6!"};
    const char* const mixTags[] = {"MIX1"};
    const char* const trackerTags[] = {"YMT1", "YMT2"};
    for (const Seed& s : songs) {
        // fuzzParseFrames chooses among all five tags with its first byte: 0 to 2 the old
        // formats, 3 and 4 the ones with a check string.
        size_t before = frames.size();
        addParseSeed(frames, s, oldTags, 3, 4);
        if (frames.size() == before) {
            addParseSeed(frames, s, newTags, 2, 12);
            if (frames.size() > before)
                frames.back().bytes[0] = ymu8(frames.back().bytes[0] + 3);
        }
        addParseSeed(mix, s, mixTags, 1, 12);
        addParseSeed(tracker, s, trackerTags, 2, 12);
    }
    // The song layer reads what the engine loads, and archives of every level and method with
    // several members.
    std::vector<Seed> files = loads;
    for (const char* name : {"jlha-l0-lh5-members.lzh", "jlha-l1-lh6-members.lzh", "jlha-l2-lh7-members.lzh"})
        files.push_back({name, lhaFixture(name)});
    bool ok = writeSeeds(dir, "fuzzLoad", loads) && writeSeeds(dir, "fuzzSongs", files) && writeSeeds(dir, "fuzzArchive", songs) &&
              writeSeeds(dir, "fuzzDepack", depackSeeds(songs)) &&
              writeSeeds(dir, "fuzzDepackLh6",
                         otherArchiverSeeds("-lh6-", {"jlha-l0-lh6-members.lzh", "jlha-l1-lh6-far.lzh"})) &&
              writeSeeds(dir, "fuzzDepackLh7",
                         otherArchiverSeeds("-lh7-", {"jlha-l0-lh7-members.lzh", "jlha-l2-lh7-far.lzh"})) &&
              writeSeeds(dir, "fuzzParseFrames", frames) &&
              writeSeeds(dir, "fuzzParseMix", mix) && writeSeeds(dir, "fuzzParseTracker", tracker);
    return ok ? 0 : 1;
}
