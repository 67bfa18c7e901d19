// The host protocol that every whole-text operation shares: return codes,
// null texts, windows that are missing or gone, the result message's
// parameters, and synchronous delivery from a thread other than the
// window's.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/TextEdit.h"
#include "tests/support/operations.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {

namespace {

TEST(ProtocolTest, NullTextReturnsMinusOneAndSendsNothing) {
  for (const OperationCase& c : kOperations) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    CTextEdit edit;
    edit.SetHWnd(host.hwnd());
    const Text earlier = T("earlier");
    edit.m_pText = earlier.c_str();
    EXPECT_EQ((edit.*c.op)(nullptr), -1);
    EXPECT_EQ(edit.m_pText, earlier.c_str());
    host.PumpPending(0);
    EXPECT_EQ(host.Trace(), "");
  }
}

TEST(ProtocolTest, EveryOperationDeliversOneResultWithWParamThree) {
  const Text text = T("N10 G01X5\r\n\r\n(A)\r\nM30");
  for (const OperationCase& c : kOperations) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    CTextEdit edit;
    edit.SetHWnd(host.hwnd());
    EXPECT_EQ((edit.*c.op)(text.c_str()), 0);
    if (c.storesText) {
      EXPECT_EQ(edit.m_pText, text.c_str());
    }
    if (!c.worker) {
      // Synchronous: handled before the call returned.
      EXPECT_EQ(host.results(), 1);
    }
    ASSERT_TRUE(host.PumpUntilResult());
    for (const Message& m : host.messages()) {
      if (m.msg != WM_TEXTEDIT_RESULT) continue;
      EXPECT_EQ(m.wParam, WPARAM(TEXTEDIT_RESULT_TEXT));
      EXPECT_FALSE(m.textNull);
    }
    EXPECT_EQ(host.results(), 1);
  }
}

TEST(ProtocolTest, EmptyTextGivesAnEmptyResultNotANullOne) {
  const Text empty;
  for (const OperationCase& c : kOperations) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    CTextEdit edit;
    edit.SetHWnd(host.hwnd());
    EXPECT_EQ((edit.*c.op)(empty.c_str()), 0);
    ASSERT_TRUE(host.PumpUntilResult());
    const Message* result = nullptr;
    for (const Message& m : host.messages())
      if (m.msg == WM_TEXTEDIT_RESULT) result = &m;
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->textNull);
    EXPECT_EQ(result->text, Text());
  }
}

TEST(ProtocolTest, SynchronousOperationOnAnotherThreadWaitsForTheWindow) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  const Text text = T("g01 x5");
  std::atomic<int> code{99};
  std::atomic<bool> returned{false};
  int resultsWhenReturned = -1;
  host.OnMessage([&](const Message&) { EXPECT_FALSE(returned.load()); });
  std::thread caller([&] {
    code = edit.MakeUpperChar(text.c_str());
    returned = true;
  });
  ASSERT_TRUE(host.PumpUntilResult());
  caller.join();
  resultsWhenReturned = host.results();
  EXPECT_EQ(code.load(), 0);
  EXPECT_EQ(resultsWhenReturned, 1);
  EXPECT_EQ(host.result(), T("G01 X5"));
}

TEST(ProtocolTest, AddLineNoAndResetLineNoAreOneOperation) {
  const Text text = T("N5 G00\nN7 GOTO 5\nM30\n");
  Text results[2];
  std::string traces[2];
  const Operation ops[2] = {&CTextEdit::AddLineNo, &CTextEdit::ResetLineNo};
  for (int i = 0; i < 2; ++i) {
    RecordingHost host;
    CTextEdit edit;
    edit.SetHWnd(host.hwnd());
    edit.SetGotoKeyWord(T("GOTO").c_str());
    ASSERT_EQ((edit.*ops[i])(text.c_str()), 0);
    ASSERT_TRUE(host.PumpUntilResult());
    results[i] = host.result();
    traces[i] = host.Trace();
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(traces[0], "BEGIN PROGRESS RESULT");
}

}  // namespace
}  // namespace brenlo::test
