// Makes data/builtinDrums.cpp, the 40 built-in sample-drums of "YM2!" songs.
//
//   makeBuiltinDrums OUTPUT.cpp     writes the source
//   makeBuiltinDrums --check FILE   exits 1 unless FILE is exactly what it would write
//
// The drums are made by data/drumSynthesis.h.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "data/builtinDrums.h"
#include "data/drumSynthesis.h"

namespace {

std::string makeSource()
{
    std::string s;
    s += "// The 40 built-in sample-drums of \"YM2!\" songs: unsigned 8-bit levels, each ending on "
         "a\n// run of 128. Made by data/makeBuiltinDrums.cpp; do not edit by hand.\n";
    s += "#include \"data/builtinDrums.h\"\n\nnamespace ym {\n\nnamespace {\n";
    char line[64];
    for (int d = 0; d < ym::builtinDrumCount; d++) {
        std::vector<uint8_t> bytes(ym::builtinDrumSize(d));
        ym::synthesiseDrum(d, bytes.data());
        snprintf(line, sizeof line, "\nconst uint8_t drum%d[%u] = {", d, unsigned(bytes.size()));
        s += line;
        for (size_t i = 0; i < bytes.size(); i++) {
            s += i % 16 == 0 ? "\n   " : "";
            snprintf(line, sizeof line, " %u,", bytes[i]);
            s += line;
        }
        s += "\n};\n";
    }
    s += "\n} // namespace\n\nconst BuiltinDrum builtinDrums[builtinDrumCount] = {\n";
    for (int d = 0; d < ym::builtinDrumCount; d++) {
        snprintf(line, sizeof line, "    {drum%d, %u},\n", d, unsigned(ym::builtinDrumSize(d)));
        s += line;
    }
    s += "};\n\n} // namespace ym\n";
    return s;
}

bool readWhole(const char* path, std::string& text)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string source = makeSource();
    if (argc == 3 && strcmp(argv[1], "--check") == 0) {
        std::string committed;
        if (!readWhole(argv[2], committed)) {
            fprintf(stderr, "makeBuiltinDrums: cannot read %s\n", argv[2]);
            return 1;
        }
        if (committed != source) {
            fprintf(stderr, "makeBuiltinDrums: %s differs from what the generator makes\n",
                    argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: makeBuiltinDrums OUTPUT.cpp | --check FILE\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "wb");
    if (!f || fwrite(source.data(), 1, source.size(), f) != source.size() || fclose(f) != 0) {
        fprintf(stderr, "makeBuiltinDrums: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
