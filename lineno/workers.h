// The worker procedures of the line-numbering operations. Each runs on a
// thread of its own with the CTextEdit object as its only argument, reads
// the text in m_pText and owns the object until its WM_TEXTEDIT_RESULT has
// been handled (or, when it fails, until it ends).
#ifndef BRENLO_LINENO_WORKERS_H_
#define BRENLO_LINENO_WORKERS_H_

// AddLineNo and ResetLineNo: renumbers every line. Returns 0 after the
// result; -1 at once, sending nothing, for a null object or text, and -1
// without a result when storage runs out.
unsigned LineNoThreadProc(void* object);

// DeleteLineNo: removes the line numbers that no jump names. Returns 0 after
// the result, also when storage ran out during the passes (the result then
// holds what was written up to the failure); -1 at once, sending nothing,
// for a null object or text, and -1 without a message when the output block
// itself cannot be allocated.
unsigned DeleteLineNoThreadProc(void* object);

#endif  // BRENLO_LINENO_WORKERS_H_
