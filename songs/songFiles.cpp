#include "songs/songFiles.h"

#include <new>

namespace ym {

SongFiles::Shared SongFiles::songsOf(const std::string& name)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (name == "-" && standardInput)
            return standardInput;
        for (const auto& kept : archives)
            if (kept.first == name)
                return kept.second;
    }
    Shared songs = std::make_shared<const FileSongs>(reader(name));
    std::lock_guard<std::mutex> guard(lock);
    if (name == "-") {
        // Read once: a second reader that raced this one keeps the first answer.
        if (!standardInput)
            standardInput = songs;
        return standardInput;
    }
    if (songs->archive && keptArchives > 0) {
        archives.emplace_back(name, songs);
        if (archives.size() > keptArchives)
            archives.pop_front();
    }
    return songs;
}

bool SongFiles::songOf(const std::string& name, const std::string& member, FileSong& song,
                       uint64_t& fileSize, std::string& error)
{
    Shared file = songsOf(name);
    fileSize = file->fileSize;
    error.clear();
    const FileSong* found = nullptr;
    if (member.empty()) {
        if (file->songs.size() < 2 || file->error.empty())
            found = file->songs.empty() ? nullptr : &file->songs.front();
    } else {
        for (const FileSong& s : file->songs)
            if (s.member == member) {
                found = &s;
                break;
            }
    }
    if (!found) {
        error = file->error.empty() ? "no member " + member : file->error;
        return false;
    }
    try {
        song = *found;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    error = song.error;
    return error.empty();
}

} // namespace ym
