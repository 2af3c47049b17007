// The files a command reads, each once: a front that lists an archive's songs and then loads
// them one by one (ymtool info, render and play over an archive of thousands of songs) reads
// and unpacks the archive once, each member once, not once for every member.
//
// The reader is the front's (a file from disk, standard input, a download): it gives the file's
// songs, readFileSongs of its bytes or a FileSongs holding only an error. The archives read
// last are kept (a few of them, so that jobs working through several archives side by side
// keep theirs), and so is standard input, which can be read once: "-".
#ifndef YM_SONGS_SONG_FILES_H
#define YM_SONGS_SONG_FILES_H

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "songs/songFile.h"

namespace ym {

class SongFiles {
public:
    using Reader = std::function<FileSongs(const std::string& name)>;
    using Shared = std::shared_ptr<const FileSongs>;

    explicit SongFiles(Reader reader, size_t keptArchives = 8)
        : reader(std::move(reader)), keptArchives(keptArchives) {}

    // The songs of the file name, read now or kept from before. Safe from any thread; two
    // threads that ask for a file not yet kept may both read it.
    Shared songsOf(const std::string& name);

    // The song member of the file name ("" for its first song). An archive of several songs
    // whose headers break after them reports that error for "" (its songs are read by their
    // members). False with the file's, or the member's, message.
    bool songOf(const std::string& name, const std::string& member, FileSong& song,
                uint64_t& fileSize, std::string& error);

private:
    // A file kept, with where each member lies among its songs.
    struct Kept {
        std::string name;
        Shared songs;
        std::unordered_map<std::string, size_t> members;
    };
    using KeptFile = std::shared_ptr<const Kept>;

    KeptFile fileOf(const std::string& name);

    Reader reader;
    size_t keptArchives;
    std::mutex lock;
    KeptFile standardInput;
    std::deque<KeptFile> archives;
};

} // namespace ym

#endif
