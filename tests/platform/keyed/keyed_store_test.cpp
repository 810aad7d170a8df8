// The SQLite keyed store under faults: files that are not ours, read-only files, a writer
// killed mid-stream, commits that fail, a file another connection holds, two opens of a file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "keyed_test_file.h"
#include "platform/keyed/sqlite_store.h"

namespace {

using keyed::Get;
using keyed::KeyedFile;
using namespace keyed_test;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The parent's side of a killed writer: waits for `count` values the child wrote to the pipe
// after calls that returned done, kills it with SIGKILL, and gives the last value it wrote,
// those still in the pipe included.
void kill_after_acks(pid_t child, int acks[2], int count, uint32_t& acked) {
    close(acks[1]);
    uint32_t value = 0;
    int got = 0;
    while (got < count && read(acks[0], &value, sizeof value) == sizeof value) acked = value, ++got;
    ASSERT_EQ(got, count);
    kill(child, SIGKILL);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    EXPECT_TRUE(WIFSIGNALED(wstatus));
    while (read(acks[0], &value, sizeof value) == sizeof value) acked = value;
    close(acks[0]);
}

class KeyedStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/penroster-keyed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/" + kName;
        store_ = keyed::make_sqlite_store(dir_);
        keyed::keyed_store_set_busy_wait(50);
    }
    void TearDown() override {
        keyed::keyed_store_fail_writes(-1, true);
        keyed::keyed_store_set_busy_wait(1000);
        keyed::keyed_store_set_walk_after(20000);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    std::unique_ptr<KeyedFile> make(int records = 0) {
        EXPECT_EQ(store_->create(kName, kSpec, sizeof kSpec, false), keyed::kOk);
        std::unique_ptr<KeyedFile> f = open_file();
        for (int i = 0; i < records; ++i)
            EXPECT_EQ(insert(*f, static_cast<uint32_t>(i)), keyed::kOk);
        return f;
    }
    std::unique_ptr<KeyedFile> open_file(int expect = keyed::kOk, bool read_only = false) {
        std::unique_ptr<KeyedFile> f;
        EXPECT_EQ(store_->open(kName, read_only, f), expect);
        return f;
    }
    // The keys a forward walk reaches.
    static std::vector<uint32_t> keys(KeyedFile& f, int* last_status = nullptr) {
        int st = 0;
        std::vector<uint32_t> seen = walk_keys(f, st);
        if (last_status) *last_status = st;
        return seen;
    }

    // 1 when the file's one key has its index now, 0 when it has none.
    int indexes() const { return 1 - keyed::keyed_store_missing_indexes(path_); }

    static constexpr const char* kName = "LIST.DAT";
    std::string dir_, path_;
    std::unique_ptr<keyed::KeyedStore> store_;
};

TEST_F(KeyedStoreTest, AFileThatIsNotOursAnswers30AndIsLeftAlone) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string sqlite_other = dir_ + "/other.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(sqlite_other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const Case cases[] = {
        {"text", "Smith,John,Acme\r\nJones,Mary,Widgets\r\n"},
        {"empty", ""},
        {"another program's SQLite database", read_all(sqlite_other)},
        {"SQLite header only", std::string("SQLite format 3\0", 16) + std::string(84, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        open_file(keyed::kNotKeyedFile);
        EXPECT_EQ(read_all(path_), c.bytes);
    }
}

TEST_F(KeyedStoreTest, ADamagedFileAnswers30NotACrash) {
    make(3000).reset();
    std::string bytes = read_all(path_);
    ASSERT_GT(bytes.size(), 8u * 4096);
    // Wreck every page after the second: the tables' and indexes' inner pages are gone.
    for (size_t i = 2 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::unique_ptr<KeyedFile> f;
    int st = store_->open(kName, false, f);
    if (st == keyed::kOk) {
        int last = keyed::kOk;
        keys(*f, &last);
        EXPECT_EQ(last, keyed::kNotKeyedFile);
        EXPECT_EQ(insert(*f, 77), keyed::kNotKeyedFile);
    } else {
        EXPECT_EQ(st, keyed::kNotKeyedFile);
    }
}

TEST_F(KeyedStoreTest, AReadOnlyFileCanBeReadButNotChanged) {
    make(3).reset();
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    std::string before = read_all(path_);
    std::unique_ptr<KeyedFile> f = open_file();
    ASSERT_TRUE(f);
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(insert(*f, 9), keyed::kAccessDenied);
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*f, Get::First, 0, r), keyed::kOk);
    uint8_t k[4];
    EXPECT_EQ(f->update(r.data(), 8, 0, k), keyed::kAccessDenied);
    EXPECT_EQ(f->erase(), keyed::kAccessDenied);
    EXPECT_EQ(f->begin_transaction(), keyed::kAccessDenied);
    EXPECT_EQ(count(*f), 3u);
    EXPECT_EQ(store_->create(kName, kSpec, sizeof kSpec, false), keyed::kAccessDenied);
    f.reset();
    EXPECT_EQ(read_all(path_), before);
    // Reading it left nothing beside it, also in a directory whose name URIs must escape.
    EXPECT_FALSE(std::ifstream(path_ + "-wal").good());
    EXPECT_FALSE(std::ifstream(path_ + "-shm").good());
    const std::string odd = dir_ + "/odd ?#%dir";
    ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
    ASSERT_EQ(std::rename(path_.c_str(), (odd + "/" + kName).c_str()), 0);
    std::unique_ptr<keyed::KeyedStore> there = keyed::make_sqlite_store(odd);
    ASSERT_EQ(there->open(kName, false, f), keyed::kOk);
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2}));
    f.reset();
    EXPECT_FALSE(std::ifstream(odd + "/" + kName + "-shm").good());
    ASSERT_EQ(std::rename((odd + "/" + kName).c_str(), path_.c_str()), 0);
    // Opened read-only on request, a writable file refuses changes too.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    f = open_file(keyed::kOk, true);
    EXPECT_EQ(insert(*f, 9), keyed::kAccessDenied);
}

TEST_F(KeyedStoreTest, AKilledWriterLosesNothingItReported) {
    make().reset();
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        std::unique_ptr<KeyedFile> f;
        if (store_->open(kName, false, f) != keyed::kOk) _exit(2);
        for (uint32_t i = 0;; ++i) {
            // Duplicates of a few keys: the same index pages are rewritten again and again.
            if (insert(*f, i % 7, i) != keyed::kOk) _exit(3);
            if (write(acks[1], &i, sizeof i) != sizeof i) _exit(4);
        }
    }
    uint32_t acked = 0;
    ASSERT_NO_FATAL_FAILURE(kill_after_acks(child, acks, 400, acked));

    std::string report;
    EXPECT_TRUE(keyed::keyed_store_check(path_, report)) << report;
    std::unique_ptr<KeyedFile> f = open_file();
    ASSERT_TRUE(f);
    // Every reported insert is there, and the record total agrees with the records.
    std::vector<uint8_t> r;
    std::vector<uint32_t> payloads;
    for (uint32_t k = 0; k < 7; ++k) {
        int st = get(*f, Get::Equal, k, r);
        while (st == keyed::kOk && r[3] == k) {
            uint32_t p;
            std::memcpy(&p, r.data() + 4, 4);
            payloads.push_back(p);
            st = get(*f, Get::Next, 0, r);
        }
    }
    std::sort(payloads.begin(), payloads.end());
    ASSERT_GE(payloads.size(), acked + 1);
    for (uint32_t i = 0; i <= acked; ++i) ASSERT_EQ(payloads[i], i);
    EXPECT_EQ(count(*f), payloads.size());
}

TEST_F(KeyedStoreTest, ACommitThatFailsLeavesNothingOfTheChange) {
    std::unique_ptr<KeyedFile> f = make(5);
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*f, Get::Equal, 2, r), keyed::kOk);
    struct Case {
        const char* what;
        bool disk_full;
        int status;
    };
    for (const Case& c :
         {Case{"disk full", true, keyed::kDiskFull}, Case{"I/O error", false, keyed::kIoError}}) {
        SCOPED_TRACE(c.what);
        keyed::keyed_store_fail_writes(0, c.disk_full);
        EXPECT_EQ(insert(*f, 100), c.status);
        std::vector<uint8_t> changed = record_of(2, 42);
        uint8_t k[4];
        EXPECT_EQ(f->update(changed.data(), 8, 0, k), c.status);
        EXPECT_EQ(f->erase(), c.status);
        keyed::keyed_store_fail_writes(-1, true);
        EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
        EXPECT_EQ(count(*f), 5u);
        ASSERT_EQ(get(*f, Get::Equal, 2, r), keyed::kOk);
        EXPECT_EQ(r, record_of(2));
    }
    // Inside a transaction: the failed end commits nothing of it.
    ASSERT_EQ(f->begin_transaction(), keyed::kOk);
    ASSERT_EQ(insert(*f, 7), keyed::kOk);
    ASSERT_EQ(insert(*f, 8), keyed::kOk);
    keyed::keyed_store_fail_writes(0, true);
    EXPECT_EQ(f->end_transaction(), keyed::kDiskFull);
    keyed::keyed_store_fail_writes(-1, true);
    EXPECT_FALSE(f->in_transaction());
    EXPECT_EQ(count(*f), 5u);
    EXPECT_EQ(insert(*f, 9), keyed::kOk);  // and the file goes on working
    f.reset();
    f = open_file();
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1, 2, 3, 4, 9}));
    std::string report;
    f.reset();
    EXPECT_TRUE(keyed::keyed_store_check(path_, report)) << report;
}

TEST_F(KeyedStoreTest, AFileHeldByAnotherWriterAnswersBusyAfterTheWait) {
    std::unique_ptr<KeyedFile> a = make(2);
    std::unique_ptr<KeyedFile> b = open_file();
    ASSERT_EQ(a->begin_transaction(), keyed::kOk);
    ASSERT_EQ(insert(*a, 5), keyed::kOk);
    EXPECT_EQ(insert(*b, 6), keyed::kFileBusy);
    EXPECT_EQ(b->begin_transaction(), keyed::kFileBusy);
    EXPECT_FALSE(b->in_transaction());
    EXPECT_EQ(keys(*b), (std::vector<uint32_t>{0, 1}));  // readers go on meanwhile
    ASSERT_EQ(a->end_transaction(), keyed::kOk);
    EXPECT_EQ(insert(*b, 6), keyed::kOk);
    EXPECT_EQ(keys(*a), (std::vector<uint32_t>{0, 1, 5, 6}));
}

TEST_F(KeyedStoreTest, TwoOpensSeeEachOthersChangesOnceTheWalkIsReleased) {
    std::unique_ptr<KeyedFile> a = make(3);
    std::unique_ptr<KeyedFile> b = open_file();
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*a, Get::First, 0, r), keyed::kOk);  // a walk is live on a
    ASSERT_EQ(insert(*b, 10), keyed::kOk);
    ASSERT_EQ(get(*b, Get::Equal, 1, r), keyed::kOk);
    uint8_t k[4];
    ASSERT_EQ(b->erase(), keyed::kOk);
    keyed::keyed_store_idle();  // the program waits for a key
    ASSERT_EQ(get(*a, Get::Next, 0, r), keyed::kOk);
    EXPECT_EQ(r, record_of(2));
    ASSERT_EQ(get(*a, Get::Next, 0, r), keyed::kOk);
    EXPECT_EQ(r, record_of(10));
    EXPECT_EQ(count(*a), 3u);
    // Any other call than next and previous sees the latest state at once.
    std::vector<uint8_t> changed = record_of(10, 5);
    ASSERT_EQ(b->insert(changed.data(), 8, 0, k), keyed::kOk);
    EXPECT_EQ(count(*a), 4u);
    ASSERT_EQ(get(*a, Get::Last, 0, r), keyed::kOk);
    EXPECT_EQ(r, changed);
}

// Every record a forward walk reaches, whole, and the status that ended it.
std::vector<std::vector<uint8_t>> walk_records(KeyedFile& f, int& last_status) {
    std::vector<std::vector<uint8_t>> seen;
    std::vector<uint8_t> r;
    int st = get(f, Get::First, 0, r);
    while (st == keyed::kOk) {
        seen.push_back(r);
        st = get(f, Get::Next, 0, r);
    }
    last_status = st;
    return seen;
}

// A long walk of a read-only open goes on in the file's order, sorted: whether the rest is one
// run in memory, many runs in the temporary file, or no temporary file can be made (the index
// walk goes on), it gives every record of the index walk in its order, duplicates in the order
// they came, and leaves the currency where next and previous go on from.
TEST_F(KeyedStoreTest, ALongReadOnlyWalkGivesTheIndexWalkHoweverItsRestIsRead) {
    std::unique_ptr<KeyedFile> f = make();
    for (uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(insert(*f, (i * 7919u) % 613u, i), keyed::kOk);
    int st = 0;
    const std::vector<std::vector<uint8_t>> expected = walk_records(*f, st);  // writable: the index
    ASSERT_EQ(st, keyed::kEndOfFile);
    ASSERT_EQ(expected.size(), 3000u);
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string saved = tmpdir ? tmpdir : "";
    struct Case {
        const char* what;
        size_t run_bytes;
        const char* temporary_directory;
    } cases[] = {
        {"one run in memory", 8u << 20, "/tmp"},
        {"many runs in the temporary file", 2000, "/tmp"},
        {"no temporary file to be had", 2000, "/nonexistent-penroster-dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keyed::keyed_store_set_walk_after(50, c.run_bytes);
        setenv("TMPDIR", c.temporary_directory, 1);
        std::unique_ptr<KeyedFile> ro = open_file(keyed::kOk, true);
        EXPECT_EQ(walk_records(*ro, st), expected);
        EXPECT_EQ(st, keyed::kEndOfFile);
        std::vector<uint8_t> r;
        ASSERT_EQ(get(*ro, Get::Previous, 0, r), keyed::kOk);
        EXPECT_EQ(r, expected[expected.size() - 2]);
        // Halfway through a sorted walk, a step back and on again.
        ASSERT_EQ(get(*ro, Get::First, 0, r), keyed::kOk);
        for (int i = 0; i < 1500; ++i) ASSERT_EQ(get(*ro, Get::Next, 0, r), keyed::kOk);
        EXPECT_EQ(r, expected[1500]);
        ASSERT_EQ(get(*ro, Get::Previous, 0, r), keyed::kOk);
        EXPECT_EQ(r, expected[1499]);
        ASSERT_EQ(get(*ro, Get::Next, 0, r), keyed::kOk);
        EXPECT_EQ(r, expected[1500]);
    }
    if (tmpdir) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

// A sorted walk reads the file as it stood when it began; after a key wait the walk goes on
// from its record with what the file holds now, as the index walk does.
TEST_F(KeyedStoreTest, ASortedWalkSeesAnotherOpensChangesAfterAKeyWait) {
    keyed::keyed_store_set_walk_after(10, 2000);
    std::unique_ptr<KeyedFile> f = make(100);
    std::unique_ptr<KeyedFile> ro = open_file(keyed::kOk, true);
    std::vector<uint8_t> r;
    ASSERT_EQ(get(*ro, Get::First, 0, r), keyed::kOk);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(get(*ro, Get::Next, 0, r), keyed::kOk);
    ASSERT_EQ(key_of(r), 50u);
    ASSERT_EQ(insert(*f, 70, 1), keyed::kOk);
    ASSERT_EQ(get(*ro, Get::Next, 0, r), keyed::kOk);  // still the walk as it began
    keyed::keyed_store_idle();
    std::vector<uint32_t> rest;
    while (get(*ro, Get::Next, 0, r) == keyed::kOk) rest.push_back(key_of(r));
    ASSERT_EQ(rest.size(), 49u);
    EXPECT_EQ(std::count(rest.begin(), rest.end(), 70u), 2);
}

TEST_F(KeyedStoreTest, CreateReplacesAFileWholeAndNeverReplaysAStaleJournal) {
    make(4).reset();
    // A write-ahead log left by an older file of this name (its writer killed) must not be
    // replayed onto the new one: take the live log of a file with records.
    std::unique_ptr<KeyedFile> old = make(50);
    {
        std::ofstream stale(dir_ + "/stale-wal", std::ios::binary);
        stale << read_all(path_ + "-wal");
    }
    ASSERT_GT(read_all(dir_ + "/stale-wal").size(), 1000u);
    old.reset();
    ASSERT_EQ(std::rename((dir_ + "/stale-wal").c_str(), (path_ + "-wal").c_str()), 0);
    EXPECT_EQ(store_->create(kName, kSpec, sizeof kSpec, true), keyed::kFileExists);
    ASSERT_EQ(store_->create(kName, kSpec, sizeof kSpec, false), keyed::kOk);
    std::unique_ptr<KeyedFile> f = open_file();
    EXPECT_EQ(count(*f), 0u);
    EXPECT_TRUE(keys(*f).empty());
    std::ifstream leftover(path_ + ".new");
    EXPECT_FALSE(leftover.good());
}

// Another program (a child process here) has the file open: removing it or replacing it would
// take the contacts that program goes on adding with it, so both answer busy until it closes.
TEST_F(KeyedStoreTest, AFileAnotherProgramHasOpenIsNeitherRemovedNorReplaced) {
    make(1).reset();
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<keyed::KeyedStore> other = keyed::make_sqlite_store(dir_);
        std::unique_ptr<KeyedFile> f;
        char c = other->open(kName, false, f) == keyed::kOk ? 'o' : 'x';
        if (write(from_child[1], &c, 1) != 1 || read(to_child[0], &c, 1) != 1) _exit(2);
        c = insert(*f, 7) == keyed::kOk ? 'i' : 'x';  // goes on adding meanwhile
        if (write(from_child[1], &c, 1) != 1 || read(to_child[0], &c, 1) != 1) _exit(2);
        f.reset();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(from_child[0], &c, 1), 1);
    ASSERT_EQ(c, 'o');
    EXPECT_EQ(store_->remove(kName), keyed::kFileBusy);
    EXPECT_EQ(store_->create(kName, kSpec, sizeof kSpec, false), keyed::kFileBusy);
    ASSERT_EQ(write(to_child[1], "g", 1), 1);
    ASSERT_EQ(read(from_child[0], &c, 1), 1);
    EXPECT_EQ(c, 'i');
    ASSERT_EQ(write(to_child[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);

    std::unique_ptr<KeyedFile> f = open_file();
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 7}));  // what it added is in the file
    EXPECT_EQ(store_->remove(kName), keyed::kFileBusy);  // an open here holds it too
    f.reset();
    EXPECT_EQ(store_->remove(kName), keyed::kOk);  // closed everywhere: it goes
}

TEST_F(KeyedStoreTest, TheStoresFilesAreTheHostFilesOfTheDirectoryByTheirDosNames) {
    make(2).reset();  // LIST.DAT, with its side files while it was open
    ASSERT_EQ(std::rename(path_.c_str(), (dir_ + "/list.dat").c_str()), 0);
    ASSERT_EQ(::mkdir((dir_ + "/SUB.PRX").c_str(), 0755), 0);
    { std::ofstream(dir_ + "/notes.nte") << "x"; }
    { std::ofstream(dir_ + "/list.dat-wal") << "x"; }

    EXPECT_EQ(store_->exists("LIST.DAT"), keyed::kOk);  // found whatever its host case
    EXPECT_EQ(store_->exists("OTHER.DAT"), keyed::kFileNotFound);
    EXPECT_EQ(store_->exists("SUB.PRX"), keyed::kInvalidFileName);  // a directory
    std::unique_ptr<KeyedFile> f = open_file();
    EXPECT_EQ(keys(*f), (std::vector<uint32_t>{0, 1}));
    f.reset();

    std::vector<keyed::StoredFile> files;
    ASSERT_EQ(store_->list("???????????", files), keyed::kOk);
    std::vector<std::string> names;
    for (const keyed::StoredFile& sf : files) names.push_back(sf.name);
    EXPECT_EQ(names, (std::vector<std::string>{"LIST.DAT", "NOTES.NTE"}));
    EXPECT_EQ(files[1].size, 1u);
    EXPECT_EQ(files[0].record_count, -1);  // not known without opening the file
    ASSERT_EQ(store_->list("????????NTE", files), keyed::kOk);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "NOTES.NTE");

    ASSERT_EQ(::chmod((dir_ + "/notes.nte").c_str(), 0444), 0);
    EXPECT_EQ(store_->remove("NOTES.NTE"), keyed::kAccessDenied);
    EXPECT_EQ(store_->remove("SUB.PRX"), keyed::kAccessDenied);
    EXPECT_EQ(store_->remove("OTHER.DAT"), keyed::kFileNotFound);
    ASSERT_EQ(store_->remove("LIST.DAT"), keyed::kOk);
    EXPECT_EQ(store_->exists("LIST.DAT"), keyed::kFileNotFound);
    EXPECT_FALSE(std::ifstream(dir_ + "/list.dat-wal").good());  // its side files with it
    EXPECT_TRUE(std::ifstream(dir_ + "/notes.nte").good());
}

// The indexes are set aside only when the load brings at least as many records as the file
// holds, and only for keys with duplicates (a unique key's index answers every insert's look-up).
TEST_F(KeyedStoreTest, ABulkLoadSetsTheIndexAsideOnlyWhereRebuildingPaysAndBuildsItAgain) {
    struct Case {
        int records;
        uint32_t expected;
        bool duplicates;
        int indexes_during;
    };
    const Case cases[] = {{0, 10, true, 0}, {5, 5, true, 0}, {6, 5, true, 1}, {0, 10, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, " << c.expected << " expected"
                                        << (c.duplicates ? "" : ", unique key"));
        uint8_t spec[sizeof kSpec];
        std::memcpy(spec, kSpec, sizeof spec);
        if (!c.duplicates) spec[20] = 2;  // modifiable, no duplicates
        ASSERT_EQ(store_->create(kName, spec, sizeof spec, false), keyed::kOk);
        std::unique_ptr<KeyedFile> f = open_file();
        for (int i = 0; i < c.records; ++i) ASSERT_EQ(insert(*f, 100u + i), keyed::kOk);
        ASSERT_EQ(f->begin_bulk_load(c.expected), keyed::kOk);
        EXPECT_EQ(indexes(), c.indexes_during);
        ASSERT_EQ(f->begin_transaction(), keyed::kOk);
        for (uint32_t i = 0; i < 20; ++i) ASSERT_EQ(insert(*f, 19 - i), keyed::kOk);
        ASSERT_EQ(f->end_transaction(), keyed::kOk);
        ASSERT_EQ(f->end_bulk_load(), keyed::kOk);
        EXPECT_EQ(indexes(), 1);
        std::vector<uint32_t> expect;
        for (uint32_t i = 0; i < 20; ++i) expect.push_back(i);
        for (int i = 0; i < c.records; ++i) expect.push_back(100u + i);
        EXPECT_EQ(keys(*f), expect);
        EXPECT_EQ(count(*f), expect.size());
        std::string report;
        f.reset();
        EXPECT_TRUE(keyed::keyed_store_check(path_, report)) << report;
    }
    make(1).reset();
    std::unique_ptr<KeyedFile> reader = open_file(keyed::kOk, true);
    EXPECT_EQ(reader->begin_bulk_load(10), keyed::kAccessDenied);
    EXPECT_EQ(indexes(), 1);
    // Another writable open leaves a load under way to build its indexes; a load still
    // running when the file closes builds them at the close.
    std::unique_ptr<KeyedFile> f = open_file();
    ASSERT_EQ(f->begin_bulk_load(10), keyed::kOk);
    ASSERT_EQ(indexes(), 0);
    std::unique_ptr<KeyedFile> other = open_file();
    EXPECT_EQ(indexes(), 0);
    EXPECT_EQ(insert(*other, 7), keyed::kOk);
    f.reset();
    EXPECT_EQ(indexes(), 1);
    EXPECT_EQ(keys(*other), (std::vector<uint32_t>{0, 7}));
}

TEST_F(KeyedStoreTest, ABulkLoadKilledHalfWayKeepsItsBatchesAndTheNextOpenBuildsTheIndexes) {
    make(3).reset();
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(acks[0]);
        std::unique_ptr<KeyedFile> f;
        if (store_->open(kName, false, f) != keyed::kOk) _exit(2);
        if (f->begin_bulk_load(1000000) != keyed::kOk) _exit(3);
        for (uint32_t batch = 0;; ++batch) {
            if (f->begin_transaction() != keyed::kOk) _exit(4);
            for (uint32_t i = 0; i < 50; ++i)
                if (insert(*f, (batch * 50 + i) * 7919 % 1000, batch) != keyed::kOk) _exit(5);
            if (f->end_transaction() != keyed::kOk) _exit(6);
            if (write(acks[1], &batch, sizeof batch) != sizeof batch) _exit(7);
        }
    }
    uint32_t acked = 0;
    ASSERT_NO_FATAL_FAILURE(kill_after_acks(child, acks, 20, acked));

    std::string report;
    EXPECT_TRUE(keyed::keyed_store_check(path_, report)) << report;
    EXPECT_EQ(indexes(), 0);  // the load set it aside and never ended
    std::unique_ptr<KeyedFile> reader = open_file(keyed::kOk, true);
    const std::vector<uint32_t> seen = keys(*reader);  // right without it, in order
    reader.reset();
    EXPECT_EQ(indexes(), 0);  // a read-only open changes nothing
    std::unique_ptr<KeyedFile> f = open_file();
    ASSERT_TRUE(f);
    EXPECT_EQ(indexes(), 1);
    EXPECT_TRUE(keyed::keyed_store_check(path_, report)) << report;
    // Every reported batch is there, whole batches only, and the total agrees.
    const std::vector<uint32_t> walked = keys(*f);
    EXPECT_EQ(walked, seen);
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    ASSERT_GE(walked.size(), 3u + 50u * (acked + 1));
    EXPECT_EQ((walked.size() - 3) % 50, 0u);
    EXPECT_EQ(count(*f), walked.size());
}

}  // namespace
