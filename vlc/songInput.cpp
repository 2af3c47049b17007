/*
 * Tells whether a stream or file begins like a song or an archive, and reads either one whole into
 * memory under a size limit. The tests look at no more than the first headSize bytes; the readers
 * check the limit before a piece is added.
 */
#include "songInput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <vlc_fs.h>

#include "songs/lhaArchive.h"
#include "songs/songFile.h"

namespace {

// Enough of a file's start to tell a song or an archive.
constexpr size_t headSize = ym::lhaSignatureSize;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// A regular file only: opening a named pipe by its name would wait for a writer.
File openRegular(const char* path)
{
    struct stat st;
    if (vlc_stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    File f(vlc_fopen(path, "rb"));
    // The check before opening keeps a pipe from being opened; this one looks at the file actually
    // opened, which may have taken the path in between.
    if (f && (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)))
        f.reset();
    return f;
}

} // namespace

bool streamHoldsSong(stream_t* stream)
{
    const uint8_t* head = nullptr;
    // Peeking leaves the stream's position alone, so the next reader still gets the song from its
    // start.
    ssize_t n = vlc_stream_Peek(stream, &head, headSize);
    return n > 0 && ym::holdsSong(head, size_t(n));
}

bool fileHoldsSong(const char* path)
{
    File f = openRegular(path);
    uint8_t head[headSize];
    size_t n = f ? std::fread(head, 1, sizeof head, f.get()) : 0;
    return n > 0 && ym::holdsSong(head, n);
}

bool readStream(stream_t* stream, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = vlc_stream_Read(stream, chunk, sizeof chunk);
        if (n < 0) {
            error = "cannot read the stream";
            return false;
        }
        if (n == 0)
            return true;
        // A size equal to the limit is accepted. With a limit of 100000, a first full chunk of
        // 65536 is kept and a second is refused; bytes then still holds the first.
        if (bytes.size() + uint64_t(n) > limit) {
            error = ym::inputTooLargeMessage(limit);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

bool readFile(const char* path, uint64_t limit, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    File f = openRegular(path);
    if (!f) {
        error = "cannot open the file";
        return false;
    }
    uint8_t chunk[65536];
    // fread gives 0 both at the end and on an error; ferror below tells them apart.
    while (size_t n = std::fread(chunk, 1, sizeof chunk, f.get())) {
        if (bytes.size() + n > limit) {
            error = ym::inputTooLargeMessage(limit);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    if (std::ferror(f.get())) {
        error = std::string("cannot read the file: ") + std::strerror(errno);
        return false;
    }
    return true;
}
