// Output blocks of the operations.

#include "engine/allocation.h"

namespace brenlo {

WCHAR* AllocateText(std::size_t n) {
  CheckAllocation();
  return new WCHAR[n];
}

}  // namespace brenlo
