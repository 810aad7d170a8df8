// The command line as GNU programs read theirs: a table of argument lists and what each asks
// for, or the one line naming what is wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace {

// The line parsed from `args`, the arguments after the program name.
CommandLine parsed(const std::vector<const char*>& args) {
    // A copy, because `args` is const and the program name still has to go in front.
    std::vector<const char*> argv = args;
    // Puts the name at index 0, where main's argv has it, so that a row lists only what a user
    // would type after it. No null pointer follows the last argument here, so the parser has to go
    // by the count.
    argv.insert(argv.begin(), "penroster");
    // The array of pointers goes away on return, but the texts are string literals in the tables
    // and outlive the result.
    return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// The arguments as a failure names its case: each in brackets.
std::string shown(const std::vector<const char*>& args) {
    std::string text;
    // The brackets keep an empty argument visible: `--q`, an empty text and `CLIENTS` come out as
    // [--q][][CLIENTS]. An empty list gives an empty string.
    for (const char* a : args) text += std::string("[") + a + "]";
    return text;
}

// The members are filled by position, so a row may stop early and leave the rest at their
// defaults; error rows stop after the message.
struct ParseCase {
    std::vector<const char*> args;  // after the program name
    CommandAction action;
    // Which meaning holds depends on `action`. For kRun, kHelp and kVersion it is not compared,
    // and the empty text in those rows only fills the place.
    const char* text_or_error;  // the query's TEXT, or the error line
    const char* list = "";
    // The default doubles as an expectation: a query row without a format must parse to kTab.
    QueryFormat format = QueryFormat::kTab;
};

// The rows fix the order in which arguments count: `--help` before `--bogus` gives help, while
// `--bogus` before `--help` gives the error. They also let operands stand before options, and make
// everything after `--` an operand, so that `-L` can name a list.
TEST(CommandLine, ReadsOptionsAndOperandsAsGnuProgramsDo) {
    using A = CommandAction;
    // Long options and the values of `--format` may be cut short, as `--q`, `--form` and `t` show,
    // but case counts. A value after `=` runs to the end of the argument: `--query=a=b` asks for
    // `a=b`. With `--format=tab LIST` the message is about the missing query, not about the
    // operand.
    const std::vector<ParseCase> cases = {
        {{}, A::kRun, ""},
        {{"--"}, A::kRun, ""},
        {{"--help"}, A::kHelp, ""},
        {{"--he"}, A::kHelp, ""},
        {{"--version"}, A::kVersion, ""},
        {{"--v"}, A::kVersion, ""},
        {{"--version", "extra"}, A::kVersion, ""},
        {{"--help", "--bogus"}, A::kHelp, ""},
        {{"--bogus", "--help"}, A::kError, "unrecognized option '--bogus'"},
        {{"--bogus=1"}, A::kError, "unrecognized option '--bogus'"},
        {{"--HELP"}, A::kError, "unrecognized option '--HELP'"},
        {{"-h"}, A::kError, "invalid option -- 'h'"},
        {{"-xyz"}, A::kError, "invalid option -- 'x'"},
        {{"foo"}, A::kError, "extra operand 'foo'"},
        {{""}, A::kError, "extra operand ''"},
        {{"-"}, A::kError, "extra operand '-'"},
        {{"--help=yes"}, A::kError, "option '--help' doesn't allow an argument"},
        {{"--query"}, A::kError, "option '--query' requires an argument"},
        {{"--query", "Sm"}, A::kError, "missing list operand after 'Sm'"},
        {{"--query", "Sm", "A", "B"}, A::kError, "extra operand 'B'"},
        {{"--format=tab", "LIST"},
         A::kError,
         "option '--format' needs '--query', '--import' or '--export'"},
        {{"--query", "Sm", "--format", "csv", "LIST"},
         A::kError,
         "invalid argument 'csv' for '--format'"},
        {{"--query", "Sm", "CLIENTS"}, A::kQuery, "Sm", "CLIENTS"},
        {{"CLIENTS", "--query=Sm"}, A::kQuery, "Sm", "CLIENTS"},
        {{"--q", "", "CLIENTS"}, A::kQuery, "", "CLIENTS"},
        {{"--query", "-Sm", "--", "-L"}, A::kQuery, "-Sm", "-L"},
        {{"--query=a=b", "L"}, A::kQuery, "a=b", "L"},
        {{"--query", "Sm", "--form", "t", "L"}, A::kQuery, "Sm", "L", QueryFormat::kTab},
        {{"--query", "Sm", "--format", "tab", "L"}, A::kQuery, "Sm", "L", QueryFormat::kTab},
        {{"--format=address", "--query", "Sm", "L"}, A::kQuery, "Sm", "L", QueryFormat::kAddress},
        {{"--query", "Sm", "--format=a", "L"}, A::kQuery, "Sm", "L", QueryFormat::kAddress},
    };
    for (const ParseCase& c : cases) {
        // All rows share the same EXPECT lines, so without this a failure would not tell which row
        // it belongs to.
        SCOPED_TRACE(shown(c.args));
        const CommandLine line = parsed(c.args);
        EXPECT_EQ(line.action, c.action);
        // The branch goes by the action the row expects, not by the parsed one, so a wrong action
        // also shows up in the texts compared below.
        if (c.action == A::kError) {
            EXPECT_EQ(line.error, c.text_or_error);
        } else if (c.action == A::kQuery) {
            EXPECT_EQ(line.query_text, c.text_or_error);
            EXPECT_EQ(line.list_name, c.list);
            EXPECT_EQ(line.format, c.format);
        }
    }
}

// --import FILE LIST and --export LIST [-o FILE] with their options.
struct TransferCase {
    std::vector<const char*> args;
    CommandAction action;
    // The import's input file or the export's output file; empty for an export without `-o`, and
    // `-` is kept as given.
    const char* file_or_error;
    const char* list = "";
    // A row without `--format` expects kAuto, so the parser must leave the choice open instead of
    // naming a format.
    TransferFormat format = TransferFormat::kAuto;
};

// An import takes its file as the option's value and the list as an operand, whereas an export
// takes the list as the value. That is why `--export A B` has an extra operand but `--import
// a.csv` alone lacks its list.
TEST(CommandLine, ImportAndExport) {
    using A = CommandAction;
    using F = TransferFormat;
    // The valid values of `--format` depend on the action: `tab` and `a` work for a query and are
    // refused for an export. `vc` is refused too, being the start of both `vcard` and `vcard4`,
    // while `vcard` in full is accepted although `vcard4` begins with it. An option given as `-o`
    // is called `--output` in these messages.
    const std::vector<TransferCase> cases = {
        {{"--import", "a.csv", "CLIENTS"}, A::kImport, "a.csv", "CLIENTS"},
        {{"CLIENTS", "--import=a.vcf", "--format=vcard"},
         A::kImport,
         "a.vcf",
         "CLIENTS",
         F::kVcard},
        {{"--import", "a.csv", "--format", "del", "--charset", "CP437", "--dry-run", "L"},
         A::kImport,
         "a.csv",
         "L",
         F::kDelimited},
        {{"--export", "CLIENTS"}, A::kExport, "", "CLIENTS"},
        {{"--export", "CLIENTS", "-o", "out.csv"}, A::kExport, "out.csv", "CLIENTS"},
        {{"--export", "CLIENTS", "-oout.vcf", "--format=vcard4"},
         A::kExport,
         "out.vcf",
         "CLIENTS",
         F::kVcard},
        {{"--export=CLIENTS", "--output", "-", "--bom", "--format=s"},
         A::kExport,
         "-",
         "CLIENTS",
         F::kSdf},
        {{"--import", "a.csv"}, A::kError, "missing list operand after 'a.csv'"},
        {{"--export", "A", "B"}, A::kError, "extra operand 'B'"},
        {{"--import", "a", "L", "--export", "L"},
         A::kError,
         "only one of '--query', '--import', '--export', '--labels' and '--sheets' can be given"},
        {{"--export", "L", "--format=tab"}, A::kError, "invalid argument 'tab' for '--format'"},
        {{"--export", "L", "--format=a"}, A::kError, "invalid argument 'a' for '--format'"},
        {{"--export", "L", "--dry-run"}, A::kError, "option '--dry-run' needs '--import'"},
        {{"--import", "f", "L", "--bom"}, A::kError, "option '--bom' needs '--export'"},
        {{"--import", "f", "L", "-o", "x"}, A::kError, "option '--output' needs '--export'"},
        {{"--skip-duplicates"}, A::kError, "option '--skip-duplicates' needs '--import'"},
        {{"--charset=UTF-8"}, A::kError, "option '--charset' needs '--import' or '--export'"},
        {{"--export", "L", "--format=vc"}, A::kError, "invalid argument 'vc' for '--format'"},
        {{"--export", "L", "-o"}, A::kError, "option '--output' requires an argument"},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine line = parsed(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == A::kError) {
            EXPECT_EQ(line.error, c.file_or_error);
            // An error row leaves list and format at their defaults, which say nothing about the
            // parsed line, so they are not compared.
            continue;
        }
        EXPECT_EQ(line.transfer_file, c.file_or_error);
        EXPECT_EQ(line.list_name, c.list);
        EXPECT_EQ(line.transfer_format, c.format);
    }
    // The two flags have no member in TransferCase, so they get a line of their own.
    const char* argv[] = {"penroster", "--import", "a", "--skip-duplicates", "--dry-run", "L"};
    // The count includes the program name and must change along with the array.
    const CommandLine line = parse_command_line(6, argv);
    EXPECT_TRUE(line.skip_duplicates);
    EXPECT_TRUE(line.dry_run);
}

// --labels LIST with its options, and --sheets.
struct LabelsCase {
    std::vector<const char*> args;
    CommandAction action;
    // The file given with `-o` or `--output`; empty when only a preview is asked for, and for
    // `--sheets`.
    const char* output_or_error;
    const char* list = "";
    // Which option picks the contacts: 1 for `--key`, 2 for `--company`, 3 for `--zip`, and 0 when
    // none is given.
    int by_index = 0;
    const char* value = "";
    // 0 stands for no `--start`. It cannot be mistaken for a given number, since the parser
    // refuses anything below 1.
    int start = 0;
    const char* sheet = "";
    const char* preview = "";
};

// Labels need at least one place to go, `-o` or `--preview`, and at most one of the three options
// that pick contacts. The list is the value of `--labels`, so any operand is one too many.
TEST(CommandLine, LabelsAndSheets) {
    using A = CommandAction;
    // A row that sets a late member has to fill those before it: the preview row gives 0 and an
    // empty sheet to reach `p.png`. The whole text of `--start` must be a number, so `7x` is
    // refused and not read as 7. With `--sheets` the message says `-o`, where an import's says
    // `--output`.
    const std::vector<LabelsCase> cases = {
        {{"--labels", "CLIENTS", "-o", "a.pdf"}, A::kLabels, "a.pdf", "CLIENTS"},
        {{"-oa.pdf", "--labels=CLIENTS", "--company", "Acme Tools", "--start", "7", "--sheet",
          "l7160"},
         A::kLabels,
         "a.pdf",
         "CLIENTS",
         2,
         "Acme Tools",
         7,
         "l7160"},
        {{"--labels", "L", "--zip", "66212", "--preview", "p.png"},
         A::kLabels,
         "",
         "L",
         3,
         "66212",
         0,
         "",
         "p.png"},
        {{"--labels", "L", "--key=K1", "--output=x.pdf"}, A::kLabels, "x.pdf", "L", 1, "K1"},
        {{"--sheets"}, A::kSheets, ""},
        {{"--labels", "L"},
         A::kError,
         "option '--labels' needs '-o FILE.pdf' or '--preview FILE.png'"},
        {{"--labels", "L", "-o", "x", "extra"}, A::kError, "extra operand 'extra'"},
        {{"--labels", "L", "-o", "x", "--start", "0"},
         A::kError,
         "invalid argument '0' for '--start': a label number, 1 or more"},
        {{"--labels", "L", "-o", "x", "--start", "7x"},
         A::kError,
         "invalid argument '7x' for '--start': a label number, 1 or more"},
        {{"--labels", "L", "-o", "x", "--key", "K1", "--zip", "1"},
         A::kError,
         "only one of '--key', '--company' and '--zip' may be given"},
        {{"--labels", "L", "-o", "x", "--dry-run"},
         A::kError,
         "option '--dry-run' needs '--import'"},
        {{"--labels", "L", "-o", "x", "--bom"}, A::kError, "option '--bom' needs '--export'"},
        {{"--labels", "L", "-o", "x", "--format=csv"},
         A::kError,
         "option '--format' needs '--query', '--import' or '--export'"},
        {{"--sheets", "--sheet", "5160"}, A::kError, "option '--sheet' needs '--labels'"},
        {{"--sheets", "-o", "x"}, A::kError, "option '-o' needs '--labels'"},
        {{"--start", "3"}, A::kError, "option '--start' needs '--labels'"},
        {{"--query", "Sm", "L", "--preview", "p.png"},
         A::kError,
         "option '--preview' needs '--labels'"},
        {{"--labels", "L", "--sheets"},
         A::kError,
         "only one of '--query', '--import', '--export', '--labels' and '--sheets' can be given"},
    };
    for (const LabelsCase& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine line = parsed(c.args);
        EXPECT_EQ(line.action, c.action);
        if (c.action == A::kError) {
            EXPECT_EQ(line.error, c.output_or_error);
            // The remaining members of an error row are only defaults.
            continue;
        }
        EXPECT_EQ(line.output, c.output_or_error);
        EXPECT_EQ(line.list_name, c.list);
        EXPECT_EQ(line.by_index, c.by_index);
        EXPECT_EQ(line.by_value, c.value);
        EXPECT_EQ(line.start, c.start);
        EXPECT_EQ(line.sheet, c.sheet);
        EXPECT_EQ(line.preview, c.preview);
        // The same `-o` fills transfer_file for an export and output for labels; this makes sure
        // that a labels line sets only its own.
        EXPECT_EQ(line.transfer_file, "");
    }
}

// The valid values come apart from the one-line error, in error_detail: a heading, then each value
// on an indented line, with no newline at the end. Only the formats of a query are listed, because
// the line asks for one.
TEST(CommandLine, InvalidFormatListsTheValidOnes) {
    const char* argv[] = {"penroster", "--query", "Sm", "--format=x", "L"};
    const CommandLine line = parse_command_line(5, argv);
    EXPECT_EQ(line.error_detail, "Valid arguments are:\n  - 'tab'\n  - 'address'");
}

}  // namespace
