// The failure notice (CTextEdit::SetFailureNotice): with it on, a worker
// that cannot finish sends one WM_TEXTEDIT_RESULT with wParam
// TEXTEDIT_RESULT_FAILED and lParam 0 instead of nothing (or, for
// DeleteLineNo, instead of the text written up to the failure). Storage
// runs out through the library's injection hook.

#include <gtest/gtest.h>

#include <string>

#include "engine/TextEdit.h"
#include "engine/fault_injection.h"
#include "engine/worker_count.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

using Operation = int (CTextEdit::*)(const WCHAR*);

struct NoticeCase {
  const char* name;
  Operation op;
  long passes;        // allocation checks that succeed before the failing one
  const char* trace;  // the messages the host receives
  int returned;       // what the call returns
};

// The output block is every worker's first allocation; in AddLineNo the
// sixth check after it is a line-map entry in the middle of the run, and in
// DeleteLineNo the third is the jump-map entry of the first pass.
const NoticeCase kCases[] = {
    {"AddLineNo, no output block", &CTextEdit::AddLineNo, 0, "FAILED", 0},
    {"AddLineNo, mid-run", &CTextEdit::AddLineNo, 6, "BEGIN PROGRESS FAILED", 0},
    {"ResetLineNo, no output block", &CTextEdit::ResetLineNo, 0, "FAILED", 0},
    {"DeleteLineNo, no output block", &CTextEdit::DeleteLineNo, 0, "FAILED", 0},
    {"DeleteLineNo, first pass", &CTextEdit::DeleteLineNo, 2, "BEGIN FAILED", 0},
    {"AddSpaceChar", &CTextEdit::AddSpaceChar, 0, "FAILED", 0},
    {"NormalMode", &CTextEdit::NormalMode, 0, "FAILED", 0},
    {"CompactMode", &CTextEdit::CompactMode, 0, "FAILED", 0},
    {"AddSpaceChar_NOMT", &CTextEdit::AddSpaceChar_NOMT, 0, "FAILED", -1},
};

class FailureNoticeTest : public ::testing::TestWithParam<NoticeCase> {
 protected:
  void SetUp() override {
    edit_.SetHWnd(host_.hwnd());
    edit_.SetGotoKeyWord(T("GOTO").c_str());
    edit_.SetFailureNotice(true);
  }
  void TearDown() override { brenlo::testing::ClearAllocationFailure(); }

  RecordingHost host_;
  CTextEdit edit_;
};

TEST_P(FailureNoticeTest, AWorkerThatCannotFinishSendsOneNotice) {
  const NoticeCase& c = GetParam();
  const Text text = T("N10 GOTO 40\nN20 X1Y2\nN30 Y\nN40 Z\n");
  brenlo::testing::FailAllocationAfter(c.passes);
  EXPECT_EQ((edit_.*c.op)(text.c_str()), c.returned);
  ASSERT_TRUE(host_.PumpUntilResult());
  ASSERT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
  host_.PumpPending(0);
  brenlo::testing::ClearAllocationFailure();

  // NormalMode posts no tick before its block exists, so none can trail.
  EXPECT_EQ(host_.Trace(), c.trace);
  const Message& last = host_.messages().back();
  EXPECT_EQ(last.wParam, WPARAM{TEXTEDIT_RESULT_FAILED});
  EXPECT_EQ(last.lParam, 0);
  EXPECT_EQ(host_.results(), 1);
}

INSTANTIATE_TEST_SUITE_P(Workers, FailureNoticeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoticeCase>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p != 0; ++p) {
                             if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) {
                               name += *p;
                             }
                           }
                           return name;
                         });

// A run that finishes sends its result as always, and no notice.
TEST(FailureNoticeSuccessTest, AFinishedRunSendsItsResultAlone) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  edit.SetFailureNotice(true);
  const Text text = T("N10 X1\n");
  ASSERT_EQ(edit.AddLineNo(text.c_str()), 0);
  ASSERT_TRUE(host.PumpUntilResult());
  ASSERT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
  host.PumpPending(0);
  EXPECT_EQ(host.Trace(), "BEGIN RESULT");
  EXPECT_EQ(host.messages().back().wParam, WPARAM{TEXTEDIT_RESULT_TEXT});
  EXPECT_EQ(Show(host.result()), Show(T("N0 X1\n")));
}

// A worker on the calling thread (SetWorkerOnCaller) has sent the notice
// when the call returns.
TEST(FailureNoticeSuccessTest, AWorkerOnTheCallerHasSentTheNoticeOnReturn) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  edit.SetFailureNotice(true);
  edit.SetWorkerOnCaller(true);
  const Text text = T("N10 X1\nN20 X2\n");
  brenlo::testing::FailAllocationAfter(0);
  EXPECT_EQ(edit.AddLineNo(text.c_str()), 0);
  brenlo::testing::ClearAllocationFailure();
  EXPECT_EQ(host.Trace(), "FAILED");
}

// Copies carry the setting.
TEST(FailureNoticeSuccessTest, CopiesCarryTheSetting) {
  CTextEdit edit;
  EXPECT_FALSE(edit.FailureNoticeOn());
  edit.SetFailureNotice(true);
  const CTextEdit copy(edit);
  EXPECT_TRUE(copy.FailureNoticeOn());
  CTextEdit assigned;
  assigned = edit;
  EXPECT_TRUE(assigned.FailureNoticeOn());
}

}  // namespace
}  // namespace brenlo::test
