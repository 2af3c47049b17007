/*
 * Writes bash and fish completion scripts from a CLI11 command tree. commandsOf first flattens the
 * subcommands into plain CommandFacts and OptionFacts, and the writer for the shell works from
 * those alone, without touching CLI11. setOf recovers an option's allowed values from its type
 * name; joined and quoted turn lists into shell words. The app must have its subcommands and
 * options declared before the call.
 */
#include "completionScript.h"

#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>

#include "inputList.h"

namespace {

// names, with dashes, go into the bash patterns; fish gets shortName and longName, the first of
// each kind, through -s and -l.
struct OptionFacts {
    std::vector<std::string> names;  // "-o", "--output"
    std::string shortName, longName; // without dashes; empty where there is none
    bool takesValue = false;
    std::vector<std::string> values; // the set it takes, where it takes one of a set
    std::string description;
};

struct CommandFacts {
    std::string name, description;
    std::vector<OptionFacts> options;
    bool takesSongs = false;         // its positional "files": songs, folders, playlists
};

// The set in an option's type name as CLI11 shows it in the help: "TEXT:{png,svg}".
std::vector<std::string> setOf(const std::string& typeName)
{
    std::vector<std::string> values;
    // For TEXT:{png,svg} open is 5 and close 13, so the seven characters between them are split.
    // Without a brace the search from npos finds nothing and the set stays empty.
    size_t open = typeName.find('{'), close = typeName.find('}', open);
    if (open == std::string::npos || close == std::string::npos)
        return values;
    std::stringstream list(typeName.substr(open + 1, close - open - 1));
    for (std::string v; std::getline(list, v, ',');)
        values.push_back(v);
    return values;
}

std::vector<CommandFacts> commandsOf(const CLI::App& app)
{
    std::vector<CommandFacts> commands;
    // The overload with a filter walks the declared subcommands; the one without lists only those
    // parsed from the command line.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
        CommandFacts c{sub->get_name(), sub->get_description(), {}, false};
        for (const CLI::Option* opt : sub->get_options()) {
            // Positionals have no dashed name to offer; they only decide whether song files are.
            if (opt->get_positional()) {
                c.takesSongs = c.takesSongs || opt->get_name(true) == "files";
                continue;
            }
            OptionFacts o;
            for (const std::string& s : opt->get_snames())
                o.names.push_back("-" + s);
            for (const std::string& l : opt->get_lnames())
                o.names.push_back("--" + l);
            o.shortName = opt->get_snames().empty() ? "" : opt->get_snames().front();
            o.longName = opt->get_lnames().empty() ? "" : opt->get_lnames().front();
            o.takesValue = opt->get_items_expected_max() > 0;
            o.values = setOf(opt->get_type_name());
            o.description = opt->get_description();
            c.options.push_back(o);
        }
        commands.push_back(c);
    }
    return commands;
}

std::string joined(const std::vector<std::string>& words, const char* between = " ")
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : between) + w;
    return out;
}

// The first sentence of a help text, for a line of its own.
std::string firstSentence(const std::string& text)
{
    std::string first = text.substr(0, text.find(". "));
    return !first.empty() && first.back() == '.' ? first.substr(0, first.size() - 1) : first;
}

// A text in single quotes for either shell.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    // A quote inside closes the string, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char ch : text)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

// The script has two functions: _ymtool_files filters file names, and _ymtool finds the command
// before the cursor, then branches on it and on the previous word. ${ext,,} needs bash 4 or later.
std::string bashScript(const std::vector<CommandFacts>& commands)
{
    std::vector<std::string> names;
    for (const CommandFacts& c : commands)
        names.push_back(c.name);
    std::ostringstream s;
    // IFS is a newline so that names with spaces stay whole. The spaces around $1 and the
    // extension make it match as a whole word.
    s << "# bash completion for ymtool, written by `ymtool --completion bash` from its option table.\n"
      << "\n"
      << "# The files to offer for the word being completed: folders, and files whose extension\n"
      << "# (in any case) is one of $1, or every file when $1 is empty.\n"
      << "_ymtool_files()\n{\n"
      << "    local f ext IFS=$'\\n'\n"
      << "    for f in $(compgen -f -- \"$cur\"); do\n"
      << "        ext=${f##*.}\n"
      << "        if [[ -d $f || -z $1 || ( $f == *.* && \" $1 \" == *\" ${ext,,} \"* ) ]]; then\n"
      << "            COMPREPLY+=(\"$f\")\n"
      << "        fi\n"
      << "    done\n"
      << "}\n\n"
      << "_ymtool()\n{\n"
      << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
      << "    COMPREPLY=()\n"
      << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "        case ${COMP_WORDS[i]} in\n"
      << "        " << joined(names, "|") << ") command=${COMP_WORDS[i]}; break ;;\n"
      << "        esac\n"
      << "    done\n"
      << "    if [[ -z $command ]]; then\n"
      << "        COMPREPLY=($(compgen -W " << quoted(joined(names) + " --help --version") << " -- \"$cur\"))\n"
      << "        return\n"
      << "    fi\n"
      << "    case $command in\n";
    // Compared with the lower-cased text after a name's last dot, so an extension listed with a
    // dot or a capital would match nothing.
    const std::string songs = joined(ym::songExtensions) + " " + joined(ym::playlistExtensions);
    for (const CommandFacts& c : commands) {
        std::vector<std::string> all, plainValues;
        s << "    " << c.name << ")\n        case $prev in\n";
        for (const OptionFacts& o : c.options) {
            all.insert(all.end(), o.names.begin(), o.names.end());
            if (!o.takesValue)
                continue;
            // Without a set, only the long name output gets file names; the other options share
            // one empty arm written after the loop.
            if (o.values.empty() && o.longName != "output") {
                plainValues.insert(plainValues.end(), o.names.begin(), o.names.end());
                continue;
            }
            // Each arm returns, so the word after such an option is completed as its value and not
            // as an option or song.
            s << "        " << joined(o.names, "|") << ")\n";
            if (!o.values.empty())
                s << "            COMPREPLY=($(compgen -W " << quoted(joined(o.values)) << " -- \"$cur\"))\n";
            else
                s << "            _ymtool_files ''\n";
            s << "            return ;;\n";
        }
        // A value of its own (a time, a number): nothing to offer.
        if (!plainValues.empty())
            s << "        " << joined(plainValues, "|") << ")\n            return ;;\n";
        // Reached when the previous word asks for no value: a dash brings the options, anything
        // else files. An empty case is valid bash, so a command without valued options needs no
        // special path.
        s << "        esac\n"
          << "        if [[ $cur == -* ]]; then\n"
          << "            COMPREPLY=($(compgen -W " << quoted(joined(all)) << " -- \"$cur\"))\n"
          << "        else\n"
          << "            _ymtool_files " << quoted(c.takesSongs ? songs : "") << "\n"
          << "        fi\n"
          << "        ;;\n";
    }
    s << "    esac\n"
      << "}\n\n"
      << "complete -o filenames -F _ymtool ymtool\n";
    return s.str();
}

std::string fishScript(const std::vector<CommandFacts>& commands)
{
    std::ostringstream s;
    // Fish reads independent rules instead of a function: -f turns file names off for ymtool, and
    // each command's -F turns them on again once that command is present.
    s << "# fish completion for ymtool, written by `ymtool --completion fish` from its option table.\n"
      << "complete -c ymtool -f\n"
      << "complete -c ymtool -n '__fish_use_subcommand' -l help -d 'Print the help and exit'\n"
      << "complete -c ymtool -n '__fish_use_subcommand' -l version -d 'Print the version and exit'\n";
    for (const CommandFacts& c : commands)
        s << "complete -c ymtool -n '__fish_use_subcommand' -a " << c.name << " -d " << quoted(firstSentence(c.description))
          << "\n";
    for (const CommandFacts& c : commands) {
        const std::string when = "-n '__fish_seen_subcommand_from " + c.name + "'";
        // Files as the word to complete where the command takes songs or files.
        s << "complete -c ymtool " << when << " -F\n";
        for (const OptionFacts& o : c.options) {
            s << "complete -c ymtool " << when;
            if (!o.shortName.empty())
                s << " -s " << o.shortName;
            if (!o.longName.empty())
                s << " -l " << o.longName;
            // -x asks for a value and shuts files out, leaving the set; -r asks for a value but
            // does not; a flag gets neither.
            if (!o.values.empty())
                s << " -x -a " << quoted(joined(o.values));
            else if (o.takesValue)
                s << " -r";
            s << " -d " << quoted(firstSentence(o.description)) << "\n";
        }
    }
    return s.str();
}

} // namespace

std::string completionScript(const CLI::App& app, const std::string& shell)
{
    if (shell == "bash")
        return bashScript(commandsOf(app));
    if (shell == "fish")
        return fishScript(commandsOf(app));
    return "";
}
