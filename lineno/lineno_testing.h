// Helpers for the line-numbering tests: run one operation against a fresh
// recording host and collect what the host saw.
#ifndef BRENLO_LINENO_LINENO_TESTING_H_
#define BRENLO_LINENO_LINENO_TESTING_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/TextEdit.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {

using Operation = int (CTextEdit::*)(const WCHAR*);

struct RunResult {
  int status = 0;
  Text text;          // the first WM_TEXTEDIT_RESULT's text
  std::string trace;  // e.g. "BEGIN PROGRESS RESULT"
  bool allWParam3 = true;
};

// Calls `op` on `edit` with `input`, reporting to a new window, and pumps
// until the result came. `input` must stay alive and unchanged meanwhile.
inline RunResult RunOn(CTextEdit& edit, Operation op, const Text& input) {
  RecordingHost host;
  edit.SetHWnd(host.hwnd());
  RunResult run;
  run.status = (edit.*op)(input.c_str());
  if (run.status == 0) {
    EXPECT_TRUE(host.PumpUntilResult()) << "no result for " << Show(input);
  }
  run.text = host.result();
  run.trace = host.Trace();
  for (const Message& m : host.messages()) {
    if (m.msg == WM_TEXTEDIT_RESULT && (m.wParam != TEXTEDIT_RESULT_TEXT || m.textNull)) run.allWParam3 = false;
  }
  return run;
}

inline Text Renumber(CTextEdit& edit, const Text& input) { return RunOn(edit, &CTextEdit::AddLineNo, input).text; }
inline Text StripNumbers(CTextEdit& edit, const Text& input) {
  return RunOn(edit, &CTextEdit::DeleteLineNo, input).text;
}

// The lines, each ended with '\n'.
inline Text Lines(std::initializer_list<const char*> lines) {
  Text text;
  for (const char* line : lines) text += T(line) + T("\n");
  return text;
}

// Address "N", filter "%(", start 10, step 10, max 9999 (W = 4), four digits,
// keyword GOTO.
inline void UseExampleSettings(CTextEdit& edit) {
  edit.SetLineNoAddress(T("N").c_str());
  edit.SetLineNoFilterChar(T("%(").c_str());
  edit.SetLineNoStart(10);
  edit.SetLineNoStep(10);
  edit.SetLineNoMax(9999);
  edit.SetLineNoDigitNumber(4);
  edit.SetGotoKeyWord(T("GOTO").c_str());
}

// "BEGIN", `ticks` times "PROGRESS", "RESULT".
inline std::string TraceWithTicks(int ticks) {
  std::string trace = "BEGIN";
  for (int i = 0; i < ticks; ++i) trace += " PROGRESS";
  return trace + " RESULT";
}

}  // namespace brenlo::test

#endif  // BRENLO_LINENO_LINENO_TESTING_H_
