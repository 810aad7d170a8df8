// The query mode on a list of 1,000,000 contacts: CPU time of one whole query as a script runs
// it (the list opened read-only, the three index walks, the matches printed, the list closed),
// for a Last name a few contacts have (as a script looking up one address asks), one some
// hundreds have, a prefix of thousands of companies, a TEXT nothing starts with, and the
// address format (PRX.CFG read, labels composed) for the first of them; and the first name and
// the company prefix typed in lower case (a letter matches in either case, through the indexes
// still: each mix of cases is a jump of the index walk).
//
//   query_bench [benchmark flags]
//   PENROSTER_BENCH_DIR       directory of the list (default /tmp/penroster-query-bench); the
//                             list QUERY.PRX is built there once and reused while it holds the
//                             number of contacts asked for
//   PENROSTER_BENCH_CONTACTS  contacts in the list (default 1000000)
//
// The counter "matches" is the number of contacts each query printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "core/mailing_list.h"
#include "google_bench.h"
#include "lists/list_query.h"
#include "platform/host/dos_names.h"
#include "platform/machine/machine.h"
#include "platform/terminal/scripted_host.h"
#include "settings/config.h"
#include "shell/command_line.h"
#include "shell/query_mode.h"

namespace {

constexpr const char* kListName = "QUERY";

ScriptedHost g_host;
std::vector<std::string> g_last_names;
std::FILE* g_null = nullptr;
std::string g_few;   // the Last name of the last 300 of the table that fewest contacts match
std::string g_some;  // one that 200-1,000 contacts match

void make_query_contact(bench::Random& rng, uint8_t* r) {
    bench::make_contact(rng, g_last_names, r);
}

// Runs `penroster --query TEXT [--format=address] QUERY` with standard output to /dev/null.
void run(benchmark::State& state, const std::string& text, bool address) {
    std::vector<const char*> argv = {"penroster", "--query", text.c_str()};
    if (address) argv.push_back("--format=address");
    argv.push_back(kListName);
    const CommandLine line = parse_command_line(static_cast<int>(argv.size()), argv.data());
    int status = 0;
    for (auto _ : state) {
        status = run_query(line, "", g_null, stderr);
        benchmark::DoNotOptimize(status);
    }
    if (status > kQueryNoMatch) state.SkipWithError("the query failed");
    std::vector<ContactRecord> matches;
    list_query(kListName, text, matches);
    state.counters["matches"] = static_cast<double>(matches.size());
}

// The name of the table from `from` to `to` that matches the fewest contacts within `low` and
// `high` (the first such when `first`), or "" when none does. A name matches the contacts
// whose Last name or Company starts with it.
std::string name_with_matches(size_t from, size_t to, size_t low, size_t high, bool first) {
    std::vector<ContactRecord> matches;
    std::string best;
    size_t fewest = high + 1;
    for (size_t i = from; i < to && i < g_last_names.size(); ++i) {
        const std::string& name = g_last_names[i];
        if (list_query(kListName, name, matches) != 0 || matches.size() < low ||
            matches.size() >= fewest)
            continue;
        best = name;
        fewest = matches.size();
        if (first) break;
    }
    return best;
}

void BM_QueryFewContacts(benchmark::State& state) { run(state, g_few, false); }
void BM_QuerySomeHundredContacts(benchmark::State& state) { run(state, g_some, false); }
// Five letters of company names ("Anber... Inc"): thousands of companies.
void BM_QueryCompanyPrefix(benchmark::State& state) { run(state, "Anber", false); }
void BM_QueryNoMatch(benchmark::State& state) { run(state, "Zzzz", false); }
void BM_QueryFewContactsAddresses(benchmark::State& state) { run(state, g_few, true); }

std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
void BM_QueryFewContactsLowerCase(benchmark::State& state) { run(state, lower_case(g_few), false); }
void BM_QueryCompanyPrefixLowerCase(benchmark::State& state) { run(state, "anber", false); }

}  // namespace

BENCHMARK(BM_QueryFewContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuerySomeHundredContacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryCompanyPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryFewContactsAddresses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryFewContactsLowerCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryCompanyPrefixLowerCase)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::string dir = bench::bench_dir("/tmp/penroster-query-bench");
    const long contacts = bench::env_count("PENROSTER_BENCH_CONTACTS", 1000000);
    g_last_names = bench::make_last_names(2000);
    g_null = std::fopen("/dev/null", "w");

    dos::set_home(dir);
    machine::machine_reset(machine::Adapter::Vga, &g_host);
    config_defaults();
    config_write();
    if (!g_null ||
        !bench::build_list(kListName, contacts, "Query benchmark", 1, make_query_contact)) {
        std::fprintf(stderr, "cannot build %s/%s.PRX\n", dir.c_str(), kListName);
        return 1;
    }
    g_few = name_with_matches(g_last_names.size() - 300, g_last_names.size(), 1, 1000, false);
    g_some = name_with_matches(g_last_names.size() / 2, g_last_names.size(), 200, 1000, true);
    if (g_few.empty() || g_some.empty()) {
        std::fprintf(stderr, "no Last name of the list has the matches asked for\n");
        return 1;
    }

    bench::run_benchmarks(argc, argv);
    std::fclose(g_null);
    return 0;
}
