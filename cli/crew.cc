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

}  // namespace

bool CrewPays(std::size_t bytes) { return bytes >= threshold.load(std::memory_order_relaxed); }

std::size_t CrewLeastPiece() { return leastPiece.load(std::memory_order_relaxed); }

// What a crew's calling thread and its helpers share: the pass in hand (a
// generation number tells a helper that a new one has come), the next index
// to hand out, and how many helpers are at the pass. A pass is open from
// its start until the calling thread finds no index left; a helper joins
// it only while it is open, so that the caller waits for the helpers that
// took part, never for one that has yet to wake up.
struct Crew::Shared {
  std::mutex mu;
  std::condition_variable wake;  // a new pass, or the end
  std::condition_variable done;  // a helper left the pass, or the crew
  std::size_t helpers = 0;       // helpers with the crew
  unsigned long long generation = 0;
  bool stopping = false;
  bool open = false;  // the current pass still takes helpers
  const std::function<void(std::size_t)>* body = nullptr;
  std::size_t count = 0;
  std::atomic<std::size_t> next{0};
  std::size_t busy = 0;  // helpers at the current pass

  void Work() {
    for (std::size_t i = next++; i < count; i = next++) (*body)(i);
  }

  // A helper's time with the crew, until the crew ends.
  void Help() {
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      wake.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping) break;
      seen = generation;
      if (!open) continue;  // too late: every index of the pass is taken
      ++busy;
      lock.unlock();
      Work();
      lock.lock();
      if (--busy == 0) done.notify_all();
    }
    --helpers;
    done.notify_all();
  }
};

namespace {

// The helpers of every crew of the process: threads started the first time
// a crew wants them, at most the core count less one, parked between crews
// for the rest of the process (like the library's pool, never joined).
class Helpers {
 public:
  static Helpers& Get() {
    static Helpers* const helpers = new Helpers;  // never destroyed: parked threads may outlive main
    return *helpers;
  }

  // Sends up to `wanted` helpers to `crew`, starting threads up to the
  // budget; returns how many went.
  std::size_t Send(Crew::Shared* crew, std::size_t wanted) {
    std::lock_guard<std::mutex> lock(mu_);
    while (idle_ < wanted && started_ < budget_) {
      try {
        std::thread([this] { Park(); }).detach();
      } catch (const std::system_error&) {
        break;  // no thread: the ones there, and the caller, do the work
      }
      ++started_;
      ++idle_;
    }
    const std::size_t sent = std::min(idle_, wanted);
    for (std::size_t i = 0; i < sent; ++i) orders_.push_back(crew);
    idle_ -= sent;
    {
      std::lock_guard<std::mutex> crewLock(crew->mu);
      crew->helpers = sent;
    }
    if (sent != 0) ordered_.notify_all();
    return sent;
  }

 private:
  Helpers() : budget_(std::max(1u, std::thread::hardware_concurrency()) - 1) {}

  void Park() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      ordered_.wait(lock, [&] { return !orders_.empty(); });
      Crew::Shared* const crew = orders_.back();
      orders_.pop_back();
      lock.unlock();
      crew->Help();
      lock.lock();
      ++idle_;
    }
  }

  std::mutex mu_;
  std::condition_variable ordered_;
  std::vector<Crew::Shared*> orders_;  // one entry per helper a crew waits for
  const std::size_t budget_;
  std::size_t started_ = 0;
  std::size_t idle_ = 0;  // started, and neither ordered nor with a crew
};

}  // namespace

Crew::Crew(std::size_t wanted) : shared_(std::make_unique<Shared>()) {
  if (wanted > 1) (void)Helpers::Get().Send(shared_.get(), wanted - 1);
}

Crew::~Crew() {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mu);
  s.stopping = true;
  s.wake.notify_all();
  s.done.wait(lock, [&] { return s.helpers == 0; });
}

std::size_t Crew::size() const {
  std::lock_guard<std::mutex> lock(shared_->mu);
  return shared_->helpers + 1;
}

void Crew::For(std::size_t n, const std::function<void(std::size_t)>& body) {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mu);
  if (s.helpers == 0 || n <= 1) {
    lock.unlock();
    for (std::size_t i = 0; i < n; ++i) body(i);
    return;
  }
  s.body = &body;
  s.count = n;
  s.next = 0;
  s.open = true;
  ++s.generation;
  lock.unlock();
  s.wake.notify_all();
  s.Work();
  lock.lock();
  s.open = false;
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
