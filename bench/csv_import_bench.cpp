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
#include <cstring>
#include <fstream>
#include <string>

#include "bench_lists.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "platform/keyed/record_manager.h"
#include "platform/terminal/scripted_host.h"
#include "transfer/import_file.h"

namespace {

constexpr const char* kListName = "SCREEN";

bool copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && out;
}

// Creates the empty list with its header and makes it the loaded list.
bool load_new_list() {
    AppState& a = app();
    char manager_name[kManagerNameSize];
    list_manager_name(kListName, manager_name);
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    std::memset(a.key_buffer, 0, sizeof a.key_buffer);
    std::memcpy(a.key_buffer, manager_name, sizeof manager_name);
    if (bench::call(kOpCreate, a.list_position_block, spec, kFileSpecSize, a.key_buffer, 0) ||
        bench::call(kOpOpen, a.list_position_block, nullptr, 0, a.key_buffer, 0))
        return false;
    uint8_t header[kRecordLength];
    make_header_record(header, "Imported");
    uint8_t key[64] = {};
    if (bench::call(kOpInsert, a.list_position_block, header, kRecordLength, key, 0)) return false;
    std::snprintf(a.current_file_name, sizeof a.current_file_name, "%s", kListName);
    a.raw_mode = 0;
    a.record_count = 0;
    a.active_index = 0;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: csv_import_bench CSV_FILE\n");
        return 2;
    }
    const std::string dir = bench::bench_dir("/tmp/penroster-csv-bench");
    if (!copy_file(argv[1], dir + "/BIG.DEL")) {
        std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], dir.c_str());
        return 1;
    }
    std::remove((dir + "/SCREEN.PRX").c_str());
    ScriptedHost host;
    bench::start_program_in(dir, host);
    if (!load_new_list()) {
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
