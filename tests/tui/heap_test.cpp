// The heap under the host's failure plan: the n-th block asked for is refused, the others are
// given, and every block given back leaves the heap empty.
#include "tui/heap.h"

#include <gtest/gtest.h>

#include "platform/host/host_faults.h"
#include "toolkit_fixture.h"

namespace {

class HeapFaults : public ToolkitFixture {
protected:
    void TearDown() override {
        machine::host_fault_clear();
        ToolkitFixture::TearDown();
    }
};

TEST_F(HeapFaults, HeapBlocksFailAsTheirCallsCome) {
    machine::host_fault_set({machine::kCallAlloc, 2});
    void* first = heap_alloc(16);
    void* second = heap_alloc(16);
    void* third = heap_alloc(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    heap_free(first);
    heap_free(third);
    EXPECT_EQ(heap_blocks_in_use(), 0u);
}

}  // namespace
