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

std::mutex g_workersMutex;
std::condition_variable g_workersIdle;
int g_workersRunning = 0;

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
  std::unique_lock<std::mutex> lock(g_workersMutex);
  return g_workersIdle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [] { return g_workersRunning == 0; });
}

}  // namespace testing

namespace internal {

void WorkerStarted() {
  std::lock_guard<std::mutex> lock(g_workersMutex);
  ++g_workersRunning;
}

void WorkerEnded() {
  std::lock_guard<std::mutex> lock(g_workersMutex);
  if (--g_workersRunning == 0) g_workersIdle.notify_all();
}

}  // namespace internal
}  // namespace brenlo
