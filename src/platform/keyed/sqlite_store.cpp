// The SQLite keyed store: one database per keyed file in the program directory, one
// connection per open. A file's DOS name finds its host file as the DOS layer finds it
// (whatever its case; a new file in upper case).
//
// Schema of a keyed file (application_id 'PRX1', user_version 1):
//   prx_file(id = 1, spec BLOB, record_count, next_sequence)   one row
//   records(id INTEGER PRIMARY KEY, size, kN BLOB, sN, ..., data BLOB)
//   records_keyN ON records(kN, sN) WHERE kN IS NOT NULL          one per key
// Invariants:
//  1. record_count is the number of rows of records, kept in the same transaction as every
//     insert and delete, so stat never scans. Inside a transaction of the record manager (an
//     import's batch) the counters of prx_file are held in `meta_` and written once, just
//     before its commit: the write lock is held throughout, so no other open sees them.
//  2. sN of a record is the next_sequence drawn when it got its current value of key N, so
//     (kN, sN) orders duplicates by insertion, and a changed key goes after its new duplicates.
//  3. kN is NULL exactly when key N is a null key of the record (left out of the index).
//  4. data is the record with the trailing blanks of its variable part cut off when the file
//     truncates blanks; size is the record's length (the record length in a fixed file).
//  5. At most one read statement is live (stepped, not reset) per open file: the one that
//     reached the currency, kept so the next get next or previous steps on instead of seeking
//     again. It is reset before every other call, every write, and by keyed_store_idle().
//     A long run of get next on a read-only open (a print job, an export, a count: more than
//     keyed_store_set_walk_after steps and a sixteenth of the file) goes on as a sorted walk instead
//     (sqlite_sorted_walk.h): the rest of the index read at the speed of the file, not a random
//     page of the table for every record. The walk is dropped with the live statement.
//  6. Every open holds a shared lock (an open-file-description lock) on one byte of its file,
//     kInUseByte, which SQLite never locks: a file another program (or another open here) has
//     open is never removed or replaced under it, and an open that finds its file removed or
//     replaced meanwhile opens the file now there.
//  7. Every key has its index, but while a bulk load of this connection runs: the indexes of
//     keys with duplicates are then set aside (dropped) and built again, sorted, when it ends.
//     The open whose load runs holds a shared lock on kBulkLoadByte meanwhile; a writable open
//     that finds indexes missing and no such lock (the loading program was killed) builds
//     every missing index. Gets need no index to be right (they order by kN, sN).
//
// Seeks use two statements, never the row value (k, s) > (?, ?): SQLite 3.40 seeks that on k
// alone and then walks every duplicate. "k = ? AND s > ?" then "k > ?" stay O(log n).
#include "platform/keyed/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/little_endian.h"
#include "platform/keyed/keyed_currency.h"
#include "platform/keyed/keyed_store_internal.h"
#include "platform/keyed/sqlite_sorted_walk.h"

namespace keyed {
namespace {

using detail::Currency;
using detail::FileDef;
using detail::KeyDef;
using detail::stat_answer;
using detail::StoredRow;
using detail::write_refused;

constexpr int kApplicationId = 0x50525831;  // "PRX1"
// The byte of invariant 6: below SQLite's own lock bytes (from 1 GiB up), beyond any list's
// data in practice (a lock may lie past the end of a file).
constexpr off_t kInUseByte = 0x3FFFF000;

// Takes (or, with F_UNLCK, drops) the in-use lock of invariant 6 on `fd`.
bool lock_in_use(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kInUseByte;
    lock.l_len = 1;
    return fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0;
}

// The byte of invariant 7 beside it: an open whose bulk load runs holds a shared lock on it,
// which ends with the load or with the process.
constexpr off_t kBulkLoadByte = kInUseByte + 1;

bool lock_bulk_load(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kBulkLoadByte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open (in any program) has a bulk load under way on the file of `fd`.
bool bulk_load_elsewhere(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kBulkLoadByte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() {
        const int d = fd;
        fd = -1;
        return d;
    }
};

// Whether another open (in this program or another) holds the file at `path`: it is tried for
// the in-use lock exclusively, and `held` keeps that lock until it goes out of scope. A file
// this program cannot open for writing is not tried (nothing more can be known of it).
bool held_elsewhere(const std::string& path, Descriptor& held) {
    held.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (held.fd < 0) return false;
    return !lock_in_use(held.fd, F_WRLCK, false) && (errno == EAGAIN || errno == EACCES);
}
// The page cache of a writable open: 16 MiB, where SQLite's default is 2 MiB.
constexpr const char* kCacheSize = "PRAGMA cache_size = -16384";

// Get nexts in a row on a read-only open before the rest of the walk is a sorted one
// (invariant 5); keyed_store_set_walk_after changes it for the opens that follow.
int64_t g_walk_after = 20000;
size_t g_walk_run_bytes = detail::SortedWalk::kRunBytes;
int g_busy_wait_ms = 1000;

int status_of(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return kOk;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return kFileBusy;
        case SQLITE_FULL: return kDiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH: return kAccessDenied;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_MISMATCH: return kNotKeyedFile;
        default: return kIoError;
    }
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The index of key `k` (invariant 7), by name and as the schema makes it.
std::string index_name(size_t k) { return "records_key" + std::to_string(k); }
std::string index_sql(size_t k) {
    const std::string n = std::to_string(k);
    return "CREATE INDEX IF NOT EXISTS records_key" + n + " ON records(k" + n + ", s" + n +
           ") WHERE k" + n + " IS NOT NULL";
}

// Runs `sql` as one write transaction; anything it did is rolled back when it fails.
int exec_transaction(sqlite3* db, const std::string& sql) {
    int rc = exec(db, ("BEGIN IMMEDIATE;\n" + sql + ";\nCOMMIT").c_str());
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return rc;
}

// Which keys of the file have their index (invariant 7).
int indexes_present(sqlite3* db, size_t keys, std::vector<bool>& present) {
    present.assign(keys, false);
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'records'", -1, &s,
        nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        for (size_t k = 0; k < keys; ++k)
            if (name && index_name(k) == name) present[k] = true;
        rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE ? kOk : status_of(rc);
}

// Builds the index of every key that has none (invariant 7), one index a transaction, so the
// journal holds the pages of one index at a time.
int build_missing_indexes(sqlite3* db, size_t keys) {
    std::vector<bool> present;
    if (int st = indexes_present(db, keys, present)) return st;
    if (std::find(present.begin(), present.end(), false) == present.end()) return kOk;
    // The sort of CREATE INDEX runs on worker threads, each with a sort buffer the size of
    // the page cache: with a 2 MiB cache meanwhile the whole sort takes less memory than the
    // 16 MiB cache alone, and the four indexes of a million records build in about 2.3 s in
    // place of 3.4 s.
    exec(db, "PRAGMA cache_size = -2048; PRAGMA threads = 4");
    int status = kOk;
    for (size_t k = 0; k < keys && status == kOk; ++k) {
        if (present[k]) continue;
        if (int rc = exec_transaction(db, index_sql(k))) status = status_of(rc);
    }
    exec(db, (std::string("PRAGMA threads = 0; ") + kCacheSize).c_str());
    return status;
}

// Runs one statement that takes no parameters and leaves it reset.
int run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

// Resets a statement when the scope that used it ends.
struct ResetOnExit {
    sqlite3_stmt* s;
    ~ResetOnExit() {
        if (s) sqlite3_reset(s);
    }
};

class SqliteFile;
std::vector<SqliteFile*> g_open_files;  // for keyed_store_idle() and the create guard

// Checks invariant 5 of a file when the call that made it ends (in debug and sanitizer builds).
template <typename File>
struct LiveStatementCheck {
    const File& file;
    ~LiveStatementCheck() { assert(file.live_statement_holds()); }
};

// The read statements of one key. Columns of each: id, size, data, kN, sN.
struct KeyStatements {
    sqlite3_stmt* from = nullptr;        // kN >= ?1 ascending (equal, greater-or-equal)
    sqlite3_stmt* after = nullptr;       // kN > ?1 ascending (greater; next past duplicates)
    sqlite3_stmt* dup_after = nullptr;   // kN = ?1 AND sN > ?2 ascending (next)
    sqlite3_stmt* all = nullptr;         // ascending from the start (first)
    sqlite3_stmt* upto = nullptr;        // kN <= ?1 descending (less-or-equal)
    sqlite3_stmt* before = nullptr;      // kN < ?1 descending (less; previous past duplicates)
    sqlite3_stmt* dup_before = nullptr;  // kN = ?1 AND sN < ?2 descending (previous)
    sqlite3_stmt* all_back = nullptr;    // descending from the end (last)
    sqlite3_stmt* direct = nullptr;      // id = ?1
    sqlite3_stmt* exists = nullptr;      // kN = ?1 AND id <> ?2 (keys without duplicates)

    sqlite3_stmt** begin() { return &from; }
    sqlite3_stmt** end() { return &exists + 1; }
};

using KeySlot = sqlite3_stmt* KeyStatements::*;

enum class Txn { None, Open, Broken };

class SqliteFile final : public KeyedFile {
public:
    SqliteFile(sqlite3* db, FileDef def, bool read_only, bool query_only, dev_t dev, ino_t ino,
               int in_use)
        : db_(db),
          def_(std::move(def)),
          read_only_(read_only),
          query_only_(query_only),
          dev_(dev),
          ino_(ino),
          in_use_(in_use),
          keys_(def_.keys.size()) {
        g_open_files.push_back(this);
    }
    ~SqliteFile() override {
        g_open_files.erase(std::find(g_open_files.begin(), g_open_files.end(), this));
        drop_live();
        // A bulk load still running when the file closes ends here; should that fail, the next
        // writable open builds the indexes.
        if (bulk_load_ && sqlite3_get_autocommit(db_)) build_missing_indexes(db_, def_.keys.size());
        for (auto& ks : keys_)
            for (sqlite3_stmt** s = ks.begin(); s != ks.end(); ++s) sqlite3_finalize(*s);
        for (sqlite3_stmt* s : {insert_, update_, delete_, old_keys_, draw_inserted_, draw_,
                                sequence_, count_down_, count_, read_meta_, write_meta_, begin_,
                                commit_, rollback_, savepoint_, release_, rollback_to_})
            sqlite3_finalize(s);
        // The last connection to close checkpoints the journal into the file and removes it;
        // a query-only one may do that too (the journal holds committed changes only).
        if (query_only_) exec(db_, "PRAGMA query_only = 0");
        sqlite3_close_v2(db_);               // rolls back a transaction still open
        if (in_use_ >= 0) ::close(in_use_);  // drops the in-use lock (invariant 6)
    }

    int prepare_all();
    int key_statement(int key, KeySlot slot, sqlite3_stmt*& out);
    void drop_live() {
        if (live_) sqlite3_reset(live_);
        live_ = nullptr;
        walk_.reset();
        forward_steps_ = 0;
    }
    bool same_file(dev_t dev, ino_t ino) const { return dev == dev_ && ino == ino_; }
    // Invariant 5: the connection has no stepped statement but `live_`, and `live_` (when set)
    // stands on a row.
    bool live_statement_holds() const {
        int busy = 0;
        bool live_seen = live_ == nullptr;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) {
            if (!sqlite3_stmt_busy(s)) continue;
            ++busy;
            if (s == live_) live_seen = true;
        }
        return live_seen && busy == (live_ ? 1 : 0);
    }

    int insert(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) override;
    int update(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) override;
    int erase() override;
    int get(Get op, int key, const uint8_t* key_value, uint8_t* data, uint16_t& length,
            uint8_t* key_out) override;
    int get_position(uint32_t& position) override;
    int get_direct(uint32_t position, int key, uint8_t* data, uint16_t& length,
                   uint8_t* key_out) override;
    int stat(uint8_t* area, uint16_t& length) override;
    int begin_transaction() override;
    int end_transaction() override;
    int abort_transaction() override;
    bool in_transaction() const override { return txn_ != Txn::None; }
    int key_length(int key) const override {
        return valid_key(key) ? def_.keys[static_cast<size_t>(key)].length : 0;
    }
    int begin_bulk_load(uint32_t expected) override;
    int end_bulk_load() override;

private:
    bool valid_key(int key) const { return key >= 0 && key < static_cast<int>(def_.keys.size()); }
    int write_check(uint16_t length) const;
    int write_begin();
    int write_end(int status);
    int draw_sequence(sqlite3_stmt* s, int64_t& sequence);
    int draw(bool inserted, int64_t& sequence);
    int count_down();
    int load_meta();
    int write_meta();
    struct Meta;
    void undo_meta(const Meta& before);
    int key_taken(int key, const uint8_t* data, int64_t id, bool& taken);
    int take_row(sqlite3_stmt* s, int key, uint8_t* data, uint16_t& length, uint8_t* key_out);
    int step_on(bool forward, uint8_t* data, uint16_t& length, uint8_t* key_out);
    void count_forward_step();
    int walk_on(uint8_t* data, uint16_t& length, uint8_t* key_out);
    bool same_as_read(sqlite3_stmt* s, int size_column, int data_column) const;
    int check_unchanged();

    sqlite3* db_;
    FileDef def_;
    bool read_only_;
    bool query_only_;  // a read-only open of a writable file
    dev_t dev_;
    ino_t ino_;
    int in_use_;  // the descriptor holding the in-use lock, or -1
    std::vector<KeyStatements> keys_;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* old_keys_ = nullptr;
    sqlite3_stmt* draw_inserted_ = nullptr;  // count + 1 and a sequence, for an insert
    sqlite3_stmt* draw_ = nullptr;           // a sequence, for a key changed by an update
    sqlite3_stmt* sequence_ = nullptr;       // the sequence last drawn
    sqlite3_stmt* count_down_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* savepoint_ = nullptr;
    sqlite3_stmt* release_ = nullptr;
    sqlite3_stmt* rollback_to_ = nullptr;
    sqlite3_stmt* read_meta_ = nullptr;  // record_count, next_sequence
    sqlite3_stmt* write_meta_ = nullptr;
    Txn txn_ = Txn::None;
    // The counters of prx_file while a transaction holds them (invariant 1).
    struct Meta {
        bool held = false;
        bool changed = false;
        int64_t record_count = 0;
        int64_t next_sequence = 0;
    } meta_;
    bool bulk_load_ = false;  // invariant 7: indexes set aside until end_bulk_load

    Currency cur_;  // the record current and the index position steps go on from

    sqlite3_stmt* live_ = nullptr;  // invariant 5
    bool live_forward_ = true;
    int live_key_ = 0;
    // The sorted walk that took the live statement's place (invariant 5), the get nexts made in
    // a row, and after how many the walk starts (sized by the file at the first long run).
    std::unique_ptr<detail::SortedWalk> walk_;
    int64_t forward_steps_ = 0;
    int64_t walk_after_ = g_walk_after;
    bool walk_sized_ = false;
};

int prepare(sqlite3* db, const std::string& sql, sqlite3_stmt*& out) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &out, nullptr);
}

int SqliteFile::prepare_all() {
    const size_t n = def_.keys.size();
    std::string cols, params, sets;
    for (size_t k = 0; k < n; ++k) {
        std::string kn = "k" + std::to_string(k), sn = "s" + std::to_string(k);
        cols += ", " + kn + ", " + sn;
        params += ", ?, ?";
        sets += ", " + kn + " = ?, " + sn + " = ?";
    }
    int rc = SQLITE_OK;
    auto p = [&](const std::string& sql, sqlite3_stmt*& s) {
        if (rc == SQLITE_OK) rc = prepare(db_, sql, s);
    };
    p("INSERT INTO records(size, data" + cols + ") VALUES (?, ?" + params + ")", insert_);
    p("UPDATE records SET size = ?, data = ?" + sets + " WHERE id = ?", update_);
    p("DELETE FROM records WHERE id = ?1", delete_);
    p("SELECT id" + cols + ", size, data FROM records WHERE id = ?1", old_keys_);
    // No RETURNING: SQLite 3.40 builds a temporary table for it on every call.
    p("UPDATE prx_file SET record_count = record_count + 1, next_sequence = next_sequence + 1 "
      "WHERE id = 1",
      draw_inserted_);
    p("UPDATE prx_file SET next_sequence = next_sequence + 1 WHERE id = 1", draw_);
    p("SELECT next_sequence FROM prx_file WHERE id = 1", sequence_);
    p("UPDATE prx_file SET record_count = record_count - 1 WHERE id = 1", count_down_);
    p("SELECT record_count FROM prx_file WHERE id = 1", count_);
    p("SELECT record_count, next_sequence FROM prx_file WHERE id = 1", read_meta_);
    p("UPDATE prx_file SET record_count = ?1, next_sequence = ?2 WHERE id = 1", write_meta_);
    p("BEGIN IMMEDIATE", begin_);
    p("COMMIT", commit_);
    p("ROLLBACK", rollback_);
    p("SAVEPOINT keyed_op", savepoint_);
    p("RELEASE keyed_op", release_);
    p("ROLLBACK TO keyed_op", rollback_to_);
    return rc;
}

// The SQL of one read statement of key `k`.
std::string key_sql(size_t k, KeySlot slot) {
    const std::string kn = "k" + std::to_string(k), sn = "s" + std::to_string(k);
    const std::string sel = "SELECT id, size, data, " + kn + ", " + sn + " FROM records ";
    const std::string up = " ORDER BY " + kn + ", " + sn;
    const std::string down = " ORDER BY " + kn + " DESC, " + sn + " DESC";
    if (slot == &KeyStatements::from) return sel + "WHERE " + kn + " >= ?1" + up;
    if (slot == &KeyStatements::after) return sel + "WHERE " + kn + " > ?1" + up;
    if (slot == &KeyStatements::dup_after)
        return sel + "WHERE " + kn + " = ?1 AND " + sn + " > ?2 ORDER BY " + sn;
    if (slot == &KeyStatements::all) return sel + "WHERE " + kn + " IS NOT NULL" + up;
    if (slot == &KeyStatements::upto) return sel + "WHERE " + kn + " <= ?1" + down;
    if (slot == &KeyStatements::before) return sel + "WHERE " + kn + " < ?1" + down;
    if (slot == &KeyStatements::dup_before)
        return sel + "WHERE " + kn + " = ?1 AND " + sn + " < ?2 ORDER BY " + sn + " DESC";
    if (slot == &KeyStatements::all_back) return sel + "WHERE " + kn + " IS NOT NULL" + down;
    if (slot == &KeyStatements::direct) return sel + "WHERE id = ?1";
    return "SELECT 1 FROM records WHERE " + kn + " = ?1 AND id <> ?2";  // exists
}

// A read statement of a key, prepared when it is first used: opening a file (the FILES list
// opens every list) then costs the statements of the changes only, and a lookup the few it
// makes.
int SqliteFile::key_statement(int key, KeySlot slot, sqlite3_stmt*& out) {
    const size_t k = static_cast<size_t>(key);
    sqlite3_stmt*& st = keys_[k].*slot;
    if (!st) {
        if (int rc = prepare(db_, key_sql(k, slot), st)) {
            sqlite3_finalize(st);
            st = nullptr;
            return status_of(rc);
        }
    }
    out = st;
    return kOk;
}

// Whether the row `s` stands on holds the current record as this open read it: the same stored
// bytes and, in a variable-length file, the same size (a fixed file's size is its record length).
bool SqliteFile::same_as_read(sqlite3_stmt* s, int size_column, int data_column) const {
    const void* stored = sqlite3_column_blob(s, data_column);
    const size_t stored_n = static_cast<size_t>(sqlite3_column_bytes(s, data_column));
    if (def_.variable() && sqlite3_column_int64(s, size_column) != cur_.size) return false;
    return cur_.same_stored(static_cast<const uint8_t*>(stored), stored_n);
}

// Inside the write transaction of a delete: kOk when the current record is still as this open
// read it, kRecordChanged when another program changed it, kInvalidPositioning when it is gone.
int SqliteFile::check_unchanged() {
    ResetOnExit r{old_keys_};
    sqlite3_bind_int64(old_keys_, 1, cur_.id);
    const int rc = sqlite3_step(old_keys_);
    if (rc == SQLITE_DONE) return kInvalidPositioning;
    if (rc != SQLITE_ROW) return status_of(rc);
    const int n = static_cast<int>(def_.keys.size());
    return same_as_read(old_keys_, 1 + 2 * n, 2 + 2 * n) ? kOk : kRecordChanged;
}

// The status refusing a write of `length` bytes, or kOk.
int SqliteFile::write_check(uint16_t length) const {
    return write_refused(def_, read_only_, txn_ == Txn::Broken, length);
}

int SqliteFile::write_begin() {
    drop_live();
    return status_of(run(txn_ == Txn::Open ? savepoint_ : begin_));
}

// Commits the change on kOk; otherwise, or when the commit fails, undoes all of it.
int SqliteFile::write_end(int status) {
    if (txn_ == Txn::Open) {
        if (status == kOk) {
            int rc = run(release_);
            if (rc == SQLITE_DONE || rc == SQLITE_OK) return kOk;
            status = status_of(rc);
        }
        if (sqlite3_get_autocommit(db_)) {
            txn_ = Txn::Broken;  // SQLite rolled the whole transaction back
        } else {
            run(rollback_to_);
            run(release_);
        }
        return status;
    }
    if (status == kOk) {
        int rc = run(commit_);
        if (rc == SQLITE_DONE || rc == SQLITE_OK) return kOk;
        status = status_of(rc);
    }
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    return status;
}

// Runs the meta update `s` (inside the write transaction) and reads the sequence it drew.
int SqliteFile::draw_sequence(sqlite3_stmt* s, int64_t& sequence) {
    int rc = run(s);
    if (rc != SQLITE_DONE) return status_of(rc);
    if (sqlite3_changes(db_) != 1) return kNotKeyedFile;
    ResetOnExit r{sequence_};
    rc = sqlite3_step(sequence_);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? kNotKeyedFile : status_of(rc);
    sequence = sqlite3_column_int64(sequence_, 0);
    return kOk;
}

// The counters of prx_file, read once in a transaction (invariant 1).
int SqliteFile::load_meta() {
    if (meta_.held) return kOk;
    ResetOnExit r{read_meta_};
    const int rc = sqlite3_step(read_meta_);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? kNotKeyedFile : status_of(rc);
    meta_.record_count = sqlite3_column_int64(read_meta_, 0);
    meta_.next_sequence = sqlite3_column_int64(read_meta_, 1);
    meta_.held = true;
    return kOk;
}

// After a change that failed: the counters as they were before it, or none when SQLite rolled
// the whole transaction back.
void SqliteFile::undo_meta(const Meta& before) { meta_ = txn_ == Txn::Open ? before : Meta{}; }

// Writes the counters a transaction changed back into prx_file, before its commit.
int SqliteFile::write_meta() {
    if (!meta_.changed) return kOk;
    ResetOnExit r{write_meta_};
    sqlite3_bind_int64(write_meta_, 1, meta_.record_count);
    sqlite3_bind_int64(write_meta_, 2, meta_.next_sequence);
    const int rc = sqlite3_step(write_meta_);
    if (rc != SQLITE_DONE) return status_of(rc);
    return sqlite3_changes(db_) == 1 ? kOk : kNotKeyedFile;
}

// A sequence for a record inserted (the count goes up too) or for a key an update changed: from
// the counters a transaction holds, else drawn in prx_file at once.
int SqliteFile::draw(bool inserted, int64_t& sequence) {
    if (txn_ != Txn::Open) return draw_sequence(inserted ? draw_inserted_ : draw_, sequence);
    if (int st = load_meta()) return st;
    if (inserted) ++meta_.record_count;
    sequence = ++meta_.next_sequence;
    meta_.changed = true;
    return kOk;
}

int SqliteFile::count_down() {
    if (txn_ != Txn::Open) return status_of(run(count_down_));
    if (int st = load_meta()) return st;
    --meta_.record_count;
    meta_.changed = true;
    return kOk;
}

// Whether another record than `id` already holds the record's value of a key without
// duplicates.
int SqliteFile::key_taken(int key, const uint8_t* data, int64_t id, bool& taken) {
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    taken = false;
    if (kd.duplicates() || kd.is_null(data)) return kOk;
    sqlite3_stmt* s = nullptr;
    if (int status = key_statement(key, &KeyStatements::exists, s)) return status;
    ResetOnExit r{s};
    sqlite3_bind_blob(s, 1, data + kd.offset, kd.length, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, id);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) taken = true;
    else if (rc != SQLITE_DONE) return status_of(rc);
    return kOk;
}

void bind_keys(sqlite3_stmt* s, int first, const FileDef& def, const uint8_t* data,
               const int64_t* sequences) {
    for (size_t k = 0; k < def.keys.size(); ++k) {
        const KeyDef& kd = def.keys[k];
        int at = first + 2 * static_cast<int>(k);
        if (kd.is_null(data)) sqlite3_bind_null(s, at);
        else sqlite3_bind_blob(s, at, data + kd.offset, kd.length, SQLITE_STATIC);
        sqlite3_bind_int64(s, at + 1, sequences[k]);
    }
}

int SqliteFile::insert(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (!valid_key(key)) return kInvalidKeyNumber;
    if (int st = write_check(length)) return st;
    if (int st = write_begin()) return st;
    const Meta meta_before = meta_;
    int status = kOk;
    for (size_t k = 0; k < def_.keys.size() && status == kOk; ++k) {
        bool taken = false;
        status = key_taken(static_cast<int>(k), data, 0, taken);
        if (status == kOk && taken) status = kDuplicateKey;
    }
    int64_t sequence = 0;
    if (status == kOk) status = draw(true, sequence);
    int64_t id = 0;
    if (status == kOk) {
        std::vector<int64_t> sequences(def_.keys.size(), sequence);
        ResetOnExit r{insert_};
        sqlite3_bind_int(insert_, 1, def_.record_size(length));
        sqlite3_bind_blob(insert_, 2, data, def_.stored_length(data, length), SQLITE_STATIC);
        bind_keys(insert_, 3, def_, data, sequences.data());
        status = status_of(sqlite3_step(insert_));
        sqlite3_clear_bindings(insert_);
        id = sqlite3_last_insert_rowid(db_);
        // The file is full when no 32-bit position is left for the record.
        if (status == kOk && (id < 1 || id > UINT32_MAX)) status = kDiskFull;
    }
    if (int st = write_end(status)) {
        undo_meta(meta_before);  // the insert was undone
        return st;
    }
    cur_.set(def_, key, data, length, sequence, id);
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    std::memcpy(key_out, data + kd.offset, static_cast<size_t>(kd.length));
    return kOk;
}

int SqliteFile::update(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (!valid_key(key)) return kInvalidKeyNumber;
    if (int st = write_check(length)) return st;
    if (!cur_.has_record) return kInvalidPositioning;
    if (int st = write_begin()) return st;
    const Meta meta_before = meta_;
    const size_t n = def_.keys.size();
    std::vector<int64_t> sequences(n, 0);
    std::vector<bool> changed(n, false);
    // The record's place under `key` before the change: when the record leaves that index
    // (its key becomes null), next and previous go on from there, as after a delete.
    std::array<uint8_t, kMaxKeyLength> old_place{};
    bool had_place = false;
    int64_t old_place_sequence = 0;
    int status = kOk;
    {
        ResetOnExit r{old_keys_};
        sqlite3_bind_int64(old_keys_, 1, cur_.id);
        int rc = sqlite3_step(old_keys_);
        if (rc == SQLITE_DONE) status = kInvalidPositioning;  // deleted meanwhile
        else if (rc != SQLITE_ROW) status = status_of(rc);
        // Another program's change since this open read the record is never overwritten.
        else if (!same_as_read(old_keys_, 1 + 2 * static_cast<int>(n), 2 + 2 * static_cast<int>(n)))
            status = kRecordChanged;
        for (size_t k = 0; k < n && status == kOk; ++k) {
            const KeyDef& kd = def_.keys[k];
            int col = 1 + 2 * static_cast<int>(k);
            const void* old = sqlite3_column_blob(old_keys_, col);
            int old_n = sqlite3_column_bytes(old_keys_, col);
            bool old_null = sqlite3_column_type(old_keys_, col) == SQLITE_NULL;
            bool now_null = kd.is_null(data);
            changed[k] = old_null != now_null ||
                         (!now_null && (old_n != kd.length ||
                                        std::memcmp(old, data + kd.offset, kd.length) != 0));
            sequences[k] = sqlite3_column_int64(old_keys_, col + 1);
            if (static_cast<int>(k) == key && !old_null && old && old_n == kd.length) {
                std::memcpy(old_place.data(), old, static_cast<size_t>(kd.length));
                old_place_sequence = sequences[k];
                had_place = true;
            }
            if (changed[k] && !kd.modifiable()) status = kModifiableError;
        }
    }
    for (size_t k = 0; k < n && status == kOk; ++k) {
        bool taken = false;
        if (changed[k]) status = key_taken(static_cast<int>(k), data, cur_.id, taken);
        if (status == kOk && taken) status = kDuplicateKey;
    }
    if (status == kOk && std::find(changed.begin(), changed.end(), true) != changed.end()) {
        int64_t sequence = 0;
        status = draw(false, sequence);
        for (size_t k = 0; k < n; ++k)
            if (changed[k]) sequences[k] = sequence;
    }
    if (status == kOk) {
        ResetOnExit r{update_};
        sqlite3_bind_int(update_, 1, def_.record_size(length));
        sqlite3_bind_blob(update_, 2, data, def_.stored_length(data, length), SQLITE_STATIC);
        bind_keys(update_, 3, def_, data, sequences.data());
        sqlite3_bind_int64(update_, 3 + 2 * static_cast<int>(n), cur_.id);
        status = status_of(sqlite3_step(update_));
        sqlite3_clear_bindings(update_);
    }
    if (int st = write_end(status)) {
        undo_meta(meta_before);  // the update was undone
        return st;
    }
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    cur_.set(def_, key, data, length, sequences[static_cast<size_t>(key)], cur_.id);
    if (!cur_.positioned && had_place) {
        cur_.positioned = true;
        std::memcpy(cur_.bytes.data(), old_place.data(), static_cast<size_t>(kd.length));
        cur_.sequence = old_place_sequence;
    }
    std::memcpy(key_out, data + kd.offset, static_cast<size_t>(kd.length));
    return kOk;
}

int SqliteFile::erase() {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (read_only_) return kAccessDenied;
    if (txn_ == Txn::Broken) return kTransactionError;
    if (!cur_.has_record) return kInvalidPositioning;
    if (int st = write_begin()) return st;
    const Meta meta_before = meta_;
    int status = check_unchanged();
    if (status == kOk) {
        ResetOnExit r{delete_};
        sqlite3_bind_int64(delete_, 1, cur_.id);
        status = status_of(sqlite3_step(delete_));
        if (status == kOk && sqlite3_changes(db_) != 1) status = kInvalidPositioning;
    }
    if (status == kOk) status = count_down();
    if (int st = write_end(status)) {
        undo_meta(meta_before);  // the delete was undone
        return st;
    }
    cur_.has_record = false;  // next and previous go on from where it stood
    return kOk;
}

// Checks the row a read statement stands on, copies it out and makes it the currency.
int SqliteFile::take_row(sqlite3_stmt* s, int key, uint8_t* data, uint16_t& length,
                         uint8_t* key_out) {
    StoredRow row;
    row.id = sqlite3_column_int64(s, 0);
    row.size = def_.variable() ? sqlite3_column_int64(s, 1) : def_.record_length;
    row.stored = static_cast<const uint8_t*>(sqlite3_column_blob(s, 2));
    row.stored_n = sqlite3_column_bytes(s, 2);
    row.key_bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, 3));
    row.key_n = sqlite3_column_bytes(s, 3);
    row.sequence = sqlite3_column_int64(s, 4);
    return cur_.take(def_, key, row, data, length, key_out);
}

int SqliteFile::get(Get op, int key, const uint8_t* key_value, uint8_t* data, uint16_t& length,
                    uint8_t* key_out) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (!valid_key(key)) return kInvalidKeyNumber;
    if (op == Get::Next || op == Get::Previous) {
        if (!cur_.positioned) return kInvalidPositioning;
        if (key != cur_.key) return kDifferentKeyNumber;
        return step_on(op == Get::Next, data, length, key_out);
    }
    drop_live();
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    KeySlot slot = nullptr;
    bool forward = true;
    switch (op) {
        case Get::Equal:
        case Get::GreaterEqual: slot = &KeyStatements::from; break;
        case Get::Greater: slot = &KeyStatements::after; break;
        case Get::First: slot = &KeyStatements::all; break;
        case Get::Less: slot = &KeyStatements::before, forward = false; break;
        case Get::LessEqual: slot = &KeyStatements::upto, forward = false; break;
        case Get::Last: slot = &KeyStatements::all_back, forward = false; break;
        default: return kInvalidOperation;
    }
    sqlite3_stmt* s = nullptr;
    if (int status = key_statement(key, slot, s)) return status;
    if (op != Get::First && op != Get::Last)
        sqlite3_bind_blob(s, 1, key_value, kd.length, SQLITE_TRANSIENT);
    int rc = sqlite3_step(s);
    int status = kOk;
    if (rc == SQLITE_DONE) status = op == Get::Equal ? kKeyNotFound : kEndOfFile;
    else if (rc != SQLITE_ROW) status = status_of(rc);
    else if (op == Get::Equal &&
             (sqlite3_column_bytes(s, 3) != kd.length ||
              std::memcmp(sqlite3_column_blob(s, 3), key_value, kd.length) != 0))
        status = kKeyNotFound;
    else status = take_row(s, key, data, length, key_out);
    if (status != kOk) {
        sqlite3_reset(s);
        return status;
    }
    live_ = s;
    live_forward_ = forward;
    live_key_ = key;
    return kOk;
}

// Get next or previous: steps the live statement on, or seeks from the currency with the two
// statements of the header comment.
int SqliteFile::step_on(bool forward, uint8_t* data, uint16_t& length, uint8_t* key_out) {
    if (walk_ && forward) return walk_on(data, length, key_out);
    walk_.reset();
    sqlite3_stmt* dup = nullptr;   // the next or previous duplicate of the currency's key
    sqlite3_stmt* past = nullptr;  // the first key past it
    if (int status = key_statement(
            cur_.key, forward ? &KeyStatements::dup_after : &KeyStatements::dup_before, dup))
        return status;
    if (int status =
            key_statement(cur_.key, forward ? &KeyStatements::after : &KeyStatements::before, past))
        return status;
    const int key_len = def_.keys[static_cast<size_t>(cur_.key)].length;
    sqlite3_stmt* s = live_;
    if (!s || live_forward_ != forward || live_key_ != cur_.key) {
        drop_live();
        s = dup;
        sqlite3_bind_blob(s, 1, cur_.bytes.data(), key_len, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 2, cur_.sequence);
    }
    live_ = nullptr;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE && s == dup) {
        sqlite3_reset(s);
        s = past;
        sqlite3_bind_blob(s, 1, cur_.bytes.data(), key_len, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
    }
    int status = rc == SQLITE_ROW    ? take_row(s, cur_.key, data, length, key_out)
                 : rc == SQLITE_DONE ? kEndOfFile
                                     : status_of(rc);
    if (status != kOk) {
        sqlite3_reset(s);
        return status;
    }
    live_ = s;
    live_forward_ = forward;
    live_key_ = cur_.key;
    if (forward) count_forward_step();
    return kOk;
}

// A get next that went on from the one before: past walk_after_ of them (and a sixteenth of the
// file) on a read-only open, the rest of the walk is a sorted one (invariant 5). Should the
// sorted walk be refused (no room for its temporary file), the index walk goes on.
void SqliteFile::count_forward_step() {
    if (!read_only_ || ++forward_steps_ < walk_after_) return;
    if (!walk_sized_) {
        walk_sized_ = true;
        ResetOnExit r{count_};
        if (sqlite3_step(count_) == SQLITE_ROW) {
            walk_after_ = std::max<int64_t>(walk_after_, sqlite3_column_int64(count_, 0) / 16);
            if (forward_steps_ < walk_after_) return;
        }
    }
    const int key = cur_.key;
    const std::string kn = std::to_string(key);
    sqlite3_stmt* scan = nullptr;
    if (sqlite3_prepare_v2(
            db_,
            ("SELECT id, size, data, k" + kn + ", s" + kn + " FROM records ORDER BY id").c_str(),
            -1, &scan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(scan);
        return;
    }
    drop_live();
    walk_ = detail::SortedWalk::start(scan, cur_.bytes.data(),
                                      def_.keys[static_cast<size_t>(key)].length, cur_.sequence,
                                      def_.variable(), def_.record_length, g_walk_run_bytes);
    sqlite3_finalize(scan);
    if (!walk_) walk_after_ = INT64_MAX;  // refused: this open walks its index from now on
}

// The next row of the sorted walk, made current as a row of the index is.
int SqliteFile::walk_on(uint8_t* data, uint16_t& length, uint8_t* key_out) {
    StoredRow row;
    switch (walk_->next(row)) {
        case detail::SortedWalk::Next::kRow: break;
        case detail::SortedWalk::Next::kEnd: walk_.reset(); return kEndOfFile;
        case detail::SortedWalk::Next::kFailed: walk_.reset(); return kIoError;
    }
    const int status = cur_.take(def_, cur_.key, row, data, length, key_out);
    // A row refused leaves the currency where it was: the next call seeks from there again.
    if (status != kOk) walk_.reset();
    return status;
}

int SqliteFile::get_position(uint32_t& position) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (!cur_.has_record) return kInvalidPositioning;
    position = static_cast<uint32_t>(cur_.id);
    return kOk;
}

int SqliteFile::get_direct(uint32_t position, int key, uint8_t* data, uint16_t& length,
                           uint8_t* key_out) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (!valid_key(key)) return kInvalidKeyNumber;
    drop_live();
    sqlite3_stmt* s = nullptr;
    if (int status = key_statement(key, &KeyStatements::direct, s)) return status;
    ResetOnExit r{s};
    sqlite3_bind_int64(s, 1, position);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return kInvalidRecordAddress;
    if (rc != SQLITE_ROW) return status_of(rc);
    if (sqlite3_column_type(s, 3) == SQLITE_NULL) return kNullKeyPath;
    return take_row(s, key, data, length, key_out);
}

int SqliteFile::stat(uint8_t* area, uint16_t& length) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (length < def_.spec.size()) return kDataBufferTooShort;
    drop_live();
    if (meta_.held) return stat_answer(def_, meta_.record_count, area, length);
    ResetOnExit r{count_};
    int rc = sqlite3_step(count_);
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? kNotKeyedFile : status_of(rc);
    return stat_answer(def_, sqlite3_column_int64(count_, 0), area, length);
}

int SqliteFile::begin_transaction() {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (txn_ != Txn::None) return kNestedTransaction;
    if (read_only_) return kAccessDenied;
    drop_live();
    if (int st = status_of(run(begin_))) return st;
    txn_ = Txn::Open;
    meta_ = Meta{};
    return kOk;
}

int SqliteFile::end_transaction() {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (txn_ == Txn::None) return kEndWithoutBegin;
    drop_live();
    int status = kTransactionError;
    if (txn_ == Txn::Open) {
        status = write_meta();
        if (status == kOk) {
            int rc = run(commit_);
            status = (rc == SQLITE_DONE || rc == SQLITE_OK) ? kOk : status_of(rc);
        }
    }
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    txn_ = Txn::None;
    meta_ = Meta{};
    return status;
}

int SqliteFile::abort_transaction() {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (txn_ == Txn::None) return kEndWithoutBegin;
    drop_live();
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    txn_ = Txn::None;
    meta_ = Meta{};
    return kOk;
}

// Sets the indexes of keys with duplicates aside when the load brings at least as many records
// as the file holds: building them again, sorted, then costs less than the inserts would, each
// on a page of every index at random. An index of a key without duplicates stays, since every
// insert looks its value up.
int SqliteFile::begin_bulk_load(uint32_t expected) {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (read_only_) return kAccessDenied;
    if (txn_ != Txn::None) return kNestedTransaction;
    if (bulk_load_) return kOk;
    drop_live();
    int64_t count = 0;
    {
        ResetOnExit r{count_};
        int rc = sqlite3_step(count_);
        if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? kNotKeyedFile : status_of(rc);
        count = sqlite3_column_int64(count_, 0);
    }
    if (count > static_cast<int64_t>(expected)) return kOk;
    std::string drops;
    size_t dropped = 0;
    for (size_t k = 0; k < def_.keys.size(); ++k) {
        if (!def_.keys[k].duplicates()) continue;
        drops += "DROP INDEX IF EXISTS " + index_name(k) + ";\n";
        ++dropped;
    }
    if (drops.empty()) return kOk;
    if (int rc = exec_transaction(db_, drops)) return status_of(rc);
    // With every index set aside, an insert only appends to the table's last page: the 16 MiB
    // of pages the indexes' leaves need are left unused until they are built again (which
    // puts the cache back).
    if (dropped == def_.keys.size()) exec(db_, "PRAGMA cache_size = -2048");
    if (in_use_ >= 0) lock_bulk_load(in_use_, F_RDLCK);
    bulk_load_ = true;
    return kOk;
}

int SqliteFile::end_bulk_load() {
    const LiveStatementCheck<SqliteFile> check{*this};
    if (txn_ != Txn::None) return kTransactionError;
    if (!bulk_load_) return kOk;
    drop_live();
    if (int st = build_missing_indexes(db_, def_.keys.size())) return st;
    if (in_use_ >= 0) lock_bulk_load(in_use_, F_UNLCK);
    bulk_load_ = false;
    return kOk;
}

// Opens a connection through the store's VFS with the store's busy wait. The program has one
// thread and a connection per open, so the connection needs no mutex of its own.
int connect(const std::string& path, int flags, sqlite3*& db) {
    db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
                             detail::store_vfs_name());
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db, g_busy_wait_ms);
    return rc;
}

// Whether the file has a write-ahead log or its index beside it.
bool has_side_files(const std::string& path) {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) == 0 || ::stat((path + "-shm").c_str(), &st) == 0;
}

// A host path as the path of a "file:" URI: every byte but letters, digits and "/._-~" as %XX.
std::string uri_escaped(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || std::strchr("/._-~", c) != nullptr;
        if (plain && c != '\0') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The status of a failed read of the file's own row: a missing table or column (SQLITE_ERROR)
// is a file that is not ours; a busy, read-only or failing file says so.
int unreadable(int rc) { return (rc & 0xFF) == SQLITE_ERROR ? kNotKeyedFile : status_of(rc); }

// Reads the file's own row; anything that is not a sound keyed file answers kNotKeyedFile.
int read_file_row(sqlite3* db, FileDef& def) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &s, nullptr);
    int status = kOk;
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) status = unreadable(rc);
    else if (sqlite3_column_int(s, 0) != kApplicationId) status = kNotKeyedFile;
    sqlite3_finalize(s);
    if (status != kOk) return status;
    s = nullptr;
    rc = sqlite3_prepare_v2(
        db, "SELECT spec, record_count, next_sequence FROM prx_file WHERE id = 1", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) status = rc == SQLITE_DONE ? kNotKeyedFile : unreadable(rc);
    else if (sqlite3_column_int64(s, 1) < 0 || sqlite3_column_int64(s, 2) < 0)
        status = kNotKeyedFile;
    else if (detail::parse_spec(static_cast<const uint8_t*>(sqlite3_column_blob(s, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(s, 0)), def) != kOk)
        status = kNotKeyedFile;
    sqlite3_finalize(s);
    return status;
}

std::string schema_of(const FileDef& def) {
    std::string cols, indexes;
    for (size_t k = 0; k < def.keys.size(); ++k) {
        std::string n = std::to_string(k);
        cols += ", k" + n + " BLOB, s" + n + " INTEGER NOT NULL";
        indexes += index_sql(k) + ";\n";
    }
    return "PRAGMA application_id = " + std::to_string(kApplicationId) +
           ";\nPRAGMA user_version = 1;\n"
           "CREATE TABLE prx_file(id INTEGER PRIMARY KEY CHECK (id = 1), spec BLOB NOT NULL, "
           "record_count INTEGER NOT NULL, next_sequence INTEGER NOT NULL);\n"
           "CREATE TABLE records(id INTEGER PRIMARY KEY, size INTEGER NOT NULL" +
           cols + ", data BLOB NOT NULL);\n" + indexes;
}

void remove_side_files(const std::string& path) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

void sync_directory_of(const std::string& path) {
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    if (dir.empty()) dir = ".";
    if (FILE* f = std::fopen(dir.c_str(), "r")) {
        fsync(fileno(f));
        std::fclose(f);
    }
}

class SqliteStore final : public KeyedStore {
public:
    explicit SqliteStore(std::string directory)
        : directory_(std::move(directory)), full_sync_(keyed_store_full_sync()) {}

    int create(const std::string& name, const uint8_t* spec, uint16_t length,
               bool keep_existing) override;
    int open(const std::string& name, bool read_only, std::unique_ptr<KeyedFile>& file) override;
    int exists(const std::string& name) override;
    int remove(const std::string& name) override;
    int list(const char pattern[11], std::vector<StoredFile>& files) override;

private:
    // The host file of a DOS name: kOk, or kInvalidFileName for a name that is not a plain
    // DOS name or that stands for anything but a plain file.
    int host_file(const std::string& name, std::string& path, bool& exists) const {
        return dos::resolve_in(directory_, name.c_str(), path, exists) == 0 ? kOk
                                                                            : kInvalidFileName;
    }
    int create_at(const std::string& path, const uint8_t* spec, uint16_t length,
                  bool keep_existing);
    int open_at(const std::string& path, bool read_only, std::unique_ptr<KeyedFile>& file);

    std::string directory_;
    bool full_sync_;  // PENROSTER_SYNC=full: every commit synced
};

int SqliteStore::create(const std::string& name, const uint8_t* spec, uint16_t length,
                        bool keep_existing) {
    std::string path;
    bool exists = false;
    if (int st = host_file(name, path, exists)) return st;
    return create_at(path, spec, length, keep_existing);
}

int SqliteStore::open(const std::string& name, bool read_only, std::unique_ptr<KeyedFile>& file) {
    std::string path;
    bool exists = false;
    if (int st = host_file(name, path, exists)) return st;
    if (!exists) return kFileNotFound;
    return open_at(path, read_only, file);
}

int SqliteStore::exists(const std::string& name) {
    std::string path;
    bool exists = false;
    if (int st = host_file(name, path, exists)) return st;
    return exists ? kOk : kFileNotFound;
}

// Removes the file and its side files, so a new file of the same name never meets an old
// journal. A read-only file is refused, as DOS refuses it.
int SqliteStore::remove(const std::string& name) {
    std::string path;
    bool exists = false;
    if (int st = host_file(name, path, exists)) return st == kInvalidFileName ? kAccessDenied : st;
    if (!exists) return kFileNotFound;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) return kAccessDenied;
    Descriptor held;
    if (held_elsewhere(path, held)) return kFileBusy;  // its contacts would be lost with it
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
    remove_side_files(path);
    return kOk;
}

// Every plain file of the directory whose DOS name matches: telling a keyed file from another
// would mean opening each, so the record count is left unknown.
int SqliteStore::list(const char pattern[11], std::vector<StoredFile>& files) {
    files.clear();
    for (const dos::DirectoryEntry& entry : dos::list_directory_in(directory_)) {
        if (entry.directory || !dos::matches_form(pattern, entry.name)) continue;
        StoredFile f;
        f.name = entry.name;
        f.read_only = entry.read_only;
        f.size = entry.size;
        f.modified = entry.modified;
        files.push_back(std::move(f));
    }
    return kOk;
}

// Builds the new file beside its name and renames it into place, so a file of that name is
// always either the old one or the whole new one.
int SqliteStore::create_at(const std::string& path, const uint8_t* spec, uint16_t length,
                           bool keep_existing) {
    FileDef def;
    if (int st = detail::parse_spec(spec, length, def)) return st;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (keep_existing) return kFileExists;
        if (!S_ISREG(st.st_mode)) return kInvalidFileName;
        if ((st.st_mode & 0222) == 0) return kAccessDenied;
        for (SqliteFile* f : g_open_files)
            if (f->same_file(st.st_dev, st.st_ino)) return kFileBusy;
    }
    Descriptor held;  // the file replaced stays held until the new one is in its place
    if (held_elsewhere(path, held)) return kFileBusy;
    const std::string building = path + ".new";
    ::unlink(building.c_str());
    remove_side_files(building);
    sqlite3* db = nullptr;
    int rc = connect(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, db);
    if (rc == SQLITE_OK) {
        rc = exec(db, ("BEGIN;\n" + schema_of(def)).c_str());
        sqlite3_stmt* s = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "INSERT INTO prx_file VALUES (1, ?1, 0, 0)", -1, &s,
                                    nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_blob(s, 1, def.spec.data(), static_cast<int>(def.spec.size()),
                              SQLITE_STATIC);
            rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
        if (rc == SQLITE_OK) rc = exec(db, "PRAGMA journal_mode = WAL");
    }
    int status = rc == SQLITE_OK ? kOk : status_of(rc);
    if (status == kNotKeyedFile) status = kCreationError;
    if (db && sqlite3_close(db) != SQLITE_OK && status == kOk) status = kIoError;
    if (status == kOk) {
        remove_side_files(path);  // a stale journal must never be replayed onto the new file
        if (::rename(building.c_str(), path.c_str()) != 0) status = kIoError;
        else sync_directory_of(path);
    }
    if (status != kOk) {
        ::unlink(building.c_str());
        remove_side_files(building);
    }
    return status;
}

// Whether this program may make files in the directory of `path`.
bool directory_writable(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    return ::access(directory.empty() ? "/" : directory.c_str(), W_OK) == 0;
}

int SqliteStore::open_at(const std::string& path, bool read_only,
                         std::unique_ptr<KeyedFile>& file) {
    struct stat st {};
    Descriptor in_use;  // invariant 6
    for (int attempt = 0;; ++attempt) {
        if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : kIoError;
        if (!S_ISREG(st.st_mode)) return kNotKeyedFile;
        // A file this program cannot read gets no lock; SQLite says below why it cannot open.
        in_use.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (in_use.fd < 0) break;
        struct stat locked {
        }, now{};
        if (!lock_in_use(in_use.fd, F_RDLCK, true) || ::fstat(in_use.fd, &locked) != 0) {
            ::close(in_use.release());
            break;
        }
        // Removed or replaced while the lock was waited for: the file now there is opened.
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == locked.st_dev &&
            now.st_ino == locked.st_ino) {
            st = now;
            break;
        }
        ::close(in_use.release());
        if (attempt == 2) return kFileBusy;
    }
    // A file without write permission is read-only, as the DOS attribute is (also for root).
    const bool file_ro = (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
    const bool ro = read_only || file_ro;
    sqlite3* db = nullptr;
    int flags = file_ro ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    std::string name = path;
    if (((st.st_mode & 0222) == 0 || (file_ro && !directory_writable(path))) &&
        !has_side_files(path)) {
        // Nothing writes a file without any write bit (the store refuses to, also for root), and
        // it has no journal to read: it is read as it stands, so reading it leaves no -wal and
        // -shm files behind in the directory. So is a file this program may not write in a
        // directory it may not write (a read-only mount, another user's list): SQLite could
        // not make the -shm file a journal needs there, and without a journal nothing is
        // writing it.
        name = "file:" + uri_escaped(path) + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    int rc = connect(name, flags, db);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return file_ro ? kAccessDenied : status_of(rc) == kNotKeyedFile ? kNotKeyedFile : kIoError;
    }
    // A read-only open of a writable file reads through a connection that refuses every write
    // (query_only) but may, as the last one to close, fold the journal back and remove it: a
    // connection opened read-only by SQLite would leave its -wal and -shm files behind.
    const bool query_only = ro && !file_ro;
    if (query_only) exec(db, "PRAGMA query_only = 1");
    FileDef def;
    int status = read_file_row(db, def);
    if (status == kOk && !ro) {
        // Journal mode is kept in the file; put it back if another tool changed it.
        exec(db, "PRAGMA journal_mode = WAL");
        exec(db, full_sync_ ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
        // 16 MiB of pages (the default is 2 MiB): a long run of inserts, as an import makes,
        // touches the leaves of four indexes at random, and every page the cache cannot hold
        // is written to the journal and read back again.
        exec(db, kCacheSize);
        // The journal is folded back into the file once it holds 10,000 pages (40 MiB), not
        // 1,000: a page that one commit after another changes is written back far less often.
        exec(db, "PRAGMA wal_autocheckpoint = 10000");
        // A bulk load that never ended left indexes out (invariant 7); one under way in
        // another open builds them itself when it ends. Should building them fail now (the
        // file busy, the disk full), the file is still right, only slower, and the next
        // writable open tries again.
        if (in_use.fd < 0 || !bulk_load_elsewhere(in_use.fd))
            build_missing_indexes(db, def.keys.size());
    }
    if (status != kOk) {
        sqlite3_close_v2(db);
        return status;
    }
    auto opened = std::make_unique<SqliteFile>(db, std::move(def), ro, query_only, st.st_dev,
                                               st.st_ino, in_use.release());
    if (int rc = opened->prepare_all()) return unreadable(rc);
    file = std::move(opened);
    return kOk;
}

}  // namespace

std::unique_ptr<KeyedStore> make_sqlite_store(const std::string& program_directory) {
    return std::make_unique<SqliteStore>(program_directory);
}

bool keyed_store_full_sync(bool* valid) {
    const char* value = std::getenv("PENROSTER_SYNC");
    std::string text = value ? value : "";
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const bool full = text == "full";
    if (valid) *valid = full || text.empty() || text == "normal";
    return full;
}

void keyed_store_idle() {
    for (SqliteFile* f : g_open_files) f->drop_live();
}

void keyed_store_set_walk_after(int64_t steps, size_t run_bytes) {
    g_walk_after = std::max<int64_t>(1, steps);
    g_walk_run_bytes = std::max<size_t>(1, run_bytes);
}

void keyed_store_set_busy_wait(int milliseconds) { g_busy_wait_ms = std::max(0, milliseconds); }

int keyed_store_missing_indexes(const std::string& host_path) {
    sqlite3* db = nullptr;
    FileDef def;
    std::vector<bool> present;
    int missing = -1;
    if (connect(host_path, SQLITE_OPEN_READWRITE, db) == SQLITE_OK &&
        read_file_row(db, def) == kOk && indexes_present(db, def.keys.size(), present) == kOk)
        missing = static_cast<int>(std::count(present.begin(), present.end(), false));
    sqlite3_close_v2(db);
    return missing;
}

bool keyed_store_check(const std::string& host_path, std::string& report) {
    sqlite3* db = nullptr;
    int rc = connect(host_path, SQLITE_OPEN_READWRITE, db);
    sqlite3_stmt* s = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    bool whole = false;
    if (rc == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        report = text ? text : "";
        whole = report == "ok";
    } else {
        report = db ? sqlite3_errmsg(db) : "cannot open";
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return whole;
}

}  // namespace keyed
