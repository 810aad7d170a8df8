// The program's heap for window records, saved backgrounds, menu save-unders and lists.
//
// Invariants:
//  1. Every block comes back zeroed; a failed allocation is null and takes nothing.
//  2. The failure seam counts allocations, not bytes: heap_fail_after(n) makes exactly the n-th
//     allocation from then on fail, once, so a test can reach each out-of-memory path in turn;
//     every allocation also asks the host calls' failure plan (platform/host/host_faults.h).
//  3. The heap knows every block handed out and not yet freed, so a test can see that a screen
//     gave back everything it took, and a run that ended in the middle of a menu or a list
//     (a script run dry) can give its blocks back with heap_release_all.
#include "tui/heap.h"

#include <cstdlib>
#include <unordered_set>

#include "platform/host/host_faults.h"

namespace {
struct HeapState {
    int fail_countdown = 0;  // 0: no failure armed
    std::unordered_set<void*> live;
};
HeapState heap_state;
}  // namespace

void* heap_alloc(size_t bytes) {
    if (heap_state.fail_countdown > 0 && --heap_state.fail_countdown == 0) return nullptr;
    if (machine::host_fault_next(machine::kCallAlloc) != 0) return nullptr;
    // A zero-byte request still gets a block of its own, so null always means "no memory".
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block != nullptr) heap_state.live.insert(block);
    return block;
}

void heap_free(void* block) {
    if (block == nullptr) return;
    heap_state.live.erase(block);
    std::free(block);
}

void heap_fail_after(int n) { heap_state.fail_countdown = n > 0 ? n : 0; }

size_t heap_blocks_in_use() { return heap_state.live.size(); }

void heap_release_all() {
    for (void* block : heap_state.live) std::free(block);
    heap_state.live.clear();
}
