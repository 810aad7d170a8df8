// Two runs of the program adding contacts to one list at the same time, each through the
// record form as a user would: every contact of both is stored, the list stays whole, RECORDS
// counts the other run's contacts and a search finds them. Once on one SQLite list in one
// program directory, once as two PCs (two program directories) on one list of a PostgreSQL
// server. PENROSTER_TWO_RUNS_ADDS sets the contacts each run adds (10,000 and 5,000 unless set).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "lists/browse.h"
#include "lists/file_select.h"
#include "lists/list_builder.h"
#include "lists/record_form.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/pg_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "support/child_run.h"
#include "support/pg_test_server.h"
#include "support/program_fixture.h"
#include "tui/keys.h"

namespace {

int adds_per_run(int otherwise) {
    const char* text = std::getenv("PENROSTER_TWO_RUNS_ADDS");
    const long n = text != nullptr ? std::strtol(text, nullptr, 10) : otherwise;
    return n > 0 && n <= 1000000 ? static_cast<int>(n) : otherwise;
}

std::string contact_name(char prefix, int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%06d", prefix, i);
    return name;
}

class TwoRuns : public StartedProgram {
protected:
    // One run: loads the list, adds its contacts in one Add, then waits until the other run's
    // contacts are all there and searches for the first of them. The exit code says what
    // went wrong (0 when nothing did); the messages go to standard error.
    int one_run(char own, char other, int adds) {
        keyed::keyed_store_set_busy_wait(30000);
        keyed::pg_store_set_busy_wait(30000);
        load_list("SHARED", 0);
        if (::testing::Test::HasFatalFailure()) return 10;
        for (int i = 0; i < adds; ++i) host.type(contact_name(own, i)).extended(key::kScanF7);
        host.escape();
        if (!run([] { add_records(); })) {
            std::fprintf(stderr, "run %c: Add ended in a screen: %s\n", own, row_text(11).c_str());
            return 11;
        }
        if (app().record_count < adds) {
            std::fprintf(stderr, "run %c: RECORDS %d after %d adds\n", own, app().record_count,
                         adds);
            return 12;
        }
        // The other run may still be adding: its contacts are waited for, a minute at most.
        for (int waited = 0; app().record_count < 2 * adds; ++waited) {
            if (waited == 6000) {
                std::fprintf(stderr, "run %c: RECORDS %d, never %d\n", own, app().record_count,
                             2 * adds);
                return 13;
            }
            keyed::keyed_store_idle();
            keyed::pg_store_idle();
            usleep(10000);
            if (recount_loaded_list() != 0) return 14;
        }
        host.type(contact_name(other, 0)).enter();
        if (!run([] { search_records(); })) return 15;
        if (field_string(app().working_record, kLast) != contact_name(other, 0)) {
            std::fprintf(stderr, "run %c: the search found %s\n", own,
                         field_string(app().working_record, kLast).c_str());
            return 16;
        }
        return 0;
    }
};

TEST_F(TwoRuns, EachAddsItsContactsToOneListAndSeesTheOthers) {
    const int adds = adds_per_run(10000);
    make_list("SHARED", "Two runs", {});
    const char prefixes[2] = {'A', 'B'};
    ChildRun runs[2] = {ChildRun([&] { return one_run('A', 'B', adds); }),
                        ChildRun([&] { return one_run('B', 'A', adds); })};
    for (int r = 0; r < 2; ++r) EXPECT_EQ(runs[r].wait(), "") << "run " << prefixes[r];

    std::string report;
    EXPECT_TRUE(keyed::keyed_store_check(path_of("SHARED.PRX"), report)) << report;
    const std::vector<std::string> names = list_last_names("SHARED", kIndexLastName);
    ASSERT_EQ(names.size(), static_cast<size_t>(2 * adds));
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < adds; ++i)
            ASSERT_EQ(names[static_cast<size_t>(r * adds + i)], contact_name(prefixes[r], i));
}

TEST_F(TwoRuns, TwoPcsOnOneServerListEachSeeTheOthersContacts) {
    std::string connection, why;
    if (!pg_test_server(connection, why)) GTEST_SKIP() << why;
    struct DefaultStoreAfter {
        ~DefaultStoreAfter() {
            record_manager_store().remove("SHARED.PRX");
            record_manager_set_store(nullptr);
        }
    } default_store_after;
    record_manager_set_store(keyed::make_pg_store);
    const int adds = adds_per_run(5000);
    make_list("SHARED", "Two PCs", {});
    // No connection of this process goes with the runs into their own.
    record_manager_set_store(keyed::make_pg_store);
    const char prefixes[2] = {'A', 'B'};
    // Each PC has a program directory of its own; the list is the server's.
    auto pc_run = [&](int r) {
        const std::string pc = dir_ + "/PC" + std::to_string(r + 1);
        if (::mkdir(pc.c_str(), 0700) != 0) return 20;
        dos::set_home(pc);
        return one_run(prefixes[r], prefixes[1 - r], adds);
    };
    ChildRun runs[2] = {ChildRun([&] { return pc_run(0); }), ChildRun([&] { return pc_run(1); })};
    for (int r = 0; r < 2; ++r) EXPECT_EQ(runs[r].wait(), "") << "run " << prefixes[r];
    EXPECT_FALSE(file_present("SHARED.PRX"));  // nothing of the list on either PC
    const std::vector<std::string> names = list_last_names("SHARED", kIndexLastName);
    ASSERT_EQ(names.size(), static_cast<size_t>(2 * adds));
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < adds; ++i)
            ASSERT_EQ(names[static_cast<size_t>(r * adds + i)], contact_name(prefixes[r], i));
}

}  // namespace
