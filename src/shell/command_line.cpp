// The command line's options and operands.
#include "shell/command_line.h"

#include <cstddef>
#include <cstring>
#include <vector>

// Turns argv into one CommandLine. A single pass over the arguments gathers option values,
// operands and the chosen mode, and the checks after the loop refuse whatever does not go with
// that mode. Those checks wait for the end because options may come in any order: '--bom' may
// stand before the '--export LIST' it belongs to. Option and format names are looked up in
// constant tables that also accept a unique start of a name. A refusal returns at once as a line
// whose action is kError, so the first problem met is the one reported.
const char* const kUsageLine =
    "Usage: penroster [--help | --version | --query TEXT [--format=FORMAT] LIST |\n"
    "                  --import FILE [OPTION]... LIST | --export LIST [-o FILE] [OPTION]... |\n"
    "                  --labels LIST [OPTION]... | --sheets]";

namespace {

enum class Option {
    kHelp,
    kVersion,
    kQuery,
    kFormat,
    kImport,
    kExport,
    kOutput,
    kCharset,
    kDryRun,
    kSkipDuplicates,
    kBom,
    kLabels,
    kSheets,
    kSheet,
    kStart,
    kKey,
    kCompany,
    kZip,
    kPreview,
};

struct OptionDef {
    const char* name;
    Option option;
    bool takes_argument;
};

// Adding an entry can make a shortened form ambiguous that was unique before. 'sheet' is both an
// entry and the start of 'sheets', so '--sheet' works only because a whole name wins, while
// '--she' fits both and is refused.
constexpr OptionDef kOptions[] = {
    {"help", Option::kHelp, false},      {"version", Option::kVersion, false},
    {"query", Option::kQuery, true},     {"format", Option::kFormat, true},
    {"import", Option::kImport, true},   {"export", Option::kExport, true},
    {"output", Option::kOutput, true},   {"charset", Option::kCharset, true},
    {"dry-run", Option::kDryRun, false}, {"skip-duplicates", Option::kSkipDuplicates, false},
    {"bom", Option::kBom, false},        {"labels", Option::kLabels, true},
    {"sheets", Option::kSheets, false},  {"sheet", Option::kSheet, true},
    {"start", Option::kStart, true},     {"key", Option::kKey, true},
    {"company", Option::kCompany, true}, {"zip", Option::kZip, true},
    {"preview", Option::kPreview, true},
};

struct FormatDef {
    const char* name;
    QueryFormat format;
};

constexpr FormatDef kFormats[] = {
    {"tab", QueryFormat::kTab},
    {"address", QueryFormat::kAddress},
};

// The members are named as in FormatDef because the lookup templates below read `name` and
// `format` from either kind of table.
struct TransferFormatDef {
    const char* name;
    TransferFormat format;
};

// 'vcard' is also the start of 'vcard4', so it has to be spelled whole; 'v' fits both and is
// refused, as 'a' is for auto and asc, while 'c' can only mean csv.
constexpr TransferFormatDef kTransferFormats[] = {
    {"auto", TransferFormat::kAuto},     {"csv", TransferFormat::kCsv},
    {"vcard", TransferFormat::kVcard},   {"vcard4", TransferFormat::kVcard4},
    {"sdf", TransferFormat::kSdf},       {"mlr", TransferFormat::kMailMerge},
    {"del", TransferFormat::kDelimited}, {"asc", TransferFormat::kAscii},
};

// Compares only the length of `start`, so an empty start fits every text; a text shorter than
// `start` differs at its terminator and does not fit.
bool starts_with(const char* text, const std::string& start) {
    return std::strncmp(text, start.c_str(), start.size()) == 0;
}

// The option a long name stands for, whole or cut to a unique start; null with `error` set.
const OptionDef* find_option(const std::string& name, const std::string& typed,
                             std::string& error) {
    const OptionDef* found = nullptr;
    int starts = 0;
    for (const OptionDef& def : kOptions) {
        // A whole name wins at once, whatever starts were counted before it; otherwise '--sheet'
        // would count two entries and be called ambiguous.
        if (name == def.name) return &def;
        if (starts_with(def.name, name)) {
            found = &def;
            ++starts;
        }
    }
    // `found` is the last entry that fitted, so it is the right answer only when exactly one did:
    // '--vers' gives version, '--s' fits four entries and falls through to the error.
    if (starts == 1) return found;
    error =
        starts == 0 ? "unrecognized option '" + typed + "'" : "option '" + typed + "' is ambiguous";
    return nullptr;
}

// The entry of `table` (a table of {name, format}) that `value` names, whole or cut to a
// unique start; false when it names none or more than one.
template <typename Def, size_t N, typename Format>
bool find_named(const Def (&table)[N], const std::string& value, Format& format) {
    const Def* found = nullptr;
    int starts = 0;
    for (const Def& def : table) {
        if (value == def.name) {
            format = def.format;
            return true;
        }
        // An empty value would fit every entry, so it is never counted as a start and '--format='
        // ends as an invalid argument.
        if (!value.empty() && starts_with(def.name, value)) {
            found = &def;
            ++starts;
        }
    }
    // `format` is left as it was on failure, so the caller's default is not disturbed.
    if (starts != 1) return false;
    format = found->format;
    return true;
}

// Builds the list in table order, each name on its own line after the heading, with no line end
// after the last. It becomes the error_detail of a refused --format.
template <typename Def, size_t N>
std::string valid_names(const Def (&table)[N]) {
    std::string text = "Valid arguments are:";
    for (const Def& def : table) text += std::string("\n  - '") + def.name + "'";
    return text;
}

// Starts from a fresh CommandLine, so nothing gathered before the error reaches the caller beside
// the message.
CommandLine failed(std::string error, std::string detail = "") {
    CommandLine line;
    line.action = CommandAction::kError;
    line.error = std::move(error);
    line.error_detail = std::move(detail);
    return line;
}

// The refusal of `option` given without the mode it belongs to (`modes`, as the message says).
CommandLine needs(const char* option, const char* modes) {
    return failed(std::string("option '") + option + "' needs " + modes);
}

// A label number: 1 to 10000.
bool start_number(const std::string& value, int& out) {
    // Five digits at most keep n at 99999 or below, so the sum cannot overflow before the range is
    // checked. Leading zeros count towards the five: '00012' gives 12, '000012' is refused.
    if (value.empty() || value.size() > 5) return false;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 10000) return false;
    // Written only after every check has passed, so a refused value leaves the caller's number
    // alone.
    out = n;
    return true;
}

}  // namespace

// Skips argv[0] and reads a null entry as an empty string. On success the action is the mode
// chosen, or kRun when no mode option was given. An option given twice keeps its last value, and
// the same mode option may be repeated too.
CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine line;
    std::vector<std::string> operands;
    CommandAction mode = CommandAction::kRun;
    std::string format_value;
    bool format_given = false;
    // The options of --import and --export, for the message when one is given without them.
    const char* import_only = nullptr;
    const char* export_only = nullptr;
    const char* labels_only = nullptr;  // likewise for --labels
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // An empty argument and a lone '-' are operands, not options; after '--' everything is, so
        // a list name or text beginning with a dash can still be passed.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // -o FILE and -oFILE stand for --output.
        if (arg[1] == 'o') arg = arg.size() > 2 ? "--output=" + arg.substr(2) : "--output";
        // -o is the only short option and has just been rewritten, so anything still lacking a
        // second dash is refused by its first letter: '-xyz' is reported as 'x'.
        if (arg[1] != '-') return failed("invalid option -- '" + arg.substr(1, 1) + "'");
        const size_t equals = arg.find('=');
        // With no '=' the count stays npos and the name runs to the end. In '--format=csv' the '='
        // is at 8, so 6 characters from position 2 give 'format'.
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        std::string error;
        const OptionDef* def = find_option(name, arg.substr(0, equals), error);
        if (!def) return failed(error);
        // Later messages use the full name from the table even when a shortened one was typed.
        const std::string spelled = std::string("--") + def->name;
        std::string value;
        if (def->takes_argument) {
            // A value after '=' may be empty. Otherwise the next argument is taken whatever it
            // looks like, even '--' or another option, and ++i keeps the loop from reading it
            // again.
            if (equals != std::string::npos) value = arg.substr(equals + 1);
            else if (i + 1 < argc) value = argv[++i] ? argv[i] : "";
            else return failed("option '" + spelled + "' requires an argument");
        } else if (equals != std::string::npos) {
            return failed("option '" + spelled + "' doesn't allow an argument");
        }
        // kRun doubles as "no mode chosen yet", so the first mode option sets the mode and a
        // different one afterwards is refused.
        auto choose_mode = [&mode](CommandAction action) {
            if (mode != CommandAction::kRun && mode != action) return false;
            mode = action;
            return true;
        };
        const std::string one_mode =
            "only one of '--query', '--import', '--export', '--labels' and '--sheets' can be "
            "given";
        switch (def->option) {
            // Returns before the checks after the loop, so '--bom --help' still gives the help
            // although --bom lacks its mode.
            case Option::kHelp: line.action = CommandAction::kHelp; return line;
            case Option::kVersion: line.action = CommandAction::kVersion; return line;
            case Option::kQuery:
                if (!choose_mode(CommandAction::kQuery)) return failed(one_mode);
                line.query_text = value;
                break;
            case Option::kImport:
                if (!choose_mode(CommandAction::kImport)) return failed(one_mode);
                line.transfer_file = value;
                break;
            case Option::kExport:
                if (!choose_mode(CommandAction::kExport)) return failed(one_mode);
                line.list_name = value;
                break;
            case Option::kFormat:
                // Only stored here: the name is looked up in one of two tables, and the mode that
                // decides which may come later on the line.
                format_value = value;
                format_given = true;
                break;
            case Option::kOutput:
                line.transfer_file = value;
                export_only = "--output";
                break;
            case Option::kCharset:
                line.charset = value;
                // --charset never replaces an option already noted, while --dry-run and
                // --skip-duplicates do replace it. It is allowed with --export, so it must not
                // hide one of the two that are not.
                if (!import_only) import_only = "--charset";
                break;
            case Option::kDryRun:
                line.dry_run = true;
                import_only = "--dry-run";
                break;
            case Option::kSkipDuplicates:
                line.skip_duplicates = true;
                import_only = "--skip-duplicates";
                break;
            case Option::kBom:
                line.byte_order_mark = true;
                export_only = "--bom";
                break;
            case Option::kLabels:
                if (!choose_mode(CommandAction::kLabels)) return failed(one_mode);
                line.list_name = value;
                break;
            case Option::kSheets:
                if (!choose_mode(CommandAction::kSheets)) return failed(one_mode);
                break;
            case Option::kSheet:
                if (value.empty()) return failed("option '--sheet' needs a template's name");
                line.sheet = value;
                labels_only = "--sheet";
                break;
            case Option::kStart:
                // line.start stays 0 unless a number is accepted, and 0 means the start label of
                // the settings. The upper limit here is general; whether the sheet has that many
                // labels is checked in run_labels.
                if (!start_number(value, line.start))
                    return failed("invalid argument '" + value +
                                  "' for '--start': a label number, 1 or more");
                labels_only = "--start";
                break;
            case Option::kKey:
            case Option::kCompany:
            case Option::kZip: {
                const int index = def->option == Option::kKey       ? 1
                                  : def->option == Option::kCompany ? 2
                                                                    : 3;
                // 0 means no index chosen yet. Repeating the same option passes and replaces the
                // value; mixing two of them is refused, since by_value holds the value for one
                // index only.
                if (line.by_index != 0 && line.by_index != index)
                    return failed("only one of '--key', '--company' and '--zip' may be given");
                line.by_index = index;
                line.by_value = value;
                labels_only = index == 1 ? "--key" : index == 2 ? "--company" : "--zip";
                break;
            }
            case Option::kPreview:
                if (value.empty()) return failed("option '--preview' needs a file name");
                line.preview = value;
                labels_only = "--preview";
                break;
        }
    }
    // These two modes are settled and returned here, so the checks below deal only with the plain
    // run, --query, --import and --export.
    if (mode == CommandAction::kLabels || mode == CommandAction::kSheets) {
        if (import_only) return needs(import_only, "'--import'");
        // -o is let through because --labels uses it for the PDF file.
        if (export_only && std::string(export_only) != "--output")
            return needs(export_only, "'--export'");
        // --sheets takes neither the label options nor -o, so what --labels shares is refused here
        // for it alone.
        if (mode == CommandAction::kSheets && (labels_only || export_only))
            return needs(labels_only ? labels_only : "-o", "'--labels'");
        if (format_given) return needs("--format", "'--query', '--import' or '--export'");
        if (!operands.empty()) return failed("extra operand '" + operands.front() + "'");
        // The loop stores -o in transfer_file before the mode is known. For labels it is moved to
        // output, leaving transfer_file to the import and export modes.
        line.output = line.transfer_file;
        line.transfer_file.clear();
        if (mode == CommandAction::kLabels && line.output.empty() && line.preview.empty())
            return failed("option '--labels' needs '-o FILE.pdf' or '--preview FILE.png'");
        line.action = mode;
        return line;
    }
    if (labels_only) return needs(labels_only, "'--labels'");
    // --charset belongs to both: it is only refused without either.
    const bool charset_given = !line.charset.empty();
    if (mode == CommandAction::kRun || mode == CommandAction::kQuery) {
        if (charset_given) return needs("--charset", "'--import' or '--export'");
        if (import_only && std::string(import_only) != "--charset")
            return needs(import_only, "'--import'");
        if (export_only) return needs(export_only, "'--export'");
    }
    if (mode == CommandAction::kRun) {
        if (format_given) return needs("--format", "'--query', '--import' or '--export'");
        if (!operands.empty()) return failed("extra operand '" + operands.front() + "'");
        return line;
    }
    if (format_given) {
        // Import and export share the file formats and --query has its own two, so 'csv' is
        // refused after --query and 'tab' after --export.
        const bool transfer = mode != CommandAction::kQuery;
        const bool known = transfer
                               ? find_named(kTransferFormats, format_value, line.transfer_format)
                               : find_named(kFormats, format_value, line.format);
        if (!known)
            return failed("invalid argument '" + format_value + "' for '--format'",
                          transfer ? valid_names(kTransferFormats) : valid_names(kFormats));
        // vcard4 is only a spelling: the caller gets kVcard with version 4, while plain vcard
        // keeps version 3. After --query the field is still kAuto and nothing changes.
        if (line.transfer_format == TransferFormat::kVcard4) {
            line.transfer_format = TransferFormat::kVcard;
            line.vcard_version = 4;
        }
    }
    if (mode == CommandAction::kExport) {
        if (import_only && std::string(import_only) != "--charset")
            return needs(import_only, "'--import'");
        // The list came as the argument of --export itself, so any operand is one too many.
        if (!operands.empty()) return failed("extra operand '" + operands.front() + "'");
        line.action = mode;
        return line;
    }
    if (mode == CommandAction::kImport && export_only) return needs(export_only, "'--export'");
    // The argument given just before the expected list, quoted in the message: the FILE of
    // --import or the TEXT of --query.
    const std::string& after =
        mode == CommandAction::kImport ? line.transfer_file : line.query_text;
    if (operands.empty()) return failed("missing list operand after '" + after + "'");
    // The first operand is the list, so the second is the one named as extra.
    if (operands.size() > 1) return failed("extra operand '" + operands[1] + "'");
    line.action = mode;
    line.list_name = operands.front();
    return line;
}
