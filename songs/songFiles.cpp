/*
 * Caches what the reader gives, by file name, and copies single songs out of it. Both public calls
 * go through fileOf, which searches under the lock, reads without it and takes it again to store.
 * A file that is neither an archive nor "-" is read anew at each call. Results are shared and
 * constant, so one dropped from the cache lives on while a caller holds it.
 */
#include "songs/songFiles.h"

#include <new>

namespace ym {

SongFiles::KeptFile SongFiles::fileOf(const std::string& name)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (name == "-" && standardInput)
            return standardInput;
        for (const KeptFile& kept : archives)
            if (kept->name == name)
                return kept;
    }
    auto file = std::make_shared<Kept>();
    file->name = name;
    file->songs = std::make_shared<const FileSongs>(reader(name));
    // emplace keeps the first index when two members have the same path.
    for (size_t i = 0; i < file->songs->songs.size(); i++)
        file->members.emplace(file->songs->songs[i].member, i);
    std::lock_guard<std::mutex> guard(lock);
    if (name == "-") {
        // Read once: a second reader that raced this one keeps the first answer.
        if (!standardInput)
            standardInput = file;
        return standardInput;
    }
    if (file->songs->archive && keptArchives > 0) {
        archives.push_back(file);
        // The archive stored earliest goes first; a hit does not move one back in the queue.
        if (archives.size() > keptArchives)
            archives.pop_front();
    }
    return file;
}

SongFiles::Shared SongFiles::songsOf(const std::string& name)
{
    return fileOf(name)->songs;
}

bool SongFiles::songOf(const std::string& name, const std::string& member, FileSong& song,
                       uint64_t& fileSize, std::string& error)
{
    KeptFile kept = fileOf(name);
    const FileSongs* file = kept->songs.get();
    fileSize = file->fileSize;
    error.clear();
    const FileSong* found = nullptr;
    if (member.empty()) {
        // A lone song is given even when the file has an error; with two or more the error wins.
        if (file->songs.size() < 2 || file->error.empty())
            found = file->songs.empty() ? nullptr : &file->songs.front();
    } else {
        auto at = kept->members.find(member);
        if (at != kept->members.end())
            found = &file->songs[at->second];
    }
    if (!found) {
        error = file->error.empty() ? "no member " + member : file->error;
        return false;
    }
    // A build without exceptions (the WebAssembly one) has no handler here.
#if defined(__cpp_exceptions)
    try {
#endif
        song = *found;
#if defined(__cpp_exceptions)
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
#endif
    // A member that failed to unpack is copied too, but the call returns false with its message.
    error = song.error;
    return error.empty();
}

} // namespace ym
