// The failure plan of the host calls: the n-th counted call fails, once or from then on, with
// the errno asked for, through every seam that asks it (files, the keyed store, the heap).
#include "platform/host/host_faults.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "platform/keyed/record_manager.h"
#include "platform/keyed/sqlite_store.h"
#include "store_fixture.h"
#include "support/machine_fixture.h"
#include "tui/heap.h"

namespace {

using machine::HostFault;

class HostFaults : public MachineFixture {
protected:
    void TearDown() override {
        machine::host_fault_clear();
        MachineFixture::TearDown();
    }
    // The outcome of each call of a little file job: open, three writes, fsync, rename.
    std::vector<int> file_job() {
        machine::HostFileCalls& calls = machine::host_file_calls();
        std::vector<int> errors;
        auto note = [&errors](bool ok) { errors.push_back(ok ? 0 : errno); };
        const int fd = calls.open(path_of("JOB.TMP").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        note(fd >= 0);
        for (int i = 0; i < 3; ++i) note(calls.write(fd, "abc", 3) == 3);
        note(calls.fsync(fd) == 0);
        if (fd >= 0) ::close(fd);
        note(calls.rename(path_of("JOB.TMP").c_str(), path_of("JOB.TXT").c_str()) == 0);
        return errors;
    }
};

TEST_F(HostFaults, TheNthCountedCallFailsOnceOrForGood) {
    struct Case {
        const char* what;
        HostFault plan;
        std::vector<int> errors;  // open, write x3, fsync, rename
        int64_t counted, failed;
    };
    const Case cases[] = {
        {"no plan", {}, {0, 0, 0, 0, 0, 0}, 0, 0},
        {"the first call",
         {machine::kCallAll, 1},
         {ENOSPC, EBADF, EBADF, EBADF, EBADF, ENOENT},
         6,
         1},
        {"the third, once", {machine::kCallAll, 3}, {0, 0, ENOSPC, 0, 0, 0}, 6, 1},
        {"the third, for good",
         {machine::kCallAll, 3, true, EIO},
         {0, 0, EIO, EIO, EIO, EIO},
         6,
         4},
        {"writes only", {machine::kCallWrite, 2, true}, {0, 0, ENOSPC, ENOSPC, 0, 0}, 3, 2},
        {"the fsync", {machine::kCallFsync, 1, false, EIO}, {0, 0, 0, 0, EIO, 0}, 1, 1},
        {"the rename", {machine::kCallRename, 1, false, EACCES}, {0, 0, 0, 0, 0, EACCES}, 1, 1},
        {"past the job", {machine::kCallAll, 7}, {0, 0, 0, 0, 0, 0}, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path_of("JOB.TXT").c_str());
        machine::host_fault_set(c.plan);
        EXPECT_EQ(file_job(), c.errors);
        EXPECT_EQ(machine::host_fault_count(), c.counted);
        EXPECT_EQ(machine::host_fault_failures(), c.failed);
    }
    machine::machine_reset(adapter_, &host);  // a reset clears the plan
    EXPECT_EQ(file_job(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(machine::host_fault_count(), 0);
}

TEST_F(HostFaults, HeapBlocksFailAsTheirCallsCome) {
    machine::host_fault_set({machine::kCallAlloc, 2});
    void* first = heap_alloc(16);
    void* second = heap_alloc(16);
    void* third = heap_alloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    heap_free(first);
    heap_free(third);
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

// The store's writes and syncs: the call fails with the record manager's status for it, and
// the file keeps what it held.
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
