// The keyed store on a PostgreSQL server, through record_call, over the Unix socket and over
// TCP to 127.0.0.1: inserts, get next (read ahead, and after every key wait), get equal, each
// beside the same statement done directly with libpq prepared statements in the same run.
//
//   pg_store_bench [records]      (default 100000)
//
// The server is the one PENROSTER_TEST_PG and PENROSTER_TEST_PG_TCP name, or else a throw-away
// one this driver starts with scripts/pg_test_server.sh (and removes at the end). Each
// transport is measured in a child process of its own. Timed driver, not a test.
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "core/mailing_list.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/pg_store.h"
#include "platform/keyed/record_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both figures are microseconds per operation, so a ratio above 1 means record_call was slower:
// 150 beside 100 prints as ratio 1.50.
void report(const char* what, double ours, double direct) {
    std::printf("  %-40s %9.2f us   direct %9.2f us   ratio %.2f\n", what, ours, direct,
                ours / direct);
}

// Tells whether index k leaves this record out. Only an index whose flags hold 8 can do so, and
// then only when every byte of the key is zero; one nonzero byte is enough to index it. The
// inserts below turn true into an SQL NULL for that key column.
bool null_key(const uint8_t* r, int k) {
    if (!(kIndexes[k].flags & 8)) return false;
    const uint8_t* key = index_key(r, k);
    for (int i = 0; i < kIndexes[k].length; ++i)
        if (key[i] != 0) return false;
    return true;
}

// libpq by hand: the statements the store sends, prepared once, on the tables of DIRECT.PRX.
struct Direct {
    // Opened by open and closed by run_transport with PQfinish; the struct has no destructor that
    // would do it.
    PGconn* c = nullptr;

    // DIRECT.PRX must exist before this runs, because the server resolves table and column names
    // while preparing. False means no connection, or a statement the server refused.
    bool open(const std::string& connection) {
        c = PQconnectdb(connection.c_str());
        if (PQstatus(c) != CONNECTION_OK) return false;
        const std::string t = "\"DIRECT.PRX\"", cat = "penroster_files";
        std::string cols, values;
        // Adds a key column and a sequence column for each of the four indexes. In the insert, $1
        // to $3 are name, size and data, so k = 0 takes $4 and k = 3 takes $7, the order in which
        // add fills its arrays.
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            cols += ", k" + n + ", s" + n;
            values += ", CAST($" + std::to_string(4 + k) + " AS BYTEA), d.q";
        }
        // One statement both takes the sequence and stores the row. RETURNING gives the value
        // after the increment, so a counter at 5 becomes 6, and 6 is the id and all four s
        // columns. With no catalog row of that name, or the counter at its limit, d is empty and
        // nothing is inserted; add notices by the missing returned row.
        const std::string insert =
            "WITH d AS (UPDATE " + cat +
            " SET next_sequence = next_sequence + 1, modified = CAST(EXTRACT(EPOCH FROM "
            "CURRENT_TIMESTAMP) AS BIGINT), record_count = record_count + 1 WHERE name = CAST($1 "
            "AS TEXT) AND next_sequence < 4294967295 RETURNING next_sequence AS q) INSERT INTO " +
            t + " (id, size, data" + cols + ") SELECT d.q, CAST($2 AS INTEGER), CAST($3 AS BYTEA)" +
            values + " FROM d RETURNING id";
        // The order of these columns matters: after and seek fetch data, k0 and s0 by position, as
        // 2, 3 and 4.
        const std::string sel = "SELECT id, size, data, k0, s0 FROM " + t + " WHERE k0 IS NOT NULL";
        // Comparing the pair, not the key alone, steps through duplicate keys without skipping or
        // repeating one: after (Adams, 7) comes (Adams, 9), and only then (Baker, 2).
        const std::string next = sel +
                                 " AND (k0, s0) > (CAST($1 AS BYTEA), CAST($2 AS BIGINT)) ORDER BY "
                                 "k0, s0 LIMIT CAST($3 AS BIGINT)";
        // Includes the key itself, and among equal keys gives the lowest sequence first.
        const std::string from =
            sel + " AND k0 >= CAST($1 AS BYTEA) ORDER BY k0, s0 LIMIT CAST($2 AS BIGINT)";
        std::string plain_values;
        // Here the keys start at $3, since the size is written into the statement as a literal.
        // $1, the id, also serves as the sequence of all four keys.
        for (int k = 0; k < 4; ++k)
            plain_values += ", CAST($" + std::to_string(3 + k) + " AS BYTEA), CAST($1 AS BIGINT)";
        const std::string plain = "INSERT INTO " + t + " (id, size, data" + cols +
                                  ") VALUES (CAST($1 AS BIGINT), " + std::to_string(kRecordLength) +
                                  ", CAST($2 AS BYTEA)" + plain_values + ")";
        return prepare("insert", insert) && prepare("plain", plain) && prepare("next", next) &&
               prepare("from", from);
    }
    bool prepare(const char* name, const std::string& sql) {
        // No parameter types are passed, so the server takes them from the CASTs in the text. The
        // binary values sent later must match these in width: 8 bytes for a BIGINT, 4 for an
        // INTEGER.
        PGresult* r = PQprepare(c, name, sql.c_str(), 0, nullptr);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::printf("prepare %s: %s", name, PQerrorMessage(c));
        PQclear(r);
        return ok;
    }
    // Writes the low n bytes of v with the highest first, the byte order of PostgreSQL's binary
    // integers: 1000 in 4 bytes becomes 00 00 03 E8.
    static void big(char* p, uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
    }
    bool add(const uint8_t* r) {
        char size[4];
        big(size, kRecordLength, 4);
        const char* values[7] = {"DIRECT.PRX", size, reinterpret_cast<const char*>(r)};
        // Binary parameters are measured by these lengths, not by a closing zero; 10 is the length
        // of the name DIRECT.PRX. The loop below fills entries 3 to 6.
        int lengths[7] = {10, 4, kRecordLength};
        int formats[7] = {1, 1, 1, 1, 1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // A null pointer is how libpq sends NULL; the length beside it is then ignored.
            values[3 + k] =
                null_key(r, k) ? nullptr : reinterpret_cast<const char*>(index_key(r, k));
            lengths[3 + k] = kIndexes[k].length;
        }
        PGresult* res = PQexecPrepared(c, "insert", 7, values, lengths, formats, 1);
        // RETURNING makes a successful insert answer with rows. The row count must be checked too,
        // because an update that matched no catalog row also ends without an error.
        bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
        PQclear(res);
        return ok;
    }
    // A bare INSERT with the id given, as inside a transaction that holds the counters.
    bool add_plain(const uint8_t* r, int64_t id) {
        char id_bytes[8];
        big(id_bytes, static_cast<uint64_t>(id), 8);
        const char* values[6] = {id_bytes, reinterpret_cast<const char*>(r)};
        int lengths[6] = {8, kRecordLength};
        int formats[6] = {1, 1, 1, 1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // These keys sit one place earlier than in add, as no name is sent.
            values[2 + k] =
                null_key(r, k) ? nullptr : reinterpret_cast<const char*>(index_key(r, k));
            lengths[2 + k] = kIndexes[k].length;
        }
        PGresult* res = PQexecPrepared(c, "plain", 6, values, lengths, formats, 1);
        // Without RETURNING, success is reported as COMMAND_OK and not TUPLES_OK.
        bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        return ok;
    }
    // One read of `limit` rows after (key, sequence), each row copied out as a get would.
    int after(const uint8_t* key, int64_t& sequence, int64_t limit, uint8_t* r, uint8_t* key_out) {
        char seq[8], lim[8];
        big(seq, static_cast<uint64_t>(sequence), 8);
        big(lim, static_cast<uint64_t>(limit), 8);
        // key and key_out may be the same buffer, as in the walk below: the call has sent the
        // parameters before any row is copied back.
        const char* values[3] = {reinterpret_cast<const char*>(key), seq, lim};
        int lengths[3] = {15, 8, 8};
        int formats[3] = {1, 1, 1};
        PGresult* res = PQexecPrepared(c, "next", 3, values, lengths, formats, 1);
        // A failed read counts as 0 rows, which the caller takes for the end of the walk.
        int rows = PQresultStatus(res) == PGRES_TUPLES_OK ? PQntuples(res) : 0;
        // Every row goes into the same r, key_out and sequence, so afterwards they hold the last
        // row, which is where the next call goes on.
        for (int i = 0; i < rows; ++i) {
            std::memcpy(r, PQgetvalue(res, i, 2), kRecordLength);
            std::memcpy(key_out, PQgetvalue(res, i, 3), 15);
            const auto* s = reinterpret_cast<const uint8_t*>(PQgetvalue(res, i, 4));
            // Undoes big: the bytes 00 00 00 00 00 00 01 2C give 1 * 256 + 44 = 300.
            sequence = 0;
            for (int b = 0; b < 8; ++b) sequence = sequence << 8 | s[b];
        }
        PQclear(res);
        return rows;
    }
    // Fetches the first row at or after the 15-byte value in key order. r is left as it was when
    // nothing is found.
    bool seek(const uint8_t* value, uint8_t* r) {
        char lim[8];
        big(lim, 1, 8);
        const char* values[2] = {reinterpret_cast<const char*>(value), lim};
        int lengths[2] = {15, 8};
        int formats[2] = {1, 1};
        PGresult* res = PQexecPrepared(c, "from", 2, values, lengths, formats, 1);
        bool found = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
        if (found) std::memcpy(r, PQgetvalue(res, 0, 2), kRecordLength);
        PQclear(res);
        return found;
    }
};

// Creates the list and, given a position block, opens it too. DIRECT.PRX is created with a null
// block, since only libpq works on its table.
bool create(const char* name, uint8_t* block) {
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    uint16_t length = kFileSpecSize;
    return record_call(kOpCreate, block, spec, length, const_cast<char*>(name), 0) == kStatusOk &&
           (!block ||
            record_call(kOpOpen, block, nullptr, length, const_cast<char*>(name), 1) == kStatusOk);
}

int run_transport(const char* transport, const std::string& connection, long n) {
    std::printf("%s, %ld contacts\n", transport, n);
    // The connection and the store are chosen before the first record_call, which already needs
    // them to create the lists.
    keyed::pg_store_configure(connection);
    record_manager_set_store(keyed::make_pg_store);
    uint8_t block[kPositionBlockSize] = {};
    uint8_t key[16] = {};
    uint16_t length = 0;
    if (!create("BENCH.PRX ", block) || !create("DIRECT.PRX ", nullptr)) {
        std::printf("cannot create the lists\n");
        return 1;
    }
    // Comes after create, since preparing the statements needs the table of DIRECT.PRX.
    Direct direct;
    if (!direct.open(connection)) return 1;
    const std::vector<std::string> lasts = bench::make_last_names(400);

    // Each measurement alternates the two ways in rounds of kRound calls, so that what the
    // server and the machine do meanwhile (checkpoints, other programs) falls on both alike.
    constexpr long kRound = 1000;
    uint8_t r[kRecordLength];

    // Inserts, each its own transaction, both ways over the same contacts.
    bench::Random ours_rng{1}, direct_rng{1};
    double ours = 0, theirs = 0;
    for (long done = 0; done < n; done += kRound) {
        // The last round may be short: 2500 records make rounds of 1000, 1000 and 500.
        const long round = std::min(kRound, n - done);
        auto start = Clock::now();
        for (long i = 0; i < round; ++i) {
            // The two generators start from the same seed and each makes one contact per insert,
            // here and in the transactions below. An extra draw on one side would leave the two
            // lists with different contacts.
            bench::make_contact(ours_rng, lasts, r);
            length = kRecordLength;
            if (record_call(kOpInsert, block, r, length, key, 0) != kStatusOk) return 1;
        }
        ours += seconds_since(start);
        start = Clock::now();
        for (long i = 0; i < round; ++i) {
            bench::make_contact(direct_rng, lasts, r);
            if (!direct.add(r)) return 1;
        }
        theirs += seconds_since(start);
    }
    // Total seconds become microseconds per insert: 2 s for 100000 records is 20 us.
    report("insert", ours / n * 1e6, theirs / n * 1e6);

    // Inserts in transactions of kRound, as an import makes them: each of ours in a savepoint
    // of its own (so a refused one leaves the transaction whole), libpq's a bare INSERT.
    ours = theirs = 0;
    const long batched = n < 20000 ? n : 20000;
    for (long done = 0; done < batched; done += kRound) {
        const long round = std::min(kRound, batched - done);
        auto start = Clock::now();
        // Beginning and ending the transaction fall inside the timed part on both sides, so the
        // cost of the commit is spread over the round.
        record_call(kOpBeginTransaction, block, nullptr, length, key, 0);
        for (long i = 0; i < round; ++i) {
            bench::make_contact(ours_rng, lasts, r);
            length = kRecordLength;
            if (record_call(kOpInsert, block, r, length, key, 0) != kStatusOk) return 1;
        }
        if (record_call(kOpEndTransaction, block, nullptr, length, key, 0) != kStatusOk) return 1;
        ours += seconds_since(start);
        start = Clock::now();
        PQclear(PQexec(direct.c, "BEGIN"));
        for (long i = 0; i < round; ++i) {
            bench::make_contact(direct_rng, lasts, r);
            // The ids are made here and do not advance the catalog's counter. They start at
            // 100000000 to keep clear of the ids add took from it; the sixth insert of the second
            // round gets 100001005.
            if (!direct.add_plain(r, 100000000 + done + i)) return 1;
        }
        PQclear(PQexec(direct.c, "COMMIT"));
        theirs += seconds_since(start);
    }
    report("insert in a transaction", ours / batched * 1e6, theirs / batched * 1e6);

    // A walk by get next: read ahead, then with a key wait before every step (a round trip
    // each), beside libpq reading 32 rows a trip and one row a trip.
    const long walk = n < 100000 ? n : 100000;
    for (bool idle : {false, true}) {
        length = kRecordLength;
        // Sets the position the get next calls go on from. It is not timed, and its record is not
        // counted in steps.
        record_call(kOpGetFirst, block, r, length, key, 0);
        // A key of zeros with sequence 0 sorts ahead of the stored rows, so the first direct read
        // starts at the beginning of the index.
        uint8_t at[16] = {};
        int64_t sequence = 0;
        const int64_t batch = idle ? 1 : 32;
        long steps = 0, rows = 0;
        ours = theirs = 0;
        bool ours_end = false, direct_end = false;
        // Each side stops on its own, so one may run rounds alone after the other has ended.
        while (!ours_end || !direct_end) {
            auto start = Clock::now();
            for (long i = 0; i < kRound && !ours_end; ++i) {
                if (idle) keyed::pg_store_idle();
                length = kRecordLength;
                // The limit is tested first, so no get is sent once it is reached. The get first
                // stands for one record, so a walk of 100000 makes at most 99999 steps.
                if (steps + 1 >= walk || record_call(kOpGetNext, block, r, length, key, 0) != 0)
                    ours_end = true;
                else ++steps;
            }
            ours += seconds_since(start);
            start = Clock::now();
            // i counts rows, not trips: a round is 32 trips of 32 rows, or 1000 trips of one.
            for (long i = 0; i < kRound && !direct_end; i += batch) {
                // The limit is tested only between trips, so a batch can run past it: a walk of
                // 1000 reads 1024 rows. The average below divides by the rows really read.
                const int got = rows >= walk ? 0 : direct.after(at, sequence, batch, r, at);
                if (got == 0) direct_end = true;
                rows += got;
            }
            theirs += seconds_since(start);
        }
        report(
            idle ? "get next after a key wait (1 row a trip)" : "get next, read ahead (32 a trip)",
            ours / static_cast<double>(steps) * 1e6, theirs / static_cast<double>(rows) * 1e6);
    }

    // Get equal at random last names.
    const long lookups = n < 20000 ? n : 20000;
    // The keys are drawn before the clock starts, so both sides look up the same names and neither
    // is charged for drawing them.
    std::vector<std::array<uint8_t, 16>> keys(static_cast<size_t>(lookups));
    bench::Random pick{3};
    for (auto& k : keys) {
        k.fill(0);
        // below(400) must agree with the 400 names made above. Copying at most 15 bytes into a
        // zeroed array pads short names with zeros, as a key of fixed length needs, and leaves the
        // sixteenth byte zero.
        std::strncpy(reinterpret_cast<char*>(k.data()), lasts[pick.below(400)].c_str(), 15);
    }
    ours = theirs = 0;
    for (long done = 0; done < lookups; done += kRound) {
        const long end = std::min(lookups, done + kRound);
        auto start = Clock::now();
        for (long i = done; i < end; ++i) {
            std::memcpy(key, keys[static_cast<size_t>(i)].data(), 16);
            length = kRecordLength;
            record_call(kOpGetEqual, block, r, length, key, 0);
        }
        ours += seconds_since(start);
        start = Clock::now();
        for (long i = done; i < end; ++i) direct.seek(keys[static_cast<size_t>(i)].data(), r);
        theirs += seconds_since(start);
    }
    report("get equal", ours / static_cast<double>(lookups) * 1e6,
           theirs / static_cast<double>(lookups) * 1e6);

    // Both users of the lists let go before the tables are removed; the next transport creates
    // lists of the same names.
    PQfinish(direct.c);
    record_call(kOpStop, block, nullptr, length, key, 0);
    keyed::KeyedStore& store = record_manager_store();
    store.remove("BENCH.PRX");
    store.remove("DIRECT.PRX");
    return 0;
}

// The value of NAME in the env file a throw-away server left.
std::string env_value(const std::string& file, const std::string& name) {
    // A file that cannot be opened yields no lines, and so an empty value, the same as a name that
    // is not in it.
    std::ifstream in(file);
    std::string line;
    // The match takes in the =' after the name, so PENROSTER_TEST_PG does not pick up the line of
    // PENROSTER_TEST_PG_TCP. For PGPASSFILE='/x/y', 17 characters, the value starts at 12 and is
    // 17 - 10 - 3 = 4 long, which drops the closing quote.
    while (std::getline(in, line))
        if (line.compare(0, name.size() + 2, name + "='") == 0)
            return line.substr(name.size() + 2, line.size() - name.size() - 3);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::atol(argv[1]) : 100000;
    dos::set_home(bench::bench_dir("/tmp/penroster-pg-bench"));
    // getenv gives null for an unset variable, which a std::string must not be built from; unset
    // and empty are treated alike.
    std::string socket = std::getenv("PENROSTER_TEST_PG") ? std::getenv("PENROSTER_TEST_PG") : "";
    std::string tcp =
        std::getenv("PENROSTER_TEST_PG_TCP") ? std::getenv("PENROSTER_TEST_PG_TCP") : "";
    std::string server_dir;
    // If either is missing, both are replaced, so the two transports are measured on the same
    // server.
    if (socket.empty() || tcp.empty()) {
        const std::string script = std::string(PENROSTER_SOURCE_DIR) + "/scripts/pg_test_server.sh";
        FILE* p = popen((script + " start --tcp").c_str(), "r");
        // The first line the script prints is taken as the server's directory, where its env file
        // is read from.
        char dir[256] = {};
        if (!p || !std::fgets(dir, sizeof dir, p)) return 1;
        pclose(p);
        server_dir = dir;
        server_dir.erase(server_dir.find_last_not_of("\n") + 1);
        socket = env_value(server_dir + "/env", "PENROSTER_TEST_PG");
        tcp = env_value(server_dir + "/env", "PENROSTER_TEST_PG_TCP");
        // libpq reads PGPASSFILE from the environment, which the children forked below inherit.
        setenv("PGPASSFILE", env_value(server_dir + "/env", "PGPASSFILE").c_str(), 1);
    }
    std::printf("libpq %d\n", PQlibVersion());
    int failures = 0;
    const std::pair<const char*, std::string> transports[] = {{"Unix socket", socket},
                                                              {"TCP 127.0.0.1", tcp}};
    for (const auto& [name, connection] : transports) {
        // Text still in the buffer would be copied by fork and printed a second time by the child.
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            int rc = run_transport(name, connection, n);
            // _exit does not flush stdio, so without this the child's report could be lost when
            // the output is a pipe or a file.
            std::fflush(stdout);
            _exit(rc);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal counts as a failure as well. The count becomes the exit
        // status: 0 when both transports ran through, 2 when neither did.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    // server_dir is set only when this run started the server, so one named by the environment is
    // left running.
    if (!server_dir.empty())
        std::system(
            (std::string(PENROSTER_SOURCE_DIR) + "/scripts/pg_test_server.sh stop " + server_dir)
                .c_str());
    return failures;
}
