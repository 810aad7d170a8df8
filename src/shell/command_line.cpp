// The command line's options and operands.
#include "shell/command_line.h"

#include <cstring>
#include <vector>

const char* const kUsageLine =
    "Usage: penroster [--help | --version | --query TEXT [--format=FORMAT] LIST |\n"
    "                  --import FILE [OPTION]... LIST | --export LIST [-o FILE] [OPTION]...]";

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
};

struct OptionDef {
    const char* name;
    Option option;
    bool takes_argument;
};

constexpr OptionDef kOptions[] = {
    {"help", Option::kHelp, false},      {"version", Option::kVersion, false},
    {"query", Option::kQuery, true},     {"format", Option::kFormat, true},
    {"import", Option::kImport, true},   {"export", Option::kExport, true},
    {"output", Option::kOutput, true},   {"charset", Option::kCharset, true},
    {"dry-run", Option::kDryRun, false}, {"skip-duplicates", Option::kSkipDuplicates, false},
    {"bom", Option::kBom, false},
};

struct FormatDef {
    const char* name;
    QueryFormat format;
};

constexpr FormatDef kFormats[] = {
    {"tab", QueryFormat::kTab},
    {"address", QueryFormat::kAddress},
};

struct TransferFormatDef {
    const char* name;
    TransferFormat format;
};

constexpr TransferFormatDef kTransferFormats[] = {
    {"auto", TransferFormat::kAuto},     {"csv", TransferFormat::kCsv},
    {"vcard", TransferFormat::kVcard},   {"vcard4", TransferFormat::kVcard4},
    {"sdf", TransferFormat::kSdf},       {"mlr", TransferFormat::kMailMerge},
    {"del", TransferFormat::kDelimited}, {"asc", TransferFormat::kAscii},
};

bool starts_with(const char* text, const std::string& start) {
    return std::strncmp(text, start.c_str(), start.size()) == 0;
}

// The option a long name stands for, whole or cut to a unique start; null with `error` set.
const OptionDef* find_option(const std::string& name, const std::string& typed,
                             std::string& error) {
    const OptionDef* found = nullptr;
    int starts = 0;
    for (const OptionDef& def : kOptions) {
        if (name == def.name) return &def;
        if (starts_with(def.name, name)) {
            found = &def;
            ++starts;
        }
    }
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
        if (!value.empty() && starts_with(def.name, value)) {
            found = &def;
            ++starts;
        }
    }
    if (starts != 1) return false;
    format = found->format;
    return true;
}

// The transfer format a --format argument names, whole or cut to a unique start.
bool find_transfer_format(const std::string& value, TransferFormat& format) {
    const TransferFormatDef* found = nullptr;
    int starts = 0;
    for (const TransferFormatDef& def : kTransferFormats) {
        if (value == def.name) {
            format = def.format;
            return true;
        }
        if (!value.empty() && starts_with(def.name, value)) {
            found = &def;
            ++starts;
        }
    }
    if (starts != 1) return false;
    format = found->format;
    return true;
}

std::string valid_formats(bool transfer) {
    std::string text = "Valid arguments are:";
    if (transfer) {
        for (const TransferFormatDef& def : kTransferFormats)
            text += std::string("\n  - '") + def.name + "'";
        return text;
    }
    for (const FormatDef& def : kFormats) text += std::string("\n  - '") + def.name + "'";
    return text;
}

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
    CommandAction mode = CommandAction::kRun;
    std::string format_value;
    bool format_given = false;
    // The options of --import and --export, for the message when one is given without them.
    const char* import_only = nullptr;
    const char* export_only = nullptr;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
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
        if (arg[1] != '-') return failed("invalid option -- '" + arg.substr(1, 1) + "'");
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? equals : equals - 2);
        std::string error;
        const OptionDef* def = find_option(name, arg.substr(0, equals), error);
        if (!def) return failed(error);
        const std::string spelled = std::string("--") + def->name;
        std::string value;
        if (def->takes_argument) {
            if (equals != std::string::npos) value = arg.substr(equals + 1);
            else if (i + 1 < argc) value = argv[++i] ? argv[i] : "";
            else return failed("option '" + spelled + "' requires an argument");
        } else if (equals != std::string::npos) {
            return failed("option '" + spelled + "' doesn't allow an argument");
        }
        auto choose_mode = [&mode](CommandAction action) {
            if (mode != CommandAction::kRun && mode != action) return false;
            mode = action;
            return true;
        };
        const std::string one_mode =
            "only one of '--query', '--import' and '--export' can be given";
        switch (def->option) {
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
                format_value = value;
                format_given = true;
                break;
            case Option::kOutput:
                line.transfer_file = value;
                export_only = "--output";
                break;
            case Option::kCharset:
                line.charset = value;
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
        }
    }
    // --charset belongs to both: it is only refused without either.
    const bool charset_given = !line.charset.empty();
    if (mode == CommandAction::kRun || mode == CommandAction::kQuery) {
        if (charset_given) return failed("option '--charset' needs '--import' or '--export'");
        if (import_only && std::string(import_only) != "--charset")
            return failed(std::string("option '") + import_only + "' needs '--import'");
        if (export_only)
            return failed(std::string("option '") + export_only + "' needs '--export'");
    }
    if (mode == CommandAction::kRun) {
        if (format_given)
            return failed("option '--format' needs '--query', '--import' or '--export'");
        if (!operands.empty()) return failed("extra operand '" + operands.front() + "'");
        return line;
    }
    if (format_given) {
        const bool transfer = mode != CommandAction::kQuery;
        const bool known = transfer ? find_transfer_format(format_value, line.transfer_format)
                                    : find_format(format_value, line.format);
        if (!known)
            return failed("invalid argument '" + format_value + "' for '--format'",
                          valid_formats(transfer));
        if (line.transfer_format == TransferFormat::kVcard4) {
            line.transfer_format = TransferFormat::kVcard;
            line.vcard_version = 4;
        }
    }
    if (mode == CommandAction::kExport) {
        if (import_only && std::string(import_only) != "--charset")
            return failed(std::string("option '") + import_only + "' needs '--import'");
        if (!operands.empty()) return failed("extra operand '" + operands.front() + "'");
        line.action = mode;
        return line;
    }
    if (mode == CommandAction::kImport && export_only)
        return failed(std::string("option '") + export_only + "' needs '--export'");
    const std::string& after =
        mode == CommandAction::kImport ? line.transfer_file : line.query_text;
    if (operands.empty()) return failed("missing list operand after '" + after + "'");
    if (operands.size() > 1) return failed("extra operand '" + operands[1] + "'");
    line.action = mode;
    line.list_name = operands.front();
    return line;
}
