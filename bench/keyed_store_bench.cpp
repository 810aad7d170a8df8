// The keyed store on a mailing-list file of a million records: inserts, get next and previous,
// get equal and greater-or-equal, stat and peak memory, each beside the same work done
// directly with prepared SQLite statements on a table of the same shape.
//
//   keyed_store_bench [records] [directory]      (default 1000000 records in /tmp)
//
// Two lists are measured, each in its own child process so its peak memory is its own:
// "normal" (last names drawn from a few hundred, common ones often; Key, Company and Zip
// sometimes empty) and "one Last" (every record with the same empty Last, as a list typed
// without last names). Timed driver, not a test.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_lists.h"
#include "core/mailing_list.h"
#include "platform/host/dos_names.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using bench::Random;

// The direct form: the same table and indexes, written and read with prepared statements.
struct Direct {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* forward = nullptr;
    sqlite3_stmt* backward = nullptr;
    sqlite3_stmt* from = nullptr;
    sqlite3_stmt* count = nullptr;

    void open(const std::string& path) {
        std::remove(path.c_str());
        sqlite3_open(path.c_str(), &db);
        std::string schema =
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
            "CREATE TABLE records(id INTEGER PRIMARY KEY, size INTEGER NOT NULL";
        std::string cols, params;
        for (int k = 0; k < 4; ++k) {
            std::string n = std::to_string(k);
            schema += ", k" + n + " BLOB, s" + n + " INTEGER NOT NULL";
            cols += ", k" + n + ", s" + n;
            params += ", ?, ?";
        }
        schema += ", data BLOB NOT NULL);";
        for (int k = 0; k < 4; ++k) {
            std::string n = std::to_string(k);
            schema += "CREATE INDEX records_key" + n + " ON records(k" + n + ", s" + n +
                      ") WHERE k" + n + " IS NOT NULL;";
        }
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
        std::string ins = "INSERT INTO records(size, data" + cols + ") VALUES (?, ?" + params + ")";
        sqlite3_prepare_v2(db, ins.c_str(), -1, &insert, nullptr);
        const char* sel = "SELECT id, size, data, k0, s0 FROM records ";
        sqlite3_prepare_v2(db, (std::string(sel) + "WHERE k0 IS NOT NULL ORDER BY k0, s0").c_str(),
                           -1, &forward, nullptr);
        sqlite3_prepare_v2(
            db, (std::string(sel) + "WHERE k0 IS NOT NULL ORDER BY k0 DESC, s0 DESC").c_str(), -1,
            &backward, nullptr);
        sqlite3_prepare_v2(db, (std::string(sel) + "WHERE k0 >= ?1 ORDER BY k0, s0").c_str(), -1,
                           &from, nullptr);
        sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &count, nullptr);
    }
    void add(const uint8_t* r, int64_t sequence) {
        sqlite3_bind_int(insert, 1, kRecordLength);
        sqlite3_bind_blob(insert, 2, r, kRecordLength, SQLITE_STATIC);
        for (int k = 0; k < 4; ++k) {
            const uint8_t* key = index_key(r, k);
            bool null = false;
            if (kIndexes[k].flags & 8) {
                null = true;
                for (int i = 0; i < kIndexes[k].length; ++i) null = null && key[i] == 0;
            }
            if (null) sqlite3_bind_null(insert, 3 + 2 * k);
            else sqlite3_bind_blob(insert, 3 + 2 * k, key, kIndexes[k].length, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 4 + 2 * k, sequence);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // Steps a statement over every row, copying each record and key out as a get would.
    long walk(sqlite3_stmt* s) {
        uint8_t r[kRecordLength], key[16];
        long n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::memcpy(r, sqlite3_column_blob(s, 2),
                        static_cast<size_t>(sqlite3_column_bytes(s, 2)));
            std::memcpy(key, sqlite3_column_blob(s, 3),
                        static_cast<size_t>(sqlite3_column_bytes(s, 3)));
            ++n;
        }
        sqlite3_reset(s);
        return n;
    }
    bool seek(const uint8_t* value, uint8_t* r) {
        sqlite3_bind_blob(from, 1, value, 15, SQLITE_STATIC);
        bool found = sqlite3_step(from) == SQLITE_ROW;
        if (found) std::memcpy(r, sqlite3_column_blob(from, 2), kRecordLength);
        sqlite3_reset(from);
        return found;
    }
    void close() {
        for (sqlite3_stmt* s : {insert, forward, backward, from, count}) sqlite3_finalize(s);
        sqlite3_close(db);
    }
};

// The ratio is always time over the direct form's time: above 1 is slower than direct.
void report(const char* what, double ours, double direct, const char* unit, bool rate = false) {
    std::printf("  %-34s %12.2f %-9s direct %12.2f   ratio %.2f\n", what, ours, unit, direct,
                rate ? direct / ours : ours / direct);
}

int run_list(bool one_last, long n, const std::string& dir) {
    std::printf("%s list, %ld records\n", one_last ? "one-Last" : "normal", n);
    dos::set_home(dir);
    // Last names: 400 of them, the first ones far more common; none drawn in the one-Last list.
    const std::vector<std::string> lasts = bench::make_last_names(400);
    const std::vector<std::string> no_lasts;
    const std::vector<std::string>& drawn = one_last ? no_lasts : lasts;
    uint8_t block[kPositionBlockSize] = {};
    uint8_t spec[kFileSpecSize];
    build_file_spec(spec);
    char name[] = "BENCH.PRX ";
    uint16_t length = kFileSpecSize;
    uint8_t key[16] = {};
    if (record_call(kOpCreate, block, spec, length, name, 0) ||
        record_call(kOpOpen, block, nullptr, length, name, 1)) {
        std::printf("cannot create the file\n");
        return 1;
    }
    Direct direct;
    direct.open(dir + "/DIRECT.DB");

    // Inserts, one transaction each, both ways over the same records.
    uint8_t r[kRecordLength];
    Random rng{1};
    auto start = Clock::now();
    for (long i = 0; i < n; ++i) {
        bench::make_contact(rng, drawn, r);
        length = kRecordLength;
        if (record_call(kOpInsert, block, r, length, key, 0) != kStatusOk) return 1;
    }
    double ours = seconds_since(start);
    rng = Random{1};
    start = Clock::now();
    for (long i = 0; i < n; ++i) {
        bench::make_contact(rng, drawn, r);
        direct.add(r, i + 1);
    }
    double theirs = seconds_since(start);
    rng = Random{1};
    start = Clock::now();
    for (long i = 0; i < n; ++i) bench::make_contact(rng, drawn, r);
    double making = seconds_since(start);  // the record generator, taken off both
    report("insert (records/s)", n / (ours - making), n / (theirs - making), "/s", true);

    // Walks: get first then next to the end; get last then previous to the start.
    for (bool forward : {true, false}) {
        keyed::keyed_store_idle();
        long steps = 0;
        start = Clock::now();
        length = kRecordLength;
        int st = record_call(forward ? kOpGetFirst : kOpGetLast, block, r, length, key, 0);
        while (st == kStatusOk) {
            ++steps;
            length = kRecordLength;
            st = record_call(forward ? kOpGetNext : kOpGetPrevious, block, r, length, key, 0);
        }
        ours = seconds_since(start) / static_cast<double>(steps) * 1e6;
        start = Clock::now();
        long direct_steps = direct.walk(forward ? direct.forward : direct.backward);
        theirs = seconds_since(start) / static_cast<double>(direct_steps) * 1e6;
        report(forward ? "get next (us)" : "get previous (us)", ours, theirs, "us");
        if (steps != n || direct_steps != n)
            std::printf("  (walked %ld / %ld)\n", steps, direct_steps);
    }

    // Get next after every wait for a key: each one seeks again from (key, sequence).
    {
        const long m = n < 100000 ? n : 100000;
        length = kRecordLength;
        record_call(kOpGetFirst, block, r, length, key, 0);
        start = Clock::now();
        for (long i = 1; i < m; ++i) {
            keyed::keyed_store_idle();
            length = kRecordLength;
            record_call(kOpGetNext, block, r, length, key, 0);
        }
        std::printf("  %-34s %12.2f us\n", "get next after idle (us)",
                    seconds_since(start) / static_cast<double>(m - 1) * 1e6);
    }

    // Get equal and greater-or-equal at random values.
    const long lookups = 100000;
    std::vector<std::array<uint8_t, 16>> equal_keys(lookups), ge_keys(lookups);
    Random pick{3};
    for (long i = 0; i < lookups; ++i) {
        equal_keys[i].fill(0);
        ge_keys[i].fill(0);
        if (!one_last) {
            std::strncpy(reinterpret_cast<char*>(equal_keys[i].data()),
                         lasts[pick.below(400)].c_str(), 15);
            std::string prefix = lasts[pick.below(400)].substr(0, 1 + pick.below(3));
            std::strncpy(reinterpret_cast<char*>(ge_keys[i].data()), prefix.c_str(), 15);
        }
    }
    for (bool equal : {true, false}) {
        auto& keys = equal ? equal_keys : ge_keys;
        int misses = 0;
        start = Clock::now();
        for (long i = 0; i < lookups; ++i) {
            std::memcpy(key, keys[i].data(), 16);
            length = kRecordLength;
            if (record_call(equal ? kOpGetEqual : kOpGetGreaterEqual, block, r, length, key, 0))
                ++misses;
        }
        ours = seconds_since(start) / lookups * 1e6;
        start = Clock::now();
        for (long i = 0; i < lookups; ++i) direct.seek(keys[i].data(), r);
        theirs = seconds_since(start) / lookups * 1e6;
        report(equal ? "get equal (us)" : "get greater-or-equal (us)", ours, theirs, "us");
        if (misses) std::printf("  (%d not found)\n", misses);
    }

    // Stat against COUNT(*).
    {
        uint8_t area[kFileSpecSize];
        const int calls = 1000;
        start = Clock::now();
        for (int i = 0; i < calls; ++i) {
            length = kFileSpecSize;
            record_call(kOpStat, block, area, length, key, 0);
        }
        ours = seconds_since(start) / calls * 1e6;
        start = Clock::now();
        sqlite3_step(direct.count);
        long counted = sqlite3_column_int64(direct.count, 0);
        sqlite3_reset(direct.count);
        theirs = seconds_since(start) * 1e6;
        std::printf("  %-34s %12.2f us        COUNT(*) %10.0f us   (total %u / %ld)\n", "stat (us)",
                    ours, theirs, file_spec_record_total(area), counted);
    }

    record_call(kOpStop, block, nullptr, length, key, 0);
    direct.close();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  %-34s %12.1f MB\n", "peak memory", usage.ru_maxrss / 1024.0);
    std::remove((dir + "/BENCH.PRX").c_str());
    std::remove((dir + "/DIRECT.DB").c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = argc > 2 ? argv[2] : "/tmp";
    std::printf("SQLite %s\n", sqlite3_libversion());
    int failures = 0;
    for (bool one_last : {false, true}) {
        std::fflush(stdout);
        pid_t child = fork();
        if (child == 0) {
            int rc = run_list(one_last, n, dir);
            std::fflush(stdout);
            _exit(rc);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failures;
    }
    return failures;
}
