// The command line's options and operands.
#include "shell/command_line.h"

#include <cstring>
#include <vector>

// Turns argv into one CommandLine value. parse_command_line walks the arguments once: options are
// looked up in kOptions and take effect where they stand, operands are only collected, and the
// rules that join several arguments are checked after the loop. The helpers match shortened names
// and word the errors. Nothing is printed and no state outlives a call; a failure travels back as
// a value whose action is kError.
const char* const kUsageLine =
    "Usage: penroster [--help | --version | --query TEXT [--format=FORMAT] LIST]";

namespace {

enum class Option { kHelp, kVersion, kQuery, kFormat };

struct OptionDef {
    const char* name;
    Option option;
    bool takes_argument;
};

// Order does not matter to the lookup. Today one letter is enough ("--q"); a new name sharing a
// start with another makes the short forms they share ambiguous.
constexpr OptionDef kOptions[] = {
    {"help", Option::kHelp, false},
    {"version", Option::kVersion, false},
    {"query", Option::kQuery, true},
    {"format", Option::kFormat, true},
};

struct FormatDef {
    const char* name;
    QueryFormat format;
};

constexpr FormatDef kFormats[] = {
    {"tab", QueryFormat::kTab},
    {"address", QueryFormat::kAddress},
};

// An empty start matches every text; a start longer than the text matches none, as the comparison
// meets the terminator.
bool starts_with(const char* text, const std::string& start) {
    return std::strncmp(text, start.c_str(), start.size()) == 0;
}

// The option a long name stands for, whole or cut to a unique start; null with `error` set.
const OptionDef* find_option(const std::string& name, const std::string& typed,
                             std::string& error) {
    const OptionDef* found = nullptr;
    int starts = 0;
    for (const OptionDef& def : kOptions) {
        // A whole name wins at once, so a name that is also the start of another stays reachable.
        if (name == def.name) return &def;
        if (starts_with(def.name, name)) {
            found = &def;
            ++starts;
        }
    }
    // "--=x" has an empty name, which starts all four entries, so it is reported as ambiguous.
    if (starts == 1) return found;
    error =
        starts == 0 ? "unrecognized option '" + typed + "'" : "option '" + typed + "' is ambiguous";
    return nullptr;
}

// The format a --format argument names, whole or cut to a unique start.
bool find_format(const std::string& value, QueryFormat& format) {
    const FormatDef* found = nullptr;
    int starts = 0;
    for (const FormatDef& def : kFormats) {
        if (value == def.name) {
            format = def.format;
            return true;
        }
        // An empty value would count as a start of every name, and would be accepted if the table
        // held a single format.
        if (!value.empty() && starts_with(def.name, value)) {
            found = &def;
            ++starts;
        }
    }
    // On failure `format` keeps the value it came with.
    if (starts != 1) return false;
    format = found->format;
    return true;
}

std::string valid_formats() {
    std::string text = "Valid arguments are:";
    for (const FormatDef& def : kFormats) text += std::string("\n  - '") + def.name + "'";
    return text;
}

// Builds a fresh line, so a query text or format read before the error is dropped.
CommandLine failed(std::string error, std::string detail = "") {
    CommandLine line;
    line.action = CommandAction::kError;
    line.error = std::move(error);
    line.error_detail = std::move(detail);
    return line;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    std::vector<std::string> operands;
    bool query = false;
    bool format_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        // An empty argument and a lone "-" are operands, not options.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg[1] != '-') return failed("invalid option -- '" + arg.substr(1, 1) + "'");
        const size_t equals = arg.find('=');
        // For "--query=Sm" the "=" is at 7, so 5 characters from index 2 give "query". Without
        // "=", npos as the length takes the rest.
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        std::string error;
        const OptionDef* def = find_option(name, arg.substr(0, equals), error);
        if (!def) return failed(error);
        const std::string spelled = std::string("--") + def->name;
        std::string value;
        // The next argument is taken whatever it looks like: "--query --help" searches for
        // "--help". "--query=" gives an empty text, which is accepted.
        if (def->takes_argument) {
            if (equals != std::string::npos) value = arg.substr(equals + 1);
            else if (i + 1 < argc) value = argv[++i] ? argv[i] : "";
            else return failed("option '" + spelled + "' requires an argument");
        } else if (equals != std::string::npos) {
            return failed("option '" + spelled + "' doesn't allow an argument");
        }
        switch (def->option) {
            case Option::kHelp: line.action = CommandAction::kHelp; return line;
            case Option::kVersion: line.action = CommandAction::kVersion; return line;
            case Option::kQuery:
                query = true;
                // A repeated --query replaces the earlier text.
                line.query_text = value;
                break;
            case Option::kFormat:
                if (!find_format(value, line.format))
                    return failed("invalid argument '" + value + "' for '--format'",
                                  valid_formats());
                format_given = true;
                break;
        }
    }
    // Waits for the end of the loop because --format may stand before --query. With neither option
    // nor operand, the default kRun is returned.
    if (!query) {
        if (format_given) return failed("option '--format' needs '--query'");
        if (!operands.empty()) return failed("extra operand '" + operands.front() + "'");
        return line;
    }
    if (operands.empty()) return failed("missing list operand after '" + line.query_text + "'");
    if (operands.size() > 1) return failed("extra operand '" + operands[1] + "'");
    line.action = CommandAction::kQuery;
    line.list_name = operands.front();
    return line;
}
