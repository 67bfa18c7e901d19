// Stress on Linux, with the library's worker count to wait on: windows that
// go away while workers are sending to them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/TextEdit.h"
#include "engine/worker_count.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

using Operation = int (CTextEdit::*)(const WCHAR*);

// 400 numbered lines, each one tick with a line count of -250.
Text Program() {
  Text text;
  for (int i = 1; i <= 400; ++i) text += T("N" + std::to_string(i) + " G01 X" + std::to_string(i) + "\n");
  return text;
}

// The host's procedure destroys its window while it handles the 50th
// message: the worker of that message is inside its send, the other
// workers are sending or about to. Every sender is released, every later
// send finds no window, and each worker frees its output (LeakSanitizer
// checks that in the asan build) and ends. A numbering worker sends 402
// messages for the program, so none has reached its result.
TEST(StressLinuxTest, WindowDestroyedWhileWorkersSendToIt) {
  const Operation ops[] = {&CTextEdit::AddLineNo, &CTextEdit::DeleteLineNo};
  const Text text = Program();
  for (int round = 0; round < 20 && !::testing::Test::HasFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RecordingHost host;
    int handled = 0;
    host.OnMessage([&](const Message&) {
      if (++handled == 50) host.Destroy();
    });
    // The objects must outlive their workers.
    std::vector<std::unique_ptr<CTextEdit>> objects;
    for (int i = 0; i < 16; ++i) {
      objects.push_back(std::make_unique<CTextEdit>());
      objects.back()->SetHWnd(host.hwnd());
      objects.back()->SetCodeLienCount(-250);
      ASSERT_EQ((objects.back().get()->*ops[i % 2])(text.c_str()), 0);
    }
    ASSERT_TRUE(host.PumpUntil([&] { return host.hwnd() == nullptr; })) << handled << " messages";
    ASSERT_TRUE(brenlo::testing::WaitForWorkersIdle(60000)) << "a worker never ended";
    host.PumpPending(0);
    EXPECT_EQ(handled, 50);
    EXPECT_EQ(host.results(), 0);
  }
}

// A window whose thread never pumps: every worker waits in its first send
// until the window is destroyed from another thread, then ends without a
// result.
TEST(StressLinuxTest, WindowOfAThreadThatNeverPumpsReleasesItsSenders) {
  const Operation ops[] = {&CTextEdit::AddLineNo, &CTextEdit::DeleteLineNo, &CTextEdit::AddSpaceChar,
                           &CTextEdit::NormalMode, &CTextEdit::CompactMode};
  const Text text = Program();
  RecordingHost host;
  std::vector<std::unique_ptr<CTextEdit>> objects;
  for (int i = 0; i < 16; ++i) {
    objects.push_back(std::make_unique<CTextEdit>());
    objects.back()->SetHWnd(host.hwnd());
    ASSERT_EQ((objects.back().get()->*ops[i % 5])(text.c_str()), 0);
  }
  // Some workers may not have reached their send yet; they find the window
  // gone. Either way the send answers 0 and the worker ends.
  host.Destroy();
  ASSERT_TRUE(brenlo::testing::WaitForWorkersIdle(60000)) << "a worker never ended";
  EXPECT_EQ(host.PumpPending(0), 0);
  EXPECT_EQ(host.messages().size(), 0u);
}

}  // namespace
}  // namespace brenlo::test
