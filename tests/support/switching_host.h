// A snapshot front end that switches the printer on (makes its spool directory) at the
// program's `on_at`-th wait for a key, so a test can answer "The printer is not ready.
// Retry ? " and have the printer come on meanwhile.
#pragma once
#include <sys/stat.h>

#include <string>

#include "support/snapshot_host.h"

class SwitchingHost : public SnapshotHost {
public:
    void wait(WaitFor what) override {
        if ((what == WaitFor::Key || what == WaitFor::Poll) && ++waits == on_at)
            mkdir(directory.c_str(), 0700);
        SnapshotHost::wait(what);
    }
    std::string directory;
    int on_at = -1;
    int waits = 0;
};
