// The failure seam under the program: the host calls that can fail on a real machine (the
// files of the DOS streams, read and written, and the printer, the keyed store's writes and syncs, the program's
// heap) each ask this plan first, so a test can make the n-th of them fail, once or from then
// on, with a full disk or an I/O error, and see the program answer as it would on a real device.
//
// Invariants:
//  1. With no plan set (the start-up state) every call goes on and nothing is counted.
//  2. A plan counts only the kinds it names; the n-th counted call (1 = the first after
//     host_fault_set) fails, and with `for_good` every counted call after it fails too.
//  3. A call that fails is told by its errno (ENOSPC for a full disk); the seams turn it into
//     the failure of their own interface (-1 and errno, SQLITE_FULL or SQLITE_IOERR, null).
#pragma once
#include <cerrno>
#include <cstdint>

namespace machine {

// The kinds of host call the plan counts, as bits.
enum HostCall : unsigned {
    kCallOpen = 1u << 0,        // opening a file of the DOS streams or the printer
    kCallWrite = 1u << 1,       // writing to one
    kCallFsync = 1u << 2,       // flushing one to the disk
    kCallRename = 1u << 3,      // putting a replacement in place
    kCallStoreWrite = 1u << 4,  // a write to a keyed file, its journal or its log
    kCallStoreSync = 1u << 5,   // a sync of one
    kCallAlloc = 1u << 6,       // a block of the program's heap
    kCallRead = 1u << 7,        // reading a file of the DOS streams
    kCallAll = (1u << 8) - 1,
};

struct HostFault {
    unsigned kinds = kCallAll;  // the calls counted
    int64_t nth = 0;            // the counted call that fails first; 0 fails none
    bool for_good = false;      // every counted call after the n-th fails too
    int error = ENOSPC;         // the errno of the failure: ENOSPC is a full disk
};

// Sets the plan and starts counting from zero.
void host_fault_set(const HostFault& plan);
// No plan: every call goes on (invariant 1). Part of every test's reset.
void host_fault_clear();
// Calls counted since the plan was set, and how many of them failed.
int64_t host_fault_count();
int64_t host_fault_failures();
// The kinds of the calls that failed, as bits.
unsigned host_fault_failed_kinds();

// For the seams: 0 when the call may go on, else the errno it fails with.
int host_fault_next(HostCall kind);

}  // namespace machine
