// Printing a large mailing list as labels: PRINT, Entire Database of a list of a million
// contacts, 3 across, 5 lines, to a file target, driven from the menu with scripted keys on
// the emulated PC. Labels per second and peak memory, beside the time to walk the same list
// once through record_call (get first, get next to the end) with nothing printed.
//
//   label_print_bench [contacts] [directory]    (default 1000000 in /tmp/penroster-label-bench,
//                                                or PENROSTER_BENCH_DIR)
//
// The list LABELS.PRX is built once and reused while it holds that many contacts; it is built
// in a child process, so the peak memory reported is the printing run's own. Timed driver, not
// a test.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "labels/print_menu.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/printer.h"
#include "platform/terminal/scripted_host.h"
#include "shell/program.h"

namespace {

constexpr const char* kListName = "LABELS";
constexpr const char* kOutputName = "LABELS.OUT";

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

ScriptedHost g_host;
std::vector<std::string> g_last_names;

void make_label_contact(bench::Random& rng, uint8_t* r) {
    bench::make_contact(rng, g_last_names, r);
}

// One walk through the list under Last Name with a position block of its own: the records.
long walk_list() {
    char name[kManagerNameSize];
    list_manager_name(kListName, name);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[kLongestKey + 1] = {};
    uint8_t record[kRecordLength];
    uint16_t length = kRecordLength;
    if (record_call(kOpOpen, block, nullptr, length, name, -2) != kStatusOk) return -1;
    long records = 0;
    int op = kOpGetFirst;
    for (;;) {
        length = kRecordLength;
        if (record_call(op, block, record, length, key, 0) != kStatusOk) break;
        ++records;
        op = kOpGetNext;
    }
    record_call(kOpClose, block, nullptr, length, key, 0);
    return records;
}

long file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long contacts = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string dir =
        argc > 2 ? std::string(argv[2]) : bench::bench_dir("/tmp/penroster-label-bench");
    mkdir(dir.c_str(), 0700);
    g_last_names = bench::make_last_names(2000);

    std::fflush(stdout);
    const pid_t builder = fork();
    if (builder == 0) {
        bench::start_program_in(dir, g_host);
        const bool built = bench::build_list(kListName, contacts, "Label printing benchmark", 3,
                                             make_label_contact);
        program_stop();
        _exit(built ? 0 : 1);
    }
    int status = 0;
    waitpid(builder, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot build %s/%s.PRX\n", dir.c_str(), kListName);
        return 1;
    }

    bench::start_program_in(dir, g_host);
    if (!bench::load_list(kListName, contacts)) {
        std::fprintf(stderr, "cannot load %s/%s.PRX\n", dir.c_str(), kListName);
        return 1;
    }

    Clock::time_point start = Clock::now();
    const long walked = walk_list();
    const double walk_seconds = seconds_since(start);

    LabelFormat& format = label_format();
    format.labels_across = 3;
    format.lines_per_label = 5;
    format.width_code = 0;
    const std::string output = dir + "/" + kOutputName;
    std::remove(output.c_str());
    machine::printer_configure(output);
    g_host.type("e").type("n");  // PRINT: Entire Database, not from the current record
    start = Clock::now();
    print_menu();
    machine::printer_shutdown();
    const double print_seconds = seconds_since(start);

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("label printing, %ld contacts, 3 across, 5 lines, 2.5 inch, to a file\n", contacts);
    std::printf("  %-40s %10.2f s  (%ld records, header included)\n", "walk through record_call",
                walk_seconds, walked);
    std::printf("  %-40s %10.2f s\n", "PRINT, Entire Database", print_seconds);
    std::printf("  %-40s %10.0f\n", "labels per second", contacts / print_seconds);
    std::printf("  %-40s %10.1f MB\n", "printer file", file_size(output) / 1e6);
    std::printf("  %-40s %10.1f MB\n", "peak memory", usage.ru_maxrss / 1024.0);
    std::remove(output.c_str());
    program_stop();
    return 0;
}
