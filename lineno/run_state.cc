// Run ids and the key filter of a run.

#include "lineno/run_state.h"

#include <algorithm>
#include <atomic>

#include "engine/allocation.h"

namespace brenlo::lineno {
namespace {

// A fresh id: never 0, never handed out twice in one process.
unsigned long long NextRunId() {
  static std::atomic<unsigned long long> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// About four bits per key keeps false "maybe" answers to a few percent; the
// ceiling (a megabyte) keeps the filter within reach of the cache.
constexpr int kMinBitsLog2 = 12;
constexpr int kMaxBitsLog2 = 23;

}  // namespace

RunState::RunState(RunState*& slot, const std::unordered_map<int, std::vector<WCHAR*>>& table, std::size_t newKeys,
                   const JumpSyntax& syntax)
    : slot_(slot), syntax_(syntax), id_(NextRunId()) {
  const std::size_t keys = table.size() + std::min<std::size_t>(newKeys, std::size_t{1} << kMaxBitsLog2);
  int bitsLog2 = kMinBitsLog2;
  while (bitsLog2 < kMaxBitsLog2 && (std::size_t{1} << bitsLog2) < 4 * keys) ++bitsLog2;
  shift_ = 32 - bitsLog2;
  CheckAllocation();
  bits_.assign(std::size_t{1} << (bitsLog2 - 6), 0);
  for (const auto& entry : table) AddKey(entry.first);
  slot_ = this;  // last: a constructor that threw leaves no run marked
}

}  // namespace brenlo::lineno
