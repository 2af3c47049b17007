// ymtool unpack: every member of an LHA archive (levels 0 to 2, -lh0-, -lh5-, -lh6-, -lh7-),
// written as it is decoded and kept only when its CRC-16 matches.
#include "archiveCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "archiveOutput.h"
#include "commands.h"
#include "inputList.h"
#include "messages.h"
#include "outputFile.h"
#include "songInput.h"
#include "songs/lhaArchive.h"

namespace {

std::string inputName(const std::string& path)
{
    return path == "-" ? "standard input" : path;
}

// Unpacks one member into out; false with a message.
bool unpackTo(const std::vector<uint8_t>& archive, const ym::ArchiveMember& m, uint64_t maxSize,
              OutputFile& out, std::string& error)
{
    // Kept apart from `error`, because the write callback can only answer true or false: its
    // message has to be carried past unpackMember.
    std::string writeError;
    bool ok = ym::unpackMember(archive, m, maxSize,
                           [&](const uint8_t* data, size_t size) {
                               return out.write(data, size, writeError);
                           },
                           error);
    if (!ok) {
        // An empty `error` means the decoder had no complaint of its own and stopped because a
        // write failed, so the writer's message is used instead.
        error = error.empty() ? writeError : withSizeOption(error, maxSize);
        // Data reaches `out` while it is being decoded, before the CRC-16 can be compared, so a
        // failed member leaves partial output to drop. Only the commit below keeps a file.
        out.discard();
        return false;
    }
    return out.commit(error);
}

// A trailing separator is enough even when nothing exists there yet: "songs/" is a folder, while
// "songs" is one only if stat finds a directory, or a link to one.
bool isFolderPath(const std::string& path)
{
    struct stat st;
    return !path.empty() && (endsInFolderSeparator(path) || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)));
}

// Every member below the folder; the failures are reported one by one.
bool unpackIntoFolder(const PackOptions& o, const std::vector<uint8_t>& archive,
                      const std::vector<ym::ArchiveMember>& members)
{
    std::string error;
    if (!makeFolders(o.output, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // Opened once, so that every member is placed relative to this descriptor and not by looking
    // the output path up again.
    int root = ::openat(AT_FDCWD, o.output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::fprintf(stderr, "%s: %s\n", o.output.c_str(), std::strerror(errno));
        return false;
    }
    bool all = true;
    size_t written = 0, failed = 0;
    for (const ym::ArchiveMember& m : members) {
        // unpackTo takes a non-empty `error` for the decoder's message, so text left from an
        // earlier member would hide a later write failure.
        error.clear();
        std::vector<std::string> parts;
        bool ok = memberPathParts(m.path, parts, error);
        // Tested only after the path was accepted, so a bad path keeps its own message. A link
        // counts as a failure and makes the whole run fail.
        if (ok && m.isSymbolicLink()) {
            error = "is a symbolic link: not extracted";
            ok = false;
        } else if (ok) {
            // A file's last part is its own name: parts a, b and song.ym need the 2 folders a/b,
            // whereas a folder member with parts a and b needs both.
            size_t folders = m.isFolder() ? parts.size() : parts.size() - 1;
            int folder = openFolderBelow(root, parts, folders, error, m.isFolder());
            ok = folder >= 0;
            if (ok && !m.isFolder()) {
                OutputFile out;
                ok = out.openIn(folder, parts.back(), o.force, error) &&
                     unpackTo(archive, m, o.maxSize, out, error);
            }
            // `out` went out of scope in the block above, so its destructor has run before the
            // folder descriptor it was opened with is closed.
            if (folder >= 0)
                ::close(folder);
        }
        // A failure does not end the loop; the remaining members are still tried. Folder members
        // that succeed are neither tallied nor reported.
        if (!ok) {
            std::fprintf(stderr, "%s: %s: %s\n", inputName(o.input).c_str(), m.path.c_str(),
                         error.c_str());
            all = false;
            failed++;
        } else if (!m.isFolder()) {
            written++;
            verboseLine(inputName(o.input) + ": " + m.path + " -> " + o.output +
                        (o.output.back() == '/' ? "" : "/") + m.path);
        }
    }
    verboseTally(written, failed);
    ::close(root);
    return all;
}

} // namespace

int runUnpack(const PackOptions& o)
{
    const std::string name = inputName(o.input);
    auto fail = [&](const std::string& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        return exitFailure;
    };
    try {
        std::vector<uint8_t> archive;
        std::string error;
        if (!readInputBytes(o.input, o.maxSize, archive, error))
            return fail(error);
        if (archive.empty())
            return fail("empty file");
        if (!ym::isLhaArchive(archive))
            return fail("not an LHA archive");
        std::vector<ym::ArchiveMember> members;
        std::string listError;
        // A listing can fail and still have found members. Those are unpacked first, and
        // `listError` is reported at the end.
        const bool listed = ym::listArchive(archive, members, listError);
        if (members.empty())
            return fail(listed ? "the archive holds no member" : listError);
        bool ok = true;
        // The test for "-" keeps standard output from being taken for a folder when a directory of
        // that name exists.
        if (isFolderPath(o.output) && o.output != "-") {
            ok = unpackIntoFolder(o, archive, members);
        } else {
            size_t files = 0;
            const ym::ArchiveMember* file = nullptr;
            for (const ym::ArchiveMember& m : members) {
                // -lhd- marks entries without file data, such as folders. Two folders and one song
                // count as 1 file and are accepted; two songs count as 2 and need a folder as
                // output.
                if (m.method != "-lhd-") {
                    files++;
                    file = &m;
                }
            }
            if (files != 1)
                return fail("the archive holds " + std::to_string(files) +
                            " files: unpack it into a folder (OUTPUT/)");
            // Filling `error` makes the condition below skip the open and report under the
            // output's name.
            if (o.output == "-" && isTerminal(STDOUT_FILENO))
                error = terminalRefusal("archive data");
            OutputFile out;
            if (!error.empty() || !out.open(o.output, o.force, error)) {
                std::fprintf(stderr, "%s: %s\n", o.output == "-" ? "standard output" : o.output.c_str(),
                             error.c_str());
                return exitFailure;
            }
            if (!unpackTo(archive, *file, o.maxSize, out, error)) {
                // A write that failed names the output, anything else the archive.
                if (!out.firstError().empty()) {
                    std::fprintf(stderr, "%s: %s\n", o.output == "-" ? "standard output" : o.output.c_str(),
                                 out.firstError().c_str());
                    return exitFailure;
                }
                return fail(error);
            }
            verboseLine(name + ": " + file->path + " -> " + (o.output == "-" ? "standard output" : o.output));
            verboseTally(1, 0);
        }
        // Reached after the members were written, so an archive with a damaged listing gives the
        // failure exit code even when each member found was unpacked.
        if (!listed)
            return fail(listError);
        return ok ? exitOk : exitFailure;
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}
