// The PostgreSQL server the tests may use: the throw-away one scripts/test.sh starts, named by
// PENROSTER_TEST_PG (a libpq keyword string). Each test process keeps its lists in a schema of
// its own, so tests that run side by side never meet.
#pragma once
#include <string>

// Chooses the server for the PostgreSQL store (a fresh schema of this process) and gives its
// connection string. False, with `why`, when no server is named or it cannot be reached.
bool pg_test_server(std::string& connection, std::string& why);
