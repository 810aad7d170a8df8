#include "support/pg_test_server.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/pg_store.h"

bool pg_test_server(std::string& connection, std::string& why) {
    const char* server = std::getenv("PENROSTER_TEST_PG");
    if (!server || !*server) {
        why = "no server (PENROSTER_TEST_PG is not set; scripts/test.sh starts one)";
        return false;
    }
    // One schema a process: made on first use, empty; the cluster is thrown away at the end.
    static std::string schema;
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
        PGresult* r = PQexec(
            c, ("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name).c_str());
        const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!made) why = std::string("cannot make a schema: ") + PQerrorMessage(c);
        PQclear(r);
        PQfinish(c);
        if (!made) return false;
        schema = name;
    }
    connection = std::string(server) + " options='-csearch_path=" + schema + "'";
    keyed::pg_store_configure(connection);
    keyed::pg_store_set_busy_wait(50);
    return true;
}
