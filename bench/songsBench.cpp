// Reading an archive of many small songs, as `ymtool info` does: the archive listed, then every
// song read and described. In-process through the song layer (SongFiles, describeSong), and as
// a user runs ymtool info on the archive. An archive of 10,000 one-frame songs should cost
// about five times one of 2,000: each member is unpacked once, not the archive once per member.
//
// The archives are made here (our packer's level-0 -lh5- members) and, for ymtool, written
// under $TMPDIR (/tmp when unset).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/toolPaths.h"
#include "formats/songWriter.h"
#include "songs/lhaArchive.h"
#include "songs/songFacts.h"
#include "songs/songFiles.h"

using namespace ym;

namespace {

std::vector<uint8_t> archiveOfSongs(int count)
{
    std::vector<uint8_t> archive;
    for (int i = 0; i < count; i++) {
        RegisterSong song;
        song.title = "song " + std::to_string(i);
        song.frames.assign(frameBytes(song.format), uint8_t(i));
        std::vector<uint8_t> file = writeRegisterSong(song);
        std::vector<uint8_t> m = packSongArchive(file.data(), file.size(), "song" + std::to_string(i) + ".ym");
        archive.insert(archive.end(), m.begin(), m.end() - 1);  // without the end mark
    }
    archive.push_back(0);
    return archive;
}

void BM_DescribeEverySongOfAnArchive(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::vector<uint8_t> archive = archiveOfSongs(count);
    for (auto _ : state) {
        SongFiles files([&](const std::string&) { return readFileSongs(archive.data(), archive.size()); });
        size_t described = 0;
        for (const FileSong& listed : files.songsOf("pack.lzh")->songs) {
            FileSong song;
            uint64_t size = 0;
            std::string error;
            SongFacts facts;
            if (files.songOf("pack.lzh", listed.member, song, size, error) &&
                describeSong(song, "pack.lzh", size, facts, error))
                described++;
        }
        if (described != size_t(count))
            state.SkipWithError("a song was not described");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DescribeEverySongOfAnArchive)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_YmtoolInfoOfAnArchive(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = scratchRoot() + "/songsBench-" + std::to_string(count) + ".lzh";
    {
        const std::vector<uint8_t> archive = archiveOfSongs(count);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                     std::streamsize(archive.size()));
    }
    const std::string command = "'" + ymtoolOfThisBuild() + "' info --json-lines '" + path + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ymtool info failed");
    state.SetItemsProcessed(state.iterations() * count);
    std::remove(path.c_str());
}
BENCHMARK(BM_YmtoolInfoOfAnArchive)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
