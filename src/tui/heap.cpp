// The program's heap for window records, saved backgrounds, menu save-unders and lists.
//
// Invariants:
//  1. Every block comes back zeroed; a failed allocation is null and takes nothing.
//  2. The failure seam counts allocations, not bytes: heap_fail_after(n) makes exactly the n-th
//     allocation from then on fail, once, so a test can reach each out-of-memory path in turn.
//  3. blocks_in_use counts the blocks handed out and not yet freed, so a test can see that a
//     screen gave back everything it took.
#include "tui/heap.h"

#include <cstdlib>

namespace {
struct HeapState {
    int fail_countdown = 0;  // 0: no failure armed
    size_t blocks_in_use = 0;
};
HeapState heap_state;
}  // namespace

void* heap_alloc(size_t bytes) {
    if (heap_state.fail_countdown > 0 && --heap_state.fail_countdown == 0) return nullptr;
    // A zero-byte request still gets a block of its own, so null always means "no memory".
    void* block = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (block != nullptr) ++heap_state.blocks_in_use;
    return block;
}

void heap_free(void* block) {
    if (block == nullptr) return;
    std::free(block);
    --heap_state.blocks_in_use;
}

void heap_fail_after(int n) { heap_state.fail_countdown = n > 0 ? n : 0; }

size_t heap_blocks_in_use() { return heap_state.blocks_in_use; }
