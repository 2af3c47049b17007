// The native side of the web tests and benchmarks: renders a song through the C interface in
// requests of a given size (the output depends on them: frames step at request boundaries),
// tells the load message a file causes, and writes the five-minute benchmark song.
//
//   webReference render SONG REQUEST TOTAL LOOP FILTER OUT.s16   (prints the results, 1 or 0)
//   webReference play SONG INDEX TOTAL OUT.s16 [LAYOUT SEPARATION]
//                                                (song INDEX of the file as every front plays it,
//                                                 through the song layer, pairs of samples in a
//                                                 stereo layout; prints the title)
//   webReference message SONG                                   (prints the load message)
//   webReference archive OUT.lzh NAME FILE...   (a level-0 -lh5- archive of the files as NAME...)
//   webReference five-minute-song OUT.ym
//   webReference fixtures DIR                                    (songs that fail to load)
//   webReference days BLOCKS OUT.ym                              (a digi-mix song of 35-day blocks)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/tuneFrames.h"
#include "formats/sampleSongWriter.h"
#include "formats/songWriter.h"
#include "lh5/Lh5Packer.h"
#include "songs/songFile.h"
#include "songs/songPlayback.h"
#include "tests/support/daysSong.h"
#include "ymMusic.h"

using namespace ym;

namespace {

std::vector<char> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const char* path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

int render(const char* song, int request, long total, bool loop, bool filter, const char* out)
{
    const std::vector<char> bytes = readFile(song);
    YmMusic* music = ymMusicCreate();
    if (!music || !ymMusicLoadMemory(music, bytes.data(), int32_t(bytes.size()))) {
        std::fprintf(stderr, "%s: %s\n", song, music ? ymMusicGetLastError(music) : "no memory");
        ymMusicDestroy(music);
        return 1;
    }
    ymMusicSetLoopMode(music, loop);
    ymMusicSetLowpassFiler(music, filter);
    std::vector<int16_t> samples(size_t(total), 0);
    for (long done = 0; done < total; done += request) {
        const int32_t n = int32_t(total - done < request ? total - done : request);
        std::putchar('0' + ymMusicCompute(music, samples.data() + done, n));
    }
    std::putchar('\n');
    ymMusicDestroy(music);
    return writeFile(out, samples.data(), samples.size() * sizeof(int16_t)) ? 0 : 1;
}

int message(const char* song)
{
    const std::vector<char> bytes = readFile(song);
    YmMusic* music = ymMusicCreate();
    if (!music)
        return 1;
    // An empty file is a block of 0 bytes, not a null block.
    ymMusicLoadMemory(music, bytes.empty() ? "" : bytes.data(), int32_t(bytes.size()));
    std::printf("%s\n", ymMusicGetLastError(music));
    ymMusicDestroy(music);
    return 0;
}

// The song of the native FiveMinuteSong benchmark (bench/loadAndPlayBench.cpp).
int fiveMinuteSong(const char* out)
{
    const std::vector<ymu8> file = fiveMinuteTuneSong();
    return writeFile(out, file.data(), file.size()) ? 0 : 1;
}

using Bytes = std::vector<ymu8>;

// A "YM2!" song that starts each of the 40 built-in drums in turn, six frames apart, with tone
// and noise off.
int drumsSong(const char* out)
{
    RegisterSong song;
    song.format = RegisterFormat::ym2;
    const size_t frame = size_t(frameBytes(song.format));
    song.frames.assign(40 * 6 * frame, 0);
    for (size_t f = 0; f < 40 * 6; f++) {
        ymu8* row = song.frames.data() + f * frame;
        row[7] = 0x3F;
        row[10] = ymu8(f % 6 == 0 ? 0x80 | (f / 6) : 0);
        row[12] = 200;
    }
    const Bytes file = writeRegisterSong(song);
    return writeFile(out, file.data(), file.size()) ? 0 : 1;
}

Bytes ym5Song(ymu16 frameRate)
{
    RegisterSong song;
    song.format = RegisterFormat::ym5;
    song.frames.assign(50 * frameBytes(song.format), 0);
    song.frameRate = frameRate;
    return writeRegisterSong(song);
}

Bytes mixSong(std::vector<MixBlock> blocks)
{
    MixSongLayout song;
    song.samples.assign(1000, 0);
    song.blocks = std::move(blocks);
    return writeMixSong(song);
}

Bytes trackerSong(ymu16 voices, size_t frames)
{
    TrackerSongLayout song;
    song.voiceCount = voices;
    song.samples.push_back({Bytes(100, 128), 0});
    song.frames.assign(frames * 4 * voices, 0);
    return writeTrackerSong(song);
}

Bytes archive(void (*patch)(Bytes&))
{
    const Bytes song = ym5Song(50);
    Bytes a = Lh5Packer::packArchive(song.data(), song.size(), "song.ym");
    patch(a);
    return a;
}

// Files that each fail to load in one way, named after the failure; the web tests hold the
// message each must give.
int fixtures(const std::string& dir)
{
    const std::vector<std::pair<const char*, Bytes>> files = {
        {"empty", {}},
        {"short", {'Y', 'M', '5'}},
        {"unknown-tag", {'A', 'B', 'C', 'D', 0, 0, 0, 0}},
        {"ym4", {'Y', 'M', '4', '!', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bad-check", {'Y', 'M', '5', '!', 'N', 'o', 't', 'T', 'u', 'r', 'b', 'o'}},
        {"cut-header", [] { Bytes b = ym5Song(50); b.resize(30); return b; }()},
        {"frame-rate-0", ym5Song(0)},
        {"archive-level", archive([](Bytes& a) { a[20] = 3; })},
        {"archive-cut", archive([](Bytes& a) { a.resize(15); })},
        {"archive-header-size", archive([](Bytes& a) { a[0] = 21; })},
        {"archive-crc", archive([](Bytes& a) { a[22 + a[21]] ^= 0x55; })},
        {"archive-too-large", archive([](Bytes& a) { a[13] = 0x90; })},
        {"archive-above-int32", archive([](Bytes& a) { a[14] = 0x80; })},
        {"mix-no-blocks", mixSong({})},
        {"mix-too-many-blocks",
         [] { Bytes b = mixSong({{0, 100, 1, 8000}}); putBe32(b, 20, 65536); return b; }()},
        {"mix-empty-block", mixSong({{0, 0, 1, 8000}})},
        {"mix-long-block", mixSong({{0, 1u << 20, 1, 8000}})},
        {"mix-outside", mixSong({{900, 200, 1, 8000}})},
        {"mix-rate", mixSong({{0, 100, 1, 10}})},
        {"tracker-voices", trackerSong(9, 2)},
        {"tracker-no-frames", trackerSong(1, 0)},
    };
    for (const auto& [name, bytes] : files)
        if (!writeFile((dir + "/" + name + ".ym").c_str(), bytes.data(), bytes.size()))
            return 1;
    return 0;
}

int play(const char* path, int index, long total, const char* out, int layout, int separation)
{
    std::vector<char> raw = readFile(path);
    FileSongs file = readFileSongs(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    if (!file.error.empty() || index < 0 || size_t(index) >= file.songs.size()) {
        std::fprintf(stderr, "%s: %s\n", path, file.error.c_str());
        return 1;
    }
    SongPlayback playback;
    std::string error;
    if (!playback.load(file.songs[size_t(index)], path, file.fileSize, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    playback.setStereo(layout, separation);
    std::vector<int16_t> samples(size_t(total) * playback.channels(), 0);
    playback.render(samples.data(), uint32_t(total));
    std::printf("%s\n", playback.facts().displayTitle.c_str());
    return writeFile(out, samples.data(), samples.size() * 2) ? 0 : 1;
}

// Level-0 members follow one another; one end mark closes the archive.
int archive(int count, char** pairs, const char* out)
{
    std::vector<ymu8> all;
    for (int i = 0; i + 1 < count; i += 2) {
        std::vector<char> data = readFile(pairs[i + 1]);
        std::vector<ymu8> one = Lh5Packer::packArchive(reinterpret_cast<const ymu8*>(data.data()), data.size(), pairs[i]);
        if (one.empty())
            return 1;
        all.insert(all.end(), one.begin(), one.end() - 1);
    }
    all.push_back(0);
    return writeFile(out, all.data(), all.size()) ? 0 : 1;
}

} // namespace

// A digi-mix song of blocks blocks of 35 days each (tests/support/daysSong.h).
int daysSong(int blocks, const char* out)
{
    const Bytes song = mixSongOfDays(blocks);
    return writeFile(out, song.data(), song.size()) ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 8 && !std::strcmp(argv[1], "render"))
        return render(argv[2], std::atoi(argv[3]), std::atol(argv[4]), std::atoi(argv[5]) != 0,
                      std::atoi(argv[6]) != 0, argv[7]);
    if ((argc == 6 || argc == 8) && !std::strcmp(argv[1], "play"))
        return play(argv[2], std::atoi(argv[3]), std::atol(argv[4]), argv[5],
                    argc == 8 ? std::atoi(argv[6]) : YMMUSIC_STEREO_MONO, argc == 8 ? std::atoi(argv[7]) : 0);
    if (argc >= 5 && argc % 2 == 1 && !std::strcmp(argv[1], "archive"))
        return archive(argc - 3, argv + 3, argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "message"))
        return message(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "five-minute-song"))
        return fiveMinuteSong(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "drums-song"))
        return drumsSong(argv[2]);
    if (argc == 4 && !std::strcmp(argv[1], "days"))
        return daysSong(std::atoi(argv[2]), argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "fixtures"))
        return fixtures(argv[2]);
    std::fprintf(stderr, "usage: webReference render SONG REQUEST TOTAL LOOP FILTER OUT.s16\n"
                         "       webReference play SONG INDEX TOTAL OUT.s16 [LAYOUT SEPARATION]\n"
                         "       webReference message SONG\n"
                         "       webReference archive OUT.lzh NAME FILE...\n"
                         "       webReference five-minute-song OUT.ym\n"
                         "       webReference drums-song OUT.ym\n"
                         "       webReference fixtures DIR\n"
                         "       webReference days BLOCKS OUT.ym\n");
    return 2;
}
