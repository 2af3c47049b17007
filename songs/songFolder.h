// What a folder holds for a front, whatever walks it (ymtool a file system, the page a dropped
// folder): which of its entries are songs, which are folders to walk, which are left out and
// why, in the order they play; and what a playlist's text names.
#ifndef YM_SONGS_SONG_FOLDER_H
#define YM_SONGS_SONG_FOLDER_H

#include <string>
#include <vector>

namespace ym {

// The extensions, in lower case, of the files a folder's songs are (ym, lzh, lha) and of the
// playlists read (m3u, m3u8); a name matches in any case.
extern const std::vector<std::string> songExtensions;
extern const std::vector<std::string> playlistExtensions;

bool hasSongExtension(const std::string& name);
bool hasPlaylistExtension(const std::string& name);

// Less by natural order: runs of digits compare by their value (so "song2" comes before
// "song10"), the rest byte by byte.
bool naturalLess(const std::string& a, const std::string& b);

// One entry of a folder as its walker sees it. Entries that are neither a file nor a folder
// (a dangling link, a device) are the walker's to leave out before asking.
struct FolderEntry {
    std::string name;
    bool folder = false;
    bool metBefore = false; // a folder already entered in this walk (reached again through a link)
};

enum class FolderPart { song, folder, leftOut };

enum class LeftOutReason {
    none,      // not left out
    hidden,    // a name starting with a dot
    metBefore, // a folder entered before
    playlist,  // a playlist among songs: the folder's songs are played, not its lists
    notSong,   // a file without a song's extension (a text, a picture)
};

struct FolderItem {
    std::string name;
    FolderPart part = FolderPart::leftOut;
    LeftOutReason reason = LeftOutReason::none;
};

// The entries of one folder in natural order of their names, each with its part: files with a
// song's extension are songs, folders are walked, everything else is left out with its reason.
std::vector<FolderItem> sortFolder(const std::vector<FolderEntry>& entries);

// "hidden", "a folder met before", "a playlist", "not a song".
const char* leftOutText(LeftOutReason reason);

// The entries a playlist's text names, in order: one a line, spaces around it and line ends
// of either form dropped, empty lines and lines starting with '#' skipped, a leading
// byte-order mark ignored.
std::vector<std::string> playlistEntries(const std::string& text);

// Where a playlist's entry lies: an absolute entry ("/...") as it stands, another under the
// playlist's folder (folder "" or "." for the current one).
std::string playlistEntryPath(const std::string& folder, const std::string& entry);

// The folder of a path ("" for a bare name, "/" for a name at the root).
std::string folderOfPath(const std::string& path);

// path with "." segments and "name/.." pairs taken out, for finding an entry among names that
// are not a file system's; ".." above the start stays.
std::string plainPath(const std::string& path);

// What the playlist path met again while reading it says.
extern const char* const playlistCycleMessage; // "the playlist takes itself in"

} // namespace ym

#endif
