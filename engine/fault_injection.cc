// The allocation-failure hook: CheckAllocation and the test's controls.

#include "engine/fault_injection.h"

#include <atomic>
#include <new>

namespace brenlo {
namespace {

// Checks left before the armed failure; negative when disarmed.
std::atomic<long> g_passesLeft{-1};
std::atomic<long> g_failed{0};

}  // namespace

void CheckAllocation() {
  if (g_passesLeft.load(std::memory_order_relaxed) < 0) return;
  // Armed: count this check down; the one that finds zero fails and disarms.
  long left = g_passesLeft.load();
  while (left >= 0) {
    if (g_passesLeft.compare_exchange_weak(left, left - 1)) {
      if (left == 0) {
        g_failed.fetch_add(1);
        throw std::bad_alloc();
      }
      return;
    }
  }
}

namespace testing {

void FailAllocationAfter(long passes) { g_passesLeft.store(passes < 0 ? -1 : passes); }
void ClearAllocationFailure() { g_passesLeft.store(-1); }
long FailedAllocations() { return g_failed.load(); }

}  // namespace testing
}  // namespace brenlo
