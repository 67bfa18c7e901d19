// The reference operation: the least that the result protocol asks of any
// whole-text operation, and so the cost that no operation can beat.
//
// It measures the text with the library's own vector scan (TextLength of
// engine/text_scan.h, the fastest length any operation can take), allocates
// n + 1 characters (uninitialised, as the library's output blocks are),
// copies the text and its NUL into them, hands
// them to the host window in WM_TEXTEDIT_RESULT (wParam TEXTEDIT_RESULT_TEXT)
// with SendMessageW, and releases them once the host has handled the
// message. The host's copy into the string it keeps is part of the cost, as
// it is for every operation.
//
// Runs on the caller's thread. REQUIRES: text is NUL-terminated; hwnd is a
// window of this thread (or null: then nothing is delivered).
#ifndef BRENLO_BENCH_REFERENCE_OPERATION_H_
#define BRENLO_BENCH_REFERENCE_OPERATION_H_

#include "engine/TextEdit.h"

namespace brenlo::bench {

void RunReferenceOperation(HWND hwnd, const WCHAR* text);

}  // namespace brenlo::bench

#endif  // BRENLO_BENCH_REFERENCE_OPERATION_H_
