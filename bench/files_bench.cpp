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

#include "platform/dos_names.h"
#include "platform/machine.h"
#include "platform/scripted_host.h"
#include "settings/config.h"
#include "shell/app_state.h"
#include "shell/program.h"
#include "store/file_select.h"
#include "store/mailing_list.h"
#include "store/record_manager.h"
#include "store/record_panel.h"

namespace {

constexpr int kSmallLists = 50;
constexpr long kSmallContacts = 20000;
constexpr long kLargeContacts = 1000000;
constexpr const char* kLargeName = "MILLION";

ScriptedHost g_host;
std::string g_small_dir, g_large_dir;

struct Random {
    uint64_t state;
    uint32_t below(uint32_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33) % n;
    }
};

const char* const kSyllables[] = {"an", "ber", "car", "den", "el", "fos", "gar", "hal",
                                  "in", "jor", "kel", "lin", "mor", "nes", "ol",  "par"};

std::string word(Random& rng, int syllables) {
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[rng.below(16)];
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w.substr(0, 15);
}

void make_contact(Random& rng, uint8_t* r) {
    std::memset(r, 0, kRecordLength);
    field_set(r, kLast, word(rng, 2 + static_cast<int>(rng.below(2))).c_str());
    field_set(r, kFirst, word(rng, 2).c_str());
    if (rng.below(2) == 0) field_set(r, kCompany, (word(rng, 3) + " Inc").c_str());
    field_set(r, kCity, word(rng, 3).c_str());
    field_set(r, kState, "KS");
    field_set(r, kZip, (std::to_string(66000 + rng.below(1000)) + "-").c_str());
}

int call(int op, uint8_t* block, void* data, uint16_t length, void* key, int key_number) {
    return record_call(op, block, data, length, key, static_cast<int8_t>(key_number));
}

long contacts_of(const char* manager_name) {
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    std::memcpy(key, manager_name, std::strlen(manager_name));
    if (call(kOpOpen, block, nullptr, 0, key, -2) != kStatusOk) return -1;
    uint8_t spec[kFileSpecSize] = {};
    const int status = call(kOpStat, block, spec, kFileSpecSize, key, 0);
    call(kOpClose, block, nullptr, 0, key, 0);
    return status == kStatusOk ? static_cast<long>(file_spec_record_total(spec)) - 1 : -1;
}

// Builds NAME.PRX in the current program directory unless it holds `contacts` contacts.
bool build_list(const char* name, long contacts, uint64_t seed) {
    char manager_name[kManagerNameSize];
    list_manager_name(name, manager_name);
    if (contacts_of(manager_name) == contacts) return true;
    std::fprintf(stderr, "building %s.PRX with %ld contacts...\n", name, contacts);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    std::memcpy(key, manager_name, sizeof manager_name);
    if (call(kOpCreate, block, spec, kFileSpecSize, key, 0) != kStatusOk) return false;
    if (call(kOpOpen, block, nullptr, 0, key, 1) != kStatusOk) return false;
    uint8_t r[kRecordLength];
    make_header_record(r, (std::string("Benchmark list ") + name).c_str());
    if (call(kOpInsert, block, r, kRecordLength, key, 0) != kStatusOk) return false;
    Random rng{seed};
    for (long i = 0; i < contacts; ++i) {
        if (i % 10000 == 0 && call(kOpBeginTransaction, block, nullptr, 0, key, 0)) return false;
        make_contact(rng, r);
        if (call(kOpInsert, block, r, kRecordLength, key, 0) != kStatusOk) return false;
        if ((i % 10000 == 9999 || i == contacts - 1) &&
            call(kOpEndTransaction, block, nullptr, 0, key, 0) != kStatusOk)
            return false;
    }
    return call(kOpClose, block, nullptr, 0, key, 0) == kStatusOk;
}

// Makes `dir` the program's directory on a fresh machine, with the main screen drawn.
void start_in(const std::string& dir) {
    program_stop();
    dos::set_home(dir);
    machine::machine_reset(machine::Adapter::Vga, &g_host);
    config_defaults();
    config_write();
    program_start("C:\\PENROSTR.EXE");
}

// Main menu Files in raw mode: the FILES list is built over every list of the directory, the
// window drawn, and Enter loads the first list.
void BM_FilesListOfFiftyLists(benchmark::State& state) {
    start_in(g_small_dir);
    for (auto _ : state) {
        g_host.enter();
        files_list();
    }
    if (app().raw_mode != 0 || app().record_count != kSmallContacts)
        state.SkipWithError("the first list did not load");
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
    start_in(g_large_dir);
    for (auto _ : state) {
        g_host.enter();
        files_list();
    }
    if (app().raw_mode != 0 || app().record_count != kLargeContacts)
        state.SkipWithError("the list did not load");
}

}  // namespace

BENCHMARK(BM_FilesListOfFiftyLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstScreenOfAMillionContactList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilesListAndLoadOfAMillionContactList)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    const char* dir_env = std::getenv("PENROSTER_BENCH_DIR");
    const std::string dir = dir_env ? dir_env : "/tmp/penroster-files-bench";
    g_small_dir = dir + "/FIFTY";
    g_large_dir = dir + "/MILLION";
    mkdir(dir.c_str(), 0700);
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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program_stop();
    return 0;
}
