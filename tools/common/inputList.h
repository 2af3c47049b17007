// The songs named on ymtool's command line: files as given, every song under a folder, and
// the entries of .m3u and .m3u8 playlists.
#ifndef YM_TOOLS_INPUT_LIST_H
#define YM_TOOLS_INPUT_LIST_H

#include <string>
#include <vector>

#include "songs/songFolder.h"

struct ListedFile {
    std::string path;     // the file to read
    // Where it lies under the folder it was found in ("sub/song.ym"); a file given by name or
    // in a playlist has its name only. render -o DIR/ mirrors it under DIR. A member of an
    // archive of several songs lies in a folder named after the archive ("sub/pack/intro.ym").
    std::string relative;
    // The member of an archive of several songs that this input plays ("intro.ym"); empty
    // for a plain song and for an archive of one song.
    std::string member;
    // For messages and listings: the path, and after a colon the member ("pack.lzh:intro.ym").
    std::string name() const { return member.empty() ? path : path + ":" + member; }
};

struct InputFailure {
    std::string name;    // the folder or playlist
    std::string message; // what is wrong with it
};

// Expands the arguments in order. A folder gives every song under it by the song layer's
// rule (songs/songFolder.h: song extensions, natural order, folder by folder, hidden names
// left out); a folder reached again through a symbolic link is not entered twice. A playlist
// (.m3u, .m3u8) gives its entries (songs/songFolder.h), relative to its own folder, each of
// which may be a file, a folder or another playlist. Anything else is a song
// as it stands, whether it exists or not: its loader says what is wrong. A folder without any
// song, a folder or playlist that cannot be read, and a playlist met again inside itself are
// failures: one each in failures. An archive of several songs gives each of its songs (see
// songInput.h).
std::vector<ListedFile> listFiles(const std::vector<std::string>& arguments,
                                  std::vector<InputFailure>& failures);

// listFiles, with each failure said on standard error as "NAME: MESSAGE"; failed tells
// whether there was any.
std::vector<ListedFile> listFilesSayingFailures(const std::vector<std::string>& arguments, bool& failed);

struct FolderOutput {
    std::string path;  // folder/below
    std::string below; // the output below the folder
    std::string error; // "OUT: also the output of NAME" when an earlier input has the same output
};

// Whether an output named so is meant as a folder: it ends in "/" (on Windows in "\\" too).
bool endsInFolderSeparator(const std::string& path);

// The output of each input in folder: where the input lies under the folder it was found in
// (its relative name), with extension (".wav") in place of its own. render -o DIR/ and
// show -o DIR/ mirror their inputs so. With names (one per input, render --name), each
// output is its name with extension after it instead.
std::vector<FolderOutput> folderOutputs(const std::vector<ListedFile>& inputs, const std::string& folder,
                                        const std::string& extension,
                                        const std::vector<std::string>& names = {});

#endif
