// The running workers, counted under one lock.

#include "engine/worker_count.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brenlo {
namespace {

// A detached worker still ends (WorkerEnded) after its host has had the
// result and may be exiting, so the count is never destroyed: exit-time
// destructors must not run while a worker uses it.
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

namespace testing {

bool WaitForWorkersIdle(int timeoutMs) {
  WorkerCount& w = Workers();
  std::unique_lock<std::mutex> lock(w.mutex);
  return w.idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&w] { return w.running == 0; });
}

}  // namespace testing
}  // namespace brenlo
