// render --name TEMPLATE: an output's name made from the song's fields, each made safe as an
// archive member's name is, so that no text of a song file can lead the output elsewhere.
#ifndef YM_TOOLS_OUTPUT_NAME_H
#define YM_TOOLS_OUTPUT_NAME_H

#include <cstddef>
#include <string>

// What a template's fields stand for.
struct NameFields {
    std::string stem;    // the file's name without its folders and extension ("song", "pack")
    std::string ext;     // its extension without the dot ("ym", "lzh")
    std::string member;  // a member of an archive of several: its name without folders and
                         // extension; empty for a song alone
    std::string title;   // the display title
    std::string author;
    std::string track;   // the place in the archive, or in the list, with leading zeros
};

// The longest field, in bytes, once made safe.
inline constexpr size_t nameFieldLimit = 64;

// A field's text made safe for a file name: '/', '\' and control characters (NUL among them)
// become '_', a text of dots only (".", "..") becomes as many '_', and the text is cut to
// nameFieldLimit bytes, never inside a UTF-8 sequence.
std::string safeNameField(const std::string& text);

// Whether the template's braces name known fields only ({stem}, {ext}, {member}, {title},
// {author}, {track}); else false with a message.
bool checkNameTemplate(const std::string& pattern, std::string& error);

// The template with each field in place, made safe. The template's own '/' make folders;
// false with a message when the name leaves the folder (an absolute path, a ".." part) or
// comes out empty.
bool expandNameTemplate(const std::string& pattern, const NameFields& fields, std::string& name,
                        std::string& error);

// A path's file name without its folders, split at its last dot into the stem and the
// extension ("sub/song.ym": "song", "ym"; a name starting with its only dot has no extension).
void splitFileName(const std::string& path, std::string& stem, std::string& ext);

// "N" with leading zeros to the width of total ("07" of 12).
std::string trackField(size_t number, size_t total);

#endif
