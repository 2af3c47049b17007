/*
 * Turns command line arguments into a flat list of songs and works out where their outputs go.
 * Lister.add sends each argument to walk, to readPlaylist or straight into the list, and
 * readPlaylist calls add again for its entries, so playlists and folders can nest. Failures are
 * collected beside the list instead of ending it. Archives are expanded last, over the whole list,
 * and folderOutputs then maps the inputs to paths, one result per input.
 */
#include "inputList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "songInput.h"

namespace {

const int maxPlaylistDepth = 16;

std::string baseName(const std::string& path)
{
    // Trailing slashes are dropped first, so "dir/" gives "dir" and not an empty name.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// What tells one folder from another however it is named: the device and the file number.
using FileIdentity = std::pair<uint64_t, uint64_t>;

bool identityOf(const std::string& path, FileIdentity& identity)
{
#ifdef _WIN32
    // The runtime's stat gives no file number there.
    return fileIdentity(path.c_str(), &identity.first, &identity.second) == 0;
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    identity = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return true;
#endif
}

} // namespace

bool endsInFolderSeparator(const std::string& path)
{
#ifdef _WIN32
    if (!path.empty() && path.back() == '\\')
        return true;
#endif
    return !path.empty() && path.back() == '/';
}

namespace {

class Lister {
public:
    explicit Lister(std::vector<InputFailure>& failures) : failures(failures) {}

    void add(const std::string& path, int depth)
    {
        struct stat st;
        // Tested before the extension, so a folder named "x.m3u" is walked and not read as a
        // playlist.
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            size_t before = inputs.size();
            // Fresh for each folder argument: naming a folder twice lists its songs twice.
            std::set<FileIdentity> entered;
            walk(path, "", entered);
            // A folder that could not be opened already has its own failure, so the message about
            // no songs is held back.
            if (inputs.size() == before && !walkFailed)
                failures.push_back({path, "no song in this folder"});
            walkFailed = false;
        } else if (ym::hasPlaylistExtension(path)) {
            readPlaylist(path, depth);
        } else {
            inputs.push_back({path, baseName(path), ""});
        }
    }

    std::vector<ListedFile> inputs;

private:
    // Every song under folder, whose path below the folder first given is relative.
    void walk(const std::string& folder, const std::string& relative, std::set<FileIdentity>& entered)
    {
        FileIdentity identity;
        // Stops link loops, and also a sibling link to a folder walked a moment ago, which was not
        // yet entered when the parent's entries were read.
        if (!identityOf(folder, identity) || !entered.insert(identity).second)
            return;
        struct stat st;
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            failures.push_back({folder, std::strerror(errno)});
            walkFailed = true;
            return;
        }
        std::vector<ym::FolderEntry> entries;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            if (name[0] == '.') {
                entries.push_back({name, false, false}); // hidden: left out by the rule unread
                continue;
            }
            FileIdentity seen;
            std::string path = ym::playlistEntryPath(folder, name);
            // stat follows links, so a link to a folder or file counts as what it points to.
            if (stat(path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
                continue; // a dangling link, a device
            bool isFolder = S_ISDIR(st.st_mode);
            entries.push_back({name, isFolder, isFolder && identityOf(path, seen) && entered.count(seen)});
        }
        // Closed before descending, so that deep trees do not hold one open handle per level.
        closedir(dir);
        for (const ym::FolderItem& item : ym::sortFolder(entries)) {
            std::string path = ym::playlistEntryPath(folder, item.name);
            std::string below = relative.empty() ? item.name : relative + "/" + item.name;
            if (item.part == ym::FolderPart::folder)
                walk(path, below, entered);
            else if (item.part == ym::FolderPart::song)
                inputs.push_back({path, below, ""});
        }
    }

    void readPlaylist(const std::string& path, int depth)
    {
        // Paths are compared as text, so a loop that spells a playlist differently each time is
        // ended by the depth limit instead. Arguments start at depth 0, so depths 0 to 15 are read
        // and 16 is refused.
        if (depth >= maxPlaylistDepth || std::count(open.begin(), open.end(), path)) {
            failures.push_back({path, ym::playlistCycleMessage});
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            failures.push_back({path, std::strerror(errno)});
            return;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        open.push_back(path);
        std::string folder = ym::folderOfPath(path);
        for (const std::string& entry : ym::playlistEntries(text))
            add(ym::playlistEntryPath(folder, entry), depth + 1);
        // Only playlists still being read count as a cycle; the same one may be listed twice side
        // by side.
        open.pop_back();
    }

    std::vector<InputFailure>& failures;
    std::vector<std::string> open; // the playlists being read, outermost first
    bool walkFailed = false;
};

} // namespace

std::vector<ListedFile> listFiles(const std::vector<std::string>& arguments, std::vector<InputFailure>& failures)
{
    Lister lister(failures);
    for (const std::string& argument : arguments)
        lister.add(argument, 0);
    return expandArchiveMembers(lister.inputs);
}

std::vector<ListedFile> listFilesSayingFailures(const std::vector<std::string>& arguments, bool& failed)
{
    std::vector<InputFailure> failures;
    std::vector<ListedFile> inputs = listFiles(arguments, failures);
    for (const InputFailure& f : failures)
        std::fprintf(stderr, "%s: %s\n", f.name.c_str(), f.message.c_str());
    failed = !failures.empty();
    return inputs;
}

std::vector<FolderOutput> folderOutputs(const std::vector<ListedFile>& inputs, const std::string& folder,
                                        const std::string& extension, const std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    std::vector<FolderOutput> outputs;
    std::map<std::string, std::string> taken;
    for (size_t i = 0; i < inputs.size(); ++i) {
        // names, when given, is indexed like inputs and must be at least as long.
        const ListedFile& input = inputs[i];
        // Names are UTF-8 (u8path): on Windows a path's own conversion would take the code page.
        fs::path relative = names.empty() ? fs::u8path(input.relative).replace_extension(extension)
                                          : fs::u8path(names[i] + extension);
        FolderOutput output{(fs::u8path(folder) / relative).u8string(), relative.u8string(), ""};
        // emplace keeps the first owner of a path. With ".wav", "a/x.ym" and "a/x.vtx" both give
        // "a/x.wav": the second gets the error naming the first, and so would a third.
        auto [it, isNew] = taken.emplace(output.path, input.name());
        if (!isNew)
            output.error = output.path + ": also the output of " + it->second;
        // Added even with an error, so that outputs[i] stays the output of inputs[i].
        outputs.push_back(output);
    }
    return outputs;
}
