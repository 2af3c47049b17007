// An output of ymtool that is never seen half-written. A file is written under a hidden
// temporary name in its own folder (".NAME.HOST.PID-N.part") and renamed to its name only once
// it is complete; a failure, a signal or a destructor without commit removes it. Without force
// a file that exists is left alone, at the open and again at the rename. What a killed run
// left is removed by the next one that writes into the same folder: the temporary files of
// this host whose process no longer runs (those of another host, or of a process that still
// runs, are left alone).
//
// Standard output ("-") and outputs that are no regular file (a pipe, a device) are written in
// place: they cannot be renamed, and nothing of them is removed.
//
// Every write and the close are checked; the first error is kept with the system's reason.
#ifndef YM_TOOLS_OUTPUT_FILE_H
#define YM_TOOLS_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where an output is written. Without a folder, path is used as given: a file (its folders
// followed as any path's are), "-", a pipe or a device. With one, the output lies at below
// under folder, the folder the user named (taken as it stands): each folder of below is opened
// without following a link and made when missing, so that a link planted in the output folder
// leads nowhere, and the file is created in the last one. path is then folder/below, the name
// messages give.
struct OutputPlace {
    std::string path;
    std::string folder;
    std::string below;
};

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with a message ("exists (use --force to overwrite)", "PART: is a symbolic link or
    // no folder", or the system's reason).
    bool open(const OutputPlace& place, bool force, std::string& error);
    bool open(const std::string& path, bool force, std::string& error)
    {
        return open(OutputPlace{path, "", ""}, force, error);
    }
    // A file named name in the folder open as folderFd (the descriptor stays the caller's and
    // must stay open until commit or discard), for members extracted from an archive: nothing
    // is followed, not even a link of that name, and it is always written under a temporary
    // name and renamed, whatever is there.
    bool openIn(int folderFd, const std::string& name, bool force, std::string& error);

    // Writes all of size bytes; false with the system's reason.
    bool write(const void* data, size_t size, std::string& error);

    // For writers that go back to a header: lseek on the descriptor, -1 where it cannot seek.
    int64_t seek(int64_t offset, int whence);
    // Reads back what was written (some writers do); -1 on error.
    int64_t read(void* data, size_t size);
    int64_t size() const;
    // Cuts the file to size bytes (a writer taking back what its library wrote last); false
    // with the system's reason.
    bool truncate(int64_t size, std::string& error);
    // Whether the output can seek at all: false for a pipe or a terminal.
    bool seekable() const;

    // The first failed write's reason, empty while every write went well.
    const std::string& firstError() const { return writeError; }

    // Closes and, for a temporary file, renames it to its name; false with a message (and the
    // temporary file removed) when anything failed.
    bool commit(std::string& error);
    // Closes and removes the temporary file. Nothing happens after commit.
    void discard();

    bool isStandardOutput() const { return standardOutput; }

private:
    bool openPath(const std::string& path, std::string& error);
    bool openTemporary(std::string& error);
    void closeOwnFolder();

    int fd = -1;
    int folder = -1;           // what finalPath and temporaryPath are relative to
    bool ownsFolder = false;   // folder was opened by open(place), closed with the file
    bool standardOutput = false;
    bool force = false;
    int ticket = -1;           // in the pending outputs of signals.h
    std::string finalPath;
    std::string temporaryPath; // empty when written in place
    std::string writeError;
};

// Makes the folder that the output lies in (for a place below a folder, that folder), with the
// folders above it, where it does not exist yet; false with "cannot create the folder DIR:
// REASON". Nothing for "-". The folders made are noted (signals.h): a run that fails removes
// them when they are left empty.
bool makeFolderOf(const OutputPlace& place, std::string& error);
bool makeFolders(const std::string& folder, std::string& error);

// Opens the folder parts[0 .. count - 1] below the folder open as rootFd, each part opened
// without following a link and made (and noted) when missing; a part that is a symbolic link
// or no folder is refused ("PART: is a symbolic link or no folder"). With lastIsOutput the
// last part is itself an output (an archive's folder member): it is kept even when a failed
// run leaves it empty. -1 with a message.
int openFolderBelow(int rootFd, const std::vector<std::string>& parts, size_t count, std::string& error,
                    bool lastIsOutput = false);

// Whether fd is a terminal, which binary data must not be written to (as compressors refuse).
bool isTerminal(int fd);

// The message for a refused terminal: "will not write binary sound data to a terminal ...".
std::string terminalRefusal(const char* what);

#endif
