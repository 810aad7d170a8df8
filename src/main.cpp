// penroster: the program on the emulated PC, drawn on the terminal.
//
// The command line is for scripts: --help and --version print and exit without touching the
// terminal (0, or 74 when standard output could not take the text); any other argument is a
// usage error (64). The program itself takes no arguments:
// it gets its DOS path (the program file in the root of drive C:, which is its own directory
// on the host) as argv[0], as on DOS.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos_names.h"
#include "platform/keyring.h"
#include "platform/printer.h"
#include "platform/program_home.h"
#include "platform/record_manager.h"
#include "platform/sqlite_store.h"
#include "platform/terminal_host.h"
#include "shell/program.h"

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitOutput = 74;
constexpr int kExitConfig = 78;

void print_help() {
    std::printf(
        "Usage: penroster [--help | --version]\n"
        "\n"
        "PENROSTER keeps mailing lists of business contacts on an 80 x 25 terminal screen:\n"
        "four indexes, labels and rotary cards, text-file import and export, memos.\n"
        "\n"
        "Lists and settings live in the program's directory: PENROSTER_HOME when set, else\n"
        "the executable's directory when started by a path, else\n"
        "$XDG_DATA_HOME/penroster (default ~/.local/share/penroster).\n"
        "Printer output goes to PENROSTER_PRINTER (a file, or \"|command\"), by default\n"
        "LPT1.PRN in that directory. NO_COLOR set runs it as on a monochrome display.\n");
}

// What --help and --version end with: a script must see a text that never arrived (standard
// output on a full disk) as a failure.
int output_status() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "penroster: cannot write to standard output\n");
    return kExitOutput;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
            print_help();
            return output_status();
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("penroster %s\n", kProgramVersion);
            return output_status();
        }
        std::fprintf(stderr, "usage: penroster [--help | --version]\n");
        return kExitUsage;
    }

    std::string error;
    const std::string home = machine::program_home(argv[0], error);
    if (home.empty()) {
        std::fprintf(stderr, "penroster: %s\n", error.c_str());
        return kExitConfig;
    }
    dos::set_home(home);
    record_manager_set_store(keyed::make_sqlite_store);  // the lists, one SQLite file each
    const char* printer = std::getenv("PENROSTER_PRINTER");
    machine::printer_configure(printer ? printer : "");
    machine::add_key_wait_hook(machine::printer_idle);
    machine::add_key_wait_hook(keyed::keyed_store_idle);

    machine::TerminalHost terminal;
    const machine::TerminalStart started = terminal.start();
    if (!started.ok) {
        std::fprintf(stderr, "penroster: %s\n", started.message.c_str());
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
