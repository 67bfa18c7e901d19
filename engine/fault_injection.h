// Test-only failure injection for the library's allocations.
//
// Every allocation site of an operation (output blocks, growable outputs
// before they reserve, table entries) calls CheckAllocation first. A test
// arms the hook with FailAllocationAfter(k): the k+1-th check after arming
// throws std::bad_alloc, and the hook disarms itself. Unarmed, a check costs
// one relaxed atomic load.
//
// The hook is process-wide (workers run on their own threads), so tests that
// arm it must not run operations concurrently. Visible to the Linux test
// programs (BRENLO_TESTING_API); not part of the host interface and not
// exported from the Windows DLL.
#ifndef BRENLO_ENGINE_FAULT_INJECTION_H_
#define BRENLO_ENGINE_FAULT_INJECTION_H_

#include <cstddef>

#include "engine/TextEdit.h"

namespace brenlo {

// Throws std::bad_alloc when the armed hook says this allocation fails.
BRENLO_TESTING_API void CheckAllocation();

// Allocates n characters, uninitialised, after CheckAllocation. Throws
// std::bad_alloc on failure. Release with delete[].
WCHAR* AllocateText(std::size_t n);

namespace testing {
// Arms the hook: `passes` checks succeed, the next one fails. Negative
// disarms.
BRENLO_TESTING_API void FailAllocationAfter(long passes);
// Disarms the hook.
BRENLO_TESTING_API void ClearAllocationFailure();
// How many checks failed since the process started.
BRENLO_TESTING_API long FailedAllocations();

// Worker bookkeeping, so that a test can wait for a worker that ends without
// sending a result: true once no worker thread of the library is running,
// false when timeoutMs passed first.
BRENLO_TESTING_API bool WaitForWorkersIdle(int timeoutMs);
}  // namespace testing

}  // namespace brenlo

#endif  // BRENLO_ENGINE_FAULT_INJECTION_H_
