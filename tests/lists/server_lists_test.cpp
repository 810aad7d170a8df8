// The FILES window and a new list on a PostgreSQL server: the same screens as with list files,
// the lists the server's, nothing of them in the program directory.
#include <gtest/gtest.h>

#include <dirent.h>
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "lists/file_select.h"
#include "lists/list_builder.h"
#include "platform/keyed/pg_store.h"
#include "platform/keyed/record_manager.h"
#include "support/pg_test_server.h"
#include "support/program_fixture.h"
#include "tui/keys.h"
#include "tui/window.h"

namespace {

class ServerLists : public ProgramFixture {
protected:
    void SetUp() override {
        std::string connection, why;
        if (!pg_test_server(connection, why)) GTEST_SKIP() << why;
        ProgramFixture::SetUp();
        record_manager_set_store(keyed::make_pg_store);
        start_program();
        started_ = true;
    }
    void TearDown() override {
        if (!started_) return;
        ProgramFixture::TearDown();
        pg_test_remove_files();
    }
    // The names in the program directory that end in .PRX or .NTE, any case.
    std::vector<std::string> keyed_files_here() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (keyed::is_keyed_file_name(n)) names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }
    std::string error_row() const { return text_at(11, 16, 50); }
    // Runs SQL on the test server (in this process's schema) with libpq itself.
    static void sql(const std::string& text) {
        std::string connection, why;
        ASSERT_TRUE(pg_test_server(connection, why)) << why;
        PGconn* c = PQconnectdb(connection.c_str());
        PGresult* r = PQexec(c, text.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << text << ": " << PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
    }

    bool started_ = false;
};

TEST_F(ServerLists, TheFilesWindowShowsTheServersListsAndLoadsOne) {
    make_list("ALPHA", "First list", {{"Zeta"}});
    make_list("CLIENTS", "Customers", {{"Clark"}, {"Adams"}, {"Baker"}});
    window_stack_reset();
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_EQ(text_at(1, 2, 17), "ALPHA     CLIENTS");
    EXPECT_EQ(text_at(3, 2, 11), "Records : 1");
    EXPECT_EQ(text_at(4, 2, 10), "First list");

    window_stack_reset();
    host.extended(80).enter();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_STREQ(app().current_file_name, "CLIENTS");
    EXPECT_EQ(app().record_count, 3);
    EXPECT_EQ(field_string(app().working_record, kLast), "Adams");
    EXPECT_TRUE(keyed_files_here().empty());
}

// A list whose record count in the server's catalog is impossible is listed as damaged (the
// status in place of its comment), not left out as if it were not there.
TEST_F(ServerLists, AListWithAnImpossibleCountIsShownAsDamaged) {
    make_list("ALPHA", "First list", {{"Zeta"}});
    make_list("CLIENTS", "Customers", {{"Clark"}});
    sql("UPDATE penroster_files SET record_count = -7 WHERE name = 'CLIENTS.PRX'");
    window_stack_reset();
    host.escape();      // the one error box
    host.extended(80);  // to CLIENTS
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_EQ(text_at(1, 2, 17), "ALPHA     CLIENTS");
    EXPECT_EQ(text_at(4, 2, 13), "NOT BTRV FILE");
}

TEST_F(ServerLists, ANewListIsMadeOnTheServer) {
    host.type("CLIENTS").enter().type("Customers").enter();
    host.type("Adams").extended(key::kScanF7).escape();
    ASSERT_TRUE(run([] { files_list(); }));
    EXPECT_EQ(app().record_count, 1);
    EXPECT_EQ(record_manager_store().exists("CLIENTS.PRX"), keyed::kOk);
    EXPECT_EQ(list_last_names("CLIENTS", 0), std::vector<std::string>{"Adams"});
    EXPECT_TRUE(keyed_files_here().empty());
}

TEST_F(ServerLists, ANewListThatReceivedNoContactIsRemovedFromTheServer) {
    host.type("EMPTY").enter().type("Nothing").enter().escape();
    EXPECT_FALSE(run([] { files_list(); }));
    EXPECT_NE(error_row().find("File deleted since no records were added."), std::string::npos);
    EXPECT_EQ(record_manager_store().exists("EMPTY.PRX"), keyed::kFileNotFound);
    EXPECT_TRUE(keyed_files_here().empty());
}

}  // namespace
