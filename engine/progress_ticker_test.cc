// ProgressTicker::TicksFor, by which a host tells how far a numbering run
// has come, against the ticks the renumbering worker really sends.

#include <gtest/gtest.h>

#include <string>

#include "engine/TextEdit.h"
#include "engine/frames.h"
#include "tests/support/recording_host.h"
#include "tests/support/text.h"

namespace brenlo::test {
namespace {

TEST(ProgressTickerTest, TicksForCountsTheTicksOfARun) {
  for (const int lines : {0, 1, 2, 3, 5, 101, 250}) {
    for (const int expected : {0, 1, 100, 199, 250, 1000, -1, -150}) {
      SCOPED_TRACE(std::to_string(lines) + " lines, " + std::to_string(expected) + " expected");
      RecordingHost host;
      CTextEdit edit;
      edit.SetHWnd(host.hwnd());
      edit.SetCodeLienCount(expected);
      std::string text;
      for (int i = 0; i < lines; ++i) text += "X1\n";
      const Text input = T(text);
      ASSERT_EQ(edit.AddLineNo(input.c_str()), 0);
      ASSERT_TRUE(host.PumpUntilResult());
      EXPECT_EQ(static_cast<std::size_t>(host.Count(WM_TEXTEDIT_PROGRESS)),
                ProgressTicker::TicksFor(static_cast<std::size_t>(lines), expected));
    }
  }
}

}  // namespace
}  // namespace brenlo::test
