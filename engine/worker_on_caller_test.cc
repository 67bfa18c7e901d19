// Workers on the calling thread (CTextEdit::SetWorkerOnCaller): each worker
// operation has sent its messages and its result by the time the call
// returns, and the result is the one its own thread gives.

#include <gtest/gtest.h>

#include <string>

#include "engine/TextEdit.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

using Operation = int (CTextEdit::*)(const WCHAR*);

struct WorkerCase {
  const char* name;
  Operation op;
  const char* trace;  // what the host has when the call returns
};

// NormalMode posts its ticks; they wait in the queue behind the result.
const WorkerCase kWorkers[] = {
    {"AddLineNo", &CTextEdit::AddLineNo, "BEGIN RESULT"},
    {"ResetLineNo", &CTextEdit::ResetLineNo, "BEGIN RESULT"},
    {"DeleteLineNo", &CTextEdit::DeleteLineNo, "BEGIN RESULT"},
    {"AddSpaceChar", &CTextEdit::AddSpaceChar, "RESULT"},
    {"NormalMode", &CTextEdit::NormalMode, "RESULT"},
    {"CompactMode", &CTextEdit::CompactMode, "RESULT"},
};

const Text kProgram = T("N10 GOTO 40\nN20 X1Y2 (A B)\nN30 Y\nN40 Z\n");

CTextEdit Configured(HWND hwnd) {
  CTextEdit edit;
  edit.SetHWnd(hwnd);
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.SetLineNoStart(10);
  edit.SetLineNoStep(10);
  edit.SetCodeLienCount(1000000);  // no progress tick on a short text
  return edit;
}

// The result of `op` on its own thread, as a host that pumps sees it.
Text OnItsThread(Operation op) {
  RecordingHost host;
  CTextEdit edit = Configured(host.hwnd());
  EXPECT_EQ((edit.*op)(kProgram.c_str()), 0);
  EXPECT_TRUE(host.PumpUntilResult());
  return host.result();
}

TEST(WorkerOnCallerTest, EachWorkerHasSentItsResultWhenTheCallReturns) {
  for (const WorkerCase& c : kWorkers) {
    SCOPED_TRACE(c.name);
    const Text expected = OnItsThread(c.op);
    RecordingHost host;
    CTextEdit edit = Configured(host.hwnd());
    edit.SetWorkerOnCaller(true);
    EXPECT_EQ((edit.*c.op)(kProgram.c_str()), 0);
    // Nothing pumped: the messages were sent on this thread, during the call.
    EXPECT_EQ(host.Trace(), c.trace);
    EXPECT_EQ(Show(host.result()), Show(expected));
    EXPECT_EQ((edit.*c.op)(nullptr), -1) << "a null text starts nothing";
    EXPECT_EQ(host.results(), 1);
  }
}

TEST(WorkerOnCallerTest, CopiesCarryTheSetting) {
  CTextEdit edit;
  EXPECT_FALSE(edit.WorkerOnCaller());
  edit.SetWorkerOnCaller(true);
  const CTextEdit copy(edit);
  EXPECT_TRUE(copy.WorkerOnCaller());
  CTextEdit assigned;
  assigned = edit;
  EXPECT_TRUE(assigned.WorkerOnCaller());
}

}  // namespace
}  // namespace brenlo::test
