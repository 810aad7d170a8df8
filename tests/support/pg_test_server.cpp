/*
 * Gives tests a PostgreSQL store in two ways: a schema on the shared server, or a whole server run
 * through a shell script. Both end by configuring the keyed store with a connection string and a
 * busy wait. An owned server's start must come first, since it fills in the script path, directory
 * and connection that the other calls use.
 */
#include "support/pg_test_server.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/keyed/keyed_store.h"
#include "platform/keyed/pg_store.h"
#include "platform/keyed/record_manager.h"

bool pg_test_server(std::string& connection, std::string& why) {
    const char* server = std::getenv("PENROSTER_TEST_PG");
    if (!server || !*server) {
        why = "no server (PENROSTER_TEST_PG is not set; scripts/test.sh starts one)";
        return false;
    }
    // One schema a process: made on first use, empty; the cluster is thrown away at the end.
    static std::string schema;
    // Later calls in the process skip this block and reuse the schema with whatever it holds.
    if (schema.empty()) {
        PGconn* c = PQconnectdb(server);
        if (PQstatus(c) != CONNECTION_OK) {
            why = std::string("the server cannot be reached: ") + PQerrorMessage(c);
            PQfinish(c);
            return false;
        }
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        const std::string name = "test_" + std::to_string(::getpid());
        // Process ids come round again, so a schema of the same name may be left on the server.
        // PQexec reports the last statement, or the one that failed.
        PGresult* r = PQexec(
            c, ("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name).c_str());
        const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        if (!made) why = std::string("cannot make a schema: ") + PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!made) return false;
        // Set only after success, so a failed call leaves it empty and the next one tries again.
        schema = name;
    }
    // Each connection opened with this string starts in the schema, so unqualified table names
    // resolve there.
    connection = std::string(server) + " options='-csearch_path=" + schema + "'";
    keyed::pg_store_configure(connection);
    keyed::pg_store_set_busy_wait(50);
    return true;
}

OwnPgServer::~OwnPgServer() {
    // The directory stays empty until the script has printed one, so an object that never started
    // runs nothing.
    if (!dir_.empty()) script("stop");
}

bool OwnPgServer::available(std::string& why) {
    if (std::getenv("PENROSTER_TEST_PG") && std::getenv("PENROSTER_SOURCE_DIR")) return true;
    why = "no server (PENROSTER_TEST_PG is not set; scripts/test.sh starts one)";
    return false;
}

bool OwnPgServer::start_and_choose(int busy_wait_ms, std::string& why) {
    if (!start(why)) return false;
    keyed::pg_store_configure(connection_);
    keyed::pg_store_set_busy_wait(busy_wait_ms);
    return true;
}

bool OwnPgServer::start(std::string& why) {
    if (!available(why)) return false;
    script_ = std::string(std::getenv("PENROSTER_SOURCE_DIR")) + "/scripts/pg_test_server.sh";
    FILE* p = popen((script_ + " start").c_str(), "r");
    char line[512] = {};
    const bool read = p && std::fgets(line, sizeof line, p) != nullptr;
    // pclose comes before the test of read, so the pipe is closed and the script reaped even when
    // no line came.
    const bool started = p && pclose(p) == 0 && read;
    if (!started) {
        why = "scripts/pg_test_server.sh start failed";
        return false;
    }
    dir_ = line;
    // Drops the newline fgets keeps; a line of only a newline gives npos + 1, which is 0, and
    // empties the string.
    dir_.erase(dir_.find_last_not_of('\n') + 1);
    std::ifstream env(dir_ + "/env");
    const std::string name = "PENROSTER_TEST_PG='";
    // Takes what stands between the quotes: the prefix is cut off the front and the closing quote
    // off the end.
    for (std::string entry; std::getline(env, entry);)
        if (entry.compare(0, name.size(), name) == 0)
            connection_ = entry.substr(name.size(), entry.size() - name.size() - 1);
    if (connection_.empty()) why = "the server's env file names no connection";
    return !connection_.empty();
}

bool OwnPgServer::kill() { return script("kill"); }
bool OwnPgServer::restart() { return script("restart"); }

bool OwnPgServer::script(const char* what) const {
    return std::system((script_ + " " + what + " " + dir_).c_str()) == 0;
}

void pg_test_remove_files() {
    record_manager_reset();
    std::vector<keyed::StoredFile> files;
    keyed::KeyedStore& store = record_manager_store();
    // The names are gathered in full before the first removal, so removing does not disturb the
    // listing.
    if (store.list("???????????", files) == keyed::kOk)
        for (const keyed::StoredFile& f : files) store.remove(f.name);
    record_manager_set_store(nullptr);
}
