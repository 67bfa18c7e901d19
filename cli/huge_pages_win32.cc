// AdviseHugePages on Windows: nothing to advise. Large pages there need the
// "Lock pages in memory" privilege and memory allocated as such up front;
// ordinary blocks cannot be moved to them afterwards.

#include "cli/big_buffer.h"

namespace brenlo::cli {

void AdviseHugePages(void*, std::size_t) {}

}  // namespace brenlo::cli
