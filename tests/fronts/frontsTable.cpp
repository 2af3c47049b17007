// Writes the table of files that every front is asked about (tests/fronts/frontsTest.py): a
// raw song of each family, archives of header levels 0, 1 and 2 whose members are stored or
// packed -lh5-, -lh6- and -lh7-, an archive of several songs beside a text, a title that is
// not UTF-8 and an empty one, a tracker song whose header says 100 frames a second. The songs
// are short and change every frame, so that a front that plays a wrong song, frame or member
// gives other samples.
//
// Usage: frontsTable DIR (DIR must exist).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "lh5/crc16.h"
#include "lh5/lh5BlockCoder.h"
#include "songs/lhaArchive.h"

using namespace ym;

namespace {

using Bytes = std::vector<ymu8>;

Bytes registerSong(RegisterFormat format, const std::string& title, int frames, ymu8 pitch)
{
    RegisterSong s;
    s.format = format;
    s.title = title;
    s.author = "fronts table";
    s.loopStartFrame = ymu32(frames / 2);
    const size_t size = frameBytes(format);
    s.frames.assign(size_t(frames) * size, 0);
    for (size_t f = 0; f < size_t(frames); f++) {
        ymu8* frame = &s.frames[f * size];
        frame[0] = ymu8(pitch + f * 5); // tone A changes every frame
        frame[2] = ymu8(pitch / 2 + f); // tone B
        frame[6] = ymu8(f % 32);        // noise period
        frame[7] = 0x34;                // A and B tone, C noise
        frame[8] = 15;
        frame[9] = ymu8(8 + f % 8);
        frame[10] = 6;
    }
    return writeRegisterSong(s);
}

Bytes mixSong(const std::string& title)
{
    MixSongLayout m;
    m.title = title;
    m.samples.resize(3000);
    for (size_t i = 0; i < m.samples.size(); i++)
        m.samples[i] = ymu8((i * 7) ^ (i >> 3));
    m.blocks = {{0, 2000, 2, 11025}, {1000, 2000, 1, 22050}};
    return writeMixSong(m);
}

// A tracker song; its header may say another rate than the 50 frames a second it plays at.
Bytes trackerSong(const std::string& title, int frames, ymu16 headerRate = 50)
{
    TrackerSongLayout t;
    t.ymt2 = true;
    t.frameRate = headerRate;
    t.voiceCount = 2;
    t.title = title;
    t.loopStartFrame = 3;
    Bytes wave(200);
    for (size_t i = 0; i < wave.size(); i++)
        wave[i] = ymu8(128 + ((i / 25) % 2 ? 90 : -90));
    t.samples = {{wave, 100}, {Bytes(64, 40), 0}};
    for (int f = 0; f < frames; f++)
        t.frames.insert(t.frames.end(), {0, ymu8(0x40 | (63 - f)), 0x01, ymu8(f * 9),  // voice 1 loops
                                         1, ymu8(20 + f), 0x00, ymu8(0x80 + f)});
    return writeTrackerSong(t);
}

void putLe(Bytes& b, size_t at, ymu32 v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        b[at + size_t(i)] = ymu8(v >> (8 * i));
}

// An -lh6- or -lh7- stream (windowBits 15 or 16) of literals only: every byte has the 8-bit
// code equal to itself, the code-length and distance codes are single symbols of no bits.
Bytes literalStream(const Bytes& data, int windowBits)
{
    const yms32 countBits = windowBits <= 13 ? 4 : 5;
    lh5::BitWriter out;
    for (size_t at = 0; at < data.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, data.size() - at);
        out.put(ymu32(n), 16);
        out.put(0, 5);  // the code-length code: one symbol,
        out.put(10, 5); // length 8
        out.put(256, 9); // 256 literal lengths, each that symbol (no bits)
        out.put(0, countBits); // the distance code: one symbol, never used
        out.put(0, countBits);
        for (size_t i = 0; i < n; i++)
            out.put(data[at + i], 8);
    }
    out.flush();
    return out.bytes;
}

// The member's packed data: stored, or our packer's -lh5-, or literals in the wider windows.
Bytes packed(const Bytes& data, const std::string& method)
{
    if (method == "-lh0-")
        return data;
    if (method == "-lh5-") {
        Bytes a = packSongArchive(data.data(), data.size(), "x");
        return Bytes(a.begin() + a[0] + 2, a.end() - 1); // less the header and the end mark
    }
    return literalStream(data, method == "-lh6-" ? 15 : 16);
}

// One member of an archive with a header of the level: level 0 and 1 name it in the base
// header (level 1 adds an extended header of a Unix time), level 2 in an extended header.
Bytes member(const Bytes& data, const std::string& name, const std::string& method, int level)
{
    const Bytes body = packed(data, method);
    const ymu16 crc = crc16(data.data(), ymu32(data.size()));
    const size_t n = name.size();
    Bytes h;
    if (level < 2) {
        const Bytes unixTime{0x54, 0x00, 0x30, 0x7a, 0x3a, 0x00, 0x00}; // type, time, next size 0
        const size_t extra = level == 1 ? unixTime.size() : 0;
        h.assign(24 + n + (level == 1 ? 3 : 0), 0);
        h[0] = ymu8(h.size() - 2);
        std::copy(method.begin(), method.end(), h.begin() + 2);
        putLe(h, 7, ymu32(body.size() + extra), 4);
        putLe(h, 11, ymu32(data.size()), 4);
        putLe(h, 15, fixedMemberTimeStamp, 4);
        h[19] = 0x20;
        h[20] = ymu8(level);
        h[21] = ymu8(n);
        std::copy(name.begin(), name.end(), h.begin() + 22);
        putLe(h, 22 + n, crc, 2);
        if (level == 1) {
            h[24 + n] = 'U';
            putLe(h, 25 + n, ymu32(unixTime.size()), 2);
        }
        ymu32 sum = 0;
        for (size_t i = 2; i < h.size(); i++)
            sum += h[i];
        h[1] = ymu8(sum);
        if (level == 1)
            h.insert(h.end(), unixTime.begin(), unixTime.end());
    } else {
        h.assign(26, 0);
        std::copy(method.begin(), method.end(), h.begin() + 2);
        putLe(h, 7, ymu32(body.size()), 4);
        putLe(h, 11, ymu32(data.size()), 4);
        putLe(h, 15, 981173106, 4);
        h[19] = 0x20;
        h[20] = 2;
        putLe(h, 21, crc, 2);
        h[23] = 'U';
        putLe(h, 24, ymu32(n + 3), 2);
        h.push_back(0x01); // the name header, the last
        h.insert(h.end(), name.begin(), name.end());
        h.insert(h.end(), {0, 0});
        putLe(h, 0, ymu32(h.size()), 2);
    }
    h.insert(h.end(), body.begin(), body.end());
    return h;
}

struct Member {
    std::string name;
    Bytes data;
    std::string method = "-lh5-";
};

Bytes archive(const std::vector<Member>& members, int level)
{
    Bytes a;
    for (const Member& m : members) {
        const Bytes b = member(m.data, m.name, m.method, level);
        a.insert(a.end(), b.begin(), b.end());
    }
    a.push_back(0);
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: frontsTable DIR\n");
        return 2;
    }
    const Bytes ym6 = registerSong(RegisterFormat::ym6, "Register song", 30, 60);
    const Bytes ym3 = registerSong(RegisterFormat::ym3, "", 20, 90); // "YM3!" has no texts
    const Bytes mix = mixSong("Mix song");
    const Bytes tracker = trackerSong("Tracker song", 12);
    const Bytes tracker100 = trackerSong("Tracker song, 100 Hz header", 10, 100);
    const Bytes latin1 = registerSong(RegisterFormat::ym5, "\xED\xA0\x80", 16, 120);
    const Bytes untitled = registerSong(RegisterFormat::ym6, "", 14, 30);
    const std::string text = "Notes about the songs beside them, not a song.\n";

    std::vector<std::pair<std::string, Bytes>> files = {
        {"register.ym", ym6}, {"ym3.ym", ym3}, {"mix.ym", mix}, {"tracker.ym", tracker}, {"tracker100.ym", tracker100},
        {"latin1.ym", latin1}, {"untitled.ym", untitled},
    };
    // Each level with one member of each method.
    for (int level = 0; level <= 2; level++)
        files.push_back({"level" + std::to_string(level) + ".lzh",
                         archive({{"stored.ym", tracker, "-lh0-"}, {"lh5.ym", ym6, "-lh5-"},
                                  {"songs/lh6.ym", mix, "-lh6-"}, {"lh7.ym", latin1, "-lh7-"}},
                                 level)});
    files.push_back({"several.lzh", archive({{"first.ym", ym3}, {"readme.txt", Bytes(text.begin(), text.end())},
                                             {"untitled.ym", untitled}, {"latin1.ym", latin1}},
                                            0)});
    files.push_back({"one.lha", archive({{"only.ym", untitled, "-lh7-"}}, 2)});

    for (const auto& [name, bytes] : files) {
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
