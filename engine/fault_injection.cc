// The allocation-failure hook and the worker bookkeeping used by tests.

#include "engine/fault_injection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "engine/frames.h"

namespace brenlo {
namespace {

// Checks left before the armed failure; negative when disarmed.
std::atomic<long> g_passesLeft{-1};
std::atomic<long> g_failed{0};

// The running workers. A detached worker still ends (WorkerEnded) after
// its host has had the result and may be exiting, so the count is never
// destroyed: exit-time destructors must not run while a worker uses it.
struct WorkerCount {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
};
WorkerCount& Workers() {
  static WorkerCount* const workers = new WorkerCount;
  return *workers;
}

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

WCHAR* AllocateText(std::size_t n) {
  CheckAllocation();
  return new WCHAR[n];
}

namespace testing {

void FailAllocationAfter(long passes) { g_passesLeft.store(passes < 0 ? -1 : passes); }
void ClearAllocationFailure() { g_passesLeft.store(-1); }
long FailedAllocations() { return g_failed.load(); }

bool WaitForWorkersIdle(int timeoutMs) {
  WorkerCount& w = Workers();
  std::unique_lock<std::mutex> lock(w.mutex);
  return w.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&w] { return w.running == 0; });
}

}  // namespace testing

namespace internal {

void WorkerStarted() {
  WorkerCount& w = Workers();
  std::lock_guard<std::mutex> lock(w.mutex);
  ++w.running;
}

void WorkerEnded() {
  WorkerCount& w = Workers();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (--w.running == 0) w.idle.notify_all();
}

}  // namespace internal
}  // namespace brenlo
