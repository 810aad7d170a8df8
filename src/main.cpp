// penroster: the program on the emulated PC, drawn on the terminal.
//
// The command line is for scripts (read as GNU programs read theirs): --help and --version
// print and exit without touching the terminal (0, or 74 when standard output could not take
// the text); --query TEXT LIST prints the matching contacts of a list and exits without the
// terminal and without writing anything; a usage error names itself, then the usage line and
// the pointer to --help, and exits 64. The program itself takes no arguments: it gets its DOS
// path (the program file in the root of drive C:, which is its own directory on the host) as
// argv[0], as on DOS.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/dos_names.h"
#include "platform/host/program_home.h"
#include "platform/host/text_charset.h"
#include "platform/host/utf8.h"
#include "platform/keyed/pg_store_module.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "platform/machine/dos_stdio.h"
#include "platform/machine/keyring.h"
#include "platform/machine/printer.h"
#include "platform/terminal/terminal_host.h"
#include "shell/command_line.h"
#include "shell/labels_mode.h"
#include "shell/program.h"
#include "shell/query_mode.h"
#include "shell/transfer_mode.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitOutput = 74;
constexpr int kExitConfig = 78;

void print_help() {
    std::printf(
        "%s\n"
        "\n"
        "PENROSTER keeps mailing lists of business contacts on an 80 x 25 terminal screen:\n"
        "four indexes, labels and rotary cards, text-file import and export, memos.\n"
        "Without options it starts on the terminal.\n"
        "\n"
        "Options:\n"
        "  --query TEXT LIST  print the contacts of the list LIST whose Last name, Company\n"
        "                     or Key starts with TEXT (case as typed), and exit; nothing is\n"
        "                     written and the list may be open in another run meanwhile\n"
        "  --format=FORMAT    with --query: 'tab' (the default) prints a line of column\n"
        "                     names, then Last, First, Company, Phone #1, City, State and\n"
        "                     Zip of each contact, tab-separated; 'address' prints each\n"
        "                     contact's address block, the lines of its label as the label\n"
        "                     format composes them, a blank line between; both in UTF-8\n"
        "  --import FILE LIST add the contacts of FILE to the list LIST (created when it\n"
        "                     does not exist), and exit: CSV with or without a header row,\n"
        "                     separated by ',', ';' or tabs, vCard 2.1, 3.0 and 4.0, or the\n"
        "                     program's SDF, mail-merge and delimited files\n"
        "  --export LIST      write the contacts of LIST to standard output or -o FILE, and\n"
        "                     exit: CSV with a header row and every field by default\n"
        "  --format=FORMAT    with --import and --export: 'auto' (by the file's name and\n"
        "                     first line), 'csv', 'vcard' (3.0; 'vcard4' exports 4.0),\n"
        "                     'sdf', 'mlr', 'del' or 'asc'\n"
        "  --output=FILE, -o FILE\n"
        "                     with --export: the file to write ('-' standard output); an\n"
        "                     existing directory (or one ending in '/') gets one .vcf a contact;\n"
        "                     with --labels: the PDF file (replaced whole)\n"
        "  --charset=NAME     the file's code page: 'auto' (the default: UTF-8 when the file\n"
        "                     is, else CP437), 'UTF-8', 'Windows-1252' or 'CP437'\n"
        "  --dry-run          with --import: print the format, separator, code page, column\n"
        "                     mapping and the first five contacts as they would be stored,\n"
        "                     and change nothing\n"
        "  --skip-duplicates  with --import: leave out a contact whose Last, First, Company,\n"
        "                     Address1 and Zip (case and blanks aside) the list holds, or an\n"
        "                     earlier line gave\n"
        "  --bom              with --export: start a UTF-8 CSV with the byte-order mark, as\n"
        "                     Excel expects\n"
        "  --labels LIST      print the contacts of LIST as labels on a label sheet, as\n"
        "                     PDF, and exit: every contact in Last name order, as the\n"
        "                     label format composes their labels; nothing is changed\n"
        "  --key VALUE        with --labels: only the contacts whose Key is VALUE\n"
        "  --company VALUE    with --labels: only those whose Company is VALUE\n"
        "  --zip VALUE        with --labels: only those whose Zip Code is VALUE\n"
        "  --sheet NAME       with --labels: the label sheet template (default 5160)\n"
        "  --start N          with --labels: the label of the first sheet to start at\n"

        "  --preview FILE.png with --labels: the first page as a PNG image\n"
        "  --sheets           list the label sheet templates and exit\n"
        "  --help             print this help and exit\n"
        "  --version          print the version and exit\n"
        "\n"
        "Lists and settings live in the program's directory: PENROSTER_HOME when set, else\n"
        "the executable's directory when started by a path (a portable copy) unless it is\n"
        "a bin directory or one you cannot write, else $XDG_DATA_HOME/penroster (default\n"
        "~/.local/share/penroster).\n"
        "Printer output goes to PENROSTER_PRINTER (a file, or \"|command\"), by default\n"
        "LPT1.PRN in that directory; \"pdf:FILE\" or \"pdf:|command\" makes it a sheet\n"
        "printer that lays labels onto PDF label sheets (settings in SHEET.CFG there and\n"
        "in PENROSTER_SHEET, PENROSTER_SHEET_OFFSET_X, PENROSTER_SHEET_OFFSET_Y,\n"
        "PENROSTER_SHEET_SCALE, PENROSTER_SHEET_FONT, PENROSTER_SHEET_CLOSE_UP and\n"
        "PENROSTER_SHEET_START). NO_COLOR set runs it as on a monochrome display.\n"
        "PENROSTER_STORE (a postgresql:// URI or libpq keywords) keeps the lists on a\n"
        "PostgreSQL server the PCs of an office share instead. PENROSTER_SYNC=full makes\n"
        "every change reach the disk before it is reported done, so that it survives a\n"
        "power cut too. PENROSTER_CHARSET (as --charset) is the code page of every import\n"
        "and export file; unset, exports in the PC's formats are CP437.\n"
        "\n"
        "Exit status: 0 after Quit, when --query matched, when --import stored (or\n"
        "--export wrote) every contact, or when --labels printed; 1 when --query or\n"
        "--labels matched nothing, --import refused some lines or --export found no\n"
        "contact; 2 when the list (or the import file) does not exist or cannot be read;\n"
        "64 for a usage error; 74 when standard output, the export file, the PDF or the\n"
        "image cannot be written; 78 when there is no usable terminal or directory, or\n"
        "PENROSTER_CHARSET names no code page.\n",
        kUsageLine);
}

// What --help and --version end with: a script must see a text that never arrived (standard
// output on a full disk) as a failure.
int output_status() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "penroster: cannot write to standard output\n");
    return kExitOutput;
}

int usage_error(const CommandLine& line) {
    std::fprintf(stderr, "penroster: %s\n", machine::terminal_safe(line.error).c_str());
    if (!line.error_detail.empty())
        std::fprintf(stderr, "%s\n", machine::terminal_safe(line.error_detail).c_str());
    std::fprintf(stderr, "%s\nTry 'penroster --help' for more information.\n", kUsageLine);
    return kExitUsage;
}

// The lists: one SQLite file each, or the tables of the PostgreSQL server an office shares
// when PENROSTER_STORE names one. False, with the reason on standard error, for a value that
// is not a connection string; the value itself is never echoed (it may hold a password).
bool choose_store() {
    bool sync_valid = true;
    keyed::keyed_store_full_sync(&sync_valid);
    if (!sync_valid) {
        std::fprintf(stderr, "penroster: PENROSTER_SYNC is neither 'full' nor 'normal'\n");
        return false;
    }
    const char* store = std::getenv("PENROSTER_STORE");
    if (!store || !*store) {
        record_manager_set_store(keyed::make_sqlite_store);
        return true;
    }
    // The server's store is a module of its own, opened only now (platform/keyed/
    // pg_store_module.h).
    std::string problem;
    const keyed::PgStoreModule* pg = keyed::pg_store_module(problem);
    if (!pg) {
        std::fprintf(stderr, "penroster: the PostgreSQL store cannot be loaded: %s\n",
                     problem.c_str());
        return false;
    }
    if (!pg->names_server(store)) {
        std::fprintf(stderr,
                     "penroster: PENROSTER_STORE is not a PostgreSQL connection string "
                     "(postgresql://... or host=... dbname=...)\n");
        return false;
    }
    pg->configure(store);
    if (!pg->probe(problem)) {
        std::fprintf(stderr, "penroster: the list server of PENROSTER_STORE refused: %s\n",
                     machine::terminal_safe(problem).c_str());
        return false;
    }
    record_manager_set_store(pg->make_store);
    // The records it reads ahead are dropped at every key wait.
    machine::add_key_wait_hook(pg->idle);
    return true;
}

// Whether PENROSTER_STORE keeps the lists on a server: set and not empty.
bool lists_on_server() {
    const char* store = std::getenv("PENROSTER_STORE");
    return store && *store;
}

// The query mode finds the program's directory by the rule of the full-screen program, but
// creates nothing: a directory that is not there holds no list.
int query(const CommandLine& line, const char* argv0) {
    std::string error;
    const std::string home = machine::program_home(argv0, error, false);
    if (!home.empty()) dos::set_home(home);
    if (!choose_store()) return kExitConfig;
    // Lists kept on a server do not need the directory.
    return run_query(line, home.empty() && !lists_on_server() ? error : "", stdout, stderr);
}

// The import and export modes: the program's directory as for the full-screen program (an
// import may create a list in it; an export creates nothing), the store, then the work.
int transfer(const CommandLine& line, const char* argv0) {
    std::string error;
    const bool importing = line.action == CommandAction::kImport;
    const std::string home = machine::program_home(argv0, error, importing);
    if (home.empty() && !lists_on_server()) {
        std::fprintf(stderr, "penroster: %s\n", machine::terminal_safe(error).c_str());
        return importing ? kExitConfig : 2;
    }
    if (!home.empty()) dos::set_home(home);
    if (!choose_store()) return kExitConfig;
    return importing ? run_import(line, stdout, stderr) : run_export(line, stdout, stderr);
}

// PENROSTER_CHARSET names a code page or is unset: a value that is neither stops the program
// before it opens anything.
bool charset_setting_valid() {
    bool valid = true;
    machine::text_files_charset(&valid);
    if (!valid)
        std::fprintf(stderr,
                     "penroster: PENROSTER_CHARSET is none of 'auto', 'UTF-8', 'Windows-1252', "
                     "'CP437'\n");
    return valid;
}

// The label modes find the program's directory as the query mode does.
int labels(const CommandLine& line, const char* argv0) {
    std::string error;
    const std::string home = machine::program_home(argv0, error, false);
    if (!home.empty()) dos::set_home(home);
    if (line.action == CommandAction::kSheets) return run_sheets(stdout, stderr);
    if (!choose_store()) return kExitConfig;
    const int status =
        run_labels(line, home.empty() && !lists_on_server() ? error : "", stdout, stderr);
    machine::printer_shutdown();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parse_command_line(argc, argv);
    switch (line.action) {
        case CommandAction::kHelp: print_help(); return output_status();
        case CommandAction::kVersion:
            std::printf("penroster %s\n", kProgramVersion);
            return output_status();
        case CommandAction::kError: return usage_error(line);
        case CommandAction::kQuery: return query(line, argv[0]);
        case CommandAction::kImport:
        case CommandAction::kExport:
            if (!charset_setting_valid()) return kExitConfig;
            return transfer(line, argv[0]);
        case CommandAction::kLabels:
        case CommandAction::kSheets: return labels(line, argv[0]);
        case CommandAction::kRun: break;
    }
    if (!charset_setting_valid()) return kExitConfig;

    std::string error;
    const std::string home = machine::program_home(argv[0], error);
    if (home.empty()) {
        std::fprintf(stderr, "penroster: %s\n", machine::terminal_safe(error).c_str());
        return kExitConfig;
    }
    dos::set_home(home);
    if (!choose_store()) return kExitConfig;
    // An export or a settings file of a run killed in the middle of writing left its
    // temporary file: it goes now.
    dos::remove_abandoned_temporaries();
    std::string unwritable;
    if (!machine::directory_writable(home, unwritable))
        program_notice_unwritable_directory(home.c_str(), unwritable.c_str());
    const char* printer = std::getenv("PENROSTER_PRINTER");
    machine::printer_configure(printer ? printer : "");
    machine::add_key_wait_hook(machine::printer_idle);
    machine::add_key_wait_hook(keyed::keyed_store_idle);

    machine::TerminalHost terminal;
    const machine::TerminalStart started = terminal.start();
    if (!started.ok) {
        std::fprintf(stderr, "penroster: %s\n", machine::terminal_safe(started.message).c_str());
        return started.exit_status ? started.exit_status : kExitConfig;
    }
    terminal.reset_machine();

    char dos_path[32];
    std::snprintf(dos_path, sizeof dos_path, "%s", machine::kDosProgramPath);
    char* dos_argv[] = {dos_path, nullptr};
    int status = 0;
    try {
        status = program_main(1, dos_argv);
    } catch (const RunEnded& ended) {
        // The terminal hung up or a termination signal came: every change is already stored.
        program_stop();
        status = ended.status;
    }
    machine::printer_shutdown();
    terminal.stop();
    return status;
}
