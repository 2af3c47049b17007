// ymtool pack's and unpack's options: one set, read alike but for what each does with them.
#include "archiveCommands.h"

#include <CLI/CLI.hpp>

#include "commandOptions.h"

namespace {

// Registers the subcommand that `pack` selects. CLI11 keeps references to the fields of `o` and
// fills them in during the parse, so the PackOptions passed in must outlive that parse and be the
// same object the run later reads.
void addArchiveCommand(CLI::App& app, PackOptions& o, bool pack)
{
    CLI::App* c = pack ? app.add_subcommand("pack", "Pack a file into a level-0 -lh5- archive of one "
                                                    "member, the archive the engine loads. The member "
                                                    "carries the input's modification time "
                                                    "(SOURCE_DATE_EPOCH, when set, instead).")
                       : app.add_subcommand("unpack", "Unpack an LHA archive (header levels 0 to 2, "
                                                      "methods -lh0-, -lh5-, -lh6- and -lh7-): its "
                                                      "member to a file, or every member into a "
                                                      "folder given as DIR/. A member is kept only "
                                                      "when its CRC-16 matches.");
    c->add_option("input", o.input, "File to read, - for standard input")->required();
    // One field serves both commands, but only unpack takes a folder here: runUnpack decides
    // between file and folder from the path's ending or from what exists on disk.
    c->add_option("output", o.output, pack ? "Archive to write, - for standard output"
                                           : "File to write, - for standard output, or a folder "
                                             "(ending in / or existing) for every member")
        ->required();
    c->add_flag("-f,--force", o.force, "Overwrite output files that exist");
    // For pack the limit applies to the input alone. Unpack applies the same number twice, to the
    // archive as it is read and to each member as it is unpacked.
    addMaxSize(*c, o.maxSize, pack ? "Largest input to pack"
                                   : "Largest member to unpack, as its header declares it, and "
                                     "largest archive to read");
    // Unpack does not register these two, so `name` and `any` keep their defaults there.
    if (pack) {
        c->add_option("--name", o.name, "The member's name; by default the input's (for "
                                        "standard input the output's, ending in .ym)");
        c->add_flag("--any", o.any, "Pack a file the engine would not load as a song too");
    }
}

} // namespace

void addPack(CLI::App& app, PackOptions& options)
{
    addArchiveCommand(app, options, true);
}

void addUnpack(CLI::App& app, PackOptions& options)
{
    addArchiveCommand(app, options, false);
}
