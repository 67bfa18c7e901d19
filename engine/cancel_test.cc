// The cancel flag (CTextEdit::SetCancelFlag): every operation stops on it
// without a result, the numbering and deleting workers also when it is set
// while they run, and the blocks the character scans are cut into.

#include "engine/cancel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/text_chunks.h"
#include "engine/worker_count.h"
#include "tests/support/operations.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

std::string NameOf(const char* name) {
  std::string out;
  for (const char* p = name; *p != 0; ++p) {
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) out += *p;
  }
  return out;
}

// Runs `op` on a text and waits until its worker, if any, has ended; the
// host's trace and the call's return value are what a host would see.
struct Outcome {
  int returned;
  std::string trace;
};

Outcome RunOperation(CTextEdit& edit, RecordingHost& host, const OperationCase& c, const Text& text) {
  host.Clear();
  const int returned = (edit.*c.op)(text.c_str());
  if (c.worker) {
    // A worker's notice is sent and waits for this thread to handle it.
    if (edit.FailureNoticeOn()) {
      EXPECT_TRUE(host.PumpUntilResult());
    }
    EXPECT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
  }
  while (host.PumpPending(0) > 0) {
  }
  return {returned, host.Trace()};
}

class CancelledBeforeTheStartTest : public ::testing::TestWithParam<OperationCase> {};

// A flag that is set when the operation starts: no result, whichever
// operation; workers send the failure notice when it is on, synchronous
// operations return -1 (AddSpaceChar_NOMT sends the notice too).
TEST_P(CancelledBeforeTheStartTest, NoOperationDeliversAResult) {
  const OperationCase& c = GetParam();
  const Text text = T("N10 G01 X1.5 (CUT)\n/N20 goto 10\n\nn30 m30\n");
  for (const bool aware : {false, true}) {
    for (const bool notice : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (aware ? ", program-aware" : "") + (notice ? ", failure notice" : ""));
      RecordingHost host;
      CTextEdit edit;
      edit.SetHWnd(host.hwnd());
      edit.SetGotoKeyWord(T("GOTO").c_str());
      edit.SetSkipChar(T("/").c_str());
      edit.SetProgramAware(aware);
      edit.SetFailureNotice(notice);
      std::atomic<bool> cancel{true};
      edit.SetCancelFlag(&cancel);

      const Outcome outcome = RunOperation(edit, host, c, text);
      const bool sendsNotice = notice && (c.worker || c.op == &CTextEdit::AddSpaceChar_NOMT);
      EXPECT_EQ(outcome.trace, sendsNotice ? "FAILED" : "");
      EXPECT_EQ(outcome.returned, c.worker ? 0 : -1);
      EXPECT_TRUE(cancel.load()) << "the library never clears the host's flag";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, CancelledBeforeTheStartTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<OperationCase>& param) { return NameOf(param.param.name); });

// A flag that stays false changes nothing, and copies carry it.
TEST(CancelFlagTest, AClearFlagChangesNothingAndCopiesCarryIt) {
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  std::atomic<bool> cancel{false};
  EXPECT_EQ(edit.CancelFlag(), nullptr);
  edit.SetCancelFlag(&cancel);
  ASSERT_EQ(edit.MakeUpperChar(T("g1 x1\n").c_str()), 0);
  EXPECT_EQ(Show(host.result()), Show(T("G1 X1\n")));

  const CTextEdit copy(edit);
  EXPECT_EQ(copy.CancelFlag(), &cancel);
  CTextEdit assigned;
  assigned = edit;
  EXPECT_EQ(assigned.CancelFlag(), &cancel);
  edit.SetCancelFlag(nullptr);
  EXPECT_EQ(edit.CancelFlag(), nullptr);
}

// The checker reads no cancel flag: it runs to its end.
TEST(CancelFlagTest, TheCheckerRunsToItsEnd) {
  for (const bool aware : {false, true}) {
    CTextEdit edit;
    edit.SetGotoKeyWord(T("GOTO").c_str());
    edit.SetProgramAware(aware);
    std::atomic<bool> cancel{true};
    edit.SetCancelFlag(&cancel);
    const std::vector<CTextEdit::JumpFinding> findings = edit.CheckJumps(T("N10 GOTO 99\n").c_str());
    ASSERT_EQ(findings.size(), 1u) << (aware ? "program-aware" : "plain");
    EXPECT_EQ(findings[0].kind, CTextEdit::JumpFinding::Kind::kMissingTarget);
  }
}

struct MidRunCase {
  const char* name;
  int (CTextEdit::*op)(const WCHAR*);
  bool aware;
  std::size_t chunkChars;  // forced chunks (0: the text stays in one piece)
};

const MidRunCase kMidRunCases[] = {
    {"AddLineNo", &CTextEdit::AddLineNo, false, 0},
    {"AddLineNo, program-aware", &CTextEdit::AddLineNo, true, 0},
    {"AddLineNo, in chunks", &CTextEdit::AddLineNo, false, 500},
    {"AddLineNo, program-aware, in chunks", &CTextEdit::AddLineNo, true, 500},
    {"DeleteLineNo", &CTextEdit::DeleteLineNo, false, 0},
    {"DeleteLineNo, program-aware", &CTextEdit::DeleteLineNo, true, 0},
    {"DeleteLineNo, in chunks", &CTextEdit::DeleteLineNo, false, 500},
};

class CancelledMidRunTest : public ::testing::TestWithParam<MidRunCase> {};

// The host sets the flag while it handles the first progress tick; the
// worker waits for that send, so its next line sees the flag: the run ends
// with the notice, and no text comes. A run in chunks sends its ticks after
// the work of its lines, and stops at the same tick. A run that keeps its
// findings (SetRunFindings) keeps none without its result.
TEST_P(CancelledMidRunTest, TheNextLineStopsTheWorker) {
  const MidRunCase& c = GetParam();
  RecordingHost host;
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  edit.SetGotoKeyWord(T("GOTO").c_str());
  edit.SetProgramAware(c.aware);
  edit.SetFailureNotice(true);
  edit.SetRunFindings(true);
  std::atomic<bool> cancel{false};
  edit.SetCancelFlag(&cancel);
  host.OnMessage([&](const Message& m) {
    if (m.msg == WM_TEXTEDIT_PROGRESS) cancel.store(true);
  });
  std::string text;
  for (int i = 1; i <= 1000; ++i) text += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + " GOTO 1\n";
  text += "GOTO 77777\n";  // a finding, for the program-aware reading

  const Text input = T(text);  // the worker reads it until its result
  edit.InitMapTables();
  brenlo::testing::ForceChunkChars(c.chunkChars);
  ASSERT_EQ((edit.*c.op)(input.c_str()), 0);
  ASSERT_TRUE(host.PumpUntilResult());
  ASSERT_TRUE(brenlo::testing::WaitForWorkersIdle(20000));
  brenlo::testing::ForceChunkChars(0);
  host.PumpPending(0);
  // With the expected 100 lines the first tick comes at line 2.
  EXPECT_EQ(host.Trace(), "BEGIN PROGRESS FAILED");
  EXPECT_TRUE(edit.RunFindings().empty());
}

INSTANTIATE_TEST_SUITE_P(NumberingWorkers, CancelledMidRunTest, ::testing::ValuesIn(kMidRunCases),
                         [](const ::testing::TestParamInfo<MidRunCase>& param) { return NameOf(param.param.name); });

// The blocks: with a flag, at least kCancelBlockChars each, every one
// after the first beginning with a '\n', together the whole text; the
// check runs before each block, so a flag set during one block stops the
// next.
TEST(ForEachBlockTest, BlocksEndBeforeALineEndAndTheCheckStopsTheNext) {
  const std::size_t line = 1000;
  Text text;
  while (text.size() < 3 * kCancelBlockChars + line) text += Text(line - 1, WCHAR('X')) + WCHAR('\n');
  const WCHAR* const begin = text.c_str();
  const WCHAR* const end = begin + text.size();

  std::atomic<bool> cancel{false};
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  ForEachBlock(begin, end, CancelCheck(&cancel), [&](const WCHAR* b, const WCHAR* e) {
    blocks.emplace_back(static_cast<std::size_t>(b - begin), static_cast<std::size_t>(e - begin));
  });
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks.front().first, 0u);
  EXPECT_EQ(blocks.back().second, text.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(blocks[i].first, blocks[i - 1].second) << "block " << i;
      EXPECT_EQ(text[blocks[i].first], WCHAR('\n')) << "block " << i;
    }
    if (i + 1 < blocks.size()) {
      EXPECT_GE(blocks[i].second - blocks[i].first, kCancelBlockChars) << "block " << i;
    }
  }

  int calls = 0;
  EXPECT_THROW(ForEachBlock(begin, end, CancelCheck(&cancel),
                            [&](const WCHAR*, const WCHAR*) {
                              ++calls;
                              cancel.store(true);
                            }),
               OperationCancelled);
  EXPECT_EQ(calls, 1);

  // Without a flag the whole text is one block, and so is a text without
  // line ends; an empty text is none.
  cancel.store(false);
  calls = 0;
  ForEachBlock(begin, end, CancelCheck(), [&](const WCHAR* b, const WCHAR* e) {
    ++calls;
    EXPECT_TRUE(b == begin && e == end);
  });
  EXPECT_EQ(calls, 1);
  const Text flat(2 * kCancelBlockChars, WCHAR('X'));
  calls = 0;
  ForEachBlock(flat.c_str(), flat.c_str() + flat.size(), CancelCheck(&cancel),
               [&](const WCHAR*, const WCHAR*) { ++calls; });
  EXPECT_EQ(calls, 1);
  ForEachBlock(flat.c_str(), flat.c_str(), CancelCheck(&cancel), [&](const WCHAR*, const WCHAR*) { ++calls; });
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace brenlo::test
