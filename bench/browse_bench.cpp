// Browsing and search on a large mailing list, driven from the menus with scripted keys on the
// emulated PC (no terminal): CPU time per next-record step (Down arrow in the main menu) and
// per search (main menu Search, Last Name, a typed name, Enter).
//
//   browse_bench [benchmark flags]
//   PENROSTER_BENCH_DIR       directory of the list (default /tmp/penroster-browse-bench); the
//                             list BROWSE.PRX is built there once and reused while it holds
//                             the number of contacts asked for
//   PENROSTER_BENCH_CONTACTS  contacts in the list (default 1000000)
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/machine.h"
#include "platform/scripted_host.h"
#include "settings/colours.h"
#include "settings/config.h"
#include "shell/app_state.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "store/browse.h"
#include "store/mailing_list.h"
#include "store/record_manager.h"
#include "tui/keys.h"
#include "tui/menu.h"

namespace {

constexpr const char* kListName = "BROWSE";
constexpr int kStepsPerRun = 1000;
constexpr int kSearchesPerRun = 100;

ScriptedHost g_host;
std::vector<std::string> g_last_names;

// A small deterministic generator (the same list on every run).
struct Random {
    uint64_t state;
    uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

const char* const kSyllables[] = {"an", "ber", "car", "den", "el", "fos", "gar", "hal", "in",
                                  "jor", "kel", "lin", "mor", "nes", "ol", "par", "quin", "ros",
                                  "sen", "tor", "ul", "ver", "wal", "yan", "zel"};

std::string word(Random& rng, int syllables, bool capital) {
    std::string w;
    for (int i = 0; i < syllables; ++i) w += kSyllables[rng.below(25)];
    if (capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w.substr(0, 15);
}

// Last names drawn from 2,000, the first ones far more common; Key, Company and Zip
// sometimes empty, as in a list typed by hand.
void make_contact(Random& rng, uint8_t* r) {
    std::memset(r, 0, kRecordLength);
    const uint32_t a = rng.below(2000), b = rng.below(2000);
    field_set(r, kLast, g_last_names[a < b ? a : b].c_str());
    field_set(r, kFirst, word(rng, 2, true).c_str());
    if (rng.below(3) == 0) field_set(r, kKey, word(rng, 1, false).c_str());
    if (rng.below(2) == 0) field_set(r, kCompany, (word(rng, 3, true) + " Inc").c_str());
    field_set(r, kAddress1, (std::to_string(rng.below(9999)) + " " + word(rng, 2, true)).c_str());
    field_set(r, kCity, word(rng, 3, true).c_str());
    field_set(r, kState, "NY");
    if (rng.below(5) != 0)
        field_set(r, kZip, (std::to_string(10000 + rng.below(89999)) + "-").c_str());
    field_set(r, kPhone1, "(212) 555-0100");
}

int call(int op, uint8_t* block, void* data, uint16_t length, void* key, int key_number) {
    return record_call(op, block, data, length, key, static_cast<int8_t>(key_number));
}

long list_contacts(const char* manager_name) {
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    std::memcpy(key, manager_name, std::strlen(manager_name));
    if (call(kOpOpen, block, nullptr, 0, key, -2) != kStatusOk) return -1;
    uint8_t spec[kFileSpecSize] = {};
    const int status = call(kOpStat, block, spec, kFileSpecSize, key, 0);
    call(kOpClose, block, nullptr, 0, key, 0);
    return status == kStatusOk ? static_cast<long>(file_spec_record_total(spec)) - 1 : -1;
}

// Builds the list (header record and contacts) unless it is there with `contacts` contacts.
bool build_list(long contacts) {
    char manager_name[kManagerNameSize];
    list_manager_name(kListName, manager_name);
    if (list_contacts(manager_name) == contacts) return true;
    std::fprintf(stderr, "building %s.PRX with %ld contacts...\n", kListName, contacts);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    std::memcpy(key, manager_name, sizeof manager_name);
    if (call(kOpCreate, block, spec, kFileSpecSize, key, 0) != kStatusOk) return false;
    if (call(kOpOpen, block, nullptr, 0, key, 1) != kStatusOk) return false;
    uint8_t r[kRecordLength];
    make_header_record(r, "Browsing benchmark");
    if (call(kOpInsert, block, r, kRecordLength, key, 0) != kStatusOk) return false;
    Random rng{1};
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

// The list loaded as loading a file leaves it: the first contact under Last Name.
bool load_list(long contacts) {
    AppState& a = app();
    list_manager_name(kListName, reinterpret_cast<char*>(a.key_buffer));
    uint16_t length = kRecordLength;
    if (record_call(kOpOpen, a.list_position_block, nullptr, length, a.key_buffer, 1)) return false;
    std::snprintf(a.current_file_name, sizeof a.current_file_name, "%s", kListName);
    a.raw_mode = 0;
    a.record_count = static_cast<int>(contacts);
    a.active_index = 0;
    return list_call(kOpGetFirst, 0) == kStatusOk && list_call(kOpGetNext, 0) == kStatusOk;
}

void BM_NextRecordStepFromTheMenu(benchmark::State& state) {
    static const char* const items[] = {"Files ",  "Add ",    "Edit ",      "Remove ", "Print ",
                                        "Search ", "Design ", "Utilities ", "Memos "};
    const ColourScheme& c = colours();
    Random rng{42};
    for (auto _ : state) {
        // Each run of steps starts at a name drawn from the list, anywhere in it.
        state.PauseTiming();
        AppState& a = app();
        a.active_index = 0;
        std::memset(a.key_buffer, 0, sizeof a.key_buffer);
        const std::string& name = g_last_names[rng.below(static_cast<uint32_t>(g_last_names.size()))];
        std::memcpy(a.key_buffer, name.data(), name.size());
        if (list_call(kOpGetGreaterEqual, 0) != kStatusOk) list_call(kOpGetFirst, 0);
        for (int i = 0; i < kStepsPerRun; ++i) g_host.extended(key::kScanDown);
        g_host.escape();
        state.ResumeTiming();
        const int choice = menu_bar(22, 2, items, 9, c.menu_foreground, c.menu_background, 0,
                                    c.menu_foreground, c.menu_background, 15, 1, " MAIN MENU ",
                                    nullptr);
        benchmark::DoNotOptimize(choice);
    }
    state.counters["per_step"] = benchmark::Counter(
        kStepsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SearchFromTheMainMenu(benchmark::State& state) {
    Random rng{99};
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kSearchesPerRun; ++i) {
            // A name of the list, a prefix of one, or one past every name.
            std::string name = g_last_names[rng.below(static_cast<uint32_t>(g_last_names.size()))];
            if (i % 3 == 1) name = name.substr(0, 3);
            if (i % 10 == 9) name = "Zzzz";
            g_host.type("S").type("L").type(name).enter();
        }
        g_host.escape().type("y");  // "Quit ? " ends the loop
        state.ResumeTiming();
        main_menu_loop();
    }
    state.counters["per_search"] = benchmark::Counter(
        kSearchesPerRun,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_NextRecordStepFromTheMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFromTheMainMenu)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const char* dir_env = std::getenv("PENROSTER_BENCH_DIR");
    const std::string dir = dir_env ? dir_env : "/tmp/penroster-browse-bench";
    const char* count_env = std::getenv("PENROSTER_BENCH_CONTACTS");
    const long contacts = count_env ? std::atol(count_env) : 1000000;
    mkdir(dir.c_str(), 0700);

    Random names{7};
    for (int i = 0; i < 2000; ++i)
        g_last_names.push_back(word(names, 2 + static_cast<int>(names.below(2)), true));

    dos::set_home(dir);
    machine::machine_reset(machine::Adapter::Vga, &g_host);
    config_defaults();
    config_write();
    program_start("C:\\PENROSTR.EXE");
    if (!build_list(contacts) || !load_list(contacts)) {
        std::fprintf(stderr, "cannot build or load %s/%s.PRX\n", dir.c_str(), kListName);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program_stop();
    return 0;
}
