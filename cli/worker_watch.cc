#include "cli/worker_watch.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace brenlo::cli {

namespace {

std::mutex& LaunchMutex() {
  static std::mutex mu;
  return mu;
}

// The ids of the process's threads, sorted. Empty when /proc is missing.
std::vector<pid_t> ListThreads() {
  std::vector<pid_t> ids;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return ids;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    ids.push_back(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
  }
  closedir(dir);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

int WorkerWatch::Launch(const std::function<int()>& launch) {
  std::lock_guard<std::mutex> lock(LaunchMutex());
  const std::vector<pid_t> before = ListThreads();
  const int status = launch();
  const std::vector<pid_t> after = ListThreads();
  started_.clear();
  // Without /proc nothing can be watched: Alive then always says yes.
  watched_ = !before.empty();
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started_));
  return status;
}

bool WorkerWatch::Alive() const {
  if (!watched_) return true;
  for (pid_t id : started_) {
    const std::string path = "/proc/self/task/" + std::to_string(id);
    if (access(path.c_str(), F_OK) == 0) return true;
  }
  return false;
}

std::unique_lock<std::mutex> WorkerWatch::HoldLaunches() { return std::unique_lock<std::mutex>(LaunchMutex()); }

}  // namespace brenlo::cli
