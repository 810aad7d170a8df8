// The stores of keyed files the record-manager suite runs on: one line a store. A store that
// needs a server gives an `available` check, and its tests are skipped where it is absent.
#include "platform/keyed/pg_store.h"
#include "platform/keyed/sqlite_store.h"
#include "store_fixture.h"
#include "support/pg_test_server.h"

namespace {
bool postgresql_available(std::string& why) {
    std::string connection;
    return pg_test_server(connection, why);
}
}  // namespace

const std::vector<StoreUnderTest>& stores_under_test() {
    static const std::vector<StoreUnderTest> stores = {
        {"Sqlite", keyed::make_sqlite_store},
        {"Postgresql", keyed::make_pg_store, postgresql_available},
    };
    return stores;
}
