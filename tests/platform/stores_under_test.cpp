// The stores of keyed files the record-manager suite runs on: one line a store. A store that
// needs a server gives an `available` check, and its tests are skipped where it is absent.
#include "platform/sqlite_store.h"
#include "store_fixture.h"

const std::vector<StoreUnderTest>& stores_under_test() {
    static const std::vector<StoreUnderTest> stores = {
        {"Sqlite", keyed::make_sqlite_store},
    };
    return stores;
}
