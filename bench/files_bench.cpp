// File selection on large lists, driven with scripted keys on the emulated PC (no terminal):
// the FILES list over 50 lists of 20,000 contacts each (directory search, every list opened,
// its header read, its records counted, the window drawn, the first list loaded), and the
// first screen after loading a list of 1,000,000 contacts (load_file and the record panel,
// and the whole FILES list with Enter).
//
//   files_bench [benchmark flags]
//   PENROSTER_BENCH_DIR  directory of the lists (default /tmp/penroster-files-bench); the lists
//                        are built there once, in FIFTY/ and MILLION/, and reused while they
//                        hold the contacts asked for
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_lists.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "google_bench.h"
#include "lists/file_select.h"
#include "lists/record_panel.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"
#include "shell/program.h"

namespace {

constexpr int kSmallLists = 50;
constexpr long kSmallContacts = 20000;
constexpr long kLargeContacts = 1000000;
constexpr const char* kLargeName = "MILLION";

using bench::Random;

ScriptedHost g_host;
std::string g_small_dir, g_large_dir;

// Kansas lists, drawn from the first 16 syllables: every name capitalised, every Zip there.
std::string name_word(Random& rng, int syllables) { return bench::word(rng, syllables, true, 16); }

void make_kansas_contact(Random& rng, uint8_t* r) {
    std::memset(r, 0, kRecordLength);
    field_set(r, kLast, name_word(rng, 2 + static_cast<int>(rng.below(2))).c_str());
    field_set(r, kFirst, name_word(rng, 2).c_str());
    if (rng.below(2) == 0) field_set(r, kCompany, (name_word(rng, 3) + " Inc").c_str());
    field_set(r, kCity, name_word(rng, 3).c_str());
    field_set(r, kState, "KS");
    field_set(r, kZip, (std::to_string(66000 + rng.below(1000)) + "-").c_str());
}

// Builds NAME.PRX in the current program directory unless it holds `contacts` contacts.
bool build_list(const char* name, long contacts, uint64_t seed) {
    return bench::build_list(name, contacts, (std::string("Benchmark list ") + name).c_str(), seed,
                             make_kansas_contact);
}

// Makes `dir` the program's directory on a fresh machine, with the main screen drawn.
void start_in(const std::string& dir) {
    program_stop();
    bench::start_program_in(dir, g_host);
}

// Main menu Files in raw mode in `dir`: the FILES list is built over every list of the
// directory, the window drawn, and Enter loads the first list, which holds `contacts`.
void run_files_list(benchmark::State& state, const std::string& dir, long contacts,
                    const char* failure) {
    start_in(dir);
    for (auto _ : state) {
        g_host.enter();
        files_list();
    }
    if (app().raw_mode != 0 || app().record_count != contacts) state.SkipWithError(failure);
}

void BM_FilesListOfFiftyLists(benchmark::State& state) {
    run_files_list(state, g_small_dir, kSmallContacts, "the first list did not load");
}

// What follows Enter in the FILES window on the 1,000,000-contact list: open, header record,
// first contact, the status values and the record panel.
void BM_FirstScreenOfAMillionContactList(benchmark::State& state) {
    start_in(g_large_dir);
    FileEntry entry{};
    std::snprintf(entry.name, sizeof entry.name, "%s", kLargeName);
    entry.count = static_cast<uint32_t>(kLargeContacts);
    for (auto _ : state) {
        load_file(entry);
        show_record_panel();
    }
    if (app().raw_mode != 0 || app().record_count != kLargeContacts)
        state.SkipWithError("the list did not load");
}

// The whole road from main menu Files to the first screen on the 1,000,000-contact list: the
// FILES list (the list counted), the window, Enter, the first screen.
void BM_FilesListAndLoadOfAMillionContactList(benchmark::State& state) {
    run_files_list(state, g_large_dir, kLargeContacts, "the list did not load");
}

}  // namespace

BENCHMARK(BM_FilesListOfFiftyLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScreenOfAMillionContactList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilesListAndLoadOfAMillionContactList)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    const std::string dir = bench::bench_dir("/tmp/penroster-files-bench");
    g_small_dir = dir + "/FIFTY";
    g_large_dir = dir + "/MILLION";
    mkdir(g_small_dir.c_str(), 0700);
    mkdir(g_large_dir.c_str(), 0700);

    dos::set_home(g_small_dir);
    machine::machine_reset(machine::Adapter::Vga, &g_host);
    for (int i = 0; i < kSmallLists; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "LIST%02d", i);
        if (!build_list(name, kSmallContacts, 100 + static_cast<uint64_t>(i))) {
            std::fprintf(stderr, "cannot build %s/%s.PRX\n", g_small_dir.c_str(), name);
            return 1;
        }
    }
    dos::set_home(g_large_dir);
    if (!build_list(kLargeName, kLargeContacts, 1)) {
        std::fprintf(stderr, "cannot build %s/%s.PRX\n", g_large_dir.c_str(), kLargeName);
        return 1;
    }

    bench::run_benchmarks(argc, argv);
    program_stop();
    return 0;
}
