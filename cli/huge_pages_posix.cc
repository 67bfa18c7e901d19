// AdviseHugePages on Linux: madvise(MADV_HUGEPAGE).

#include <sys/mman.h>

#include <cstdint>

#include "cli/big_buffer.h"

namespace brenlo::cli {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block gains too little from huge pages to be worth a call.
constexpr std::size_t kHugePageThreshold = std::size_t{8} << 20;
}  // namespace

void AdviseHugePages(void* p, std::size_t size) {
  if (p == nullptr || size < kHugePageThreshold) return;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (last <= first) return;
  // Advice only: a kernel without transparent huge pages refuses it, and the
  // block works as before.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace brenlo::cli
