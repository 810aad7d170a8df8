// The fault loop's faults: the n-th host call the failure plan counts (platform/host_faults.h)
// fails once with an I/O error, from then on with an I/O error, or from then on as a full disk.
// A loop arms a fault for n = 1, 2, ... and runs the operation each time, until a run meets no
// failure: that run made fewer calls than n and completed.
#pragma once
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/host_faults.h"

struct FaultKind {
    bool for_good;
    int error;
    const char* name;
};

inline constexpr FaultKind kFaultKinds[] = {
    {false, EIO, "once (I/O error)"},
    {true, EIO, "from then on (I/O error)"},
    {true, ENOSPC, "from then on (disk full)"},
};

struct Fault {
    unsigned calls = 0;  // the kinds of host call counted (machine::HostCall bits)
    int64_t at = 0;      // the counted call that fails first
    FaultKind kind{};
};

// The host calls of files and the keyed store: every call that reaches a disk. A fault at
// call INT64_MAX fails none and counts them all: the clean run.
inline constexpr unsigned kDiskCalls = machine::kCallAll & ~machine::kCallAlloc;

inline void arm_fault(const Fault& fault) {
    machine::HostFault plan;
    plan.kinds = fault.calls;
    plan.nth = fault.at;
    plan.for_good = fault.kind.for_good;
    plan.error = fault.kind.error;
    machine::host_fault_set(plan);
}

// The plan is cleared; what it counted stays readable until the next plan.
struct FaultOutcome {
    int64_t calls = 0;
    int64_t failures = 0;
};
inline FaultOutcome disarm_fault() {
    const FaultOutcome outcome{machine::host_fault_count(), machine::host_fault_failures()};
    machine::host_fault_clear();
    return outcome;
}

inline std::string fault_name(const Fault& f) {
    return "call " + std::to_string(f.at) + " fails " + f.kind.name;
}
