// The worker procedures of the word spacing modes.
//
// Each takes the CTextEdit whose m_pText holds the input, as the launchers
// (AddSpaceChar, NormalMode, CompactMode) start it on a detached thread; they
// are friends of CTextEdit. AddSpaceChar_NOMT runs AddSpaceCharThreadProc on
// the caller's thread and returns its code.
//
// Every worker sends exactly one WM_TEXTEDIT_RESULT when it succeeds and none
// when it fails (null object, null m_pText, storage exhausted). No exception
// leaves a worker.
#ifndef BRENLO_TRANSFORMS_WORKERS_H_
#define BRENLO_TRANSFORMS_WORKERS_H_

#include "engine/TextEdit.h"

// 0 once the result was sent; unsigned(-1) when none was sent.
unsigned AddSpaceCharThreadProc(void* object);
// Posts one WM_TEXTEDIT_PROGRESS per token of the input before the result.
// 0 once the result was sent; non-zero when none was sent.
unsigned NormalModeThreadProc(void* object);
// 0 once the result was sent; non-zero when none was sent.
unsigned CompactModeThreadProc(void* object);

#endif  // BRENLO_TRANSFORMS_WORKERS_H_
