#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "cli/standard_error.h"

namespace brenlo::cli {

void WriteStandardError(std::string_view text) {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t w = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace brenlo::cli
