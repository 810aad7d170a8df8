// The keyed store on a PostgreSQL server, through libpq. Every keyed file is a table of one
// schema of the database (the connection's current schema), named by its DOS name; one
// catalog table beside them holds each file's specification and counters.
//
//   penroster_files(name PRIMARY KEY, spec, record_count, next_sequence, read_only, modified)
//   "CLIENTS.PRX"(id PRIMARY KEY, size, data, k0, s0, ..., kN, sN)
//   "CLIENTS.PRX k0" ON (k0, s0) WHERE k0 IS NOT NULL                    one per key
//   "CLIENTS.PRX u0" UNIQUE ON (k0) WHERE k0 IS NOT NULL          one per key without duplicates
// Invariants:
//  1. record_count is the number of rows of the file's table: every insert and delete changes
//     both in one statement, so stat never counts.
//  2. Every change draws next_sequence in the statement that makes it: an inserted record's id
//     and sequences are the number drawn, and a key an update changes gets the number drawn.
//     So (kN, sN) orders duplicates by insertion and a changed key goes after its new
//     duplicates. Drawing locks the file's catalog row: that row is the file's write lock.
//     Inside begin/end the row is locked from the begin, and the transaction keeps its counters
//     itself, writing them back before an update or delete and at the end.
//  3. kN is NULL exactly when key N is a null key of the record; kN bytes compare as memcmp
//     (bytea), whatever the database's collation.
//  4. data is the record, with the trailing blanks of its variable part cut off when the file
//     truncates blanks; size is the record's length.
//  5. Names reach SQL only as quoted identifiers, after the DOS name check; every value is a
//     bound parameter, sent and read in binary.
//  6. A get keeps the rows it read as the file's read-ahead: next and previous are served from
//     it while it lasts (and read a few rows, then more as the walk goes on), and it is dropped
//     at every change by the file, every other get, and every key wait (pg_store_idle), so
//     another PC's changes show after a key wait.
//
// Outside begin/end a change is one statement, which the server commits before it answers.
// Inside, each change runs in a savepoint (sent with it in one round trip), so a change that
// fails leaves the transaction whole.
#include "platform/keyed/pg_store.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/keyed/keyed_currency.h"
#include "platform/keyed/keyed_store_internal.h"

namespace keyed {
namespace {

using detail::Currency;
using detail::FileDef;
using detail::KeyDef;
using detail::stat_answer;
using detail::StoredRow;
using detail::write_refused;

std::string g_connection;
int g_busy_wait_ms = 1000;
// Rows a next or previous reads at once: a few on the first read after a key wait or a new
// position (a user stepping key by key reads little he does not see), then more as a walk goes
// on without waiting.
constexpr int kFirstReadAhead = 4;
constexpr int kReadAhead = 32;
constexpr size_t kIdleConnections = 4;
constexpr int64_t kLastPosition = UINT32_MAX;
constexpr const char* kModifiedNow = "CAST(EXTRACT(EPOCH FROM CURRENT_TIMESTAMP) AS BIGINT)";

std::string quoted(const std::string& identifier) {
    std::string q = "\"";
    for (char c : identifier) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// A plain 8.3 DOS name in upper case, as the record manager hands it over.
bool store_name(const std::string& name) {
    std::string rest;
    if (!dos::valid_name(name.c_str()) || !dos::strip_root(name.c_str(), rest) || rest != name)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The status of a server error, by its SQLSTATE.
int status_of_state(const std::string& state) {
    if (state == "23505") return kDuplicateKey;
    if (state == "55P03" || state == "40001" || state == "40P01" || state == "57014")
        return kFileBusy;  // lock timeout, serialization failure, deadlock, cancelled wait
    if (state == "53100") return kDiskFull;
    if (state == "42501" || state == "25006") return kAccessDenied;
    if (state == "42P01") return kFileNotFound;
    if (state == "25P02") return kTransactionError;
    if (state.compare(0, 2, "42") == 0 || state.compare(0, 2, "22") == 0 || state == "0A000")
        return kNotKeyedFile;  // a table that is not laid out as a keyed file
    return kIoError;
}

struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

void put_big(char* p, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

// An integer column read in binary (int2, int4 or int8); false for NULL or another size.
bool column_int(const PGresult* r, int row, int column, int64_t& value) {
    if (PQgetisnull(r, row, column)) return false;
    const int n = PQgetlength(r, row, column);
    if (n != 2 && n != 4 && n != 8) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, column));
    uint64_t v = (p[0] & 0x80) ? ~uint64_t{0} : 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    value = static_cast<int64_t>(v);
    return true;
}

const uint8_t* column_bytes(const PGresult* r, int row, int column, int& length) {
    length = PQgetlength(r, row, column);
    return reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, column));
}

// The values of one statement, all in binary.
class Params {
public:
    void bytes(const uint8_t* p, int n) { add(reinterpret_cast<const char*>(p), n); }
    void null() { add(nullptr, 0); }
    void int8(int64_t v) { add_big(static_cast<uint64_t>(v), 8); }
    void int4(int32_t v) { add_big(static_cast<uint32_t>(v), 4); }
    void text(const std::string& s) {
        held_.push_back(s);
        add(held_.back().data(), static_cast<int>(held_.back().size()));
    }
    int count() const { return static_cast<int>(values_.size()); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    void add(const char* p, int n) {
        values_.push_back(p);
        lengths_.push_back(n);
        formats_.push_back(1);
    }
    void add_big(uint64_t v, int n) {
        held_.emplace_back(static_cast<size_t>(n), '\0');
        put_big(&held_.back()[0], v, n);
        add(held_.back().data(), n);
    }
    std::deque<std::string> held_;  // a deque: what it holds never moves
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

void ignore_notice(void*, const char*) {}  // the screen is the program's: no notice reaches it

// Connects. libpq writes a few warnings (a password file others may read) straight to standard
// error, which is the terminal the program's screen is on: unless `loud`, they are kept off it.
PGconn* connect_to(const char* const* keys, const char* const* values, bool loud) {
    if (loud) return PQconnectdbParams(keys, values, 1);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    PGconn* c = PQconnectdbParams(keys, values, 1);
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    if (nowhere >= 0) ::close(nowhere);
    return c;
}

// One connection to the server, made again on the first use after it was lost.
class Connection {
public:
    // A `loud` connection lets libpq's own warnings through (the start-up probe, before the
    // screen).
    explicit Connection(bool loud = false) : loud_(loud) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    // Connects when there is no live connection; kOk or kIoError.
    int ensure();
    void close() {
        if (c_) PQfinish(c_);
        c_ = nullptr;
        prepared_.clear();
    }
    bool alive() const { return c_ && PQstatus(c_) == CONNECTION_OK; }
    // True while a transaction is open on the server (also one that failed).
    bool in_transaction() const {
        if (!alive()) return false;
        PGTransactionStatusType t = PQtransactionStatus(c_);
        return t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
    }
    // Counts the connections made: a transaction lives in one of them only.
    uint64_t session() const { return session_; }
    const std::string& schema() const { return schema_; }

    // A statement prepared under `name` on first use; rows in `out`. A read (`read`) that
    // finds the connection lost is sent once more on a new one: it changes nothing, so it can
    // never be done twice. A change is not: whether a lost one was committed is not known.
    int run(const std::string& name, const std::string& sql, const Params& p, Result& out,
            bool read = false);
    // A statement with parameters, not kept.
    int once(const std::string& sql, const Params& p, Result& out, bool read = false);
    // A statement without parameters or rows (BEGIN, COMMIT, DDL).
    int command(const std::string& sql);
    // The command tag of the last command ("COMMIT", or "ROLLBACK" for a failed transaction).
    std::string last_tag() const { return last_tag_; }
    // Why the last connection failed, in libpq's words (which never hold the password).
    const std::string& refusal() const { return refusal_; }

    // Inside a transaction: SAVEPOINT, the statement and RELEASE in one round trip (a
    // pipeline). A statement that fails is rolled back to the savepoint, and the transaction
    // goes on without it.
    int run_in_savepoint(const std::string& name, const std::string& sql, const Params& p,
                         Result& out);
    // True while the server's transaction has failed: it can only be rolled back.
    bool transaction_failed() const {
        return alive() && PQtransactionStatus(c_) == PQTRANS_INERROR;
    }

private:
    int check(const PGresult* r);
    int prepare(const std::string& name, const std::string& sql, int parameters);
    int run_once(const std::string& name, const std::string& sql, const Params& p, Result& out);
    int pipeline_result(Result* keep);

    PGconn* c_ = nullptr;
    uint64_t session_ = 0;
    std::string schema_;
    int lock_timeout_ms_ = -1;
    std::vector<std::pair<std::string, std::string>> prepared_;  // name, text
    std::string last_tag_;
    std::string refusal_;
    bool loud_ = false;
};

int Connection::check(const PGresult* r) {
    ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK) return kOk;
    if (!r || PQstatus(c_) != CONNECTION_OK) return kIoError;
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    return status_of_state(state ? state : "");
}

int Connection::ensure() {
    // A connection that has input waiting while no statement is outstanding has been ended by
    // the server (a restart, a crash, an administrator): found now, before a change is sent
    // that might or might not then have been done, it is simply made again.
    if (alive() && PQpipelineStatus(c_) == PQ_PIPELINE_OFF) {
        pollfd waiting{PQsocket(c_), POLLIN, 0};
        if (::poll(&waiting, 1, 0) > 0) PQconsumeInput(c_);
    }
    if (!alive()) {
        close();
        // Defaults first: the connection string given overrides any of them. The keepalives
        // and the user timeout turn a server that went away into an error, not a hang.
        const char* keys[] = {"connect_timeout",     "keepalives",       "keepalives_idle",
                              "keepalives_interval", "keepalives_count", "tcp_user_timeout",
                              "application_name",    "dbname",           nullptr};
        const char* values[] = {
            "10", "1", "5", "3", "3", "15000", "penroster", g_connection.c_str(), nullptr};
        c_ = connect_to(keys, values, loud_);
        if (!c_ || PQstatus(c_) != CONNECTION_OK) {
            refusal_ = c_ ? PQerrorMessage(c_) : "out of memory";
            close();
            return kIoError;
        }
        PQsetNoticeProcessor(c_, ignore_notice, nullptr);
        ++session_;
        lock_timeout_ms_ = -1;
        Result r(PQexec(c_, "SELECT current_schema()"));
        if (check(r.get()) != kOk || PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0)) {
            refusal_ = "FATAL:  the search path names no schema to keep the lists in";
            close();
            return kIoError;
        }
        schema_ = PQgetvalue(r.get(), 0, 0);
    }
    // The busy wait is the server's lock timeout; a SET inside a transaction would be undone
    // with it, so it waits for the next call outside one.
    if (lock_timeout_ms_ != g_busy_wait_ms && PQtransactionStatus(c_) == PQTRANS_IDLE) {
        // 0 would be no timeout at all: the shortest wait is a millisecond.
        std::string set =
            "SET lock_timeout = '" + std::to_string(std::max(1, g_busy_wait_ms)) + "ms'";
        if (int st = command(set)) return st;
        lock_timeout_ms_ = g_busy_wait_ms;
    }
    return kOk;
}

int Connection::run(const std::string& name, const std::string& sql, const Params& p, Result& out,
                    bool read) {
    int st = run_once(name, sql, p, out);
    if (st == kIoError && read && !alive()) st = run_once(name, sql, p, out);
    return st;
}

int Connection::prepare(const std::string& name, const std::string& sql, int parameters) {
    auto known = std::find_if(prepared_.begin(), prepared_.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (known != prepared_.end() && known->second == sql) return kOk;
    if (known != prepared_.end()) {
        // The name stood for another file's layout: prepare it afresh.
        if (int st = command("DEALLOCATE " + quoted(name))) return st;
        prepared_.erase(known);
    }
    Result made(PQprepare(c_, name.c_str(), sql.c_str(), parameters, nullptr));
    if (int st = check(made.get())) return st;
    prepared_.emplace_back(name, sql);
    return kOk;
}

int Connection::run_once(const std::string& name, const std::string& sql, const Params& p,
                         Result& out) {
    if (int st = ensure()) return st;
    if (int st = prepare(name, sql, p.count())) return st;
    out.reset(PQexecPrepared(c_, name.c_str(), p.count(), p.values(), p.lengths(), p.formats(), 1));
    return check(out.get());
}

// The status of the next query's result in a pipeline, past the null that ends it.
int Connection::pipeline_result(Result* keep) {
    Result r(PQgetResult(c_));
    const int st =
        r && PQresultStatus(r.get()) == PGRES_PIPELINE_ABORTED ? kTransactionError : check(r.get());
    if (r)
        while (PGresult* more = PQgetResult(c_)) PQclear(more);
    if (keep) *keep = std::move(r);
    return st;
}

int Connection::run_in_savepoint(const std::string& name, const std::string& sql, const Params& p,
                                 Result& out) {
    if (!alive()) return kIoError;
    if (int st = prepare(name, sql, p.count())) return st;
    const char* savepoint = "SAVEPOINT keyed_op";
    const char* release = "RELEASE SAVEPOINT keyed_op";
    bool sent = PQenterPipelineMode(c_) == 1;
    sent = sent && PQsendQueryParams(c_, savepoint, 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQsendQueryPrepared(c_, name.c_str(), p.count(), p.values(), p.lengths(),
                                       p.formats(), 1);
    sent = sent && PQsendQueryParams(c_, release, 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQpipelineSync(c_);
    int status = kIoError;
    if (sent) {
        const int saved = pipeline_result(nullptr);
        const int ran = pipeline_result(&out);
        const int released = pipeline_result(nullptr);
        Result sync(PQgetResult(c_));
        const bool synced = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
        status = saved != kOk ? saved : ran != kOk ? ran : released != kOk ? released : kOk;
        if (!synced && status == kOk) status = kIoError;
    }
    if (PQpipelineStatus(c_) != PQ_PIPELINE_OFF && !PQexitPipelineMode(c_)) {
        close();  // results still owed: the connection cannot be trusted
        return kIoError;
    }
    if (status != kOk && in_transaction() && command("ROLLBACK TO SAVEPOINT keyed_op") == kOk)
        command(release);
    return status;
}

int Connection::once(const std::string& sql, const Params& p, Result& out, bool read) {
    for (int tries = 0;; ++tries) {
        if (int st = ensure()) return st;
        out.reset(PQexecParams(c_, sql.c_str(), p.count(), nullptr, p.values(), p.lengths(),
                               p.formats(), 1));
        const int st = check(out.get());
        if (st != kIoError || !read || alive() || tries == 1) return st;
    }
}

int Connection::command(const std::string& sql) {
    if (!c_) return kIoError;
    Result r(PQexec(c_, sql.c_str()));
    last_tag_ = r ? PQcmdStatus(r.get()) : "";
    return check(r.get());
}

// The connections of one store: the store's own, for the catalog, and the idle ones a closed
// file gave back, for the next open (the FILES window opens every list).
struct Pool {
    Connection catalog;
    std::vector<std::unique_ptr<Connection>> idle;

    std::unique_ptr<Connection> take() {
        if (idle.empty()) return std::make_unique<Connection>();
        std::unique_ptr<Connection> c = std::move(idle.back());
        idle.pop_back();
        return c;
    }
    void give_back(std::unique_ptr<Connection> c) {
        if (c->alive() && !c->in_transaction() && idle.size() < kIdleConnections)
            idle.push_back(std::move(c));
    }
};

std::string catalog_of(const Connection& c) {
    return quoted(c.schema()) + "." + quoted("penroster_files");
}

class PgFile;
std::vector<PgFile*> g_open_files;  // for pg_store_idle() and the create guard

enum class Txn { None, Open, Broken };

// The read statements of a key, by what they reach.
enum Read { kFrom, kAfter, kFirst, kUpto, kBefore, kLast, kNext, kPrevious, kDirect, kReads };

class PgFile final : public KeyedFile {
public:
    PgFile(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn, std::string name,
           FileDef def, bool read_only);
    ~PgFile() override {
        g_open_files.erase(std::find(g_open_files.begin(), g_open_files.end(), this));
        drop_batch();
        if (conn_->in_transaction()) conn_->close();  // the server rolls it back
        pool_->give_back(std::move(conn_));
    }

    void drop_batch() {
        batch_.reset();
        walked_ = false;
    }
    const std::string& name() const { return name_; }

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

private:
    bool valid_key(int key) const { return key >= 0 && key < static_cast<int>(def_.keys.size()); }
    int write_check(uint16_t length) const;
    int ready();
    int change_begin();
    int change_end(int status);
    int change(const std::string& name, const std::string& sql, const Params& p, Result& out);
    int flush_counters();
    int reload_counters();
    void record_params(Params& p, const uint8_t* data, uint16_t length, bool keys) const;
    int insert_alone(const uint8_t* data, uint16_t length, int64_t& id);
    int insert_in_transaction(const uint8_t* data, uint16_t length, int64_t& id);
    int read(int key, Read which, const Params& p, Result& out);
    int after_read(int status);
    int update_once(const uint8_t* data, uint16_t length, int key, bool& raced,
                    int64_t& key_sequence, bool& left_index, std::vector<uint8_t>& old_place,
                    int64_t& old_place_sequence);
    int missing_or_full();
    int take_row(const PGresult* r, int row, int key, uint8_t* data, uint16_t& length,
                 uint8_t* key_out);
    int step_on(bool forward, uint8_t* data, uint16_t& length, uint8_t* key_out);
    bool same_as_read(const PGresult* r, int size_column, int data_column) const;
    void read_params(Params& p) const;
    int gone_or_changed();
    void build_statements();

    std::shared_ptr<Pool> pool_;
    std::unique_ptr<Connection> conn_;
    std::string name_;
    FileDef def_;
    bool read_only_;
    Txn txn_ = Txn::None;
    uint64_t txn_session_ = 0;
    // Inside begin/end the file's catalog row is locked from the begin on, so its counters are
    // kept here and written back once, at the end (or before an update or delete, which draw
    // from the row itself): a row updated at every insert of one transaction costs the server
    // more with every insert.
    int64_t txn_count_ = 0;
    int64_t txn_next_ = 0;  // the last sequence drawn
    bool txn_dirty_ = false;

    std::string insert_sql_, update_sql_, erase_sql_, old_keys_sql_, count_sql_, exists_sql_;
    std::string txn_insert_sql_, txn_lock_sql_, txn_flush_sql_;
    std::vector<std::array<std::string, kReads>> reads_;

    Currency cur_;  // the record current and the index position steps go on from

    // The read-ahead (invariant 6): the rows of the last read, row `batch_row_` the currency.
    Result batch_;
    int batch_row_ = 0;
    bool batch_forward_ = true;
    int batch_key_ = 0;
    bool walked_ = false;  // a next or previous has read since the read-ahead was dropped
};

PgFile::PgFile(std::shared_ptr<Pool> pool, std::unique_ptr<Connection> conn, std::string name,
               FileDef def, bool read_only)
    : pool_(std::move(pool)),
      conn_(std::move(conn)),
      name_(std::move(name)),
      def_(std::move(def)),
      read_only_(read_only) {
    build_statements();
    g_open_files.push_back(this);
}

void PgFile::build_statements() {
    const std::string table = quoted(conn_->schema()) + "." + quoted(name_);
    const std::string catalog = catalog_of(*conn_);
    const size_t n = def_.keys.size();
    auto param = [](int i, const char* type) {
        return "CAST($" + std::to_string(i) + " AS " + type + ")";
    };
    std::string cols, values, sets, same, keys;
    int at = 4;  // $1 name, $2 size, $3 data
    for (size_t k = 0; k < n; ++k) {
        const std::string kn = "k" + std::to_string(k), sn = "s" + std::to_string(k);
        cols += ", " + kn + ", " + sn;
        values += ", " + param(at + static_cast<int>(k), "BYTEA") + ", d.q";
        sets += ", " + kn + " = " + param(at + 2 * static_cast<int>(k), "BYTEA") + ", " + sn +
                " = COALESCE(" + param(at + 2 * static_cast<int>(k) + 1, "BIGINT") + ", d.q)";
        same += " AND r." + kn + " IS NOT DISTINCT FROM " +
                param(at + 2 * static_cast<int>(n) + 1 + static_cast<int>(k), "BYTEA");
        keys += std::string(k ? ", " : "") + kn + ", " + sn;
    }
    const std::string draw = "UPDATE " + catalog +
                             " SET next_sequence = next_sequence + 1, modified = " + kModifiedNow +
                             "%COUNT% WHERE name = CAST($1 AS TEXT) AND next_sequence < " +
                             std::to_string(kLastPosition) + " RETURNING next_sequence AS q";
    auto with_count = [&](const std::string& change) {
        std::string s = draw;
        s.replace(s.find("%COUNT%"), 7, change);
        return s;
    };
    insert_sql_ = "WITH d AS (" + with_count(", record_count = record_count + 1") +
                  ") INSERT INTO " + table + " (id, size, data" + cols +
                  ") SELECT d.q, CAST($2 AS INTEGER), CAST($3 AS BYTEA)" + values +
                  " FROM d RETURNING id";
    update_sql_ = "WITH d AS (" + with_count("") + ") UPDATE " + table +
                  " AS r SET size = CAST($2 AS INTEGER), data = CAST($3 AS BYTEA)" + sets +
                  " FROM d WHERE r.id = " + param(at + 2 * static_cast<int>(n), "BIGINT") + same +
                  " AND r.size = " + param(at + 3 * static_cast<int>(n) + 1, "INTEGER") +
                  " AND r.data = " + param(at + 3 * static_cast<int>(n) + 2, "BYTEA") +
                  " RETURNING d.q";
    erase_sql_ =
        "WITH d AS (DELETE FROM " + table +
        " WHERE id = CAST($2 AS BIGINT) AND size = CAST($3 AS INTEGER) AND data = CAST($4 AS "
        "BYTEA) RETURNING id) UPDATE " +
        catalog +
        " SET record_count = record_count - (SELECT COUNT(*) FROM d), modified = " + kModifiedNow +
        " WHERE name = CAST($1 AS TEXT) RETURNING (SELECT COUNT(*) FROM d)";
    old_keys_sql_ =
        "SELECT " + keys + ", size, data FROM " + table + " WHERE id = CAST($1 AS BIGINT)";
    count_sql_ = "SELECT record_count FROM " + catalog + " WHERE name = CAST($1 AS TEXT)";
    exists_sql_ = "SELECT 1 FROM " + catalog + " WHERE name = CAST($1 AS TEXT)";
    std::string txn_values;
    for (size_t k = 0; k < n; ++k)
        txn_values += ", " + param(4 + static_cast<int>(k), "BYTEA") + ", CAST($1 AS BIGINT)";
    txn_insert_sql_ = "INSERT INTO " + table + " (id, size, data" + cols +
                      ") VALUES (CAST($1 AS BIGINT), CAST($2 AS INTEGER), CAST($3 AS BYTEA)" +
                      txn_values + ")";
    txn_lock_sql_ = "SELECT record_count, next_sequence FROM " + catalog +
                    " WHERE name = CAST($1 AS TEXT) FOR UPDATE";
    txn_flush_sql_ = "UPDATE " + catalog +
                     " SET record_count = CAST($2 AS BIGINT), next_sequence = CAST($3 AS BIGINT), "
                     "modified = " +
                     kModifiedNow + " WHERE name = CAST($1 AS TEXT)";

    reads_.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const std::string kn = "k" + std::to_string(k), sn = "s" + std::to_string(k);
        const std::string sel = "SELECT id, size, data, " + kn + ", " + sn + " FROM " + table +
                                " WHERE " + kn + " IS NOT NULL";
        auto up = [&](int limit) {
            return " ORDER BY " + kn + ", " + sn + " LIMIT " + param(limit, "BIGINT");
        };
        auto down = [&](int limit) {
            return " ORDER BY " + kn + " DESC, " + sn + " DESC LIMIT " + param(limit, "BIGINT");
        };
        const std::string value = param(1, "BYTEA");
        const std::string place = "(" + kn + ", " + sn + ")";
        const std::string place_value = "(" + value + ", " + param(2, "BIGINT") + ")";
        std::array<std::string, kReads>& r = reads_[k];
        r[kFrom] = sel + " AND " + kn + " >= " + value + up(2);
        r[kAfter] = sel + " AND " + kn + " > " + value + up(2);
        r[kFirst] = sel + up(1);
        r[kUpto] = sel + " AND " + kn + " <= " + value + down(2);
        r[kBefore] = sel + " AND " + kn + " < " + value + down(2);
        r[kLast] = sel + down(1);
        r[kNext] = sel + " AND " + place + " > " + place_value + up(3);
        r[kPrevious] = sel + " AND " + place + " < " + place_value + down(3);
        r[kDirect] = "SELECT id, size, data, " + kn + ", " + sn + " FROM " + table +
                     " WHERE id = CAST($1 AS BIGINT)";
    }
}

// Whether row 0 of `r` holds the current record as this open read it: the same size and
// stored bytes.
bool PgFile::same_as_read(const PGresult* r, int size_column, int data_column) const {
    int64_t size = 0;
    int stored_n = 0;
    const uint8_t* stored = column_bytes(r, 0, data_column, stored_n);
    if (!column_int(r, 0, size_column, size) || size != cur_.size || PQgetisnull(r, 0, data_column))
        return false;
    return cur_.same_stored(stored, static_cast<size_t>(stored_n));
}

// The current record's size and stored bytes as this open read them: a change or delete goes
// through only while the stored record still holds them.
void PgFile::read_params(Params& p) const {
    p.int4(static_cast<int>(cur_.size));
    p.bytes(cur_.stored.data(), cur_.stored.size());
}

// Why an update or delete of the current record changed no row: it is gone, or another
// program changed it since this open read it.
int PgFile::gone_or_changed() {
    Params q;
    q.int8(cur_.id);
    Result again;
    if (int st = after_read(conn_->run("o " + name_, old_keys_sql_, q, again))) return st;
    return PQntuples(again.get()) == 1 ? kRecordChanged : kInvalidPositioning;
}

int PgFile::write_check(uint16_t length) const {
    return write_refused(def_, read_only_, txn_ == Txn::Broken, length);
}

// Connects when the connection was lost; a transaction open on a lost connection is gone,
// and the calls after it say so until it is ended.
int PgFile::ready() {
    if (int st = conn_->ensure()) {
        if (txn_ == Txn::Open) txn_ = Txn::Broken;
        return st;
    }
    if (txn_ == Txn::Open && (conn_->session() != txn_session_ || !conn_->in_transaction())) {
        txn_ = Txn::Broken;
        return kTransactionError;
    }
    return kOk;
}

// A change inside begin/end runs in a savepoint of its own; outside, in the one statement the
// server commits.
int PgFile::change_begin() {
    drop_batch();
    if (int st = ready()) return st;
    if (txn_ != Txn::Open) return kOk;
    int st = conn_->command("SAVEPOINT keyed_op");
    if (st != kOk) txn_ = Txn::Broken;
    return st;
}

int PgFile::change_end(int status) {
    if (txn_ != Txn::Open) return status;
    if (status == kOk) {
        status = conn_->command("RELEASE SAVEPOINT keyed_op");
        if (status == kOk) return kOk;
    }
    if (!conn_->alive() || conn_->command("ROLLBACK TO SAVEPOINT keyed_op") != kOk ||
        conn_->command("RELEASE SAVEPOINT keyed_op") != kOk)
        txn_ = Txn::Broken;
    return status;
}

// A change of one statement: alone, or inside begin/end in a savepoint of its own.
int PgFile::change(const std::string& name, const std::string& sql, const Params& p, Result& out) {
    drop_batch();
    if (int st = ready()) return st;
    if (txn_ != Txn::Open) return conn_->run(name, sql, p, out);
    const int st = conn_->run_in_savepoint(name, sql, p, out);
    if (st != kOk && !conn_->alive()) {
        // The connection was lost in the send rather than found lost before it (a server that
        // went while the connection looked idle): the answer is the one ready() gives, the
        // transaction's loss when the server can be reached again, the I/O error while not.
        txn_ = Txn::Broken;
        return conn_->ensure() == kOk ? kTransactionError : st;
    }
    if (st != kOk && (!conn_->in_transaction() || conn_->transaction_failed())) txn_ = Txn::Broken;
    return st;
}

int PgFile::read(int key, Read which, const Params& p, Result& out) {
    if (int st = ready()) return st;
    const std::string name = "r" + std::to_string(key) + "_" + std::to_string(which) + " " + name_;
    return after_read(
        conn_->run(name, reads_[static_cast<size_t>(key)][which], p, out, txn_ == Txn::None));
}

// A statement that failed inside a transaction has spoilt the rest of it on the server.
int PgFile::after_read(int status) {
    if (status != kOk && txn_ == Txn::Open) txn_ = Txn::Broken;
    return status;
}

// Why a change that drew no sequence failed: the file is gone, or no position is left.
int PgFile::missing_or_full() {
    Params p;
    p.text(name_);
    Result r;
    if (int st = conn_->run("e " + name_, exists_sql_, p, r)) return st;
    return PQntuples(r.get()) == 1 ? kDiskFull : kFileNotFound;
}

// Writes the counters kept during the transaction back to the catalog row.
int PgFile::flush_counters() {
    if (!txn_dirty_) return kOk;
    Params p;
    p.text(name_);
    p.int8(txn_count_);
    p.int8(txn_next_);
    Result r;
    if (int st = change("f " + name_, txn_flush_sql_, p, r)) return st;
    txn_dirty_ = false;
    return kOk;
}

// Reads the counters of the catalog row, locking it for the rest of the transaction.
int PgFile::reload_counters() {
    Params p;
    p.text(name_);
    Result r;
    if (int st = after_read(conn_->run("l " + name_, txn_lock_sql_, p, r))) return st;
    if (PQntuples(r.get()) != 1) return kFileNotFound;
    if (!column_int(r.get(), 0, 0, txn_count_) || !column_int(r.get(), 0, 1, txn_next_) ||
        txn_count_ < 0 || txn_next_ < 0)
        return kNotKeyedFile;
    txn_dirty_ = false;
    return kOk;
}

// An insert inside begin/end: the sequence is drawn from the counters kept here.
int PgFile::insert_in_transaction(const uint8_t* data, uint16_t length, int64_t& id) {
    if (txn_next_ >= kLastPosition) return kDiskFull;  // no 32-bit position left
    id = txn_next_ + 1;
    Params p;
    p.int8(id);
    record_params(p, data, length, true);
    Result r;
    if (int st = change("t " + name_, txn_insert_sql_, p, r)) return st;
    txn_next_ = id;
    ++txn_count_;
    txn_dirty_ = true;
    return kOk;
}

// The record's size and stored bytes, and with `keys` its key values (null for a null key).
void PgFile::record_params(Params& p, const uint8_t* data, uint16_t length, bool keys) const {
    p.int4(def_.record_size(length));
    p.bytes(data, def_.stored_length(data, length));
    if (!keys) return;
    for (const KeyDef& kd : def_.keys) {
        if (kd.is_null(data)) p.null();
        else p.bytes(data + kd.offset, kd.length);
    }
}

// An insert outside begin/end: one statement draws the sequence, counts the record and
// inserts it.
int PgFile::insert_alone(const uint8_t* data, uint16_t length, int64_t& id) {
    Params p;
    p.text(name_);
    record_params(p, data, length, true);
    Result r;
    if (int st = change("i " + name_, insert_sql_, p, r)) return st;
    // No row: the statement drew no number, so it inserted nothing.
    if (PQntuples(r.get()) != 1 || !column_int(r.get(), 0, 0, id)) return missing_or_full();
    return kOk;
}

int PgFile::insert(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) {
    if (!valid_key(key)) return kInvalidKeyNumber;
    if (int st = write_check(length)) return st;
    int64_t id = 0;
    const int status = txn_ == Txn::Open ? insert_in_transaction(data, length, id)
                                         : insert_alone(data, length, id);
    if (status != kOk) return status;
    cur_.set(def_, key, data, length, id, id);
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    std::memcpy(key_out, data + kd.offset, static_cast<size_t>(kd.length));
    return kOk;
}

// One try at an update: reads the record's keys, checks them, and changes the record only if
// its keys are still those read (`raced` when another PC changed them meanwhile).
int PgFile::update_once(const uint8_t* data, uint16_t length, int key, bool& raced,
                        int64_t& key_sequence, bool& left_index, std::vector<uint8_t>& old_place,
                        int64_t& old_place_sequence) {
    const size_t n = def_.keys.size();
    raced = false;
    Params q;
    q.int8(cur_.id);
    Result old;
    if (int st = conn_->run("o " + name_, old_keys_sql_, q, old)) return st;
    if (PQntuples(old.get()) != 1) return kInvalidPositioning;  // deleted meanwhile
    // Another program's change since this open read the record is never overwritten.
    if (!same_as_read(old.get(), 2 * static_cast<int>(n), 2 * static_cast<int>(n) + 1))
        return kRecordChanged;
    std::vector<int64_t> sequences(n, 0);
    std::vector<bool> changed(n, false);
    Params p;
    p.text(name_);
    record_params(p, data, length, false);
    for (size_t k = 0; k < n; ++k) {
        const KeyDef& kd = def_.keys[k];
        const int col = 2 * static_cast<int>(k);
        const bool old_null = PQgetisnull(old.get(), 0, col);
        int old_n = 0;
        const uint8_t* old_bytes = column_bytes(old.get(), 0, col, old_n);
        if (!column_int(old.get(), 0, col + 1, sequences[k]) || (!old_null && old_n != kd.length))
            return kNotKeyedFile;
        const bool now_null = kd.is_null(data);
        changed[k] = old_null != now_null ||
                     (!now_null && std::memcmp(old_bytes, data + kd.offset, kd.length) != 0);
        if (changed[k] && !kd.modifiable()) return kModifiableError;
        if (static_cast<int>(k) == key) {
            left_index = !old_null && now_null;
            if (!old_null) old_place.assign(old_bytes, old_bytes + kd.length);
            old_place_sequence = sequences[k];
        }
        if (now_null) p.null();
        else p.bytes(data + kd.offset, kd.length);
        if (changed[k]) p.null();  // draws the sequence of the statement
        else p.int8(sequences[k]);
    }
    p.int8(cur_.id);
    for (size_t k = 0; k < n; ++k) {
        const int col = 2 * static_cast<int>(k);
        int old_n = 0;
        const uint8_t* old_bytes = column_bytes(old.get(), 0, col, old_n);
        if (PQgetisnull(old.get(), 0, col)) p.null();
        else p.bytes(old_bytes, old_n);
    }
    read_params(p);
    Result r;
    if (int st = conn_->run("u " + name_, update_sql_, p, r)) return st;
    int64_t drawn = 0;
    if (PQntuples(r.get()) != 1 || !column_int(r.get(), 0, 0, drawn)) {
        // No row changed: another program changed the record or deleted it meanwhile, or the
        // file is gone.
        Result again;
        if (int st = conn_->run("o " + name_, old_keys_sql_, q, again)) return st;
        if (PQntuples(again.get()) != 1) return kInvalidPositioning;
        if (!same_as_read(again.get(), 2 * static_cast<int>(n), 2 * static_cast<int>(n) + 1))
            return kRecordChanged;
        raced = true;
        return kOk;
    }
    const size_t k = static_cast<size_t>(key);
    key_sequence = changed[k] ? drawn : sequences[k];
    return kOk;
}

int PgFile::update(const uint8_t* data, uint16_t length, int key, uint8_t* key_out) {
    if (!valid_key(key)) return kInvalidKeyNumber;
    if (int st = write_check(length)) return st;
    if (!cur_.has_record) return kInvalidPositioning;
    if (txn_ == Txn::Open)
        if (int st = flush_counters()) return st;
    if (int st = change_begin()) return st;
    int64_t key_sequence = 0, old_place_sequence = 0;
    bool left_index = false, raced = true;
    std::vector<uint8_t> old_place;
    int status = kOk;
    for (int attempt = 0; attempt < 3 && raced && status == kOk; ++attempt)
        status = update_once(data, length, key, raced, key_sequence, left_index, old_place,
                             old_place_sequence);
    if (status == kOk && raced) status = kFileBusy;  // another PC keeps changing it
    if (int st = change_end(status)) return st;
    if (txn_ == Txn::Open)
        if (int st = reload_counters()) return st;  // the update drew from the row itself
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    cur_.set(def_, key, data, length, key_sequence, cur_.id);
    if (!cur_.positioned && left_index && old_place.size() == static_cast<size_t>(kd.length)) {
        // The record left the index: next and previous go on from its old place there.
        cur_.positioned = true;
        std::memcpy(cur_.bytes.data(), old_place.data(), old_place.size());
        cur_.sequence = old_place_sequence;
    }
    std::memcpy(key_out, data + kd.offset, static_cast<size_t>(kd.length));
    return kOk;
}

int PgFile::erase() {
    if (read_only_) return kAccessDenied;
    if (txn_ == Txn::Broken) return kTransactionError;
    if (!cur_.has_record) return kInvalidPositioning;
    if (txn_ == Txn::Open)
        if (int st = flush_counters()) return st;
    Params p;
    p.text(name_);
    p.int8(cur_.id);
    read_params(p);
    Result r;
    if (int st = change("d " + name_, erase_sql_, p, r)) return st;
    // No row: the file is gone; no record deleted: it was deleted or changed meanwhile.
    int64_t deleted = 0;
    if (PQntuples(r.get()) != 1 || !column_int(r.get(), 0, 0, deleted)) return kFileNotFound;
    if (deleted != 1) return gone_or_changed();
    if (txn_ == Txn::Open) --txn_count_;  // the row counted it down itself
    cur_.has_record = false;              // next and previous go on from where it stood
    return kOk;
}

// Checks a row read, copies it out and makes it the currency; a row that is not sound (or a
// buffer too short for it) changes nothing.
int PgFile::take_row(const PGresult* r, int row, int key, uint8_t* data, uint16_t& length,
                     uint8_t* key_out) {
    StoredRow stored;
    stored.stored = column_bytes(r, row, 2, stored.stored_n);
    stored.key_bytes = column_bytes(r, row, 3, stored.key_n);
    const bool columns = PQnfields(r) == 5 && column_int(r, row, 0, stored.id) &&
                         column_int(r, row, 1, stored.size) &&
                         column_int(r, row, 4, stored.sequence) && !PQgetisnull(r, row, 2) &&
                         !PQgetisnull(r, row, 3);
    if (!columns) return kNotKeyedFile;
    return cur_.take(def_, key, stored, data, length, key_out);
}

int PgFile::get(Get op, int key, const uint8_t* key_value, uint8_t* data, uint16_t& length,
                uint8_t* key_out) {
    if (!valid_key(key)) return kInvalidKeyNumber;
    if (op == Get::Next || op == Get::Previous) {
        if (!cur_.positioned) return kInvalidPositioning;
        if (key != cur_.key) return kDifferentKeyNumber;
        return step_on(op == Get::Next, data, length, key_out);
    }
    drop_batch();
    const KeyDef& kd = def_.keys[static_cast<size_t>(key)];
    Read which = kFirst;
    bool forward = true;
    switch (op) {
        case Get::Equal:
        case Get::GreaterEqual: which = kFrom; break;
        case Get::Greater: which = kAfter; break;
        case Get::First: which = kFirst; break;
        case Get::Less: which = kBefore, forward = false; break;
        case Get::LessEqual: which = kUpto, forward = false; break;
        case Get::Last: which = kLast, forward = false; break;
        default: return kInvalidOperation;
    }
    Params p;
    if (which != kFirst && which != kLast) p.bytes(key_value, kd.length);
    p.int8(1);
    Result r;
    if (int st = read(key, which, p, r)) return st;
    if (PQntuples(r.get()) == 0) return op == Get::Equal ? kKeyNotFound : kEndOfFile;
    if (op == Get::Equal) {
        int n = 0;
        const uint8_t* found = column_bytes(r.get(), 0, 3, n);
        if (n != kd.length || std::memcmp(found, key_value, static_cast<size_t>(n)) != 0)
            return kKeyNotFound;
    }
    if (int st = take_row(r.get(), 0, key, data, length, key_out)) return st;
    batch_ = std::move(r);
    batch_row_ = 0;
    batch_forward_ = forward;
    batch_key_ = key;
    return kOk;
}

// Get next or previous: the next row of the read-ahead, or a new read from the currency.
int PgFile::step_on(bool forward, uint8_t* data, uint16_t& length, uint8_t* key_out) {
    if (batch_ && batch_key_ == cur_.key && batch_forward_ == forward &&
        batch_row_ + 1 < PQntuples(batch_.get())) {
        int st = take_row(batch_.get(), batch_row_ + 1, cur_.key, data, length, key_out);
        if (st == kOk) ++batch_row_;
        return st;
    }
    const bool walking = walked_ && batch_;
    drop_batch();
    const int key_len = def_.keys[static_cast<size_t>(cur_.key)].length;
    Params p;
    p.bytes(cur_.bytes.data(), key_len);
    p.int8(cur_.sequence);
    p.int8(walking ? kReadAhead : kFirstReadAhead);
    Result r;
    if (int st = read(cur_.key, forward ? kNext : kPrevious, p, r)) return st;
    if (PQntuples(r.get()) == 0) return kEndOfFile;
    const int key = cur_.key;
    if (int st = take_row(r.get(), 0, key, data, length, key_out)) return st;
    batch_ = std::move(r);
    batch_row_ = 0;
    batch_forward_ = forward;
    batch_key_ = key;
    walked_ = true;
    return kOk;
}

int PgFile::get_position(uint32_t& position) {
    if (!cur_.has_record) return kInvalidPositioning;
    position = static_cast<uint32_t>(cur_.id);
    return kOk;
}

int PgFile::get_direct(uint32_t position, int key, uint8_t* data, uint16_t& length,
                       uint8_t* key_out) {
    if (!valid_key(key)) return kInvalidKeyNumber;
    drop_batch();
    Params p;
    p.int8(position);
    Result r;
    if (int st = read(key, kDirect, p, r)) return st;
    if (PQntuples(r.get()) == 0) return kInvalidRecordAddress;
    if (PQgetisnull(r.get(), 0, 3)) return kNullKeyPath;
    return take_row(r.get(), 0, key, data, length, key_out);
}

int PgFile::stat(uint8_t* area, uint16_t& length) {
    if (length < def_.spec.size()) return kDataBufferTooShort;
    drop_batch();
    if (int st = ready()) return st;
    int64_t count = txn_count_;  // inside begin/end, kept here
    if (txn_ != Txn::Open) {
        Params p;
        p.text(name_);
        Result r;
        if (int st = after_read(conn_->run("c " + name_, count_sql_, p, r, txn_ == Txn::None)))
            return st;
        if (PQntuples(r.get()) != 1) return kFileNotFound;
        if (!column_int(r.get(), 0, 0, count)) return kNotKeyedFile;
    }
    return stat_answer(def_, count, area, length);
}

int PgFile::begin_transaction() {
    if (txn_ != Txn::None) return kNestedTransaction;
    if (read_only_) return kAccessDenied;
    drop_batch();
    if (int st = conn_->ensure()) return st;
    if (int st = conn_->command("BEGIN")) return st;
    txn_ = Txn::Open;
    txn_session_ = conn_->session();
    // The file's write lock for the whole transaction, as another program holding the file
    // would take it: a PC already holding it answers busy after the wait.
    if (int st = reload_counters()) {
        if (conn_->in_transaction()) conn_->command("ROLLBACK");
        txn_ = Txn::None;
        return st;
    }
    return kOk;
}

int PgFile::end_transaction() {
    if (txn_ == Txn::None) return kEndWithoutBegin;
    drop_batch();
    int status = kTransactionError;
    if (txn_ == Txn::Open && conn_->session() == txn_session_ && conn_->in_transaction()) {
        status = flush_counters();
        if (status == kOk) status = conn_->command("COMMIT");
        // A transaction the server had already failed answers its COMMIT with ROLLBACK.
        if (status == kOk && conn_->last_tag() != "COMMIT") status = kTransactionError;
    }
    if (conn_->in_transaction()) conn_->command("ROLLBACK");
    txn_ = Txn::None;
    return status;
}

int PgFile::abort_transaction() {
    if (txn_ == Txn::None) return kEndWithoutBegin;
    drop_batch();
    if (conn_->session() == txn_session_ && conn_->in_transaction()) conn_->command("ROLLBACK");
    txn_ = Txn::None;
    return kOk;
}

class PgStore final : public KeyedStore {
public:
    PgStore() : pool_(std::make_shared<Pool>()) {}

    int create(const std::string& name, const uint8_t* spec, uint16_t length,
               bool keep_existing) override;
    int open(const std::string& name, bool read_only, std::unique_ptr<KeyedFile>& file) override;
    int exists(const std::string& name) override;
    int remove(const std::string& name) override;
    int list(const char pattern[11], std::vector<StoredFile>& files) override;

private:
    int ensure_catalog();
    int replace(const std::string& name, const FileDef& def, bool keep_existing);
    int drop(const std::string& name);
    int lock_entry(const std::string& name, bool& found, bool& read_only);
    int drop_entry(const std::string& name);

    std::shared_ptr<Pool> pool_;
};

// The catalog table, made on the first create (two PCs may race to make it).
int PgStore::ensure_catalog() {
    Connection& c = pool_->catalog;
    if (int st = c.ensure()) return st;
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + catalog_of(c) +
                            " (name TEXT PRIMARY KEY, spec BYTEA NOT NULL, record_count BIGINT "
                            "NOT NULL, next_sequence BIGINT NOT NULL, read_only BOOLEAN NOT NULL "
                            "DEFAULT FALSE, modified BIGINT NOT NULL)";
    int st = c.command(sql);
    if (st != kOk && c.alive()) st = c.command(sql);
    return st;
}

// In one transaction: the old file of that name goes, the new one comes, whole.
int PgStore::replace(const std::string& name, const FileDef& def, bool keep_existing) {
    Connection& c = pool_->catalog;
    const std::string table = quoted(c.schema()) + "." + quoted(name);
    bool found = false, read_only = false;
    if (int st = lock_entry(name, found, read_only)) return st;
    if (found) {
        if (keep_existing) return kFileExists;
        if (read_only) return kAccessDenied;
        if (int st = drop_entry(name)) return st;
    }
    std::string cols;
    for (size_t k = 0; k < def.keys.size(); ++k) {
        const std::string n = std::to_string(k);
        cols += ", k" + n + " BYTEA, s" + n + " BIGINT NOT NULL";
    }
    if (int st = c.command("CREATE TABLE " + table +
                           " (id BIGINT PRIMARY KEY, size INTEGER NOT NULL, data BYTEA NOT NULL" +
                           cols + ")"))
        return st == kNotKeyedFile ? kCreationError : st;
    for (size_t k = 0; k < def.keys.size(); ++k) {
        const std::string n = std::to_string(k), kn = "k" + n;
        if (int st = c.command("CREATE INDEX " + quoted(name + " " + kn) + " ON " + table + " (" +
                               kn + ", s" + n + ") WHERE " + kn + " IS NOT NULL"))
            return st;
        if (!def.keys[k].duplicates())
            if (int st = c.command("CREATE UNIQUE INDEX " + quoted(name + " u" + n) + " ON " +
                                   table + " (" + kn + ") WHERE " + kn + " IS NOT NULL"))
                return st;
    }
    Params row;
    row.text(name);
    row.bytes(def.spec.data(), static_cast<int>(def.spec.size()));
    Result added;
    return c.once("INSERT INTO " + catalog_of(c) +
                      " (name, spec, record_count, next_sequence, read_only, modified) VALUES "
                      "(CAST($1 AS TEXT), CAST($2 AS BYTEA), 0, 0, FALSE, " +
                      std::string(kModifiedNow) + ")",
                  row, added);
}

int PgStore::create(const std::string& name, const uint8_t* spec, uint16_t length,
                    bool keep_existing) {
    if (!store_name(name)) return kInvalidFileName;
    FileDef def;
    if (int st = detail::parse_spec(spec, length, def)) return st;
    for (PgFile* f : g_open_files)
        if (f->name() == name) return keep_existing ? kFileExists : kFileBusy;
    if (int st = ensure_catalog()) return st;
    Connection& c = pool_->catalog;
    if (int st = c.command("BEGIN")) return st;
    int status = replace(name, def, keep_existing);
    if (status == kOk) status = c.command("COMMIT");
    if (status == kOk && c.last_tag() != "COMMIT") status = kCreationError;
    if (c.in_transaction()) c.command("ROLLBACK");
    return status;
}

int PgStore::open(const std::string& name, bool read_only, std::unique_ptr<KeyedFile>& file) {
    if (!store_name(name)) return kInvalidFileName;
    std::unique_ptr<Connection> conn = pool_->take();
    if (int st = conn->ensure()) return st;
    Params p;
    p.text(name);
    Result r;
    int st = conn->once(
        "SELECT spec, read_only FROM " + catalog_of(*conn) + " WHERE name = CAST($1 AS TEXT)", p, r,
        true);
    if (st == kOk && PQntuples(r.get()) != 1) st = kFileNotFound;
    FileDef def;
    if (st == kOk) {
        int n = 0;
        const uint8_t* spec = column_bytes(r.get(), 0, 0, n);
        if (detail::parse_spec(spec, static_cast<size_t>(n), def) != kOk) st = kNotKeyedFile;
    }
    if (st != kOk) {
        pool_->give_back(std::move(conn));
        return st;
    }
    const bool marked = PQgetlength(r.get(), 0, 1) == 1 && PQgetvalue(r.get(), 0, 1)[0];
    file =
        std::make_unique<PgFile>(pool_, std::move(conn), name, std::move(def), read_only || marked);
    return kOk;
}

int PgStore::exists(const std::string& name) {
    if (!store_name(name)) return kInvalidFileName;
    Connection& c = pool_->catalog;
    if (int st = c.ensure()) return st;
    Params p;
    p.text(name);
    Result r;
    int st =
        c.once("SELECT 1 FROM " + catalog_of(c) + " WHERE name = CAST($1 AS TEXT)", p, r, true);
    if (st != kOk) return st;
    return PQntuples(r.get()) == 1 ? kOk : kFileNotFound;
}

// Locks the catalog row of a file for the transaction: whether there is one, and whether it
// is marked read-only.
int PgStore::lock_entry(const std::string& name, bool& found, bool& read_only) {
    Connection& c = pool_->catalog;
    Params p;
    p.text(name);
    Result r;
    if (int st = c.once(
            "SELECT read_only FROM " + catalog_of(c) + " WHERE name = CAST($1 AS TEXT) FOR UPDATE",
            p, r))
        return st;
    found = PQntuples(r.get()) == 1;
    read_only = found && PQgetlength(r.get(), 0, 0) == 1 && PQgetvalue(r.get(), 0, 0)[0];
    return kOk;
}

// Drops a file's table and its catalog row.
int PgStore::drop_entry(const std::string& name) {
    Connection& c = pool_->catalog;
    if (int st = c.command("DROP TABLE IF EXISTS " + quoted(c.schema()) + "." + quoted(name)))
        return st;
    Params p;
    p.text(name);
    Result gone;
    return c.once("DELETE FROM " + catalog_of(c) + " WHERE name = CAST($1 AS TEXT)", p, gone);
}

int PgStore::drop(const std::string& name) {
    bool found = false, read_only = false;
    if (int st = lock_entry(name, found, read_only)) return st;
    if (!found) return kFileNotFound;
    if (read_only) return kAccessDenied;
    return drop_entry(name);
}

// A read-only file (read_only set in the catalog) is refused, as DOS refuses it.
int PgStore::remove(const std::string& name) {
    if (!store_name(name)) return kAccessDenied;
    Connection& c = pool_->catalog;
    if (int st = c.ensure()) return st;
    if (int st = c.command("BEGIN")) return st;
    int status = drop(name);
    if (status == kOk) status = c.command("COMMIT");
    if (status == kOk && c.last_tag() != "COMMIT") status = kIoError;
    if (c.in_transaction()) c.command("ROLLBACK");
    return status;
}

// The catalog's files whose names match, with their record totals; a store that has no
// catalog yet has no files.
int PgStore::list(const char pattern[11], std::vector<StoredFile>& files) {
    files.clear();
    Connection& c = pool_->catalog;
    if (int st = c.ensure()) return st;
    Params none;
    Result r;
    int st = c.once("SELECT name, read_only, record_count, modified, spec FROM " + catalog_of(c),
                    none, r, true);
    if (st == kFileNotFound) return kOk;
    if (st != kOk) return st;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        StoredFile f;
        f.name.assign(PQgetvalue(r.get(), row, 0),
                      static_cast<size_t>(PQgetlength(r.get(), row, 0)));
        if (!store_name(f.name) || !dos::matches_form(pattern, f.name)) continue;
        // A file whose count or time is impossible is listed all the same (its open then says
        // it is damaged), never left out as if it were not there.
        int64_t count = 0, modified = 0;
        if (!column_int(r.get(), row, 2, count) || count < 0 || count > UINT32_MAX) count = 0;
        if (!column_int(r.get(), row, 3, modified)) modified = 0;
        f.read_only = PQgetlength(r.get(), row, 1) == 1 && PQgetvalue(r.get(), row, 1)[0];
        f.record_count = count;
        f.modified = modified;
        FileDef def;
        int n = 0;
        const uint8_t* spec = column_bytes(r.get(), row, 4, n);
        if (detail::parse_spec(spec, static_cast<size_t>(n), def) == kOk)
            f.size = def.spec.size() +
                     static_cast<uint64_t>(count) * static_cast<uint64_t>(def.record_length);
        files.push_back(std::move(f));
    }
    std::sort(files.begin(), files.end(),
              [](const StoredFile& a, const StoredFile& b) { return a.name < b.name; });
    return kOk;
}

}  // namespace

bool pg_store_names_server(const std::string& connection) {
    if (connection.empty()) return false;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    PQfreemem(error);  // its text may quote the string, password and all: never shown
    if (!options) return false;
    PQconninfoFree(options);
    return true;
}

void pg_store_configure(const std::string& connection) { g_connection = connection; }

bool pg_store_probe(std::string& problem) {
    Connection c(true);
    if (c.ensure() == kOk) return true;
    const std::string& why = c.refusal();
    // The server answered and said no; one busy starting or stopping, or none reached, may
    // well take the connection later.
    auto says = [&](const char* words) { return why.find(words) != std::string::npos; };
    const bool refused = (says("FATAL:") || says("no password supplied")) && !says("starting up") &&
                         !says("shutting down") && !says("too many");
    if (!refused) return true;
    problem = why.substr(0, why.find_last_not_of("\n ") + 1);
    return false;
}

std::unique_ptr<KeyedStore> make_pg_store(const std::string&) {
    return std::make_unique<PgStore>();
}

void pg_store_idle() {
    for (PgFile* f : g_open_files) f->drop_batch();
}

void pg_store_set_busy_wait(int milliseconds) { g_busy_wait_ms = std::max(0, milliseconds); }

}  // namespace keyed
