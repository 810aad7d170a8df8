// The host file calls of the DOS streams and the printer, through the failure seam: each asks
// the failure plan (host_faults.h) first.
#include "platform/host/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/host/host_faults.h"

namespace machine {
namespace {

// A call the failure plan fails: -1 with its errno.
bool planned_failure(HostCall kind) {
    const int error = host_fault_next(kind);
    if (error == 0) return false;
    errno = error;
    return true;
}

int host_open(const char* path, int flags, mode_t mode) {
    if (planned_failure(kCallOpen)) return -1;
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t host_read(int fd, void* buffer, size_t count) {
    if (planned_failure(kCallRead)) return -1;
    ssize_t n;
    do n = ::read(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t host_write(int fd, const void* buffer, size_t count) {
    if (planned_failure(kCallWrite)) return -1;
    ssize_t n;
    do n = ::write(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

int host_fsync(int fd) {
    if (planned_failure(kCallFsync)) return -1;
    int r;
    do r = ::fsync(fd);
    while (r < 0 && errno == EINTR);
    return r;
}

int host_rename(const char* from, const char* to) {
    if (planned_failure(kCallRename)) return -1;
    return ::rename(from, to);
}

constexpr HostFileCalls kHostCalls = {host_open, host_read, host_write, host_fsync, host_rename};

}  // namespace

HostFileCalls& host_file_calls() {
    static HostFileCalls calls = kHostCalls;
    return calls;
}

void host_file_calls_reset() { host_file_calls() = kHostCalls; }

bool host_write_all(int fd, const void* buffer, size_t count, size_t& written) {
    const char* bytes = static_cast<const char*>(buffer);
    written = 0;
    while (written < count) {
        const ssize_t n = host_file_calls().write(fd, bytes + written, count - written);
        if (n < 0) return false;
        if (n == 0) {  // a write that takes nothing would loop for ever
            errno = EIO;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace machine
