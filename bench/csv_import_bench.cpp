// The screen's import of a CSV file, timed as a user waits for it: Utilities > Import >
// Delimited of the file (copied into the program's directory as BIG.DEL) into a new list.
// Prints the wall-clock seconds, the contacts stored, and the seconds until the list is closed
// (as at Quit). bench/csv_import_bench.sh times
// penroster --import of the same file beside it.
//
//   csv_import_bench CSV_FILE
//   PENROSTER_BENCH_DIR  program directory (default /tmp/penroster-csv-bench); the list
//                        SCREEN.PRX is made afresh
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_lists.h"
#include "core/label_format.h"
#include "core/program_state.h"
#include "platform/keyed/record_manager.h"
#include "platform/terminal/scripted_host.h"
#include "transfer/import_file.h"

namespace {

constexpr const char* kListName = "SCREEN";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: csv_import_bench CSV_FILE\n");
        return 2;
    }
    const std::string dir = bench::bench_dir("/tmp/penroster-csv-bench");
    if (!bench::copy_file(argv[1], dir + "/BIG.DEL")) {
        std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], dir.c_str());
        return 1;
    }
    std::remove((dir + "/SCREEN.PRX").c_str());
    ScriptedHost host;
    bench::start_program_in(dir, host);
    if (!bench::load_new_list(kListName, "Imported")) {
        std::fprintf(stderr, "cannot make %s.PRX\n", kListName);
        return 1;
    }
    label_format_reset();
    host.type("dbig\r");
    const auto start = std::chrono::steady_clock::now();
    import_menu();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The list closed, as at Quit: the store writes its log into the list file then, which
    // penroster --import does before it exits.
    bench::call(kOpClose, app().list_position_block, nullptr, 0, app().key_buffer, 0);
    const double closed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("screen import  %8.2f s  %d contacts  %.2f s with the list closed\n", seconds,
                app().record_count, closed);
    return 0;
}
