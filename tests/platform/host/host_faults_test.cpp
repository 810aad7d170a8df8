// The failure plan of the host calls: the n-th counted call fails, once or from then on, with
// the errno asked for, through the host's file calls. The keyed store's writes and syncs
// (tests/platform/keyed/store_faults_test.cpp), the heap (tests/tui/heap_test.cpp) and the
// machine's reset (tests/platform/machine/machine_test.cpp) are tested where they live.
#include "platform/host/host_faults.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/host_files.h"
#include "support/home_fixture.h"

namespace {

using machine::HostFault;

class HostFaults : public HomeFixture {
protected:
    void TearDown() override {
        machine::host_fault_clear();
        HomeFixture::TearDown();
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
    machine::host_fault_clear();  // a clear ends the plan and its count
    EXPECT_EQ(file_job(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(machine::host_fault_count(), 0);
}

}  // namespace
