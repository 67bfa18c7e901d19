// WorkerWatch: tells a library worker that still runs from one that ended
// without sending its result.
//
// A worker operation (AddLineNo, DeleteLineNo, NormalMode, CompactMode)
// starts one detached thread and reports only through WM_TEXTEDIT_RESULT;
// when its storage runs out, or its thread cannot start, no message ever
// comes. A host that pumped until the result would then wait forever. The
// watch notes which thread of the process the launch started (the threads of
// /proc/self/task before and after the call) and later asks whether that
// thread still exists. While it exists, a result may still come; once it is
// gone and no result was handled, none will come, since a worker cannot end
// successfully before the host has handled its sent result.
//
// Launches of all threads are serialised, so that no other launch or host
// thread start falls between the two snapshots.
//
// Thread rules: Launch and Alive may be called from any thread.
#ifndef BRENLO_CLI_WORKER_WATCH_H_
#define BRENLO_CLI_WORKER_WATCH_H_

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <vector>

namespace brenlo::cli {

class WorkerWatch {
 public:
  // Runs `launch` (a call that starts at most one library thread) under the
  // process-wide launch lock and returns its status; notes the new thread.
  int Launch(const std::function<int()>& launch);

  // True while the thread that Launch noted exists. False when the launch
  // started no thread, or that thread has ended. Always true where the
  // process's threads cannot be listed (no /proc).
  bool Alive() const;

  // The process-wide launch lock. A thread that starts other threads of its
  // own (the host's parallel workers) holds it meanwhile, so that they do
  // not count as library workers.
  static std::unique_lock<std::mutex> HoldLaunches();

 private:
  std::vector<pid_t> started_;
  bool watched_ = false;
};

}  // namespace brenlo::cli

#endif  // BRENLO_CLI_WORKER_WATCH_H_
