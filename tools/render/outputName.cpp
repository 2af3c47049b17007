/*
 * Turns a --name template into a relative output path. split cuts the template into literal and
 * field pieces; checkNameTemplate stops there, while expandNameTemplate also fills in the fields,
 * each through safeNameField, and checks the finished path. splitFileName and trackField prepare
 * values for those fields.
 */
#include "outputName.h"

#include <algorithm>
#include <vector>

#include "archiveOutput.h"

namespace {

// The order must match the values array in fieldOf, which pairs the two by index.
const char* const fieldNames[] = {"stem", "ext", "member", "title", "author", "track"};

// The result points into f, so it lasts no longer than f does; split passes a temporary and only
// tests for null.
const std::string* fieldOf(const NameFields& f, const std::string& name)
{
    const std::string* values[] = {&f.stem, &f.ext, &f.member, &f.title, &f.author, &f.track};
    for (size_t i = 0; i < 6; ++i)
        if (name == fieldNames[i])
            return values[i];
    return nullptr;
}

// Each piece of the template: literal text, or a field's name (field true).
struct Piece {
    std::string text;
    bool field;
};

// "{track}-{title}" gives the field track, the literal "-" and the field title. On an error,
// pieces keeps what was read before it. An empty pattern passes with no pieces.
bool split(const std::string& pattern, std::vector<Piece>& pieces, std::string& error)
{
    pieces.clear();
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '}') {
            error = "--name: a '}' without its '{'";
            return false;
        }
        if (pattern[i] != '{') {
            const size_t end = pattern.find_first_of("{}", i);
            pieces.push_back({pattern.substr(i, end - i), false});
            i = end == std::string::npos ? pattern.size() : end;
            continue;
        }
        const size_t close = pattern.find('}', i);
        if (close == std::string::npos) {
            error = "--name: a '{' without its '}'";
            return false;
        }
        const std::string name = pattern.substr(i + 1, close - i - 1);
        if (!fieldOf(NameFields{}, name)) {
            error = "--name: no field {" + name + "}: the fields are {stem}, {ext}, {member}, {title}, "
                    "{author} and {track}";
            return false;
        }
        pieces.push_back({name, true});
        i = close + 1;
    }
    return true;
}

} // namespace

std::string safeNameField(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += c == '/' || c == '\\' || u < 0x20 || u == 0x7f ? '_' : c;
    }
    // An empty text also lands here and stays empty.
    if (out.find_first_not_of('.') == std::string::npos)
        out.assign(out.size(), '_');
    if (out.size() > nameFieldLimit) {
        size_t cut = nameFieldLimit;
        // out[cut] is the first byte to be dropped. If a three-byte character starts at byte 63,
        // byte 64 is a continuation, so the cut moves back to 63 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        out.resize(cut);
    }
    return out;
}

bool checkNameTemplate(const std::string& pattern, std::string& error)
{
    std::vector<Piece> pieces;
    return split(pattern, pieces, error);
}

bool expandNameTemplate(const std::string& pattern, const NameFields& fields, std::string& name,
                        std::string& error)
{
    std::vector<Piece> pieces;
    if (!split(pattern, pieces, error))
        return false;
    name.clear();
    // The dereference relies on split having refused unknown names. A '/' inside a field is '_' by
    // now, so only the template's own slashes divide folders.
    for (const Piece& piece : pieces)
        name += piece.field ? safeNameField(*fieldOf(fields, piece.text)) : piece.text;
    std::vector<std::string> parts;
    std::string why;
    if (!memberPathParts(name, parts, why)) {
        error = "--name gives \"" + name + "\", which " + (why == "has no name" ? "is empty" : why);
        return false;
    }
    name.clear();
    for (const std::string& part : parts)
        name += (name.empty() ? "" : "/") + part;
    return true;
}

void splitFileName(const std::string& path, std::string& stem, std::string& ext)
{
    stem = path.substr(path.find_last_of('/') + 1);
    // "a.b.ym" gives "a.b" and "ym", ".ym" stays whole, and "song." loses its dot and has no
    // extension.
    const size_t dot = stem.rfind('.');
    ext = dot == std::string::npos || dot == 0 ? "" : stem.substr(dot + 1);
    if (!ext.empty() || dot + 1 == stem.size())
        stem.erase(std::min(dot, stem.size()));
}

std::string trackField(size_t number, size_t total)
{
    std::string text = std::to_string(number);
    const size_t width = std::to_string(total).size();
    // The test keeps the unsigned subtraction from wrapping when number has more digits than
    // total.
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}
