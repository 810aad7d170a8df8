// The command line as GNU programs read theirs: a table of argument lists and what each asks
// for, or the one line naming what is wrong.
#include <gtest/gtest.h>

#include <vector>

#include "shell/command_line.h"

namespace {

// One row of the table. Which fields count depends on the action: an error row has its message
// compared, a query row its text, list and format, and for the other actions only the action
// itself is checked.
struct ParseCase {
    std::vector<const char*> args;  // after the program name
    CommandAction action;
    const char* text_or_error;  // the query's TEXT, or the error line
    // The defaults let rows that are not queries stop after three values, and let a query without
    // a format option expect tab.
    const char* list = "";
    QueryFormat format = QueryFormat::kTab;
};

TEST(CommandLine, ReadsOptionsAndOperandsAsGnuProgramsDo) {
    using A = CommandAction;
    // Order matters in these rows: "--help" before "--bogus" gives help, while "--bogus" before
    // "--help" is an error. Shortened names count too, so "--form" with "t" means the tab format.
    // The value after "--query" is taken even when it starts with a dash, and after "--" so is an
    // operand such as "-L".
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
        {{"--format=tab", "LIST"}, A::kError, "option '--format' needs '--query'"},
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
        std::vector<const char*> argv = c.args;
        // The parser is given the program name at index 0, as main would get it, so an empty row
        // still passes a count of 1. No null pointer ends the vector; the count alone marks its
        // end.
        argv.insert(argv.begin(), "penroster");
        const CommandLine line = parse_command_line(static_cast<int>(argv.size()), argv.data());
        std::string shown;
        // Brackets keep an empty argument visible in a failure message: "--q", "", "CLIENTS" shows
        // as [--q][][CLIENTS].
        for (const char* a : c.args) shown += std::string("[") + a + "]";
        SCOPED_TRACE(shown);
        EXPECT_EQ(line.action, c.action);
        if (c.action == A::kError) {
            EXPECT_EQ(line.error, c.text_or_error);
        } else if (c.action == A::kQuery) {
            EXPECT_EQ(line.query_text, c.text_or_error);
            EXPECT_EQ(line.list_name, c.list);
            EXPECT_EQ(line.format, c.format);
        }
    }
}

TEST(CommandLine, InvalidFormatListsTheValidOnes) {
    const char* argv[] = {"penroster", "--query", "Sm", "--format=x", "L"};
    // The count must match the entries of argv, program name included.
    const CommandLine line = parse_command_line(5, argv);
    EXPECT_EQ(line.error_detail, "Valid arguments are:\n  - 'tab'\n  - 'address'");
}

}  // namespace
