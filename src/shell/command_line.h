// The command line, read as GNU programs read theirs: long options in any order (also cut to
// any unique start, "--vers"), "--opt=VALUE" or "--opt VALUE" for an option's argument, "--"
// ending the options; --help and --version act where they stand, so an error before them
// stops the run and one after them is never reached. An error names what is wrong in one
// line; the caller adds the usage line and the pointer to --help.
#pragma once
#include <string>

enum class CommandAction {
    kRun,  // the full-screen program
    kHelp,
    kVersion,
    kQuery,   // --query TEXT LIST
    kImport,  // --import FILE LIST
    kExport,  // --export LIST [-o FILE]
    kLabels,  // --labels LIST: labels onto a label sheet, as PDF
    kSheets,  // --sheets: the label sheet templates
    kError,   // `error` says what is wrong
};

enum class QueryFormat {
    kTab,      // a line of column names, then one tab-separated line a contact
    kAddress,  // each contact's address block (its label's lines), a blank line between
};

// The file formats of --import and --export: kAuto takes it from the file's name (and, for an
// import, its first line), CSV for an export to standard output.
enum class TransferFormat { kAuto, kCsv, kVcard, kVcard4, kSdf, kMailMerge, kDelimited, kAscii };

struct CommandLine {
    CommandAction action = CommandAction::kRun;
    std::string query_text;  // as typed (UTF-8)
    std::string list_name;
    QueryFormat format = QueryFormat::kTab;
    // --import and --export.
    std::string transfer_file;  // the FILE of --import, the -o FILE of --export ("" for none)
    TransferFormat transfer_format = TransferFormat::kAuto;
    std::string charset;  // as given to --charset ("" when not given)
    bool dry_run = false;
    bool skip_duplicates = false;
    bool byte_order_mark = false;
    int vcard_version = 3;  // 4 for --format=vcard4
    // --labels: the sheet ("" = the settings'), the label to start at (0 = the settings'), the
    // index of --key, --company or --zip (0 = none: every contact by Last name) and its value
    // as typed, the PDF file (-o) and the PNG of the first page (--preview).
    std::string sheet;
    int start = 0;
    int by_index = 0;
    std::string by_value;
    std::string output;
    std::string preview;
    std::string error;  // "unrecognized option '--bogus'"
    // Lines the error adds before the usage line ("Valid arguments are: ...").
    std::string error_detail;
};

// The usage line, without its line end.
extern const char* const kUsageLine;

CommandLine parse_command_line(int argc, const char* const* argv);
