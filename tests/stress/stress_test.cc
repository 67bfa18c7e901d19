// Stress: many objects and their worker threads reporting to one window at
// once, round after round, with a host that handles messages fast or
// slowly. Every result must arrive exactly once and hold its object's
// expected text; every progress tick must arrive.
//
// Built for both platforms: under Wine it runs against real windows, with
// fewer rounds (BRENLO_STRESS_ROUNDS).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

#ifndef BRENLO_STRESS_ROUNDS
#define BRENLO_STRESS_ROUNDS 200
#endif

namespace brenlo::test {
namespace {

constexpr int kObjects = 16;
constexpr int kRounds = BRENLO_STRESS_ROUNDS;

using Operation = int (CTextEdit::*)(const WCHAR*);

// One object's job: what it runs, on which text, and what the host must
// receive for it.
struct Job {
  Operation op;
  Text input;
  Text expected;
  int begins;  // WM_TEXTEDIT_BEGIN messages
  int ticks;   // WM_TEXTEDIT_PROGRESS messages
};

// Job i names i in its text, so that every object's result is its own. The
// jobs cycle through renumbering, deleting and the three spacing workers.
Job MakeJob(int i, CTextEdit& edit) {
  const std::string n = std::to_string(i);
  switch (i % 5) {
    case 0:
      edit.SetGotoKeyWord(T("GOTO").c_str());
      edit.SetLineNoStart(10);
      edit.SetLineNoStep(10);
      edit.SetLineNoMax(999);  // a forward jump reserves three places
      // Three lines with the default line count: one tick, after line 2.
      return {&CTextEdit::AddLineNo, T("G01 X" + n + "\nN8 GOTO 9\nN9 M" + n + "\n"),
              T("N10 G01 X" + n + "\nN20 GOTO 30 \nN30 M" + n + "\n"), 1, 1};
    case 1:
      edit.SetGotoKeyWord(T("GOTO").c_str());
      return {&CTextEdit::DeleteLineNo, T("N10 G01 X" + n + "\nN20 GOTO 30\nN30 M" + n + "\n"),
              T("G01 X" + n + "\nGOTO 30\nN30 M" + n + "\n"), 1, 1};
    case 2: return {&CTextEdit::AddSpaceChar, T("G01X" + n + "Y-2.5"), T("G01 X" + n + " Y-2.5 "), 0, 0};
    case 3:
      // Tokens: G, 01, X, the number, '(', T, ')': one posted tick each.
      return {&CTextEdit::NormalMode, T("G01X" + n + "(T)"), T("G01\tX" + n + "\t(T)"), 0, 7};
    default: return {&CTextEdit::CompactMode, T("  G01  X" + n + " (A  B) \r\n"), T("G01X" + n + "(A  B)\r\n"), 0, 0};
  }
}

class StressTest : public ::testing::Test {
 protected:
  StressTest() {
    for (int i = 0; i < kObjects; ++i) {
      objects_.push_back(std::make_unique<CTextEdit>());
      objects_.back()->SetHWnd(host_.hwnd());
      jobs_.push_back(MakeJob(i, *objects_.back()));
    }
  }

  // Starts every object's job, pumps until every result and tick has come,
  // and checks that each result came once with its own text and that no
  // message is missing or left over.
  void RunRound(int round) {
    SCOPED_TRACE("round " + std::to_string(round));
    host_.Clear();
    int begins = 0, ticks = 0;
    for (int i = 0; i < kObjects; ++i) {
      objects_[i]->InitMapTables();  // the host's duty before each numbering run
      ASSERT_EQ((objects_[i].get()->*jobs_[i].op)(jobs_[i].input.c_str()), 0);
      begins += jobs_[i].begins;
      ticks += jobs_[i].ticks;
    }
    ASSERT_TRUE(host_.PumpUntil([&] {
      return host_.results() == kObjects && host_.Count(WM_TEXTEDIT_PROGRESS) >= ticks;
    })) << host_.results()
        << " results, " << host_.Count(WM_TEXTEDIT_PROGRESS) << " ticks";
    // Everything was sent or posted before the last result; a surplus would
    // be queued by now.
    while (host_.PumpPending(0) > 0) {
    }

    std::vector<std::string> got, want;
    for (const Message& m : host_.messages()) {
      if (m.msg != WM_TEXTEDIT_RESULT) continue;
      EXPECT_EQ(m.wParam, WPARAM(TEXTEDIT_RESULT_TEXT));
      got.push_back(Show(m.text));
    }
    for (const Job& job : jobs_) want.push_back(Show(job.expected));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(host_.Count(WM_TEXTEDIT_BEGIN), begins);
    EXPECT_EQ(host_.Count(WM_TEXTEDIT_PROGRESS), ticks);
  }

  RecordingHost host_;
  std::vector<std::unique_ptr<CTextEdit>> objects_;
  std::vector<Job> jobs_;
};

TEST_F(StressTest, SixteenObjectsOnOneWindowLoseAndDoubleNothing) {
  for (int round = 0; round < kRounds && !HasFailure(); ++round) RunRound(round);
}

// Work for a host's procedure: a pass over a buffer, kept observable.
class BusyWork {
 public:
  explicit BusyWork(std::size_t words) : buffer_(words, 1u) {}
  void Run() {
    unsigned sum = sink_;
    for (unsigned& v : buffer_) sum = sum * 31 + (v += sum);
    sink_ = sum;
  }

 private:
  std::vector<unsigned> buffer_;
  volatile unsigned sink_ = 0;
};

// The host's procedure does real work for every message, so the workers
// wait in their sends and the queue fills up.
TEST_F(StressTest, SlowHostStillGetsEveryResultAndTick) {
  BusyWork work(1 << 15);
  host_.OnMessage([&](const Message&) { work.Run(); });
  for (int round = 0; round < kRounds / 10 + 1 && !HasFailure(); ++round) RunRound(round);
}

// NormalMode posts its ticks and sends its result, so on a host slower than
// the worker the result can overtake ticks still queued. Whatever the
// order, the host receives the one result and every tick, and nothing
// after them.
TEST(StressNormalModeTest, TicksThatTrailTheResultAllArrive) {
  RecordingHost host;
  BusyWork work(1 << 12);
  host.OnMessage([&](const Message&) { work.Run(); });
  CTextEdit edit;
  edit.SetHWnd(host.hwnd());
  Text input, expected;
  // 4000 ticks: well inside a Windows thread's limit of queued posts.
  for (int i = 0; i < 1000; ++i) {
    input += T("X1Y ");  // four tokens: X, 1, Y, the space
    expected += T("X1\tY ");
  }
  ASSERT_EQ(edit.NormalMode(input.c_str()), 0);
  ASSERT_TRUE(host.PumpUntil([&] { return host.results() == 1 && host.Count(WM_TEXTEDIT_PROGRESS) >= 4000; }));
  while (host.PumpPending(0) > 0) {
  }
  EXPECT_EQ(host.results(), 1);
  EXPECT_EQ(host.result(), expected);
  EXPECT_EQ(host.Count(WM_TEXTEDIT_PROGRESS), 4000);
  EXPECT_EQ(host.messages().size(), 4001u);  // nothing else
}

}  // namespace
}  // namespace brenlo::test
