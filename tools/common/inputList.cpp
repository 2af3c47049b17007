#include "inputList.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

#include "songInput.h"

namespace {

const int maxPlaylistDepth = 16;

std::string lowerExtension(const std::string& name)
{
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool oneOf(const std::string& ext, const std::vector<std::string>& extensions)
{
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

bool isPlaylist(const std::string& name)
{
    return oneOf(lowerExtension(name), playlistExtensions);
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder == ".")
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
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
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            size_t before = inputs.size();
            std::set<FileIdentity> entered;
            walk(path, "", entered);
            if (inputs.size() == before && !walkFailed)
                failures.push_back({path, "no song in this folder"});
            walkFailed = false;
        } else if (isPlaylist(path)) {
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
        if (!identityOf(folder, identity) || !entered.insert(identity).second)
            return;
        struct stat st;
        DIR* dir = opendir(folder.c_str());
        if (!dir) {
            failures.push_back({folder, std::strerror(errno)});
            walkFailed = true;
            return;
        }
        std::vector<std::string> names;
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(dir);
        std::sort(names.begin(), names.end(), naturalLess);
        for (const std::string& name : names) {
            std::string path = joinPath(folder, name);
            std::string below = relative.empty() ? name : relative + "/" + name;
            if (stat(path.c_str(), &st) != 0)
                continue; // a dangling link
            if (S_ISDIR(st.st_mode))
                walk(path, below, entered);
            else if (S_ISREG(st.st_mode) && hasSongExtension(name))
                inputs.push_back({path, below, ""});
        }
    }

    void readPlaylist(const std::string& path, int depth)
    {
        if (depth >= maxPlaylistDepth || std::count(open.begin(), open.end(), path)) {
            failures.push_back({path, "the playlist takes itself in"});
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            failures.push_back({path, std::strerror(errno)});
            return;
        }
        open.push_back(path);
        std::string folder = folderOf(path);
        std::string line;
        bool firstLine = true;
        while (std::getline(in, line)) {
            if (firstLine && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
                line.erase(0, 3); // a byte-order mark
            firstLine = false;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
            size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#')
                continue;
            line.erase(0, start);
            add(line[0] == '/' ? line : joinPath(folder, line), depth + 1);
        }
        open.pop_back();
    }

    std::vector<InputFailure>& failures;
    std::vector<std::string> open; // the playlists being read, outermost first
    bool walkFailed = false;
};

} // namespace

const std::vector<std::string> songExtensions = {"ym", "lzh", "lha"};
const std::vector<std::string> playlistExtensions = {"m3u", "m3u8"};

bool hasSongExtension(const std::string& name)
{
    return oneOf(lowerExtension(name), songExtensions);
}

bool naturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
        if (da && db) {
            // Compare the two runs by value: without leading zeros, the longer is larger.
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0')
                ++zi;
            while (zj + 1 < ej && b[zj] == '0')
                ++zj;
            if (ei - zi != ej - zj)
                return ei - zi < ej - zj;
            int c = a.compare(zi, ei - zi, b, zj, ej - zj);
            if (c != 0)
                return c < 0;
            if (ei - i != ej - j)
                return ei - i < ej - j; // fewer leading zeros first
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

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
        const ListedFile& input = inputs[i];
        // Names are UTF-8 (u8path): on Windows a path's own conversion would take the code page.
        fs::path relative = names.empty() ? fs::u8path(input.relative).replace_extension(extension)
                                          : fs::u8path(names[i] + extension);
        FolderOutput output{(fs::u8path(folder) / relative).u8string(), relative.u8string(), ""};
        auto [it, isNew] = taken.emplace(output.path, input.name());
        if (!isNew)
            output.error = output.path + ": also the output of " + it->second;
        outputs.push_back(output);
    }
    return outputs;
}
