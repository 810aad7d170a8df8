// The host file calls under the DOS file streams and the printer, gathered in one table: the
// failure seam. A test swaps one entry for a function that fails (a full disk, an I/O error, a
// rename refused) and puts the table back with host_file_calls_reset; the program never sees
// the difference from a real device.
//
// Invariants:
//  1. Every open, write, fsync and rename of the DOS streams, the replacement writer and the
//     printer, and every read of the DOS streams, goes through this table; nothing else in
//     them calls the host for these.
//  2. The default entries are the host's own calls; open, read, write and fsync retry on
//     EINTR.
#pragma once
#include <sys/types.h>

#include <cstddef>

namespace machine {

struct HostFileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* buffer, size_t count);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};

HostFileCalls& host_file_calls();
void host_file_calls_reset();

// Writes all `count` bytes through the table's write, going on after short writes. False with
// errno set when a write fails; `written` says how many bytes reached the file.
bool host_write_all(int fd, const void* buffer, size_t count, size_t& written);

}  // namespace machine
