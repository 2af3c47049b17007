/*
 * Decides what a folder's entries are and in which order they come, and reads playlists into
 * paths. sortFolder orders the entries by naturalLess through an index sort, then gives each one a
 * part or a reason for leaving it out. The playlist functions split a text into entries, join an
 * entry to a folder and tidy the result. All of it works on strings the caller supplies; nothing
 * here touches the disk.
 */
#include "songs/songFolder.h"

#include <algorithm>
#include <cctype>

namespace ym {

namespace {

std::string lowerExtension(const std::string& name)
{
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder's name: "a.d/song" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = name.substr(dot + 1);
    // The lambda takes an unsigned char because tolower is undefined for negative values, which
    // bytes of UTF-8 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool oneOf(const std::string& ext, const std::vector<std::string>& extensions)
{
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The entries' indices in natural order of their names: a merge sort of indices, stable and
// O(n log n) like the library's sorts, in a small part of their code (the web module carries it).
std::vector<size_t> naturalOrder(const std::vector<FolderEntry>& entries)
{
    size_t n = entries.size();
    std::vector<size_t> order(n), merged(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Sorted runs of width entries are merged in pairs and width doubles: 5 entries take passes of
    // width 1, 2 and 4. A last run without a partner has an empty right side and is copied as it
    // is.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t start = 0; start < n; start += 2 * width) {
            size_t mid = std::min(start + width, n), end = std::min(start + 2 * width, n);
            size_t a = start, b = mid, out = start;
            // The right entry is taken only when it is strictly less, which keeps the sort stable.
            // b == end is tested first because order[b] may then lie outside the vector.
            while (a < mid || b < end)
                merged[out++] = b == end || (a < mid && !naturalLess(entries[order[b]].name, entries[order[a]].name))
                                    ? order[a++] : order[b++];
        }
        order.swap(merged);
    }
    return order;
}

} // namespace

// Lower case and without the dot, since they are compared with what lowerExtension returns.
const std::vector<std::string> songExtensions = {"ym", "lzh", "lha"};
const std::vector<std::string> playlistExtensions = {"m3u", "m3u8"};
const char* const playlistCycleMessage = "the playlist takes itself in";

bool hasSongExtension(const std::string& name)
{
    return oneOf(lowerExtension(name), songExtensions);
}

bool hasPlaylistExtension(const std::string& name)
{
    return oneOf(lowerExtension(name), playlistExtensions);
}

bool naturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the two runs by value: without leading zeros, the longer is larger.
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Stops at the run's last digit, so that a run of zeros keeps one: "000" counts as
            // "0".
            size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0')
                ++zi;
            while (zj + 1 < ej && b[zj] == '0')
                ++zj;
            // "song2" comes before "song10" here, 1 digit against 2. Runs of equal length compare
            // as text, so no number is ever converted and none can overflow.
            if (ei - zi != ej - zj)
                return ei - zi < ej - zj;
            int c = a.compare(zi, ei - zi, b, zj, ej - zj);
            if (c != 0)
                return c < 0;
            // Equal values are settled at once, before the rest of the names: "7b" comes before
            // "007a".
            if (ei - i != ej - j)
                return ei - i < ej - j; // fewer leading zeros first
            i = ei;
            j = ej;
        } else {
            // Compared as unsigned bytes, so that UTF-8 letters beyond ASCII sort after the ASCII
            // ones whatever the sign of char.
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // At least one name is used up here: a name that begins the other comes first, and equal names
    // give false, as a strict ordering must.
    return a.size() - i < b.size() - j;
}

std::vector<FolderItem> sortFolder(const std::vector<FolderEntry>& entries)
{
    std::vector<size_t> order = naturalOrder(entries);
    std::vector<FolderItem> items;
    items.reserve(entries.size());
    for (size_t i : order) {
        const FolderEntry& e = entries[i];
        FolderItem item{e.name, FolderPart::leftOut, LeftOutReason::none};
        // The order of the tests matters: a leading dot hides folders and songs alike, and a
        // folder is settled before the extension is read, so a folder named "x.ym" stays a folder.
        if (!e.name.empty() && e.name[0] == '.')
            item.reason = LeftOutReason::hidden;
        else if (e.folder && e.metBefore)
            item.reason = LeftOutReason::metBefore;
        else if (e.folder)
            item.part = FolderPart::folder;
        else if (hasSongExtension(e.name))
            item.part = FolderPart::song;
        else
            item.reason = hasPlaylistExtension(e.name) ? LeftOutReason::playlist : LeftOutReason::notSong;
        items.push_back(item);
    }
    return items;
}

const char* leftOutText(LeftOutReason reason)
{
    switch (reason) {
    case LeftOutReason::hidden: return "hidden";
    case LeftOutReason::metBefore: return "a folder met before";
    case LeftOutReason::playlist: return "a playlist";
    case LeftOutReason::notSong: return "not a song";
    case LeftOutReason::none: break;
    }
    return "";
}

std::vector<std::string> playlistEntries(const std::string& text)
{
    std::vector<std::string> entries;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first entry.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // On a blank line this search runs on into later lines or finds nothing; first < end below
        // rejects both.
        size_t first = text.find_first_not_of(" \t\r", start);
        // Trims the end too, with the \r of a Windows line: "  a.ym \r\n" has first 2 and last 5
        // and gives "a.ym". The test for 0 keeps end - 1 from wrapping when the text opens with a
        // newline.
        size_t last = text.find_last_not_of(" \t\r", end == 0 ? 0 : end - 1);
        if (first < end && last != std::string::npos && last >= first && text[first] != '#')
            entries.push_back(text.substr(first, last + 1 - first));
        start = end + 1;
    }
    return entries;
}

std::string folderOfPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    // The root keeps its slash: "/a.ym" gives "/", where cutting at the slash would give the empty
    // text of a path without a folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string playlistEntryPath(const std::string& folder, const std::string& entry)
{
    if (entry[0] == '/' || folder.empty() || folder == ".")
        return entry;
    return folder.back() == '/' ? folder + entry : folder + "/" + entry;
}

std::string plainPath(const std::string& path)
{
    // Works on the text alone: "a/./b/../c" gives "a/c". A leading slash makes an empty first
    // part, kept so that the join puts the slash back: "/a//b" gives "/a/b".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        // ".." takes back the part before it only if that is a real name; otherwise it is kept, so
        // "../../a" stays as it is.
        if (part == ".." && !parts.empty() && parts.back() != ".." && !parts.back().empty())
            parts.pop_back();
        else if (part != "." && !(part.empty() && !parts.empty()))
            parts.push_back(part);
        start = end + 1;
    }
    std::string out;
    for (size_t k = 0; k < parts.size(); ++k)
        out += (k ? "/" : "") + parts[k];
    return out;
}

} // namespace ym
