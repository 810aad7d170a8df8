// Import and export of a large list, timed as a user runs them: Utilities > Import > SDF of
// the generated contacts into a new list, then Utilities > Export > MailMerge of that list, and
// for comparison a walk over the list (get first, get next to the end under the Last Name
// index) with nothing written. Prints the wall-clock seconds of each, the export's ratio to the
// walk, the records stored and the peak resident memory of the process.
//
//   transfer_bench SDF_FILE
//   PENROSTER_BENCH_DIR  program directory (default /tmp/penroster-transfer-bench); the file
//                        is copied there as BIG.SDF, and the list IMPORTED.PRX made afresh
//
// bench/transfer_bench.sh makes the contacts with gen_contacts.py, times sqlite3's own import
// of the same data with its four indexes, and runs this.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_lists.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "platform/keyed/record_manager.h"
#include "platform/terminal/scripted_host.h"
#include "transfer/export_file.h"
#include "transfer/import_file.h"

namespace {

constexpr const char* kListName = "IMPORTED";

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long walk_list() {
    AppState& a = app();
    uint8_t record[kRecordLength];
    uint8_t key[64] = {};
    long seen = 0;
    int op = kOpGetFirst;
    while (bench::call(op, a.list_position_block, record, kRecordLength, key, 0) == kStatusOk) {
        if (!is_header_record(record)) ++seen;
        op = kOpGetNext;
    }
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: transfer_bench SDF_FILE\n");
        return 2;
    }
    const std::string dir = bench::bench_dir("/tmp/penroster-transfer-bench");
    if (!bench::copy_file(argv[1], dir + "/BIG.SDF")) {
        std::fprintf(stderr, "cannot copy %s to %s\n", argv[1], dir.c_str());
        return 1;
    }
    ScriptedHost host;
    bench::start_program_in(dir, host);
    if (!bench::load_new_list(kListName, "Imported")) {
        std::fprintf(stderr, "cannot make %s.PRX\n", kListName);
        return 1;
    }
    // The Design screen's built-in fields: Name, Company, Address 1, City,State, Zip.
    label_format_reset();

    host.type("sbig\r");
    auto start = std::chrono::steady_clock::now();
    import_menu();
    const double import_seconds = seconds_since(start);
    const long stored = app().record_count;

    host.type("mout\r");
    start = std::chrono::steady_clock::now();
    export_menu();
    const double export_seconds = seconds_since(start);

    start = std::chrono::steady_clock::now();
    const long walked = walk_list();
    const double walk_seconds = seconds_since(start);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("SDF import        %8.2f s  %ld records\n", import_seconds, stored);
    std::printf("MLR export        %8.2f s  (%.2fx the walk)\n", export_seconds,
                export_seconds / walk_seconds);
    std::printf("walk of the list  %8.2f s  %ld records\n", walk_seconds, walked);
    std::printf("peak memory       %8.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return stored == walked ? 0 : 1;
}
