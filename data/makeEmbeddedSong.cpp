// Makes data/embeddedSong.lzh, the built-in song (see embeddedSongComposer.h).
//
//   makeEmbeddedSong OUTPUT.lzh      writes the archive
//   makeEmbeddedSong --check FILE    exits 1 unless FILE is exactly what it would write
//   makeEmbeddedSong --ym OUTPUT.ym  writes the unpacked song, for listening and inspection
#include <cstdio>
#include <cstring>
#include <vector>

#include "data/embeddedSongComposer.h"

using namespace ym;

namespace {

bool readFile(const char* path, std::vector<ymu8>& out)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    ymu8 chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    std::fclose(in);
    return true;
}

bool writeFile(const char* path, const std::vector<ymu8>& bytes)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::vector<ymu8> committed;
        if (!readFile(argv[2], committed)) {
            std::fprintf(stderr, "makeEmbeddedSong: cannot read %s\n", argv[2]);
            return 1;
        }
        if (committed != packEmbeddedSong()) {
            std::fprintf(stderr, "makeEmbeddedSong: %s is not what the generator makes\n", argv[2]);
            return 1;
        }
        return 0;
    }
    bool unpacked = argc == 3 && std::strcmp(argv[1], "--ym") == 0;
    if (argc != 2 && !unpacked) {
        std::fprintf(stderr, "usage: makeEmbeddedSong OUTPUT.lzh | --check FILE | --ym OUTPUT.ym\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    if (!writeFile(path, unpacked ? writeEmbeddedSong() : packEmbeddedSong())) {
        std::fprintf(stderr, "makeEmbeddedSong: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
