// ParallelFor in its serial form: every piece runs on the calling thread,
// in order. It keeps the contract of engine/parallel.h (each piece once,
// all done on return), so callers written against it are correct as they
// are; the form with helper threads from the process-wide budget replaces
// this file without a change to them.

#include "engine/parallel.h"

namespace brenlo {

bool ParallelFor(std::size_t chunks, const std::function<void(std::size_t chunk)>& body) {
  for (std::size_t i = 0; i < chunks; ++i) body(i);
  return true;
}

}  // namespace brenlo
