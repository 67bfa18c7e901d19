// The process-wide source of run ids.

#include "lineno/run_scope.h"

#include <atomic>

namespace brenlo {

unsigned long long NextRunId() {
  static std::atomic<unsigned long long> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace brenlo
