// The count of the library's worker threads that are running, so that a
// test can wait for a worker that ends without sending a result.
//
// The launch frame counts a worker in before it starts its thread and out
// when the worker procedure returns (or when its thread cannot start). Any
// thread may call these.
#ifndef BRENLO_ENGINE_WORKER_COUNT_H_
#define BRENLO_ENGINE_WORKER_COUNT_H_

#include "engine/TextEdit.h"

namespace brenlo {

namespace internal {
void WorkerStarted();
void WorkerEnded();
}  // namespace internal

namespace testing {
// True once no worker thread of the library is running, false when
// timeoutMs passed first.
BRENLO_TESTING_API bool WaitForWorkersIdle(int timeoutMs);
}  // namespace testing

}  // namespace brenlo

#endif  // BRENLO_ENGINE_WORKER_COUNT_H_
