// How the C interface runs one operation of the handle's CTextEdit: on the
// calling thread, against a private window of that thread (private_window.h)
// that takes the result while WM_TEXTEDIT_RESULT is handled, feeds the
// progress callback, and learns from the failure notice that a worker ended
// without a result. The operation itself is the class's own code: a
// synchronous member, a worker procedure called on this thread (its sends
// then reach the window at once), or, for NormalMode, whose progress ticks
// are posted one per token, the worker on its own thread while this thread
// pumps the window's messages.
//
// Threads: the handle's thread, one call at a time; brenlo_cancel may set
// the handle's flag meanwhile from any thread.
#ifndef BRENLO_CAPI_RUN_H_
#define BRENLO_CAPI_RUN_H_

#include "capi/c_interface.h"
#include "capi/handle.h"
#include "capi/safety.h"
#include "capi/utf.h"
#include "engine/TextEdit.h"

namespace brenlo::capi {

// Takes the result while WM_TEXTEDIT_RESULT is handled: `text` is valid
// only during the call, so the sink copies or encodes it there. False, with
// `fault`, for a result the sink's encoding cannot hold. May throw
// std::bad_alloc.
class ResultSink {
 public:
  virtual ~ResultSink() = default;
  virtual bool Take(const WCHAR* text, TextFault* fault) = 0;
};

// One operation of the C interface.
struct Operation {
  const char* name;   // as in the function names: "renumber"
  const char* doing;  // for messages: "renumber the text"
  // Renumbering and deleting: the tables are emptied before and after the
  // run, and progress is measured in lines (WM_TEXTEDIT_BEGIN, ticks).
  bool numbering;
  // The worker runs on a thread of its own, and this thread pumps.
  bool onWorker;
  // Starts the operation on `text`: 0 once it has started (onWorker) or
  // delivered its result or the notice; may throw std::bad_alloc.
  int (*call)(CTextEdit& edit, const WCHAR* text);
  // What it is judged by before it runs (safety.h).
  Judge judge;
};

// Runs `op` on the NUL-terminated `text` with the handle's settings; the
// result goes to `sink`. Records and returns the status: BRENLO_OK once the
// sink has taken the result; BRENLO_CANCELLED when the handle's cancel flag
// was set at any time before the run ended (whatever the sink took is then
// not to be given out); BRENLO_OUT_OF_MEMORY when no result came;
// BRENLO_BAD_TEXT when the sink could not hold it. Throws std::bad_alloc
// for a message that cannot be built.
brenlo_status RunOperation(brenlo_handle& handle, const Operation& op, const WCHAR* text, ResultSink& sink);

// Fails with BRENLO_CANCELLED: "<name> was cancelled ...".
brenlo_status FailCancelled(brenlo_handle& handle, const char* name);

}  // namespace brenlo::capi

#endif  // BRENLO_CAPI_RUN_H_
