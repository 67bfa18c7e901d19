// RunScope: marks one numbering or deleting run on its object for as long
// as the run's worker is inside it.
//
// The run gets an id no earlier run of the process had; positions that the
// run records in the jump map carry it (see CTextEdit::GotoPositionTag), so
// that a later run can tell them from its own. The id slot returns to 0
// however the run ends, an exception included.
//
// Used on the worker thread that owns the object for the run.
#ifndef BRENLO_LINENO_RUN_SCOPE_H_
#define BRENLO_LINENO_RUN_SCOPE_H_

namespace brenlo {

// A fresh run id: never 0, never handed out twice in one process. Any thread.
unsigned long long NextRunId();

class RunScope {
 public:
  // REQUIRES: `slot` is the object's run-id field and outlives the scope.
  explicit RunScope(unsigned long long& slot) : slot_(slot) { slot_ = NextRunId(); }
  ~RunScope() { slot_ = 0; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  unsigned long long& slot_;
};

}  // namespace brenlo

#endif  // BRENLO_LINENO_RUN_SCOPE_H_
