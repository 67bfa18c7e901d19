// The allocation-failure hook itself: counting, firing once, disarming.

#include "engine/fault_injection.h"

#include <gtest/gtest.h>

#include <new>

namespace brenlo {
namespace {

TEST(FaultInjectionTest, FailsExactlyTheChosenCheckThenDisarms) {
  // The failure count runs for the whole process and is never reset, so only the difference is
  // checked.
  const long before = testing::FailedAllocations();
  testing::FailAllocationAfter(2);
  EXPECT_NO_THROW(CheckAllocation());
  EXPECT_NO_THROW(CheckAllocation());
  // Two passes took the counter from 2 to 0; this check finds 0, throws and leaves -1, the
  // disarmed state.
  EXPECT_THROW(CheckAllocation(), std::bad_alloc);
  EXPECT_NO_THROW(CheckAllocation());
  EXPECT_EQ(testing::FailedAllocations(), before + 1);
}

TEST(FaultInjectionTest, ClearedOrNegativeNeverFails) {
  // Armed with 0, the very next check would throw unless cleared.
  testing::FailAllocationAfter(0);
  testing::ClearAllocationFailure();
  EXPECT_NO_THROW(CheckAllocation());
  testing::FailAllocationAfter(-1);
  EXPECT_NO_THROW(CheckAllocation());
}

}  // namespace
}  // namespace brenlo
