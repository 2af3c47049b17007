// An output of ymtool that is never seen half-written. A file is written under a hidden
// temporary name in its own folder (".NAME.PID-N.part") and renamed to its name only once it
// is complete; a failure, a signal or a destructor without commit removes it. Without force a
// file that exists is left alone, at the open and again at the rename.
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

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False with a message ("exists (use --force to overwrite)", or the system's reason).
    bool open(const std::string& path, bool force, std::string& error);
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
    bool openTemporary(std::string& error);

    int fd = -1;
    int folder = -1;           // what finalPath and temporaryPath are relative to
    bool standardOutput = false;
    bool force = false;
    int ticket = -1;           // in the pending outputs of signals.h
    std::string finalPath;
    std::string temporaryPath; // empty when written in place
    std::string writeError;
};

// Makes the folder that the output path lies in, with the folders above it, where it does
// not exist yet; false with "cannot create the folder DIR: REASON". Nothing for "-".
bool makeFolderOf(const std::string& path, std::string& error);

// Whether fd is a terminal, which binary data must not be written to (as compressors refuse).
bool isTerminal(int fd);

// The message for a refused terminal: "will not write binary sound data to a terminal ...".
std::string terminalRefusal(const char* what);

#endif
