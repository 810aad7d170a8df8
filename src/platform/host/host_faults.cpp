// The failure plan of the host calls.
#include "platform/host/host_faults.h"

#include <errno.h>

namespace machine {
namespace {

// One process-wide record holds the plan and its counters: host_fault_set replaces the plan and
// zeroes the counters, then host_fault_next counts the matching calls and decides which fail. The
// counters can still be read after the failure.
struct FaultState {
    HostFault plan;
    bool armed = false;
    int64_t counted = 0;
    int64_t failed = 0;
    unsigned failed_kinds = 0;
};

FaultState& faults() {
    static FaultState state;
    return state;
}

}  // namespace

void host_fault_set(const HostFault& plan) {
    FaultState& f = faults();
    f.plan = plan;
    // Zero is host_fault_next's answer for a call that may go on, so a failure needs a positive
    // errno.
    if (f.plan.error <= 0) f.plan.error = ENOSPC;
    f.armed = plan.nth > 0 && plan.kinds != 0;
    f.counted = 0;
    f.failed = 0;
    f.failed_kinds = 0;
}

void host_fault_clear() { faults() = FaultState{}; }

int64_t host_fault_count() { return faults().counted; }
int64_t host_fault_failures() { return faults().failed; }
unsigned host_fault_failed_kinds() { return faults().failed_kinds; }

int host_fault_next(HostCall kind) {
    FaultState& f = faults();
    if (!f.armed || (f.plan.kinds & kind) == 0) return 0;
    ++f.counted;
    // With nth = 3, calls 1 and 2 go on and call 3 fails; call 4 fails only with for_good.
    const bool fails = f.counted == f.plan.nth || (f.plan.for_good && f.counted > f.plan.nth);
    if (!fails) return 0;
    ++f.failed;
    f.failed_kinds |= kind;
    return f.plan.error;
}

}  // namespace machine
