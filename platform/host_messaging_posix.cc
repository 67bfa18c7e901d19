// Brenlo's own window messaging for platforms without Win32.
//
// Every window belongs to the thread that created it and has an id from a
// process-wide counter; its HWND is that id, so a handle is never reused.
// Each owning thread has a queue with two lanes: messages sent from other
// threads (handled first, in arrival order) and posted messages (in order).
//
// Locking: one mutex guards the registry and every queue. Window procedures
// always run with the mutex released, so they may send, post, pump or
// destroy windows themselves. Waiting is on condition variables only.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/host_api.h"

namespace {

// A cross-thread send waiting for its answer.
struct PendingSend {
  LRESULT answer = 0;
  bool done = false;
  std::condition_variable doneCv;
};

struct QueuedMessage {
  std::uint64_t window;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<PendingSend> send;  // null for a posted message
};

struct ThreadQueue {
  std::condition_variable ready;  // signalled when either lane gains an entry
  std::deque<QueuedMessage> sent;
  std::deque<QueuedMessage> posted;
};

struct Window {
  HostWindowProc proc;
  void* context;
  std::thread::id owner;
  std::shared_ptr<ThreadQueue> queue;
};

// The mutex and the registry are never destroyed: a detached worker may
// still send to a window while the process runs its exit-time destructors.
std::mutex& Mutex() {
  static std::mutex* const mu = new std::mutex;
  return *mu;
}

// Keyed by window id. Guarded by Mutex().
std::unordered_map<std::uint64_t, Window>& Registry() {
  static auto* const windows = new std::unordered_map<std::uint64_t, Window>;
  return *windows;
}

std::atomic<std::uint64_t> g_nextId{1};

std::uint64_t IdOf(HWND hwnd) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd)); }
HWND HandleOf(std::uint64_t id) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)); }

// REQUIRES: Mutex() held. Completes a send with `answer` and wakes its sender.
void Complete(PendingSend& send, LRESULT answer) {
  send.answer = answer;
  send.done = true;
  send.doneCv.notify_all();
}

// REQUIRES: Mutex() held. Removes the window and everything queued for it:
// its posts are dropped, its waiting senders released with 0.
void DestroyLocked(std::uint64_t id) {
  auto it = Registry().find(id);
  if (it == Registry().end()) return;
  std::shared_ptr<ThreadQueue> queue = it->second.queue;
  Registry().erase(it);
  auto drop = [id](std::deque<QueuedMessage>& lane) {
    for (auto m = lane.begin(); m != lane.end();) {
      if (m->window == id) {
        if (m->send) Complete(*m->send, 0);
        m = lane.erase(m);
      } else {
        ++m;
      }
    }
  };
  drop(queue->sent);
  drop(queue->posted);
}

// The calling thread's queue. When the thread ends, its windows are
// destroyed, so that no sender waits for a pump that will never run.
struct ThreadState {
  std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();
  ~ThreadState() {
    std::lock_guard<std::mutex> lock(Mutex());
    std::vector<std::uint64_t> owned;
    for (const auto& [id, window] : Registry())
      if (window.queue == queue) owned.push_back(id);
    for (std::uint64_t id : owned) DestroyLocked(id);
  }
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> OwnQueue() {
  thread_local ThreadState state;
  return state.queue;
}

}  // namespace

extern "C" {

HWND CreateHostWindow(HostWindowProc proc, void* context) {
  if (proc == nullptr) return nullptr;
  std::shared_ptr<ThreadQueue> queue = OwnQueue();
  const std::uint64_t id = g_nextId.fetch_add(1);
  std::lock_guard<std::mutex> lock(Mutex());
  Registry().emplace(id, Window{proc, context, std::this_thread::get_id(), std::move(queue)});
  return HandleOf(id);
}

BOOL DestroyHostWindow(HWND hwnd) {
  if (hwnd == nullptr) return 0;
  std::lock_guard<std::mutex> lock(Mutex());
  const std::uint64_t id = IdOf(hwnd);
  if (Registry().find(id) == Registry().end()) return 0;
  DestroyLocked(id);
  return 1;
}

int PumpHostMessages(int timeoutMs) {
  std::shared_ptr<ThreadQueue> queue = OwnQueue();
  std::unique_lock<std::mutex> lock(Mutex());
  auto pending = [&] { return !queue->sent.empty() || !queue->posted.empty(); };
  if (timeoutMs < 0) {
    queue->ready.wait(lock, pending);
  } else if (!queue->ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), pending)) {
    return 0;
  }
  int dispatched = 0;
  while (pending()) {
    std::deque<QueuedMessage>& lane = queue->sent.empty() ? queue->posted : queue->sent;
    QueuedMessage m = std::move(lane.front());
    lane.pop_front();
    auto it = Registry().find(m.window);
    if (it == Registry().end()) {  // destroyed meanwhile
      if (m.send) Complete(*m.send, 0);
      continue;
    }
    const HostWindowProc proc = it->second.proc;
    void* const context = it->second.context;
    lock.unlock();
    LRESULT answer = 0;
    try {
      answer = proc(HandleOf(m.window), m.msg, m.wParam, m.lParam, context);
    } catch (...) {
      lock.lock();
      if (m.send) Complete(*m.send, 0);
      throw;
    }
    lock.lock();
    if (m.send) Complete(*m.send, answer);
    ++dispatched;
  }
  return dispatched;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) return 0;
  const std::uint64_t id = IdOf(hwnd);
  std::unique_lock<std::mutex> lock(Mutex());
  auto it = Registry().find(id);
  if (it == Registry().end()) return 0;
  if (it->second.owner == std::this_thread::get_id()) {
    const HostWindowProc proc = it->second.proc;
    void* const context = it->second.context;
    lock.unlock();
    return proc(hwnd, msg, wParam, lParam, context);
  }
  auto send = std::make_shared<PendingSend>();
  it->second.queue->sent.push_back(QueuedMessage{id, msg, wParam, lParam, send});
  it->second.queue->ready.notify_one();
  send->doneCv.wait(lock, [&] { return send->done; });
  return send->answer;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) return 0;
  const std::uint64_t id = IdOf(hwnd);
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = Registry().find(id);
  if (it == Registry().end()) return 0;
  ThreadQueue& queue = *it->second.queue;
  // Only the owning thread waits on `ready`, and only while both lanes are
  // empty; a post into a non-empty queue needs no wake-up (a worker that
  // posts per token would otherwise pay for one on every post).
  const bool wasIdle = queue.sent.empty() && queue.posted.empty();
  queue.posted.push_back(QueuedMessage{id, msg, wParam, lParam, nullptr});
  if (wasIdle) queue.ready.notify_one();
  return 1;
}

}  // extern "C"
