// The host file calls of the DOS streams and the printer, through the failure seam.
#include "platform/host_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace machine {
namespace {

// A signal can interrupt the call with EINTR; it is retried here, so callers never see that as a
// failure.
int host_open(const char* path, int flags, mode_t mode) {
    int fd;
    do fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t host_write(int fd, const void* buffer, size_t count) {
    ssize_t n;
    do n = ::write(fd, buffer, count);
    while (n < 0 && errno == EINTR);
    return n;
}

int host_fsync(int fd) {
    int r;
    do r = ::fsync(fd);
    while (r < 0 && errno == EINTR);
    return r;
}

int host_rename(const char* from, const char* to) { return ::rename(from, to); }

constexpr HostFileCalls kHostCalls = {host_open, host_write, host_fsync, host_rename};

}  // namespace

HostFileCalls& host_file_calls() {
    // A mutable copy: callers can replace entries through the returned reference, while kHostCalls
    // stays intact for the reset.
    static HostFileCalls calls = kHostCalls;
    return calls;
}

void host_file_calls_reset() { host_file_calls() = kHostCalls; }

// Continues after a short write: if 4 of 10 bytes are taken, the next call offers 6 from offset 4.
// On failure `written` still counts the bytes taken before it; a count of 0 succeeds without a
// call.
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
