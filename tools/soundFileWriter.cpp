/*
 * Turns blocks of 16-bit samples into a sound file through libsndfile. A successful open comes
 * before write; close ends a good file and discard removes a bad one. The path member holds the
 * name of a file to delete and is empty for standard output.
 */
#include "soundFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "commands.h"

SoundFileWriter::~SoundFileWriter()
{
    if (file)
        sf_close(file);
}

bool SoundFileWriter::open(const std::string& name, OutputFormat format, bool force, std::string& error)
{
    SF_INFO info{};
    info.samplerate = outputRate;
    info.channels = 1;
    switch (format) {
    case OutputFormat::wav: info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16; break;
    case OutputFormat::flac: info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16; break;
    case OutputFormat::raw: info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE; break;
    }
    path = name;
    if (name == "-") {
        file = sf_open_fd(STDOUT_FILENO, SFM_WRITE, &info, SF_FALSE);
        path.clear(); // never deleted
    } else {
        // O_EXCL makes the test for an existing file and its creation one step, so no other
        // program's file can slip in between.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | (force ? O_TRUNC : O_EXCL), 0666);
        if (fd < 0) {
            error = errno == EEXIST ? "exists (use --force to overwrite)" : std::strerror(errno);
            // Cleared so that a later discard does not delete a file this writer did not create.
            path.clear();
            return false;
        }
        file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (!file)
            ::close(fd);
    }
    if (!file) {
        error = sf_strerror(nullptr);
        if (!path.empty())
            ::unlink(path.c_str());
        return false;
    }
    return true;
}

bool SoundFileWriter::write(const int16_t* samples, size_t count, std::string& error)
{
    if (sf_write_short(file, samples, sf_count_t(count)) != sf_count_t(count)) {
        error = sf_strerror(file);
        return false;
    }
    return true;
}

// The path stays set, so discard after a failed close still deletes the incomplete file; after a
// good close it would delete the finished one.
bool SoundFileWriter::close(std::string& error)
{
    int r = sf_close(file);
    file = nullptr;
    if (r != 0) {
        error = sf_error_number(r);
        return false;
    }
    return true;
}

void SoundFileWriter::discard()
{
    if (file)
        sf_close(file);
    file = nullptr;
    if (!path.empty())
        ::unlink(path.c_str());
}
