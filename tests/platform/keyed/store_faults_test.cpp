// The keyed store's writes and syncs under the host's failure plan: the call fails with the
// record manager's status for it, and the file keeps what it held.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/host/host_faults.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "store_fixture.h"

namespace {

using machine::HostFault;

class StoreFaults : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        create_list("CLIENTS", list_);
    }
    void TearDown() override {
        machine::host_fault_clear();
        unsetenv("PENROSTER_SYNC");
        StoreFixture::TearDown();
    }
    // Opens the list again on a store made under PENROSTER_SYNC=full or the default.
    void reopen(bool full_sync) {
        uint16_t length = 0;
        char name[] = "CLIENTS.PRX ";
        ASSERT_EQ(record_call(kOpClose, list_, nullptr, length, name, 0), kStatusOk);
        if (full_sync) setenv("PENROSTER_SYNC", "full", 1);
        else unsetenv("PENROSTER_SYNC");
        record_manager_set_store(keyed::make_sqlite_store);
        ASSERT_EQ(record_call(kOpOpen, list_, nullptr, length, name, 0), kStatusOk);
    }
};

TEST_P(StoreFaults, AWriteOrSyncThatFailsChangesNothing) {
    ASSERT_EQ(insert(list_, contact("Kept", "", "", "", "kept")), kStatusOk);
    struct Case {
        const char* what;
        bool full_sync;
        HostFault plan;
        int status;
    };
    const Case cases[] = {
        {"disk full", false, {machine::kCallStoreWrite, 1, true, ENOSPC}, kStatusDiskFull},
        {"I/O error", false, {machine::kCallStoreWrite, 1, true, EIO}, kStatusIoError},
        {"sync refused", true, {machine::kCallStoreSync, 1, true, EIO}, kStatusIoError},
        {"a full disk at the sync",
         true,
         {machine::kCallStoreSync, 1, true, ENOSPC},
         kStatusDiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(reopen(c.full_sync));
        machine::host_fault_set(c.plan);
        const int status = insert(list_, contact("Lost", "", "", "", "lost"));
        EXPECT_GT(machine::host_fault_failures(), 0);
        machine::host_fault_clear();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(walk(list_, 0, true), std::vector<std::string>{"kept"});
    }
    // By default a commit is not synced once the log has begun (it is at checkpoints); with
    // PENROSTER_SYNC=full every commit is.
    for (const bool full_sync : {false, true}) {
        SCOPED_TRACE(full_sync ? "PENROSTER_SYNC=full" : "the default");
        ASSERT_NO_FATAL_FAILURE(reopen(full_sync));
        ASSERT_EQ(insert(list_, contact("Start", "", "", "", "start")), kStatusOk);
        machine::host_fault_set({machine::kCallStoreSync, 1, true, EIO});
        const int status = insert(list_, contact("Later", "", "", "", "later"));
        EXPECT_EQ(machine::host_fault_count() > 0, full_sync);
        machine::host_fault_clear();
        EXPECT_EQ(status, full_sync ? kStatusIoError : kStatusOk);
    }
    EXPECT_EQ(walk(list_, 0, true), (std::vector<std::string>{"kept", "later", "start", "start"}));
}

// The plan reaches the SQLite store through its file system; a store on a server has its own.
INSTANTIATE_TEST_SUITE_P(Stores, StoreFaults,
                         ::testing::Values(StoreUnderTest{"Sqlite", keyed::make_sqlite_store}),
                         store_test_name);

}  // namespace
