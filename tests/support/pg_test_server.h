// The PostgreSQL server the tests may use: the throw-away one scripts/test.sh starts, named by
// PENROSTER_TEST_PG (a libpq keyword string). Each test process keeps its lists in a schema of
// its own, so tests that run side by side never meet.
#pragma once
#include <string>

// Chooses the server for the PostgreSQL store (a fresh schema of this process) and gives its
// connection string. False, with `why`, when no server is named or it cannot be reached.
bool pg_test_server(std::string& connection, std::string& why);

// Removes every file the record manager's store holds (a test's lists on the server), then puts
// the SQLite store back: the end of a test that ran on the server.
void pg_test_remove_files();

// A server of a test's own (scripts/pg_test_server.sh), for a test that kills it and starts it
// again. Stopped and removed with the object.
class OwnPgServer {
public:
    OwnPgServer() = default;
    OwnPgServer(const OwnPgServer&) = delete;
    OwnPgServer& operator=(const OwnPgServer&) = delete;
    ~OwnPgServer();

    // Whether the tests have servers at all (PENROSTER_TEST_PG, which scripts/test.sh sets);
    // `why` when not, for the test's skip.
    static bool available(std::string& why);
    // Starts it. False, with `why`, where the tests have no server (PENROSTER_TEST_PG unset) or
    // it cannot be started.
    bool start(std::string& why);
    // Starts it and chooses it for the PostgreSQL store, a change waiting `busy_wait_ms` for a
    // record another connection holds.
    bool start_and_choose(int busy_wait_ms, std::string& why);
    // Its libpq connection string (keywords, its password file named).
    const std::string& connection() const { return connection_; }
    // Kills it at once, as a crash would; starts it again. True when the script did.
    bool kill();
    bool restart();

private:
    bool script(const char* what) const;

    std::string script_, dir_, connection_;
};
