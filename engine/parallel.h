// ParallelFor: the library's one way to spread a piece of work over cores.
//
// A caller cuts its work into `chunks` independent pieces and hands over
// a body that does piece i. The pieces run on the calling thread and on
// helper threads taken from one process-wide budget, so that operations
// started at once on many objects never start more threads than the budget
// allows; a call returns once every piece has run.
//
// Which thread runs which piece, and in what order, is not fixed: a body
// writes only what belongs to its own piece (its own slot of a result
// vector), and the caller merges the slots in order afterwards.
//
// Any thread may call it, also from inside a body (the nested call may then
// run its pieces on the calling thread alone).
#ifndef BRENLO_ENGINE_PARALLEL_H_
#define BRENLO_ENGINE_PARALLEL_H_

#include <cstddef>
#include <functional>

namespace brenlo {

// Runs body(i) for every i in [0, chunks) and returns true once all have
// returned. False when the pieces could not be started: then none of them
// ran, and the caller does the work another way. An exception that leaves
// a body leaves the call once the pieces already running have returned;
// the pieces not yet started do not run.
bool ParallelFor(std::size_t chunks, const std::function<void(std::size_t chunk)>& body);

}  // namespace brenlo

#endif  // BRENLO_ENGINE_PARALLEL_H_
