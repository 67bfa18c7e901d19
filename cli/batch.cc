#include "cli/batch.h"

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/file_io.h"
#include "cli/file_job.h"
#include "cli/standard_error.h"

namespace brenlo::cli {

namespace {

void Report(const std::string& line) { WriteStandardError("brenlo: " + line + "\n"); }

// Takes one finished job, in input order: its jump findings, then its error
// or its output. False once standard output has failed, after which nothing
// more is written.
class Collector {
 public:
  explicit Collector(OutputMode mode) : mode_(mode) {}

  bool Take(const std::string& input, JobResult& result) {
    WriteStandardError(result.diagnostics);
    if (!result.status.ok()) {
      Report(DisplayName(input) + ": " + result.status.message());
      (result.fileError ? fileFailed_ : failed_) = true;
      return true;
    }
    if (result.findings) failed_ = true;  // check found something
    if (result.changed && (mode_ == OutputMode::kCheck || mode_ == OutputMode::kDiff)) {
      failed_ = true;  // the file would change
      if (mode_ == OutputMode::kCheck) Report(DisplayName(input) + " would change");
    }
    if (!result.report.empty()) return ToStdout(result.report.data(), result.report.size());
    if (mode_ != OutputMode::kStdout && mode_ != OutputMode::kDiff) return true;
    const bool written = ToStdout(result.bytes.data(), result.size);
    result.bytes.Reset();
    return written;
  }

  // 0: every file handled and nothing to report; 1: findings, a refusal,
  // or a file that would change; 3: a file that could not be read or
  // written (it wins over 1).
  int ExitStatus() const { return fileFailed_ ? 3 : failed_ ? 1 : 0; }

 private:
  bool ToStdout(const char* bytes, std::size_t size) {
    Status written = WriteStandardOutput(bytes, size);
    if (!written.ok()) {
      Report("standard output " + written.message());
      fileFailed_ = true;
      return false;
    }
    return true;
  }

  OutputMode mode_;
  bool failed_ = false;
  bool fileFailed_ = false;
};

}  // namespace

int RunBatch(const CliOptions& options) {
  JobSettings settings;
  settings.operation = options.settings;
  settings.encoding = options.encoding;
  settings.progress = options.progress;
  settings.output = options.checkOnly ? OutputMode::kCheck
                    : options.diff    ? OutputMode::kDiff
                    : options.inPlace ? OutputMode::kInPlace
                    : options.output  ? OutputMode::kFile
                                      : OutputMode::kStdout;
  if (options.output) settings.outputPath = *options.output;
  settings.strict = options.strict;
  (void)CreationMask();  // read once, before other threads create files

  std::vector<std::string> inputs = options.files;
  if (inputs.empty()) inputs.push_back("-");
  Collector collector(settings.output);

  const auto runHere = [&] {
    // Never destroyed: freeing the last run's object (and its tables) would
    // only delay the exit, which releases the memory anyway. The static
    // keeps it reachable, so leak checkers see no leak.
    static HostWindow* const mainHost = new HostWindow;
    HostWindow& host = *mainHost;
    for (const std::string& input : inputs) {
      JobResult result = RunJob(host, input, settings);
      if (!collector.Take(input, result)) break;
    }
    return collector.ExitStatus();
  };
  const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(options.jobs), inputs.size());
  if (threads <= 1) return runHere();

  // The workers put each result in its slot; the collector takes them in
  // input order, waking only for the one it waits for (a wake-up for each
  // file would keep the workers queueing for the lock).
  std::mutex mu;
  std::condition_variable ready;
  std::vector<std::optional<JobResult>> results(inputs.size());
  std::size_t awaited = inputs.size();  // the slot the collector waits for, under mu
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> pool;
  pool.reserve(threads);
  // The workers start once all are there: starting a thread maps its
  // stack, which waits while the threads already at work take page faults.
  std::latch started(1);
  for (std::size_t t = 0; t < threads; ++t) {
    try {
      pool.emplace_back([&] {
        started.wait();
        HostWindow host;
        while (!stop) {
          const std::size_t i = next++;
          if (i >= inputs.size()) break;
          JobResult result = RunJob(host, inputs[i], settings);
          bool wake = false;
          {
            std::lock_guard<std::mutex> lock(mu);
            results[i] = std::move(result);
            wake = i == awaited;
          }
          if (wake) ready.notify_one();
        }
      });
    } catch (const std::system_error&) {
      break;  // no more threads: those there share the files
    }
  }
  started.count_down();
  if (pool.empty()) return runHere();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::unique_lock<std::mutex> lock(mu);
    awaited = i;
    ready.wait(lock, [&] { return results[i].has_value(); });
    awaited = inputs.size();
    JobResult result = std::move(*results[i]);
    results[i].reset();
    lock.unlock();
    if (!collector.Take(inputs[i], result)) {
      stop = true;  // standard output failed: the rest cannot be written
      break;
    }
  }
  stop = true;
  for (std::thread& t : pool) t.join();
  return collector.ExitStatus();
}

}  // namespace brenlo::cli
