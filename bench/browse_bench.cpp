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

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "core/colours.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "google_bench.h"
#include "lists/browse.h"
#include "platform/keyed/record_manager.h"
#include "platform/terminal/scripted_host.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "tui/keys.h"
#include "tui/menu.h"

namespace {

constexpr const char* kListName = "BROWSE";
constexpr int kStepsPerRun = 1000;
constexpr int kSearchesPerRun = 100;

using bench::Random;

ScriptedHost g_host;
std::vector<std::string> g_last_names;

// Last names drawn from 2,000, the first ones far more common; Key, Company and Zip
// sometimes empty, as in a list typed by hand.
void make_browse_contact(Random& rng, uint8_t* r) { bench::make_contact(rng, g_last_names, r); }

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
        const std::string& name =
            g_last_names[rng.below(static_cast<uint32_t>(g_last_names.size()))];
        std::memcpy(a.key_buffer, name.data(), name.size());
        if (list_call(kOpGetGreaterEqual, 0) != kStatusOk) list_call(kOpGetFirst, 0);
        for (int i = 0; i < kStepsPerRun; ++i) g_host.extended(key::kScanDown);
        g_host.escape();
        state.ResumeTiming();
        const int choice =
            menu_bar(22, 2, items, 9, c.menu_foreground, c.menu_background, 0, c.menu_foreground,
                     c.menu_background, 15, 1, " MAIN MENU ", nullptr);
        benchmark::DoNotOptimize(choice);
    }
    state.counters["per_step"] = bench::per_item(kStepsPerRun);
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
    state.counters["per_search"] = bench::per_item(kSearchesPerRun);
}

}  // namespace

BENCHMARK(BM_NextRecordStepFromTheMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFromTheMainMenu)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::string dir = bench::bench_dir("/tmp/penroster-browse-bench");
    const long contacts = bench::env_count("PENROSTER_BENCH_CONTACTS", 1000000);
    g_last_names = bench::make_last_names(2000);

    bench::start_program_in(dir, g_host);
    if (!bench::build_list(kListName, contacts, "Browsing benchmark", 1, make_browse_contact) ||
        !bench::load_list(kListName, contacts)) {
        std::fprintf(stderr, "cannot build or load %s/%s.PRX\n", dir.c_str(), kListName);
        return 1;
    }

    bench::run_benchmarks(argc, argv);
    program_stop();
    return 0;
}
