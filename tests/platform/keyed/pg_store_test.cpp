// The PostgreSQL store as the PCs of an office share it: two PCs on one list, a record another
// PC holds, a server that goes away and comes back, names that reach the server only as quoted
// identifiers, a file the catalog marks read-only, tables that are not laid out as keyed files.
#include "platform/keyed/pg_store.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "keyed_test_file.h"
#include "support/pg_test_server.h"

namespace {

using keyed::Get;
using keyed::KeyedFile;
using keyed::KeyedStore;
using namespace keyed_test;

constexpr const char* kName = "LIST.DAT";

std::vector<uint32_t> keys(KeyedFile& f) {
    int st = 0;
    std::vector<uint32_t> seen = walk_keys(f, st);
    EXPECT_EQ(st, keyed::kEndOfFile);
    return seen;
}

// Runs SQL on the test server with libpq itself; the rows of the last statement, as text.
std::vector<std::string> sql(const std::string& connection, const std::string& text) {
    PGconn* c = PQconnectdb(connection.c_str());
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, text.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)
        << text << ": " << PQerrorMessage(c);
    std::vector<std::string> rows;
    for (int i = 0; i < PQntuples(r); ++i) rows.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    PQfinish(c);
    return rows;
}

class PgStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!pg_test_server(connection_, why)) GTEST_SKIP() << why;
        store_ = keyed::make_pg_store("");
    }
    void TearDown() override {
        if (!store_) return;
        std::vector<keyed::StoredFile> files;
        if (store_->list("???????????", files) == keyed::kOk)
            for (const keyed::StoredFile& f : files) store_->remove(f.name);
    }
    std::unique_ptr<KeyedFile> make(KeyedStore& store, int records = 0) {
        EXPECT_EQ(store.create(kName, kSpec, sizeof kSpec, false), keyed::kOk);
        std::unique_ptr<KeyedFile> f = open_file(store);
        for (int i = 0; i < records && f; ++i)
            EXPECT_EQ(insert(*f, static_cast<uint32_t>(i)), keyed::kOk);
        return f;
    }
    static std::unique_ptr<KeyedFile> open_file(KeyedStore& store, const char* name = kName) {
        std::unique_ptr<KeyedFile> f;
        EXPECT_EQ(store.open(name, false, f), keyed::kOk);
        return f;
    }

    std::string connection_;
    std::unique_ptr<KeyedStore> store_;
};

TEST_F(PgStoreTest, AnotherPcsChangesShowAfterAKeyWait) {
    std::unique_ptr<KeyedFile> a = make(*store_, 40);
    std::unique_ptr<KeyedStore> other_pc = keyed::make_pg_store("");
    std::unique_ptr<KeyedFile> b = open_file(*other_pc);
    ASSERT_TRUE(a && b);
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*a, Get::First, 0, r), keyed::kOk);
    ASSERT_EQ(get(*a, Get::Next, 0, r), keyed::kOk);  // reads ahead
    EXPECT_EQ(key_of(r), 1u);
    ASSERT_EQ(get(*b, Get::Equal, 2, r), keyed::kOk);
    ASSERT_EQ(b->erase(), keyed::kOk);
    ASSERT_EQ(insert(*b, 3, 7), keyed::kOk);  // after the 3 there is
    EXPECT_EQ(count(*a), 40u);                // a stat asks the server at once
    keyed::pg_store_idle();                   // the program waits for a key
    ASSERT_EQ(get(*a, Get::Next, 0, r), keyed::kOk);
    EXPECT_EQ(key_of(r), 3u);
    ASSERT_EQ(get(*a, Get::Next, 0, r), keyed::kOk);
    EXPECT_EQ(r, record_of(3, 7));
    ASSERT_EQ(get(*a, Get::Previous, 0, r), keyed::kOk);
    EXPECT_EQ(r, record_of(3));
    ASSERT_EQ(get(*a, Get::Previous, 0, r), keyed::kOk);
    EXPECT_EQ(key_of(r), 1u);
    std::vector<uint32_t> expected;
    for (uint32_t k = 0; k < 40; ++k)
        if (k != 2) expected.push_back(k);
    expected.insert(expected.begin() + 3, 3);
    EXPECT_EQ(keys(*a), expected);  // the walk reads ahead across its batches
}

TEST_F(PgStoreTest, ARecordAnotherPcHoldsAnswersBusyAfterTheWait) {
    std::unique_ptr<KeyedFile> a = make(*store_, 3);
    std::unique_ptr<KeyedStore> other_pc = keyed::make_pg_store("");
    std::unique_ptr<KeyedFile> b = open_file(*other_pc);
    ASSERT_TRUE(a && b);
    std::vector<uint8_t> r;
    uint8_t k[4];
    ASSERT_EQ(a->begin_transaction(), keyed::kOk);
    ASSERT_EQ(get(*a, Get::Equal, 1, r), keyed::kOk);
    std::vector<uint8_t> changed = record_of(1, 11);
    ASSERT_EQ(a->update(changed.data(), 8, 0, k), keyed::kOk);

    ASSERT_EQ(get(*b, Get::Equal, 1, r), keyed::kOk);  // readers go on meanwhile
    EXPECT_EQ(r, record_of(1));
    std::vector<uint8_t> theirs = record_of(1, 22);
    EXPECT_EQ(b->update(theirs.data(), 8, 0, k), keyed::kFileBusy);
    EXPECT_EQ(insert(*b, 9), keyed::kFileBusy);
    EXPECT_EQ(b->erase(), keyed::kFileBusy);
    EXPECT_EQ(b->begin_transaction(), keyed::kFileBusy);  // the file is a's until its end
    EXPECT_FALSE(b->in_transaction());
    EXPECT_EQ(keys(*b), (std::vector<uint32_t>{0, 1, 2}));  // nothing of them happened

    ASSERT_EQ(a->end_transaction(), keyed::kOk);
    ASSERT_EQ(get(*b, Get::Equal, 1, r), keyed::kOk);
    ASSERT_EQ(b->update(theirs.data(), 8, 0, k), keyed::kOk);
    ASSERT_EQ(get(*a, Get::Equal, 1, r), keyed::kOk);
    EXPECT_EQ(r, theirs);
    EXPECT_EQ(count(*a), 3u);
}

TEST_F(PgStoreTest, ARefusedChangeInsideATransactionLeavesItWhole) {
    // The key without duplicates: a second record of a key is refused.
    uint8_t unique[32];
    std::memcpy(unique, kSpec, sizeof unique);
    unique[16 + 4] = 2;
    ASSERT_EQ(store_->create(kName, unique, sizeof unique, false), keyed::kOk);
    std::unique_ptr<KeyedFile> f = open_file(*store_);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->begin_transaction(), keyed::kOk);
    ASSERT_EQ(insert(*f, 1), keyed::kOk);
    EXPECT_EQ(insert(*f, 1, 9), keyed::kDuplicateKey);
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*f, Get::Equal, 1, r), keyed::kOk);
    EXPECT_EQ(f->erase(), keyed::kOk);
    EXPECT_EQ(f->erase(), keyed::kInvalidPositioning);  // deleted already
    ASSERT_EQ(insert(*f, 2), keyed::kOk);
    ASSERT_EQ(insert(*f, 5), keyed::kOk);
    EXPECT_EQ(count(*f), 2u);  // the transaction's own count
    ASSERT_EQ(get(*f, Get::Equal, 2, r), keyed::kOk);
    std::vector<uint8_t> moved = record_of(3, 1);
    uint8_t k[4];
    ASSERT_EQ(f->update(moved.data(), 8, 0, k), keyed::kOk);
    ASSERT_EQ(insert(*f, 4), keyed::kOk);
    EXPECT_EQ(count(*f), 3u);
    EXPECT_TRUE(f->in_transaction());
    ASSERT_EQ(f->end_transaction(), keyed::kOk);
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(count(*f), 3u);
    // Another PC goes on from the counters the transaction left: new positions, the total.
    std::unique_ptr<KeyedStore> other_pc = keyed::make_pg_store("");
    std::unique_ptr<KeyedFile> g = open_file(*other_pc);
    ASSERT_TRUE(g);
    EXPECT_EQ(count(*g), 3u);
    ASSERT_EQ(insert(*g, 6), keyed::kOk);
    uint32_t newest = 0, position = 0;
    ASSERT_EQ(g->get_position(newest), keyed::kOk);
    for (uint32_t key : {3u, 4u, 5u}) {
        ASSERT_EQ(get(*g, Get::Equal, key, r), keyed::kOk);
        ASSERT_EQ(g->get_position(position), keyed::kOk);
        EXPECT_LT(position, newest);
    }
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{3, 4, 5, 6}));
}

TEST_F(PgStoreTest, NamesReachTheServerOnlyAsQuotedIdentifiers) {
    // Every character DOS allows in a name that SQL would read as something else.
    const std::vector<std::string> names = {"O'NEIL.PRX",  "A!B#C&.PRX", "$1-%.NTE",
                                            "(X)~{Y}.PRX", "--.PRX",     "A`B@C^D.PRX"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(store_->create(name, kSpec, sizeof kSpec, false), keyed::kOk);
        std::unique_ptr<KeyedFile> f = open_file(*store_, name.c_str());
        ASSERT_TRUE(f);
        ASSERT_EQ(insert(*f, 5), keyed::kOk);
        EXPECT_EQ(keys(*f), (std::vector<uint32_t>{5}));
    }
    std::vector<keyed::StoredFile> files;
    ASSERT_EQ(store_->list("???????????", files), keyed::kOk);
    ASSERT_EQ(files.size(), names.size());
    for (const keyed::StoredFile& f : files) EXPECT_EQ(f.record_count, 1);
    // The tables are named by the names, nothing else was made.
    std::vector<std::string> tables =
        sql(connection_,
            "SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1");
    std::vector<std::string> expected = names;
    expected.push_back("penroster_files");
    std::sort(expected.begin(), expected.end());
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, expected);
    for (const char* refused :
         {"LIST\".PRX", "A B.PRX", "..\\X.PRX", "lower.prx", "TOOLONGNAME.PRX"})
        EXPECT_EQ(store_->create(refused, kSpec, sizeof kSpec, false), keyed::kInvalidFileName)
            << refused;
}

TEST_F(PgStoreTest, AFileTheCatalogMarksReadOnlyIsReadButNotChanged) {
    make(*store_, 2).reset();
    sql(connection_, "UPDATE penroster_files SET read_only = TRUE");
    std::unique_ptr<KeyedFile> f = open_file(*store_);
    ASSERT_TRUE(f);
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(insert(*f, 9), keyed::kAccessDenied);
    EXPECT_EQ(f->erase(), keyed::kAccessDenied);
    EXPECT_EQ(f->begin_transaction(), keyed::kAccessDenied);
    f.reset();
    EXPECT_EQ(store_->remove(kName), keyed::kAccessDenied);
    EXPECT_EQ(store_->create(kName, kSpec, sizeof kSpec, false), keyed::kAccessDenied);
    std::vector<keyed::StoredFile> files;
    ASSERT_EQ(store_->list("???????????", files), keyed::kOk);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].read_only);
    sql(connection_, "UPDATE penroster_files SET read_only = FALSE");
}

TEST_F(PgStoreTest, TablesThatAreNotLaidOutAsKeyedFilesAnswer30) {
    make(*store_, 2).reset();
    // Another program changed the table under the file: its rows are no longer records.
    sql(connection_, "ALTER TABLE \"LIST.DAT\" ALTER COLUMN size TYPE TEXT");
    std::unique_ptr<KeyedFile> f = open_file(*store_);
    ASSERT_TRUE(f);
    std::vector<uint8_t> r;
    EXPECT_EQ(get(*f, Get::First, 0, r), keyed::kNotKeyedFile);
    f.reset();
    // A catalog row whose specification is not one.
    sql(connection_, "UPDATE penroster_files SET spec = '\\x0102'::bytea");
    std::unique_ptr<KeyedFile> g;
    EXPECT_EQ(store_->open(kName, false, g), keyed::kNotKeyedFile);
}

TEST_F(PgStoreTest, AServerThatRefusesIsToldAtStartUpOneAwayIsNot) {
    struct Case {
        std::string connection;
        bool usable;
        const char* told;  // in the server's answer
    };
    const std::string dir = "/tmp/penroster-no-server-" + std::to_string(::getpid());
    const Case cases[] = {
        {connection_, true, ""},
        {connection_ + " dbname=nosuchlist", false, "nosuchlist"},
        {connection_ + " options=-csearch_path=nosuchschema", false, "no schema"},
        {connection_ + " passfile=/dev/null", false, "password"},
        {"host=" + dir + " dbname=lists", true, ""},  // no server there now: it may come
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        keyed::pg_store_configure(c.connection);
        std::string problem;
        EXPECT_EQ(keyed::pg_store_probe(problem), c.usable) << problem;
        EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
    }
    keyed::pg_store_configure(connection_);
}

TEST_F(PgStoreTest, NothingOfLibpqReachesTheTerminalWhileTheProgramRuns) {
    // A password file others may read: libpq warns of it on standard error at every connect
    // (and uses no password).
    const size_t at = connection_.find("passfile=");
    ASSERT_NE(at, std::string::npos);
    const std::string passfile = connection_.substr(at + 9, connection_.find(' ', at) - at - 9);
    const std::string shared = passfile + ".shared";
    ASSERT_EQ(std::system(("cp " + passfile + " " + shared + " && chmod 644 " + shared).c_str()),
              0);
    keyed::pg_store_configure(connection_ + " passfile=" + shared);
    std::fflush(stderr);
    const int saved = ::dup(2);
    FILE* caught = std::tmpfile();
    ::dup2(fileno(caught), 2);
    {
        // libpq will not use such a file: the server is not let in, and says nothing on screen.
        std::unique_ptr<KeyedStore> store = keyed::make_pg_store("");
        EXPECT_EQ(store->exists(kName), keyed::kIoError);
        std::unique_ptr<KeyedFile> f;
        EXPECT_EQ(store->open(kName, false, f), keyed::kIoError);
        std::string problem;
        keyed::pg_store_probe(problem);  // the start-up probe, before the screen, may speak
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::string text(4096, '\0');
    std::rewind(caught);
    text.resize(std::fread(&text[0], 1, text.size(), caught));
    std::fclose(caught);
    std::remove(shared.c_str());
    keyed::pg_store_configure(connection_);
    // One warning, the probe's; none from the store's own connections.
    const size_t first = text.find("WARNING");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("WARNING", first + 1), std::string::npos) << text;
}

TEST(PgStoreConnection, OnlyConnectionStringsChooseTheServer) {
    struct Case {
        const char* value;
        bool server;
    };
    const Case cases[] = {
        {"postgresql://clerk:secret@office-server:5432/lists", true},
        {"postgres://office-server/lists?sslmode=require", true},
        {"host=/run/postgresql dbname=lists user=clerk", true},
        {"service=office", true},
        {"", false},
        {"lists", false},
        {"host=office-server colour=blue", false},  // no such keyword
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyed::pg_store_names_server(c.value), c.server) << c.value;
}

// A server of the test's own, which it kills and starts again.
class KilledServer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!OwnPgServer::available(why)) GTEST_SKIP() << why;
        ASSERT_TRUE(server_.start_and_choose(50, why)) << why;
        store_ = keyed::make_pg_store("");
    }
    void server(const char* what) {
        ASSERT_TRUE(std::string(what) == "kill" ? server_.kill() : server_.restart()) << what;
    }

    OwnPgServer server_;
    std::unique_ptr<KeyedStore> store_;  // goes before its server
};

TEST_F(KilledServer, CallsAnswerAStatusWhileItIsDownAndReconnectWhenItIsBack) {
    ASSERT_EQ(store_->create(kName, kSpec, sizeof kSpec, false), keyed::kOk);
    std::unique_ptr<KeyedFile> f;
    ASSERT_EQ(store_->open(kName, false, f), keyed::kOk);
    for (uint32_t k = 0; k < 3; ++k) ASSERT_EQ(insert(*f, k), keyed::kOk);
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*f, Get::First, 0, r), keyed::kOk);

    server("kill");
    EXPECT_EQ(insert(*f, 7), keyed::kIoError);
    EXPECT_EQ(get(*f, Get::Equal, 1, r), keyed::kIoError);
    EXPECT_EQ(r, record_of(0));  // the buffer as it was
    EXPECT_EQ(f->begin_transaction(), keyed::kIoError);
    EXPECT_FALSE(f->in_transaction());
    EXPECT_EQ(store_->exists(kName), keyed::kIoError);
    std::unique_ptr<KeyedFile> g;
    EXPECT_EQ(store_->open(kName, false, g), keyed::kIoError);

    server("restart");
    ASSERT_EQ(get(*f, Get::Next, 0, r), keyed::kOk);  // from where it stood
    EXPECT_EQ(r, record_of(1));
    ASSERT_EQ(insert(*f, 7), keyed::kOk);
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2, 7}));
    EXPECT_EQ(count(*f), 4u);

    // A server that went and came back between two calls: the next change is simply done.
    server("kill");
    server("restart");
    ASSERT_EQ(get(*f, Get::Last, 0, r), keyed::kOk);
    ASSERT_EQ(f->erase(), keyed::kOk);
    ASSERT_EQ(insert(*f, 7), keyed::kOk);
    server("kill");
    server("restart");
    ASSERT_EQ(insert(*f, 6), keyed::kOk);
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2, 6, 7}));
    ASSERT_EQ(get(*f, Get::Equal, 6, r), keyed::kOk);
    ASSERT_EQ(f->erase(), keyed::kOk);

    // A transaction open when the server goes is gone with it, and says so until it is ended.
    ASSERT_EQ(f->begin_transaction(), keyed::kOk);
    ASSERT_EQ(insert(*f, 8), keyed::kOk);
    server("kill");
    server("restart");
    EXPECT_EQ(insert(*f, 9), keyed::kTransactionError);
    EXPECT_EQ(f->end_transaction(), keyed::kTransactionError);
    EXPECT_FALSE(f->in_transaction());
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2, 7}));
    ASSERT_EQ(insert(*f, 9), keyed::kOk);
    EXPECT_EQ(count(*f), 5u);
}

}  // namespace
