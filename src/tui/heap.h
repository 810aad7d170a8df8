// The program's heap for windows, menus and lists. Allocation failure is reported as null, as
// the callers expect; tests can make a later allocation fail.
#pragma once
#include <cstddef>

void* heap_alloc(size_t bytes);  // zeroed; null when the heap is exhausted
void heap_free(void* block);
// Test seam: the n-th allocation from now (1 = the next) fails; 0 turns failures off.
void heap_fail_after(int n);
// Blocks handed out by heap_alloc and not yet given back (a test sees a screen freed all it took).
size_t heap_blocks_in_use();
// Gives back every block still handed out: a fresh state for a test whose run ended in the
// middle of a screen. Nothing may use those blocks afterwards.
void heap_release_all();

// A heap block owned by the frame that took it: given back when the frame ends, also when a
// run that ends (a signal, a hang-up, a script run dry) unwinds through the frame. Every block
// held while keys are read is held by one of these.
class HeapBlock {
public:
    explicit HeapBlock(size_t bytes) : block_(heap_alloc(bytes)) {}
    ~HeapBlock() { heap_free(block_); }
    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;

    template <typename T>
    T* as() const {
        return static_cast<T*>(block_);
    }
    explicit operator bool() const { return block_ != nullptr; }

private:
    void* block_;
};
