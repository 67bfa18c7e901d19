// Test helper: making each allocation of a call fail in turn (Linux only:
// it arms the library's injection hook, engine/fault_injection.h).
#ifndef BRENLO_TESTS_SUPPORT_ALLOCATION_FAILURES_H_
#define BRENLO_TESTS_SUPPORT_ALLOCATION_FAILURES_H_

#include <new>

#include "engine/fault_injection.h"

namespace brenlo::test {

// Calls `call` with the storage running out at its first allocation, then
// at its second, and so on, until one call gets through without
// std::bad_alloc; `call` checks what that call returned. Returns how many
// calls failed first (the number of allocations the call makes), or -1
// when none got through within `limit` calls. The hook is disarmed after
// every call.
template <typename Call>
long FailEachAllocationInTurn(Call&& call, long limit = 1000) {
  for (long passes = 0; passes < limit; ++passes) {
    brenlo::testing::FailAllocationAfter(passes);
    try {
      call();
      brenlo::testing::ClearAllocationFailure();
      return passes;
    } catch (const std::bad_alloc&) {
      brenlo::testing::ClearAllocationFailure();
    }
  }
  return -1;
}

}  // namespace brenlo::test

#endif  // BRENLO_TESTS_SUPPORT_ALLOCATION_FAILURES_H_
