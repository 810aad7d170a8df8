// The crash loop: a child run of the program imports 100,000 contacts, or adds contacts through
// the record form and saves a memo to each, and is killed with SIGKILL at a random moment. After
// every kill the list (read-only as well as for writing) and its memo file open, pass the
// integrity check and hold every change whose call had come back done; of the change under way
// there is all or nothing: an import holds whole batches of its lines, the adds and memos at
// most the one not yet told, and never a gap. The next round goes on from the files the kill left, and every earlier round's changes
// must still be there; a list grown past a bound is checked whole and started afresh.
// 50 kills; PENROSTER_LOOPS=full runs 1,000 (PENROSTER_LOOP_SEED picks other moments).
// The power-cut loop runs the same jobs on a disk that keeps only what was synced, the power
// going at a random store write, 50 or 1,000 times likewise.
//
// The child tells what came back done through a store of its own that stands over the SQLite
// store: each insert that returned 0 outside a transaction, and the inserts of a transaction
// whose end returned 0, are written to a pipe before the call returns to the program.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/label_format.h"
#include "core/mailing_list.h"
#include "core/program_state.h"
#include "core/status_panel.h"
#include "lists/list_builder.h"
#include "lists/record_form.h"
#include "memo/memo_record.h"
#include "memo/memo_store.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "support/loop_runs.h"
#include "support/program_fixture.h"
#include "transfer/import_file.h"
#include "tui/keys.h"

namespace {

constexpr int kImportLines = 100000;
constexpr int kImportBatch = 10000;  // lines the import commits at once
constexpr size_t kAckSize = 32;      // one message: 'L' or 'M', then the name, NUL-padded
// A kill comes at most this long after the child started: adds and memos (an endless
// stream), an import (the import's own time, as a first whole import measures it).
constexpr int kLongestAddsMs = 300;

constexpr int kLongestWaitMs = 120000;  // for a child that ends by itself

int g_ack_fd = -1;

// Where the power goes in a child run: at its n-th store write (0: never).
struct PowerCut {
    int64_t at_write = 0;
    bool tear = false;       // half of that write reaches the disk
    bool full_sync = false;  // PENROSTER_SYNC=full
};

void send_ack(char kind, const char* name) {
    char message[kAckSize] = {};
    message[0] = kind;
    std::snprintf(message + 1, kAckSize - 1, "%s", name);
    // A pipe write of fewer than PIPE_BUF bytes is whole or not at all.
    if (::write(g_ack_fd, message, kAckSize) != static_cast<ssize_t>(kAckSize)) _exit(3);
}

// A keyed file that tells each insert that came back done.
class AckFile final : public keyed::KeyedFile {
public:
    AckFile(std::unique_ptr<keyed::KeyedFile> file, bool memo)
        : file_(std::move(file)), memo_(memo) {}

    int insert(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) override {
        const int status = file_->insert(data, length, key, key_out);
        if (status != keyed::kOk) return status;
        const std::string name =
            memo_ ? field_string(data, kMemoSubject) : field_string(data, kLast);
        if (file_->in_transaction()) pending_.push_back(name);
        else send_ack(memo_ ? 'M' : 'L', name.c_str());
        return status;
    }
    int end_transaction() override {
        const int status = file_->end_transaction();
        if (status == keyed::kOk)
            for (const std::string& name : pending_) send_ack(memo_ ? 'M' : 'L', name.c_str());
        pending_.clear();
        return status;
    }
    int abort_transaction() override {
        pending_.clear();
        return file_->abort_transaction();
    }
    int update(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) override {
        return file_->update(data, length, key, key_out);
    }
    int erase() override { return file_->erase(); }
    int get(keyed::Get op, int key, const uint8_t* key_value, uint8_t* data, uint16_t& length,
            uint8_t* key_out) override {
        return file_->get(op, key, key_value, data, length, key_out);
    }
    int get_position(uint32_t& position) override { return file_->get_position(position); }
    int get_direct(uint32_t position, int key, uint8_t* data, uint16_t& length,
                   uint8_t* key_out) override {
        return file_->get_direct(position, key, data, length, key_out);
    }
    int stat(uint8_t* area, uint16_t& length) override { return file_->stat(area, length); }
    int begin_transaction() override { return file_->begin_transaction(); }
    bool in_transaction() const override { return file_->in_transaction(); }
    int begin_bulk_load(uint32_t expected) override { return file_->begin_bulk_load(expected); }
    int end_bulk_load() override { return file_->end_bulk_load(); }
    int key_length(int key) const override { return file_->key_length(key); }

private:
    std::unique_ptr<keyed::KeyedFile> file_;
    bool memo_;
    std::vector<std::string> pending_;
};

class AckStore final : public keyed::KeyedStore {
public:
    explicit AckStore(const std::string& directory) : store_(keyed::make_sqlite_store(directory)) {}
    int create(const std::string& name, const uint8_t* spec, uint16_t length,
               bool keep_existing) override {
        return store_->create(name, spec, length, keep_existing);
    }
    int open(const std::string& name, bool read_only,
             std::unique_ptr<keyed::KeyedFile>& file) override {
        std::unique_ptr<keyed::KeyedFile> opened;
        const int status = store_->open(name, read_only, opened);
        if (status == keyed::kOk) {
            const bool memo = name.size() > 4 && name.compare(name.size() - 4, 4, ".NTE") == 0;
            file = std::make_unique<AckFile>(std::move(opened), memo);
        }
        return status;
    }
    int exists(const std::string& name) override { return store_->exists(name); }
    int remove(const std::string& name) override { return store_->remove(name); }
    int list(const char pattern[11], std::vector<keyed::StoredFile>& files) override {
        return store_->list(pattern, files);
    }

private:
    std::unique_ptr<keyed::KeyedStore> store_;
};

std::unique_ptr<keyed::KeyedStore> ack_store(const std::string& directory) {
    return std::make_unique<AckStore>(directory);
}

int64_t now_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// What a killed run left.
struct Kill {
    std::set<std::string> listed, memos;                // acknowledged: contacts and memo subjects
    std::vector<std::string> listed_order, memo_order;  // the same, in the order acknowledged
    bool started = false;
    bool ended = false;  // the child ended by itself before the kill
    int64_t ran_ms = 0;  // from its start to its end or the kill
    int status = 0;      // as waitpid gave it
};

// "" when the child ended as it should: killed, or when it ended first, with exit status 0
// (a sanitizer's report or a crash ends it otherwise).
std::string ended_well(const Kill& k) {
    if (k.ended && WIFEXITED(k.status) && WEXITSTATUS(k.status) == 0) return "";
    if (!k.ended && WIFSIGNALED(k.status) && WTERMSIG(k.status) == SIGKILL) return "";
    if (WIFSIGNALED(k.status))
        return "the child ended by signal " + std::to_string(WTERMSIG(k.status));
    return "the child ended with exit status " + std::to_string(WEXITSTATUS(k.status));
}

constexpr int8_t kOpenNormal = 1;
constexpr int8_t kOpenReadOnly = -2;

// A keyed file opened as the program opens it (for writing, unless read-only is asked), on a
// block of its own; closed when it goes.
struct OpenFile {
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[64] = {};
    int status = 0;
    explicit OpenFile(const char* manager_name, int8_t mode = kOpenNormal) {
        std::snprintf(reinterpret_cast<char*>(key), sizeof key, "%s", manager_name);
        uint16_t length = 0;
        status = record_call(kOpOpen, block, nullptr, length, key, mode);
    }
    ~OpenFile() {
        uint16_t length = 0;
        if (status == kStatusOk) record_call(kOpClose, block, nullptr, length, key, 0);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // The number of records, as stat tells it; -1 when it fails.
    long records() {
        uint8_t spec[512] = {};
        uint16_t length = sizeof spec;
        if (record_call(kOpStat, block, spec, length, key, 0) != kStatusOk) return -1;
        return static_cast<long>(file_spec_record_total(spec));
    }
};

// The names a round gives its contacts: "A000012" and "I000012" in a round of its own list,
// "R00007-A000012" in the crash loop, where every round goes on with the list of the last.
std::string contact_name(int tag, char kind, long i) {
    char name[40];
    if (tag == 0) std::snprintf(name, sizeof name, "%c%06ld", kind, i);
    else std::snprintf(name, sizeof name, "R%05d-%c%06ld", tag % 100000, kind, i);
    return name;
}

class CrashLoop : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        write_import(0);
    }
    // IN.DEL: kImportLines contacts of 97 companies, named for the round `tag`.
    void write_import(int tag) {
        std::string lines;
        lines.reserve(static_cast<size_t>(kImportLines) * 32);
        char line[64];
        for (int i = 0; i < kImportLines; ++i) {
            std::snprintf(line, sizeof line, "Acme %d,%s,Pat\r\n", i % 97,
                          contact_name(tag, 'I', i).c_str());
            lines += line;
        }
        write_file("IN.DEL", lines);
    }
    void TearDown() override {
        record_manager_set_store(nullptr);
        memo_state_reset();
        ProgramFixture::TearDown();
    }

    // The child: the program started on the list, then the job until it is killed or the
    // power goes.
    [[noreturn]] void child(bool import, const PowerCut& cut) {
        if (cut.at_write > 0) setenv("PENROSTER_SYNC", cut.full_sync ? "full" : "normal", 1);
        record_manager_set_store(ack_store);
        machine::machine_reset(adapter_, &host);
        start_program();
        load_list("CLIENTS", static_cast<int>(contacts_before_));
        redraw_main_screen();
        send_ack('S', "");
        const auto arm = [&cut] {
            if (cut.at_write > 0) keyed::keyed_store_simulate_power_cut(cut.at_write, cut.tear);
        };
        if (import) {
            // Company alone selected: a line is Company, Last name, First name.
            for (int& f : label_format().field_flags) f = 0;
            label_format().field_flags[kLabelCompany] = 1;
            host.type("din\r");
            arm();
            run([] { import_menu(); });
        } else {
            memo_state_reset();
            memo_file_open();
            arm();
            for (int i = 0; i < 1000000; ++i) {
                const std::string name = contact_name(tag_, 'A', i);
                const char* last = name.c_str();
                host.type(last).extended(key::kScanF7).escape();
                run([] { add_records(); });
                MemoState& m = memo_state();
                std::memset(m.buffer, 0, kMemoRecordLength);
                field_set(m.buffer, kMemoTo, last);
                field_set(m.buffer, kMemoSubject, last);
                m.new_memo = 1;
                m.selected = nullptr;
                memo_write();
            }
        }
        _exit(0);
    }

    // Starts a child, kills it `after_ms` after it started (or waits for it to end, when
    // negative), and gathers what it acknowledged.
    Kill kill_after(bool import, int after_ms, const PowerCut& cut = {}) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            g_ack_fd = fds[1];
            child(import, cut);
        }
        ::close(fds[1]);
        Kill kill_result;
        std::string bytes;
        char chunk[64 * 1024];
        int64_t deadline = -1, started_at = now_ms();
        for (;;) {
            const int64_t now = now_ms();
            if (deadline >= 0 && now >= deadline) break;
            struct pollfd p = {fds[0], POLLIN, 0};
            const int wait = deadline < 0 ? 10000 : static_cast<int>(deadline - now);
            if (poll(&p, 1, wait) <= 0) {
                if (deadline < 0) break;  // never started
                continue;
            }
            const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
            if (n <= 0) {  // the child ended by itself
                kill_result.ended = true;
                break;
            }
            bytes.append(chunk, static_cast<size_t>(n));
            if (deadline < 0 && !bytes.empty()) {
                started_at = now_ms();
                deadline = started_at + (after_ms < 0 ? kLongestWaitMs : after_ms);
            }
        }
        kill_result.ran_ms = now_ms() - started_at;
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        kill_result.status = status;
        // A child that finished in the moment the deadline came has exited by itself before
        // the kill reached it: it ended, though its pipe's end was not read yet.
        if (WIFEXITED(status)) kill_result.ended = true;
        for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<size_t>(n));
        ::close(fds[0]);
        for (size_t at = 0; at + kAckSize <= bytes.size(); at += kAckSize) {
            const char* message = bytes.data() + at;
            const std::string name(message + 1, strnlen(message + 1, kAckSize - 1));
            if (message[0] == 'S') kill_result.started = true;
            if (message[0] == 'L') {
                kill_result.listed.insert(name);
                kill_result.listed_order.push_back(name);
            }
            if (message[0] == 'M') {
                kill_result.memos.insert(name);
                kill_result.memo_order.push_back(name);
            }
        }
        return kill_result;
    }

    // The round and the list the next child works on (the power-cut loop leaves them 0: each
    // of its rounds has a new list).
    int tag_ = 0;
    long contacts_before_ = 0;

    // What the rounds of the crash loop's list left, as each round's check found it.
    struct RoundHeld {
        int tag;
        long adds, imported, memos;
    };
    std::vector<RoundHeld> rounds_;
    long contacts_ = 0;  // in the list now
    long checked_ = 0, extra_ = 0, fresh_lists_ = 0;

    // How many of the round's contacts of `kind` the list holds, walked under the Last name
    // index from the first of its names; -1 when they are not exactly its 0th, 1st, 2nd ...
    long round_contacts(int tag, char kind, int8_t mode = kOpenNormal) {
        OpenFile list("CLIENTS.PRX ", mode);
        if (list.status != kStatusOk) return -1;
        const std::string prefix = contact_name(tag, kind, 0).substr(0, 8);
        uint8_t record[kRecordLength] = {};
        std::memset(list.key, 0, sizeof list.key);
        std::memcpy(list.key, prefix.data(), prefix.size());
        long n = 0;
        for (int op = kOpGetGreaterEqual;; op = kOpGetNext) {
            uint16_t length = kRecordLength;
            if (record_call(op, list.block, record, length, list.key, kIndexLastName) != 0) break;
            const std::string last = field_string(record, kLast);
            if (last.compare(0, prefix.size(), prefix) != 0) break;
            if (last != contact_name(tag, kind, n)) return -1;
            ++n;
        }
        return n;
    }

    // How many memos to the round's contacts the memo file holds (each is To and Subject the
    // contact's name), walked under its key; -1 when they are not exactly to its 0th, 1st ...
    long round_memos(int tag) {
        if (!file_present("CLIENTS.NTE")) return 0;
        OpenFile memos("CLIENTS.NTE ");
        if (memos.status != kStatusOk) return -1;
        const std::string prefix = contact_name(tag, 'A', 0).substr(0, 8);
        std::vector<uint8_t> record(kMemoRecordLength);
        std::memset(memos.key, 0, sizeof memos.key);
        std::memcpy(memos.key, prefix.data(), prefix.size());
        long n = 0;
        for (int op = kOpGetGreaterEqual;; op = kOpGetNext) {
            uint16_t length = kMemoRecordLength;
            if (record_call(op, memos.block, record.data(), length, memos.key, 0) != 0) break;
            const std::string to = field_string(record.data(), kMemoTo);
            if (to.compare(0, prefix.size(), prefix) != 0) break;
            const std::string expected = contact_name(tag, 'A', n);
            if (to != expected || field_string(record.data(), kMemoSubject) != expected) return -1;
            ++n;
        }
        return n;
    }

    // After a round of the crash loop: "" when the list and its memo file open, pass the
    // integrity check, hold every change the round reported done, of the change under way
    // all or nothing, and as many records as all rounds so far left.
    std::string check_round(bool import, const Kill& k) {
        std::string report;
        if (!keyed::keyed_store_check(path_of("CLIENTS.PRX"), report))
            return "the list fails the integrity check: " + report;
        if (file_present("CLIENTS.NTE") &&
            !keyed::keyed_store_check(path_of("CLIENTS.NTE"), report))
            return "the memo file fails the integrity check: " + report;
        // A read-only open, the first open after the kill, sees what a writable one sees.
        const char kind = import ? 'I' : 'A';
        const long seen_read_only = round_contacts(tag_, kind, kOpenReadOnly);
        long records = 0;
        {
            OpenFile list("CLIENTS.PRX ");
            if (list.status != kStatusOk)
                return "the list does not open: status " + std::to_string(list.status);
            records = list.records();
        }
        // An import killed half way left its indexes out; the open built them again.
        if (const int missing = keyed::keyed_store_missing_indexes(path_of("CLIENTS.PRX")))
            return std::to_string(missing) + " indexes of the list missing after it opened";
        if (file_present("CLIENTS.NTE")) {
            OpenFile memos("CLIENTS.NTE ");
            if (memos.status != kStatusOk)
                return "the memo file does not open: status " + std::to_string(memos.status);
        }
        // What was reported done came in order: the round's 0th, 1st, 2nd ...
        for (size_t i = 0; i < k.listed_order.size(); ++i)
            if (k.listed_order[i] != contact_name(tag_, kind, static_cast<long>(i)))
                return "reported out of order: " + k.listed_order[i];
        for (size_t i = 0; i < k.memo_order.size(); ++i)
            if (k.memo_order[i] != contact_name(tag_, 'A', static_cast<long>(i)))
                return "a memo reported out of order: " + k.memo_order[i];
        const long told = static_cast<long>(k.listed_order.size());
        const long told_memos = static_cast<long>(k.memo_order.size());
        checked_ += told + told_memos;
        const long found = round_contacts(tag_, kind);
        const long found_memos = import ? 0 : round_memos(tag_);
        if (found < 0) return "a contact is missing between stored ones";
        if (found_memos < 0) return "a memo is missing between stored ones";
        if (seen_read_only != found)
            return "opened read-only the list shows " + std::to_string(seen_read_only) +
                   " of the round's contacts, opened for writing " + std::to_string(found);
        if (found < told) return std::to_string(told - found) + " contacts reported done lost";
        if (found_memos < told_memos)
            return std::to_string(told_memos - found_memos) + " memos reported done lost";
        // The change under way when the kill came may be there though not yet reported: the
        // next add or memo; of the import, the batch whose commit was being told (its names
        // go to the pipe one by one after the commit) or the next one, whole.
        if (import) {
            if (found > told + kImportBatch || (found % kImportBatch != 0 && found != kImportLines))
                return std::to_string(found) + " lines imported, " + std::to_string(told) +
                       " reported done: part of a batch";
        } else if (found > told + 1 || found_memos > told_memos + 1) {
            return "more than the change under way is stored unreported";
        }
        extra_ += (found - told) + (found_memos - told_memos);
        const long contacts = contacts_before_ + found;
        if (records != contacts + 1)
            return "the list holds " + std::to_string(records) + " records, not " +
                   std::to_string(contacts + 1);
        contacts_ = contacts;
        rounds_.push_back({tag_, import ? 0 : found, import ? found : 0, found_memos});
        return "";
    }

    // Every earlier round's contacts and memos are still in the list and the memo file.
    std::string check_every_round() {
        for (const RoundHeld& r : rounds_)
            if (round_contacts(r.tag, 'A') != r.adds || round_contacts(r.tag, 'I') != r.imported ||
                round_memos(r.tag) != r.memos)
                return "round " + std::to_string(r.tag) + " lost changes in a later round";
        return "";
    }

    // A new empty list and no memo file in place of the grown ones.
    void start_afresh() {
        for (const char* name : {"CLIENTS.PRX", "CLIENTS.NTE"})
            if (file_present(name)) {
                ASSERT_EQ(record_manager_store().remove(name), kStatusOk);
            }
        make_list("CLIENTS", "Crash loop", {});
        rounds_.clear();
        contacts_ = 0;
        ++fresh_lists_;
    }

    // The subjects of the memo file's records.
    std::set<std::string> memo_subjects() {
        std::set<std::string> subjects;
        uint8_t block[kPositionBlockSize] = {};
        uint8_t key[64] = {};
        std::memcpy(key, "CLIENTS.NTE ", 13);
        uint16_t length = 0;
        if (record_call(kOpOpen, block, nullptr, length, key, -2) != kStatusOk) return subjects;
        std::vector<uint8_t> r(kMemoRecordLength);
        length = kMemoRecordLength;
        int st = record_call(kOpGetFirst, block, r.data(), length, key, 0);
        while (st == kStatusOk) {
            subjects.insert(field_string(r.data(), kMemoSubject));
            length = kMemoRecordLength;
            st = record_call(kOpGetNext, block, r.data(), length, key, 0);
        }
        EXPECT_EQ(st, kStatusEndOfFile);
        record_call(kOpClose, block, nullptr, length, key, 0);
        return subjects;
    }
};

TEST_F(CrashLoop, AKilledRunLosesNothingItReportedDone) {
    const int kills = loop_runs(50, 1000);
    const uint32_t seed = loop_seed();
    std::mt19937 random(seed);
    // Every tenth round imports, every fourth in the full loop: an import round takes some
    // ten times an adds round's time, and its check reads many more contacts.
    const int import_every = loop_runs(10, 4);
    // A list past this many contacts is checked whole and started afresh: the light loop
    // keeps its lists small, so that a round's integrity check stays short.
    const long most_contacts = loop_runs(20000, 120000);
    make_list("CLIENTS", "Crash loop", {});
    // A first import runs to its end: it proves the import whole and times it, and the kill of
    // each later import comes at a moment within that time, its last commit included.
    tag_ = 1;
    write_import(tag_);
    const Kill whole = kill_after(true, -1);
    ASSERT_TRUE(whole.started);
    ASSERT_EQ(ended_well(whole), "");
    ASSERT_TRUE(whole.ended);
    ASSERT_EQ(check_round(true, whole), "");
    ASSERT_EQ(whole.listed_order.size(), static_cast<size_t>(kImportLines));
    const int import_ms = static_cast<int>(std::max<int64_t>(1, whole.ran_ms));

    int killed = 0, ended_first = 0, import_kills = 0;
    for (int round = 2; killed < kills; ++round) {
        const bool import = round % import_every == 0;
        if (contacts_ > most_contacts) {
            ASSERT_EQ(check_every_round(), "") << "seed " << seed;
            start_afresh();
        }
        tag_ = round;
        contacts_before_ = contacts_;
        if (import) write_import(tag_);
        const int after_ms = static_cast<int>(random() % (import ? import_ms : kLongestAddsMs));
        SCOPED_TRACE((import ? "import, killed after " : "adds and memos, killed after ") +
                     std::to_string(after_ms) + " ms, round " + std::to_string(round) + ", seed " +
                     std::to_string(seed));
        reset_program_state();
        const Kill k = kill_after(import, after_ms);
        ASSERT_TRUE(k.started);
        ASSERT_EQ(ended_well(k), "");
        ASSERT_EQ(check_round(import, k), "");
        reset_program_state();
        if (k.ended) {
            ++ended_first;  // the import was done before its moment came
            continue;
        }
        ++killed;
        if (import) ++import_kills;
    }
    EXPECT_EQ(check_every_round(), "");
    std::printf(
        "[ crash loop ] %d kills (%d during imports of %d ms), seed %u, %d imports done "
        "before their kill, %ld fresh lists: %ld changes reported done checked, 0 lost, 0 "
        "damaged, 0 half batches; %ld changes stored in the moment before their report\n",
        killed, import_kills, import_ms, seed, ended_first, fresh_lists_, checked_, extra_);
}

// The acknowledged names that are not stored: none, or (allowed when `tail_may_go`) a run at
// the end of the order acknowledged, the last commits before the power went.
int64_t missing(const std::vector<std::string>& order, const std::set<std::string>& stored,
                bool tail_may_go) {
    int64_t gone = 0;
    for (const std::string& name : order) {
        if (stored.count(name)) {
            EXPECT_EQ(gone, 0) << name << " is there though an earlier change was lost";
        } else {
            EXPECT_TRUE(tail_may_go) << name << " lost under PENROSTER_SYNC=full";
            ++gone;
        }
    }
    return gone;
}

// The power-cut loop: the child's disk keeps only what was synced, and the power goes at a
// random store write (half of it on the disk every other time). The list and the memo file
// always open and pass the integrity check; under PENROSTER_SYNC=full every change reported
// done is there, under the default at most the last commits before the cut are missing.
TEST_F(CrashLoop, APowerCutNeverDamagesAListAndFullSyncLosesNothing) {
    const int cuts = loop_runs(50, 1000);
    std::mt19937 random(loop_seed() + 1);
    int64_t reported = 0, lost_normal = 0, torn = 0;
    for (int round = 0; round < cuts; ++round) {
        const bool import = round % 2 == 0;
        PowerCut cut;
        cut.full_sync = (round / 2) % 2 == 1;
        cut.tear = random() % 2 == 1;
        cut.at_write = 1 + static_cast<int64_t>(random() % (import ? 8000 : 1500));
        SCOPED_TRACE(std::string(import ? "import" : "adds and memos") + ", power cut at write " +
                     std::to_string(cut.at_write) + (cut.tear ? " (torn)" : "") +
                     (cut.full_sync ? ", PENROSTER_SYNC=full" : "") + ", round " +
                     std::to_string(round));
        reset_program_state();
        for (const char* name : {"CLIENTS.PRX", "CLIENTS.NTE"}) {
            std::remove(path_of(name).c_str());
            std::remove(path_of(std::string(name) + "-wal").c_str());
            std::remove(path_of(std::string(name) + "-shm").c_str());
        }
        make_list("CLIENTS", "Power cuts", {});
        const Kill k = kill_after(import, -1, cut);
        ASSERT_TRUE(k.started);
        torn += cut.tear ? 1 : 0;

        std::string report;
        ASSERT_TRUE(keyed::keyed_store_check(path_of("CLIENTS.PRX"), report)) << report;
        if (file_present("CLIENTS.NTE")) {
            ASSERT_TRUE(keyed::keyed_store_check(path_of("CLIENTS.NTE"), report)) << report;
        }
        const std::vector<std::vector<uint8_t>> records = list_records("CLIENTS", kIndexLastName);
        std::set<std::string> stored;
        int header = 0;
        for (const auto& r : records) {
            if (is_header_record(r.data())) ++header;
            else stored.insert(field_string(r.data(), kLast));
        }
        ASSERT_EQ(header, 1);
        EXPECT_EQ(stored.size() + 1, records.size()) << "a contact stored twice";
        if (import) {
            EXPECT_EQ(stored.size() % kImportBatch, 0u) << "part of a batch stored";
        }
        int64_t gone = missing(k.listed_order, stored, !cut.full_sync);
        if (!import) gone += missing(k.memo_order, memo_subjects(), !cut.full_sync);
        reported += static_cast<int64_t>(k.listed_order.size() + k.memo_order.size());
        lost_normal += gone;
        reset_program_state();
    }
    std::printf(
        "[ power-cut loop ] %d cuts (%lld torn): %lld changes reported done, 0 lost under "
        "PENROSTER_SYNC=full, %lld changes of the last commits lost under the default; 0 damaged\n",
        cuts, static_cast<long long>(torn), static_cast<long long>(reported),
        static_cast<long long>(lost_normal));
}

}  // namespace
