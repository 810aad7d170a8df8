// One injected failure on the host under the program, for the fault loops: the n-th call of
// the host file table (open, write, fsync, rename) fails, once or from then on, with an I/O
// error or a full disk; or the keyed store's writes fail from the n-th on. A loop arms a fault
// for n = 1, 2, ... and runs the operation each time, until a run makes fewer calls than n:
// that run completed with nothing failed.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include "platform/host_files.h"
#include "platform/sqlite_store.h"

enum class FaultPlace {
    HostFiles,  // the host file table: the DOS streams, the replacement writer, the printer
    Store,      // the keyed store's file writes
};

struct Fault {
    FaultPlace place = FaultPlace::HostFiles;
    int at = 0;              // 1: the first call from arming on
    bool for_good = false;   // every call from `at` on fails, not only that one
    bool disk_full = false;  // ENOSPC (SQLITE_FULL) rather than EIO
};

// The calls seen and the failures given since the last arm_fault.
struct FaultRecord {
    int calls = 0;
    int failed = 0;
    const char* first_failed = "";  // "open", "write", "fsync", "rename", "store write"
    bool first_failed_directory_sync = false;
};

namespace host_faults {

inline Fault armed;
inline FaultRecord record;

inline bool fails_now(const char* what) {
    ++record.calls;
    const bool fail = record.calls == armed.at || (armed.for_good && record.calls > armed.at);
    if (!fail) return false;
    if (record.failed++ == 0) record.first_failed = what;
    errno = armed.disk_full ? ENOSPC : EIO;
    return true;
}

inline int open(const char* path, int flags, mode_t mode) {
    if (fails_now("open")) return -1;
    return ::open(path, flags, mode);
}
inline ssize_t write(int fd, const void* buffer, size_t count) {
    if (fails_now("write")) return -1;
    return ::write(fd, buffer, count);
}
inline int fsync(int fd) {
    struct stat st {};
    const bool directory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const int before = record.failed;
    if (fails_now("fsync")) {
        if (before == 0) record.first_failed_directory_sync = directory;
        return -1;
    }
    return ::fsync(fd);
}
inline int rename(const char* from, const char* to) {
    if (fails_now("rename")) return -1;
    return ::rename(from, to);
}

}  // namespace host_faults

// Arms the fault; the record starts again from nothing.
inline void arm_fault(const Fault& fault) {
    host_faults::armed = fault;
    host_faults::record = FaultRecord{};
    machine::host_file_calls_reset();
    keyed::keyed_store_fail_writes(-1, true);
    if (fault.place == FaultPlace::HostFiles) {
        machine::HostFileCalls& calls = machine::host_file_calls();
        calls.open = host_faults::open;
        calls.write = host_faults::write;
        calls.fsync = host_faults::fsync;
        calls.rename = host_faults::rename;
    } else {
        keyed::keyed_store_fail_writes(fault.at - 1, fault.disk_full);
    }
}

// Puts the host back; what the armed fault did stays in host_faults::record.
inline void disarm_fault() {
    machine::host_file_calls_reset();
    keyed::keyed_store_fail_writes(-1, true);
}

inline std::string fault_name(const Fault& f) {
    return std::string(f.place == FaultPlace::HostFiles ? "host call " : "store write ") +
           std::to_string(f.at) + (f.for_good ? " on" : " once") +
           (f.disk_full ? " (disk full)" : " (I/O error)");
}
