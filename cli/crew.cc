#include "cli/crew.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace brenlo::cli {

namespace {

constexpr std::size_t kDefaultThreshold = std::size_t{4} << 20;
constexpr std::size_t kDefaultLeastPiece = std::size_t{64} << 10;
std::atomic<std::size_t> threshold{kDefaultThreshold};
std::atomic<std::size_t> leastPiece{kDefaultLeastPiece};

// The helpers that crews may still take, shared by every crew of the
// process.
std::atomic<std::size_t>& Allowance() {
  static std::atomic<std::size_t> spare{std::max(1u, std::thread::hardware_concurrency()) - 1};
  return spare;
}

// Takes up to `wanted` helpers from the allowance; returns how many.
std::size_t TakeHelpers(std::size_t wanted) {
  std::atomic<std::size_t>& spare = Allowance();
  std::size_t now = spare.load();
  for (;;) {
    const std::size_t take = std::min(now, wanted);
    if (take == 0 || spare.compare_exchange_weak(now, now - take)) return take;
  }
}

}  // namespace

bool CrewPays(std::size_t bytes) { return bytes >= threshold.load(std::memory_order_relaxed); }

std::size_t CrewLeastPiece() { return leastPiece.load(std::memory_order_relaxed); }

// What the calling thread and the helpers share: the pass in hand (a
// generation number tells a helper that a new one has come), the next index
// to hand out, and how many helpers are still at the pass.
struct Crew::Shared {
  std::mutex mu;
  std::condition_variable wake;  // a new pass, or the end
  std::condition_variable done;  // a helper left the pass
  std::vector<std::thread> helpers;
  std::size_t taken = 0;  // helpers taken from the allowance
  unsigned long long generation = 0;
  bool stopping = false;
  const std::function<void(std::size_t)>* body = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::size_t busy = 0;  // helpers at the current pass

  void Work() {
    for (std::size_t i = next++; i < count; i = next++) (*body)(i);
  }

  void Helper() {
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      wake.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping) return;
      seen = generation;
      lock.unlock();
      Work();
      lock.lock();
      if (--busy == 0) done.notify_one();
    }
  }
};

Crew::Crew(std::size_t wanted) : shared_(std::make_unique<Shared>()) {
  Shared& s = *shared_;
  s.taken = wanted > 1 ? TakeHelpers(wanted - 1) : 0;
  for (std::size_t t = 0; t < s.taken; ++t) {
    try {
      s.helpers.emplace_back([&s] { s.Helper(); });
    } catch (const std::system_error&) {
      break;  // no thread: the ones started, and the caller, do the work
    }
  }
}

Crew::~Crew() {
  Shared& s = *shared_;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.stopping = true;
  }
  s.wake.notify_all();
  for (std::thread& helper : s.helpers) helper.join();
  Allowance().fetch_add(s.taken);
}

std::size_t Crew::size() const { return shared_->helpers.size() + 1; }

void Crew::For(std::size_t n, const std::function<void(std::size_t)>& body) {
  Shared& s = *shared_;
  if (s.helpers.empty() || n <= 1) {
    for (std::size_t i = 0; i < n; ++i) body(i);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.body = &body;
    s.count = n;
    s.next = 0;
    s.busy = s.helpers.size();
    ++s.generation;
  }
  s.wake.notify_all();
  s.Work();
  std::unique_lock<std::mutex> lock(s.mu);
  s.done.wait(lock, [&] { return s.busy == 0; });
  s.body = nullptr;
}

namespace testing {

void SetCrewThreshold(std::size_t bytes) {
  threshold = bytes == 0 ? kDefaultThreshold : bytes;
  leastPiece = bytes == 0 ? kDefaultLeastPiece : bytes;
}

}  // namespace testing
}  // namespace brenlo::cli
