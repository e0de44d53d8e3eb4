/*
 * Checks the byte limit, forced failures and block count of the machine's heap, which pc::malloc,
 * pc::realloc and pc::free draw on while a TestMachine lives.
 */
#include "pc/heap.h"

#include <gtest/gtest.h>

#include "test_machine.h"

namespace {

TEST(Heap, LimitRefusesWhatWouldExceedIt) {
    test::TestMachine tm;
    tm.machine.heap.set_limit(5000);
    void* a = pc::malloc(4000);
    ASSERT_NE(a, nullptr);
    // 4000 + 1001 is 5001, one byte over the limit.
    EXPECT_EQ(pc::malloc(1001), nullptr);
    EXPECT_EQ(pc::realloc(a, 6000), nullptr);  // the old block stays valid
    // Passes only if the old 4000 bytes are not counted beside the new 4500.
    void* b = pc::realloc(a, 4500);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(tm.machine.heap.in_use(), 4500u);
    pc::free(b);
    EXPECT_EQ(tm.machine.heap.in_use(), 0u);
    EXPECT_EQ(tm.machine.heap.blocks(), 0u);
}

TEST(Heap, FailAfterLetsACountOfAllocationsThrough) {
    test::TestMachine tm;
    tm.machine.heap.fail_after(1);
    void* a = pc::malloc(10);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(pc::malloc(10), nullptr);
    pc::free(a);
}

TEST(Heap, BlocksStillHeldGoAwayWithTheMachine) {
    // LeakSanitizer reports this test if the heap forgets its blocks.
    test::TestMachine tm;
    EXPECT_NE(pc::malloc(100), nullptr);
    // The realloc takes over the 10-byte block, so two blocks remain, not three.
    EXPECT_NE(pc::realloc(pc::malloc(10), 2000), nullptr);
    EXPECT_EQ(tm.machine.heap.blocks(), 2u);
}

}  // namespace
